/*
 * Ties the running program to its desktop entry by setting the application name and desktop file
 * name. It also sets the window icon from the icon theme or, when the theme has none, from PNG
 * sizes linked into the binary.
 */
#include "app/desktop_identity.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstddef>

// The hicolor PNGs of packaging/icons, built in.
#define ZENDRA_ICON(size)                                  \
  extern const unsigned char zendra_embedded_icon##size[]; \
  extern const std::size_t zendra_embedded_icon##size##_size;
// Each use declares a PNG byte array and its length as extern, so their definitions come in at
// link time.
ZENDRA_ICON(16)
ZENDRA_ICON(22)
ZENDRA_ICON(24)
ZENDRA_ICON(32)
ZENDRA_ICON(48)
ZENDRA_ICON(64)
ZENDRA_ICON(128)
ZENDRA_ICON(256)
#undef ZENDRA_ICON

namespace zendra {
namespace {

QIcon BuiltInIcon() {
  struct Png {
    const unsigned char* bytes;
    std::size_t size;
  };
  const Png pngs[]{
      {zendra_embedded_icon16, zendra_embedded_icon16_size},
      {zendra_embedded_icon22, zendra_embedded_icon22_size},
      {zendra_embedded_icon24, zendra_embedded_icon24_size},
      {zendra_embedded_icon32, zendra_embedded_icon32_size},
      {zendra_embedded_icon48, zendra_embedded_icon48_size},
      {zendra_embedded_icon64, zendra_embedded_icon64_size},
      {zendra_embedded_icon128, zendra_embedded_icon128_size},
      {zendra_embedded_icon256, zendra_embedded_icon256_size},
  };
  QIcon icon;
  for (const Png& png : pngs) {
    QPixmap pixmap;
    // A size that fails to decode is skipped, so the icon may end up holding fewer sizes, or none
    // at all.
    if (pixmap.loadFromData(png.bytes, static_cast<uint>(png.size), "PNG")) icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

// The parameter is unused: both setters are static and act on the application that already exists.
void ApplyDesktopIdentity(QGuiApplication& /*application*/) {
  // The window class comes from the application name; a renamed or linked executable
  // must not lose its launcher.
  QGuiApplication::setApplicationName(QString::fromLatin1(kWindowClass));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
}

void ApplyWindowIcon() {
  // Without a QGuiApplication there is no window icon to set, so the call does nothing.
  if (qGuiApp == nullptr) return;
  QIcon icon = QIcon::fromTheme(QString::fromLatin1(kDesktopId));
  if (icon.isNull()) icon = BuiltInIcon();
  QGuiApplication::setWindowIcon(icon);
}

}  // namespace zendra
