#pragma once

#include <QCache>
#include <QFont>
#include <QSize>
#include <QStaticText>

#include "platform/window/truncated_cell_tips.h"

namespace zendra {

// Paints item-view cells as the style does, but keeps each cell's shaped and elided text
// between paints. Shaping the same long and CJK texts again on every paint was most of the
// file list's drawing time, and the list repaints once a frame while rows arrive
// (docs/decisions.md). A cell too narrow for its text shows it whole as a tooltip.
class CachedTextDelegate : public TruncatedCellTips {
 public:
  using TruncatedCellTips::TruncatedCellTips;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // The list asks again for every row added.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const QStaticText& LaidOut(const QString& text, const QFont& font, int width,
                             Qt::TextElideMode mode) const;

  const QString& FontKey(const QFont& font) const;

  mutable QFont keyedFont_;
  mutable QString fontKey_;
  mutable QCache<QString, QStaticText> laidOut_{4096};
  mutable QCache<QString, QSize> sizes_{4096};
};

}  // namespace zendra
