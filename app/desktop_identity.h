#pragma once

class QGuiApplication;

namespace zendra {

// The name of the desktop entry, the icon's name in the icon theme and, without the
// reversed domain, the window class that docks match against the entry's StartupWMClass.
inline constexpr const char* kDesktopId = "org.zendra.Zendra";
inline constexpr const char* kWindowClass = "zendra";

// Ties the application's windows to the installed launcher: its name, the desktop file
// it belongs to and its icon (the theme's when installed, the built-in sizes otherwise).
// Call once the application exists and before the first window is shown.
void ApplyDesktopIdentity(QGuiApplication& application);

}  // namespace zendra
