/*
 * Checks that the application and its windows carry the desktop id, the window class and the icon
 * that the program defines. It also checks that the packaging files in the source tree name the
 * same ids.
 */
#include "app/desktop_identity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zendra {
namespace {

// Reads the whole file as text; a file that cannot be opened gives an empty string, which then
// fails the searches below.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DesktopIdentity, WindowsCarryTheIconAndTheLaunchersNames) {
  ApplyDesktopIdentity(*qApp);
  ApplyWindowIcon();
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), kDesktopId);
  EXPECT_EQ(QGuiApplication::applicationName().toStdString(), kWindowClass);
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  // The icon must give a pixmap of exactly the requested size at each of these sides.
  for (const int side : {16, 32, 48, 256}) {
    EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side)) << side;
  }
  const QWidget window;
  // A new widget takes the application icon; equal cache keys mean it is the same icon.
  EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
}

// Docks find the launcher of a window by these names: the entry, its icon and the
// AppStream data must say what the program says.
TEST(DesktopIdentity, TheInstalledFilesUseTheProgramsNames) {
  // ZENDRA_SOURCE_DIR supplies the path to the source tree.
  const std::filesystem::path packaging = std::filesystem::path(ZENDRA_SOURCE_DIR) / "packaging";
  const std::string entry = ReadFile(packaging / (std::string(kDesktopId) + ".desktop"));
  // The newlines on both sides make the key match a whole line, not a prefix of another value.
  EXPECT_NE(entry.find("\nStartupWMClass=" + std::string(kWindowClass) + "\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nIcon=" + std::string(kDesktopId) + "\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(packaging / (std::string(kDesktopId) + ".svg")));
  const std::string metainfo = ReadFile(packaging / (std::string(kDesktopId) + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + std::string(kDesktopId) +
                          ".desktop</launchable>"),
            std::string::npos);
}

}  // namespace
}  // namespace zendra
