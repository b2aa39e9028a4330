#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QTreeWidget>

namespace zendra {

// A tree widget that paints only the rows appended since its last layout. Qt's tree view
// repaints its whole viewport after each layout, so a list filled one row at a time while
// answers arrive painted every row above the new one again, for each row: a third of a
// row's processor time over a network (docs/decisions.md). Any other change, or a layout
// that moved the rows already there, repaints the viewport as before.
class AppendingTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  explicit AppendingTreeWidget(QWidget* parent = nullptr);
  ~AppendingTreeWidget() override;

  void doItemsLayout() override;

 protected:
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 private:
  // Where the rows stood, on screen, after the last layout.
  struct Placement {
    int rows = -1;  // -1: not known, or changed other than by appending
    QRect lastRow;
    QSize area;
    int horizontal = 0;
    int vertical = 0;
  };

  Placement PlacementNow(int rows) const;
  void Forget() { laidOut_.rows = -1; }

  Placement laidOut_;
};

}  // namespace zendra
