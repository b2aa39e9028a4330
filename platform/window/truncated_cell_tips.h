#pragma once

#include <QStyledItemDelegate>

namespace zendra {

// Draws cells as usual and, where a column is too narrow for a cell's text, shows the
// whole text as the cell's tooltip. Cells that show all of their text have no tooltip.
class TruncatedCellTips : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace zendra
