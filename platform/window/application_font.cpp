#include "platform/window/application_font.h"

#include <QApplication>
#include <QFont>

namespace zendra {

void PinApplicationFontSize(int pixelSize) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  // A font the program sets itself outlasts the platform theme's later changes, and setting
  // it drops the theme's fonts for single widget classes (menus, headers, tabs).
  QApplication::setFont(font);
}

}  // namespace zendra
