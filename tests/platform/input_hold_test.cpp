#include "platform/window/input_hold.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/window/wait_cursor.h"

namespace zendra {
namespace {

// The window manager's close request, as the platform delivers it: to the window.
void RequestClose(QWidget& widget) {
  QCloseEvent close;
  QCoreApplication::sendEvent(widget.windowHandle(), &close);
}

void Type(QWidget& widget, const QString& text) {
  for (const QChar c : text) {
    const int key = Qt::Key_A + (c.toLatin1() - 'a');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
  }
}

// A window with a line edit, and a dialog it owns, as a verdict box would be.
struct WindowWithDialog {
  WindowWithDialog() {
    edit = new QLineEdit(&window);
    window.show();
    dialogEdit = new QLineEdit(&dialog);
    dialog.show();
  }
  QWidget window;
  QLineEdit* edit;
  QDialog dialog{&window};
  QLineEdit* dialogEdit;
};

TEST(InputHold, TheWindowsInputArrivesAfterTheHoldInOrderWhileItsDialogTakesItsOwnAtOnce) {
  WindowWithDialog shown;
  {
    const WaitCursor busy(shown.window);
    Type(*shown.edit, "ab");
    QCoreApplication::processEvents();
    Type(*shown.dialogEdit, "x");
    EXPECT_EQ(shown.dialogEdit->text(), "x");
    Type(*shown.edit, "c");
    EXPECT_EQ(shown.edit->text(), "");
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(shown.edit->text(), "abc");
}

// Input that comes as the hold ends, before the held input was handed on, does not
// overtake it: a release never comes before its press.
TEST(InputHold, InputRightAfterTheHoldQueuesBehindTheHeldInput) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  window.show();
  {
    const InputHold hold(window);
    Type(*edit, "a");
  }
  Type(*edit, "b");
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(edit->text(), "ab");
}

TEST(InputHold, TheWindowsOwnDropDownListIsHeldToo) {
  QWidget window;
  auto* combo = new QComboBox(&window);
  combo->addItems({"a", "b"});
  window.show();
  combo->showPopup();
  QWidget* popup = combo->view()->window();
  ASSERT_NE(popup, &window);
  {
    const InputHold hold(window);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->view(), &down);
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->view()->currentIndex().row(), 0);
  }
  combo->hidePopup();
}

TEST(InputHold, ACloseRequestToTheWindowActsAtOnce) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  window.show();
  {
    const InputHold hold(window);
    Type(*edit, "a");
    RequestClose(window);
    EXPECT_FALSE(window.isVisible());
  }
}

TEST(InputHold, InputOutsideAHoldActsAtOnce) {
  QLineEdit edit;
  edit.show();
  Type(edit, "a");
  EXPECT_EQ(edit.text(), "a");
}

}  // namespace
}  // namespace zendra
