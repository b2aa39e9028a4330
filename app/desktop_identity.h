#pragma once

class QGuiApplication;

namespace zendra {

// The name of the desktop entry, the icon's name in the icon theme and, without the
// reversed domain, the window class that docks match against the entry's StartupWMClass.
inline constexpr const char* kDesktopId = "org.zendra.Zendra";
inline constexpr const char* kWindowClass = "zendra";

// Ties the application's windows to the installed launcher: its name and the desktop file
// it belongs to. Call once the application exists and before the first window is shown.
void ApplyDesktopIdentity(QGuiApplication& application);

// Gives every window the program's icon: the theme's when installed, the built-in sizes
// otherwise. Looking it up in the icon themes and decoding the sizes takes longer than a
// round trip on a fast network, so the program does it while its first request waits.
void ApplyWindowIcon();

}  // namespace zendra
