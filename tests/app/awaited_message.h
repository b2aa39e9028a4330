#pragma once

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <optional>

#include "platform/window/window_testing.h"

namespace zendra {

// The message box a check or a download ends with, as it was shown.
struct Shown {
  QString text;
  QMessageBox::Icon icon;
  bool customIcon;
};

// Runs the event loop until a message box is shown, and tells what it showed.
inline Shown AwaitMessage() {
  std::optional<Shown> shown;
  ScopedMessageBoxInterceptor intercept([&](QMessageBox& box) {
    shown = Shown{box.text(), box.icon(),
                  !box.iconPixmap().isNull() && box.icon() == QMessageBox::NoIcon};
  });
  while (!shown) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return *shown;
}

}  // namespace zendra
