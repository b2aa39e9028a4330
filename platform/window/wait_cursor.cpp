/*
 * Holds the window's input from construction on, and pushes a wait cursor only when a GUI
 * application exists; the destructor pops only a cursor it pushed.
 */
#include "platform/window/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zendra {

WaitCursor::WaitCursor(QWidget& window) : hold_(window) {
  if (qGuiApp == nullptr) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  pushed_ = true;
}

WaitCursor::~WaitCursor() {
  if (pushed_ && qGuiApp != nullptr) QGuiApplication::restoreOverrideCursor();
}

}  // namespace zendra
