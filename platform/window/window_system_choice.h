#pragma once

#include <string_view>

namespace zendra {

// What the environment says about the desktop's window systems.
struct WindowSystemEnvironment {
  std::string_view platform;        // QT_QPA_PLATFORM: the user's own choice
  std::string_view display;         // DISPLAY: an X server, Xwayland on a Wayland desktop
  std::string_view waylandDisplay;  // WAYLAND_DISPLAY
  std::string_view sessionType;     // XDG_SESSION_TYPE
};

// The toolkit platform to ask for, or empty to leave the toolkit's own choice. Where a
// Wayland desktop offers X as well, the window is an X client, with Wayland only in case
// the X server cannot be reached: a Wayland client cannot place its window, and its
// decorations come out of the layout's room. A platform the user named wins.
std::string_view ChosenWindowSystem(const WindowSystemEnvironment& environment);

// Applies ChosenWindowSystem to this process's environment; call before the application
// object is made.
void ChooseWindowSystem();

}  // namespace zendra
