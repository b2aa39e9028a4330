#include "app/ui/appending_tree_widget.h"

#include <QAbstractItemModel>
#include <QScrollBar>

namespace zendra {

AppendingTreeWidget::AppendingTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  QAbstractItemModel* rows = model();
  const auto forget = [this] { Forget(); };
  connect(rows, &QAbstractItemModel::rowsRemoved, this, forget);
  connect(rows, &QAbstractItemModel::rowsMoved, this, forget);
  connect(rows, &QAbstractItemModel::columnsInserted, this, forget);
  connect(rows, &QAbstractItemModel::columnsRemoved, this, forget);
  connect(rows, &QAbstractItemModel::columnsMoved, this, forget);
  connect(rows, &QAbstractItemModel::modelReset, this, forget);
  connect(rows, &QAbstractItemModel::layoutChanged, this, forget);
}

AppendingTreeWidget::~AppendingTreeWidget() {
  // The model outlives this part of the object and empties itself as it goes.
  disconnect(model(), nullptr, this, nullptr);
}

void AppendingTreeWidget::doItemsLayout() {
  const int rows = topLevelItemCount();
  QWidget* area = viewport();
  const bool appended =
      laidOut_.rows > 0 && rows > laidOut_.rows && area->updatesEnabled() && area->isVisible();
  if (!appended) {
    QTreeWidget::doItemsLayout();
    laidOut_ = PlacementNow(rows);
    return;
  }
  // The layout asks for the whole viewport to be painted; that request is held back, and
  // made again below only if the rows already there have moved.
  area->setAttribute(Qt::WA_UpdatesDisabled, true);
  QTreeWidget::doItemsLayout();
  area->setAttribute(Qt::WA_UpdatesDisabled, false);
  const Placement before = laidOut_;
  const Placement after = PlacementNow(before.rows);
  if (after.lastRow != before.lastRow || after.area != before.area ||
      after.horizontal != before.horizontal || after.vertical != before.vertical) {
    area->update();
  } else {
    area->update(0, before.lastRow.bottom() + 1, area->width(), area->height());
  }
  laidOut_ = PlacementNow(rows);
}

void AppendingTreeWidget::rowsInserted(const QModelIndex& parent, int start, int end) {
  if (parent.isValid() || end + 1 != model()->rowCount(parent)) Forget();
  QTreeWidget::rowsInserted(parent, start, end);
}

void AppendingTreeWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles) {
  // While a layout is pending the view leaves the change to that layout's full repaint.
  if (topLeft.parent().isValid() || topLeft.row() < laidOut_.rows) Forget();
  QTreeWidget::dataChanged(topLeft, bottomRight, roles);
}

AppendingTreeWidget::Placement AppendingTreeWidget::PlacementNow(int rows) const {
  Placement placement;
  placement.rows = rows;
  if (rows > 0) placement.lastRow = visualRect(model()->index(rows - 1, 0));
  placement.area = viewport()->size();
  placement.horizontal = horizontalScrollBar()->value();
  placement.vertical = verticalScrollBar()->value();
  return placement;
}

}  // namespace zendra
