#include "app/ui/appending_tree_widget.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QScrollBar>
#include <QVersionNumber>
#include <algorithm>

namespace zendra {

bool AppendingTreeWidget::PaintsAppendedRowsAlone() noexcept {
  // The Qt the program runs with, which may be newer than the one it was built with.
  static const bool verified = [] {
    const QVersionNumber running = QVersionNumber::fromString(QLatin1String(qVersion()));
    return running >= QVersionNumber(6, 4) && running < QVersionNumber(6, 9);
  }();
  return verified;
}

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
  const bool appended = PaintsAppendedRowsAlone() && laidOut_.rows > 0 && rows > laidOut_.rows &&
                        area->updatesEnabled() && area->isVisible();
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

void AppendingTreeWidget::SetEndNote(const QString& note) {
  if (note == endNote_) return;
  endNote_ = note;
  updateGeometries();
  viewport()->update();
}

QRect AppendingTreeWidget::EndNoteRect() const {
  if (endNote_.isEmpty()) return {};
  constexpr int kIndent = 6;
  const int rows = topLevelItemCount();
  const int top = rows > 0 ? visualItemRect(topLevelItem(rows - 1)).bottom() + 1 : 4;
  const int height = std::max(fontMetrics().height() + 4,
                              rows > 0 ? rowHeight(indexFromItem(topLevelItem(0))) : 0);
  return {kIndent, top, viewport()->width() - 2 * kIndent, height};
}

void AppendingTreeWidget::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (endNote_.isEmpty()) return;
  QPainter painter(viewport());
  // The colour of the empty list's note, a label drawn with the same role.
  painter.setPen(viewport()->palette().color(QPalette::PlaceholderText));
  painter.drawText(EndNoteRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, endNote_);
}

void AppendingTreeWidget::updateGeometries() {
  QTreeWidget::updateGeometries();
  const int rows = topLevelItemCount();
  if (endNote_.isEmpty() || rows == 0) return;
  // The view scrolls no further than its last row; the note needs room below it.
  const int rowPixels = rowHeight(indexFromItem(topLevelItem(0)));
  const int noteHeight = std::max(fontMetrics().height() + 4, rowPixels);
  const int overflow = rows * rowPixels + noteHeight - viewport()->height();
  if (overflow <= 0 || rowPixels <= 0) return;
  QScrollBar* bar = verticalScrollBar();
  if (verticalScrollMode() == ScrollPerItem) {
    bar->setMaximum(bar->maximum() + (noteHeight + rowPixels - 1) / rowPixels);
  } else {
    bar->setMaximum(std::max(bar->maximum(), overflow));
  }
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
