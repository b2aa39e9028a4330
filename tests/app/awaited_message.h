#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <optional>

#include "platform/window/window_testing.h"
#include "tests/support/events_until.h"

namespace zendra {

// The message box a check or a download ends with, as it was shown.
struct Shown {
  QString text;
  QMessageBox::Icon icon;
  bool customIcon;
};

// Runs the event loop until a message box is shown, and tells what it showed; a failure
// and a message saying none came when none does in time.
inline Shown AwaitMessage() {
  std::optional<Shown> shown;
  ScopedMessageBoxInterceptor intercept([&](QMessageBox& box) {
    shown = Shown{box.text(), box.icon(),
                  !box.iconPixmap().isNull() && box.icon() == QMessageBox::NoIcon};
  });
  if (const auto came =
          test_support::EventsUntil("a message box", [&] { return shown.has_value(); });
      !came) {
    ADD_FAILURE() << came.message();
    return {QStringLiteral("(no message box)"), QMessageBox::NoIcon, false};
  }
  return *shown;
}

}  // namespace zendra
