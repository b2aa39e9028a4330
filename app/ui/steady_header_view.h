#pragma once

#include <QHeaderView>
#include <QList>
#include <QMetaObject>
#include <QSize>

namespace zendra {

// A list's column header that stays as it is while rows come and go. The tree view lays
// its header out again whenever it lays its rows out, and Qt's header then measured all
// its titles again and repainted them: for every row added. Here the titles are measured
// once for each font, style and set of titles, and a header whose sections size themselves
// from nothing but their own titles is laid out again only when those change.
class SteadyHeaderView : public QHeaderView {
 public:
  explicit SteadyHeaderView(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  void setModel(QAbstractItemModel* model) override;
  void doItemsLayout() override;

 protected:
  bool event(QEvent* event) override;

 private:
  void Forget();
  bool SectionsSizeThemselves() const;

  mutable QSize hint_;
  bool laidOut_ = false;
  QList<QMetaObject::Connection> modelWatch_;
};

}  // namespace zendra
