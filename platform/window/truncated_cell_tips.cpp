#include "platform/window/truncated_cell_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace zendra {

bool TruncatedCellTips::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  // The size the cell would need for all of its text, margins included, is what the
  // painter compares with when it elides.
  if (!text.isEmpty() && sizeHint(option, index).width() > option.rect.width()) {
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

}  // namespace zendra
