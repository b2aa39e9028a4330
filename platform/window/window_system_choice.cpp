/*
 * Picks a toolkit platform from four environment variables and, when one is chosen, writes it to
 * QT_QPA_PLATFORM before the toolkit reads it.
 */
#include "platform/window/window_system_choice.h"

#include <cstdlib>
#include <string>

namespace zendra {
namespace {

// Unset variables read as empty, so unset and set-but-empty count alike.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

std::string_view ChosenWindowSystem(const WindowSystemEnvironment& environment) {
  // A set QT_QPA_PLATFORM is the user's and stays; with no DISPLAY there is no X server to prefer.
  if (!environment.platform.empty() || environment.display.empty()) return {};
  // The toolkit would pick its Wayland platform on either sign of a Wayland session.
  const bool wayland = !environment.waylandDisplay.empty() || environment.sessionType == "wayland";
  // "xcb;wayland" has the toolkit try X first and Wayland second: DISPLAY ":0" with
  // XDG_SESSION_TYPE "wayland" gives it.
  return wayland ? "xcb;wayland" : std::string_view();
}

void ChooseWindowSystem() {
  const std::string_view chosen = ChosenWindowSystem({.platform = Variable("QT_QPA_PLATFORM"),
                                                      .display = Variable("DISPLAY"),
                                                      .waylandDisplay = Variable("WAYLAND_DISPLAY"),
                                                      .sessionType = Variable("XDG_SESSION_TYPE")});
  // The copy gives setenv a terminated string.
  if (!chosen.empty()) setenv("QT_QPA_PLATFORM", std::string(chosen).c_str(), 1);
}

}  // namespace zendra
