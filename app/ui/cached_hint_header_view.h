#pragma once

#include <QHeaderView>
#include <QList>
#include <QMetaObject>
#include <QSize>

namespace zendra {

// A header that measures its titles once for each font and style. The tree view asks for
// the header's size hint whenever it lays its rows out, and Qt's header measures every
// title anew after any cell of the list changed: six titles for each row added.
class CachedHintHeaderView : public QHeaderView {
 public:
  explicit CachedHintHeaderView(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  void setModel(QAbstractItemModel* model) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void Forget() { hint_ = QSize(); }

  mutable QSize hint_;
  QList<QMetaObject::Connection> modelWatch_;
};

}  // namespace zendra
