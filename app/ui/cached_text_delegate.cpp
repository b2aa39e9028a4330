/*
 * Paints and measures single-line, undecorated item-view cells from caches and passes every other
 * cell to the base delegate. paint() lets the style draw the cell without its text. It then draws
 * the text from a QStaticText that is shaped and elided once for each font, width, elide mode and
 * text. sizeHint() keeps the base delegate's answer for each font and text. Both caches build
 * their keys with FontKey(), which spells out a font's key again only when the font changes.
 */
#include "app/ui/cached_text_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace zendra {
namespace {

// Only one-line texts of undecorated cells take the cached path; anything else is left to
// the style as it stands.
bool PlainOneLine(const QStyleOptionViewItem& option) {
  constexpr auto decorations = QStyleOptionViewItem::WrapText |
                               QStyleOptionViewItem::HasDecoration |
                               QStyleOptionViewItem::HasCheckIndicator;
  // An empty text goes to the style. So does any cell that wraps or has an icon or a check box,
  // since the cached path draws text alone.
  if (option.text.isEmpty() || (option.features & decorations) != 0) return false;
  for (const QChar c : option.text) {
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      return false;
    }
  }
  return true;
}

// Disabled wins over active: a disabled cell in an active window still takes the Disabled colours.
QPalette::ColorGroup ColorGroup(QStyle::State state) {
  if (!(state & QStyle::State_Enabled)) return QPalette::Disabled;
  return (state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

}  // namespace

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  if (!PlainOneLine(cell)) {
    // The fallback gets the untouched option, because the base delegate fills it from the model
    // itself.
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = cell.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

  // The style draws the cell without its text: background, selection and focus.
  const QString text = cell.text;
  cell.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

  // Each side loses the focus frame's horizontal margin plus one pixel: a margin of 2 takes 3
  // pixels off each side and 6 off the width.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                             .adjusted(margin, 0, -margin, 0);
  if (textRect.width() <= 0) return;
  const QStaticText& laidOut = LaidOut(text, cell.font, textRect.width(), cell.textElideMode);
  // Places the shaped text's size inside the text rectangle by the cell's alignment and direction,
  // so a right-aligned column's text ends at the right edge.
  const QRect placed =
      QStyle::alignedRect(cell.direction, cell.displayAlignment, laidOut.size().toSize(), textRect);
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(cell.palette.color(ColorGroup(cell.state), (cell.state & QStyle::State_Selected)
                                                                 ? QPalette::HighlightedText
                                                                 : QPalette::Text));
  painter->drawStaticText(placed.topLeft(), laidOut);
  painter->restore();
}

QSize CachedTextDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // The key holds only the font and the text, so a size the model gives for its index is left
  // uncached.
  if (!PlainOneLine(cell) || index.data(Qt::SizeHintRole).isValid())
    return TruncatedCellTips::sizeHint(option, index);
  // A control character joins the parts, so a font key and a text cannot run together into another
  // pair's key.
  const QString key = FontKey(cell.font) + QChar(0x1F) + cell.text;
  if (const QSize* kept = sizes_.object(key)) return *kept;
  const QSize size = TruncatedCellTips::sizeHint(option, index);
  // QCache owns the inserted copy and may drop it once 4096 entries are held. The caller gets the
  // local value.
  sizes_.insert(key, new QSize(size));
  return size;
}

const QString& CachedTextDelegate::FontKey(const QFont& font) const {
  // Every cell asks with the list's one font; spelling its key out each time cost more
  // than finding the text it keys.
  if (fontKey_.isEmpty() || !(font == keyedFont_)) {
    keyedFont_ = font;
    fontKey_ = font.key();
  }
  return fontKey_;
}

const QStaticText& CachedTextDelegate::LaidOut(const QString& text, const QFont& font, int width,
                                               Qt::TextElideMode mode) const {
  // Width and elide mode are part of the key because the elided text depends on both: the same
  // name at 200 and at 120 pixels gives two entries.
  const QString key = FontKey(font) + QChar(0x1F) + QString::number(width) + QChar(0x1F) +
                      QString::number(static_cast<int>(mode)) + QChar(0x1F) + text;
  if (const QStaticText* kept = laidOut_.object(key)) return *kept;
  auto* laidOut = new QStaticText(QFontMetrics(font).elidedText(text, mode, width));
  laidOut->setTextFormat(Qt::PlainText);
  laidOut->prepare(QTransform(), font);
  laidOut_.insert(key, laidOut);
  // The reference is valid only until a later insert evicts the entry. paint() draws with it
  // before it lays out anything else.
  return *laidOut_.object(key);
}

}  // namespace zendra
