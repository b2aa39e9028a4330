/*
 * Tests the Qt widget helpers that take the program's code-page-936 Text and show it in combo
 * boxes, tree-widget lists, line edits, labels, picture boxes, the clipboard and message boxes. It
 * also covers installing Qt's own Chinese translation and a nestable wait cursor. Widgets are
 * built directly and read back through Qt's own API, so each check shows exactly what a helper
 * left in the widget. The message-box tests get past the modal wait either through
 * ScopedMessageBoxInterceptor or through a zero-delay timer that closes the box.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <vector>

#include "platform/codepage/code_page.h"
#include "platform/window/controls.h"
#include "platform/window/toolkit_translation.h"
#include "platform/window/wait_cursor.h"
#include "platform/window/window_testing.h"

namespace zendra {
namespace {

// One non-ASCII string held in code page 936, the form the helpers take. It is built once on first
// use. The expectations compare against the same text as UTF-8, so a pass shows the helper
// converted it.
const Text& Chinese() {
  static const Text text = Cp936FromUtf8("下载链接：中文");
  return text;
}

// Encodes a solid red picture of the given size as PNG in memory, giving the picture tests real
// input. Cutting the result short gives a file that no longer decodes.
Bytes PngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  image.fill(Qt::red);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(encoded.begin(), encoded.end());
}

// Appends "item0", "item1" and so on, and returns the combo so a call can set up a fresh box in
// one line.
QComboBox& ComboWith(QComboBox& combo, int items) {
  for (int i = 0; i < items; ++i) ComboAddItem(combo, "item" + std::to_string(i));
  return combo;
}

// An index past the end clamps to the last item: with 3 items, 1000 gives 2. An empty combo gives
// -1 whatever the index. A negative index clears the selection to -1.
TEST(ComboControls, SetCurrentSelectionClampsAndNeverRaisesThePickEvent) {
  const struct {
    int items;
    int index;
    int expected;
  } cases[] = {
      {3, 0, 0}, {3, 2, 2}, {3, 3, 2}, {3, 1000, 2}, {1, 5, 0}, {0, 0, -1}, {0, 7, -1}, {3, -1, -1},
  };
  for (const auto& c : cases) {
    QComboBox combo;
    ComboWith(combo, c.items);
    int picks = 0;
    // activated marks a pick made by the user; a count that stays 0 shows that setting the
    // selection from code does not look like one.
    QObject::connect(&combo, &QComboBox::activated, [&picks] { ++picks; });
    SetCurrentSelection(combo, c.index);
    EXPECT_EQ(GetCurrentSelection(combo), c.expected) << c.items << " items, index " << c.index;
    EXPECT_EQ(picks, 0);
  }
}

TEST(ComboControls, ItemsKeepTheirOrderAndDeleteMovesLaterOnesUp) {
  QComboBox combo;
  EXPECT_EQ(GetCurrentSelection(combo), -1);
  for (const char* text : {"zeta", "alpha", "mid"}) ComboAddItem(combo, text);
  ComboAddItem(combo, Chinese());
  ASSERT_EQ(ComboItemCount(combo), 4);
  EXPECT_EQ(GetCurrentSelection(combo), -1) << "adding items selects none of them";
  // The selection made here must survive the append below, staying on index 2.
  SetCurrentSelection(combo, 2);
  ComboAddItem(combo, "last");
  EXPECT_EQ(GetCurrentSelection(combo), 2);
  // Removes "last", the item just appended, so the Chinese text stays at index 3.
  ComboDeleteItem(combo, 4);
  EXPECT_EQ(combo.itemText(0), "zeta");
  EXPECT_EQ(combo.itemText(3), QString::fromUtf8("下载链接：中文"));

  // Removing index 1 drops "alpha", so "mid" moves up from 2 to 1.
  ComboDeleteItem(combo, 1);
  ComboDeleteItem(combo, 9);   // out of range: nothing
  ComboDeleteItem(combo, -1);  // likewise
  ASSERT_EQ(ComboItemCount(combo), 3);
  EXPECT_EQ(combo.itemText(1), "mid");
}

TEST(ListControls, RowsAndCells) {
  QTreeWidget list;
  list.setColumnCount(3);
  // Rows are appended, and each call returns the new row's index.
  EXPECT_EQ(ListInsertRow(list), 0);
  EXPECT_EQ(ListInsertRow(list), 1);
  ListSetCellText(list, 1, 2, Chinese());
  ListSetCellText(list, 5, 0, "lost");  // no such row: nothing
  ListSetCellText(list, 0, 3, "lost");  // no such column: nothing

  const struct {
    int row;
    int column;
    Text expected;
  } cells[] = {
      {1, 2, Chinese()}, {0, 0, ""}, {-1, 0, ""}, {2, 0, ""}, {1, 3, ""}, {1, -1, ""},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(ListGetCellText(list, c.row, c.column), c.expected) << c.row << "," << c.column;
  }

  // Only the rows go, so rows can be inserted again from 0 straight away.
  ListDeleteAll(list);
  EXPECT_EQ(list.topLevelItemCount(), 0);
  EXPECT_EQ(list.columnCount(), 3);  // the columns stay
  EXPECT_EQ(ListInsertRow(list), 0);
}

TEST(ListControls, CurrentSelectionIsTheFirstSelectedRow) {
  QTreeWidget list;
  list.setColumnCount(2);
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int i = 0; i < 5; ++i) ListInsertRow(list);
  EXPECT_EQ(GetCurrentSelection(list), -1);

  // Row 3 is selected before row 1, yet the answer is 1: the lowest selected row counts, not the
  // order of selection.
  list.topLevelItem(3)->setSelected(true);
  list.topLevelItem(1)->setSelected(true);
  EXPECT_EQ(GetCurrentSelection(list), 1);

  list.clearSelection();
  // NoUpdate makes row 4 current without selecting it.
  list.setCurrentItem(list.topLevelItem(4), 0, QItemSelectionModel::NoUpdate);
  EXPECT_EQ(GetCurrentSelection(list), -1) << "a current row without selection is no selection";
}

TEST(TextControls, ShowAndClear) {
  QLineEdit edit;
  SetText(edit, Chinese());
  EXPECT_EQ(edit.text(), QString::fromUtf8("下载链接：中文"));
  SetText(edit, "");
  EXPECT_TRUE(edit.text().isEmpty());

  QLabel label;
  // A label shows CRLF line ends as plain LF.
  SetText(label, "one\r\ntwo");
  EXPECT_EQ(label.text(), "one\ntwo");
  SetText(label, "");
  EXPECT_TRUE(label.text().isEmpty());
}

// The box is 230x230 and the picture is scaled to fit with its shape kept. 460x230 becomes
// 230x115. 100x400 takes the full height, and 100 * 230 / 400 = 57.5 shows as 57. 115x115 is
// enlarged to 230x230, so small pictures grow as well.
TEST(PictureControl, FitsThePictureIntoTheBoxKeepingItsShape) {
  const struct {
    int width;
    int height;
    QSize expected;
  } cases[] = {
      {305, 305, {230, 230}},
      {460, 230, {230, 115}},
      {100, 400, {57, 230}},
      {115, 115, {230, 230}},
  };
  for (const auto& c : cases) {
    QLabel box;
    box.resize(230, 230);
    ASSERT_TRUE(SetPicture(box, PngOf(c.width, c.height)));
    EXPECT_EQ(box.pixmap().size(), c.expected) << c.width << "x" << c.height;
  }
}

TEST(PictureControl, ABrokenPictureClearsTheBoxAndFails) {
  QLabel box;
  box.resize(230, 230);
  ASSERT_TRUE(SetPicture(box, PngOf(10, 10)));
  Bytes broken = PngOf(10, 10);
  // Half a PNG does not decode.
  broken.resize(broken.size() / 2);
  EXPECT_FALSE(SetPicture(box, broken));
  // The failed call also removed the picture that was shown before.
  EXPECT_TRUE(box.pixmap().isNull());
  // Empty input fails too.
  EXPECT_FALSE(SetPicture(box, {}));
}

TEST(Clipboard, HoldsTheTextPlaced) {
  for (const Text& text : {Text("https://127.0.0.1/file.iso"), Chinese(), Text()}) {
    // Putting other text there first means a call that changed nothing fails the comparison, even
    // for the empty text.
    QGuiApplication::clipboard()->setText("previous");
    EXPECT_TRUE(SetClipboardText(text));
    // The clipboard holds UTF-16, so the expectation is the code-page text converted to UTF-16.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(Cp936ToUtf16(text)));
  }
}

TEST(MessageBox, OneOkButtonNoIconNoOwner) {
  std::optional<bool> seen;
  // The callback is handed the box that ShowMessageBox builds. seen records that it ran, because a
  // callback that never ran would let every check inside it pass.
  ScopedMessageBoxInterceptor intercept([&seen](QMessageBox& box) {
    // The CRLF passed in shows as a plain LF.
    EXPECT_EQ(box.text(), QString::fromUtf8("已复制\n下载链接：中文"));
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("提示"));
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_TRUE(box.isModal());
    ASSERT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
    // The title bar belongs to the window manager; assistive technology reads the name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8("提示"));
    seen = true;
  });
  ShowMessageBox(Cp936FromUtf8("已复制\r\n下载链接：中文"), Cp936FromUtf8("提示"));
  EXPECT_TRUE(seen.has_value());
}

TEST(MessageBox, ReturnsWhenClosed) {
  bool closedOne = false;
  // A zero-delay timer fires once an event loop runs, and here that is the box's own modal loop.
  // Closing the active modal widget from the timer lets ShowMessageBox return.
  QTimer::singleShot(0, [&closedOne] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      closedOne = true;
      box->close();
    }
  });
  ShowMessageBox("text", "title");
  EXPECT_TRUE(closedOne);
}

// The toolkit's own texts come from its installed translations; where they are not
// installed there is nothing to check.
TEST(ToolkitTranslation, ButtonsAndEditMenuInChinese) {
  const QString installed = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(installed + "/qtbase_zh_CN.qm")) {
    GTEST_SKIP() << "no qtbase_zh_CN.qm in " << installed.toStdString();
  }
  ASSERT_TRUE(InstallToolkitTranslation(QLocale(QLocale::Chinese, QLocale::China)));
  // Installing a second time also succeeds.
  EXPECT_TRUE(InstallToolkitTranslation(QLocale(QLocale::Chinese, QLocale::China)));

  QMessageBox box(QMessageBox::NoIcon, "title", "text", QMessageBox::Ok);
  // The standard Ok button must carry the translated wording, which only the installed translation
  // supplies.
  EXPECT_TRUE(box.buttons().front()->text().contains(QString::fromUtf8("确定")))
      << box.buttons().front()->text().toStdString();
  QLineEdit edit("text");
  // createStandardContextMenu hands the new menu to the caller, so unique_ptr owns and deletes it.
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QString texts;
  for (const QAction* action : menu->actions()) texts += action->text() + '|';
  // The wanted texts include the "&C" and "&P" accelerator markers, because action texts keep
  // them.
  for (const char* wanted : {"复制(&C)", "粘贴(&P)", "全选"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(wanted))) << texts.toStdString();
  }
}

TEST(WaitCursor, NestsAndRestores) {
  // Precondition: no override cursor is left over from earlier code, otherwise the final check
  // would prove nothing.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QWidget window;
  {
    WaitCursor outer(window);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      // The inner guard ends after events are processed. The outer guard's wait cursor must still
      // be in force, so nested guards stack rather than the inner one removing it.
      WaitCursor inner(window);
      QCoreApplication::processEvents();
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  // Once every guard has ended, no override cursor remains.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace zendra
