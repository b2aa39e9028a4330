/*
 * Checks the Qt platform list ChosenWindowSystem picks for an environment. It gives "xcb;wayland"
 * when an X display exists alongside any sign of Wayland and the user named no platform. Otherwise
 * it gives an empty string, leaving the choice to the toolkit.
 */
#include "platform/window/window_system_choice.h"

#include <gtest/gtest.h>

namespace zendra {
namespace {

// Going by the case names, each environment lists the user's platform, the X display, the Wayland
// socket and the session type, in that order.
TEST(WindowSystemChoice, XWhereTheDesktopOffersItUnlessTheUserNamedAPlatform) {
  const struct {
    const char* what;
    WindowSystemEnvironment environment;
    std::string_view chosen;
  } cases[] = {
      {"Wayland desktop with Xwayland", {"", ":0", "wayland-0", "wayland"}, "xcb;wayland"},
      {"Wayland socket alone says so", {"", ":0", "wayland-0", ""}, "xcb;wayland"},
      {"session type alone says so", {"", ":0", "", "wayland"}, "xcb;wayland"},
      {"the user's Wayland wins", {"wayland", ":0", "wayland-0", "wayland"}, ""},
      {"the user's X wins too", {"xcb", ":0", "wayland-0", "wayland"}, ""},
      {"Wayland only: the toolkit's Wayland", {"", "", "wayland-0", "wayland"}, ""},
      {"X desktop: the toolkit's X already", {"", ":0", "", "x11"}, ""},
      {"nothing at all: the toolkit says so", {"", "", "", ""}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChosenWindowSystem(c.environment), c.chosen) << c.what;
  }
}

}  // namespace
}  // namespace zendra
