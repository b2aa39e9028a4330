/*
 * Implements the window-control operations on Qt widgets and converts program text to and from
 * QString on each call. Indexes are checked here, so an out-of-range row, column or item changes
 * nothing or gives -1 or empty text. Picture decoding and scaling are kept apart from showing.
 * Message boxes go to an interceptor when one is set.
 */
#include "platform/window/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTreeWidget>
#include <algorithm>

#include "platform/png/decode_png.h"
#include "platform/window/qt_text.h"
#include "platform/window/window_testing.h"

namespace zendra {
namespace {

// The row is only checked against 0 here. topLevelItem gives null for a row past the end, and
// callers treat that as a missing cell.
QTreeWidgetItem* CellItem(const QTreeWidget& list, std::int32_t row, std::int32_t column) {
  if (row < 0 || column < 0 || column >= list.columnCount()) return nullptr;
  return list.topLevelItem(row);
}

}  // namespace

bool SetPicture(QLabel& pictureBox, const Bytes& png) {
  // The picture is fitted into contentsRect, the area inside the label's frame.
  return ShowFittedPicture(pictureBox, FittedPicture(png, pictureBox.contentsRect().size()));
}

QImage FittedPicture(const Bytes& png, QSize box) {
  const QImage image = DecodePng(png);
  // An empty box, e.g. 0×0 before layout, gives back the decoded picture at full size rather than
  // scaling it to nothing.
  if (image.isNull() || box.isEmpty()) return image;
  // Example: a 400×200 image fitted into a 100×100 box becomes 100×50.
  return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool ShowFittedPicture(QLabel& pictureBox, const QImage& fitted) {
  if (fitted.isNull()) {
    // Clearing removes the previous picture, so a failed load leaves no old image behind.
    pictureBox.clear();
    return false;
  }
  pictureBox.setPixmap(QPixmap::fromImage(fitted));
  return true;
}

void SetText(QLineEdit& edit, const Text& text) { edit.setText(ToQString(text)); }

void SetText(QLabel& label, const Text& text) { label.setText(ToDisplayString(text)); }

std::int32_t GetCurrentSelection(const QComboBox& combo) { return combo.currentIndex(); }

std::int32_t GetCurrentSelection(const QTreeWidget& list) {
  const QItemSelectionModel* selection = list.selectionModel();
  if (selection == nullptr) return -1;
  int first = -1;
  for (const QModelIndex& index : selection->selectedIndexes()) {
    // Only top-level items count as rows. A row selected across several columns yields several
    // indexes, and the lowest row wins whatever their order.
    if (index.parent().isValid()) continue;
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

void SetCurrentSelection(QComboBox& combo, std::int32_t index) {
  // setCurrentIndex never emits activated(), which only reports the user's own picks.
  const int count = combo.count();
  // An empty box and a negative index both end with no selection.
  if (count == 0 || index < 0) {
    combo.setCurrentIndex(-1);
    return;
  }
  // Example: index 7 in a 3-item box selects item 2.
  combo.setCurrentIndex(std::min(index, count - 1));
}

std::int32_t ComboItemCount(const QComboBox& combo) { return combo.count(); }

void ComboAddItem(QComboBox& combo, const Text& text) {
  // Adding never selects: the toolkit would pick the first item of an empty box by itself.
  const bool noneSelected = combo.currentIndex() < 0;
  combo.insertItem(combo.count(), ToQString(text));
  if (noneSelected) combo.setCurrentIndex(-1);
}

void ComboDeleteItem(QComboBox& combo, std::int32_t index) {
  // The range is checked here, so a bad index returns before it reaches the widget.
  if (index < 0 || index >= combo.count()) return;
  combo.removeItem(index);
}

void ListDeleteAll(QTreeWidget& list) { list.clear(); }

std::int32_t ListInsertRow(QTreeWidget& list) {
  list.addTopLevelItem(new QTreeWidgetItem());
  // The row is appended last, so its index is the count minus one, e.g. 0 for the first row of an
  // empty list.
  return list.topLevelItemCount() - 1;
}

void ListSetCellText(QTreeWidget& list, std::int32_t row, std::int32_t column, const Text& text) {
  // Passes only when CellItem accepts the column, so no text is set for a column the list lacks.
  if (QTreeWidgetItem* item = CellItem(list, row, column)) item->setText(column, ToQString(text));
}

Text ListGetCellText(const QTreeWidget& list, std::int32_t row, std::int32_t column) {
  const QTreeWidgetItem* item = CellItem(list, row, column);
  return item == nullptr ? Text() : FromQString(item->text(column));
}

bool SetClipboardText(const Text& text) {
  // qGuiApp is null when no GUI application exists, and then there is no clipboard to set.
  if (qGuiApp == nullptr) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  const QString wanted = ToQString(text);
  // Only the main clipboard is set, not the mouse selection.
  clipboard->setText(wanted, QClipboard::Clipboard);
  // Reading back is the only way to know that the clipboard really took the text.
  return clipboard->text(QClipboard::Clipboard) == wanted;
}

void ShowMessageBox(const Text& text, const Text& title) {
  // Message boxes need a QApplication; without one, nothing is shown.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QMessageBox box(QMessageBox::NoIcon, ToDisplayString(title), ToDisplayString(text),
                  QMessageBox::Ok, nullptr);
  // Plain text shows characters that look like markup exactly as written.
  box.setTextFormat(Qt::PlainText);
  RunMessageBox(box);
}

void RunMessageBox(QMessageBox& box) {
  // The title bar is the window manager's; assistive technology reads the box's own name.
  if (box.accessibleName().isEmpty()) box.setAccessibleName(box.windowTitle());
  // When an interceptor is set, it receives the box in place of exec(), so nothing runs modally.
  if (const MessageBoxInterceptor& intercept = CurrentMessageBoxInterceptor()) {
    intercept(box);
    return;
  }
  box.exec();
}

}  // namespace zendra
