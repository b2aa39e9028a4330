#include "app/program_main.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bundled_site.h"
#include "app/catalogue/catalogue_worker.h"
#include "app/catalogue/fixed_values.h"
#include "app/catalogue/query_outcome.h"
#include "app/desktop_identity.h"
#include "app/ui/file_list_checks.h"
#include "app/ui/file_list_downloads.h"
#include "app/ui/main_window.h"
#include "app/ui/pictures.h"
#include "app/ui/window_catalogue.h"
#include "platform/window/application_font.h"
#include "platform/window/toolkit_translation.h"
#include "platform/window/window_system_choice.h"
#include "site/sample_site.h"

namespace zendra {
namespace {

// Qt aborts with several lines of advice when no platform plugin can start (no display,
// or one that refuses us). While the application starts, its messages are held back: a
// fatal one becomes one plain line and status 1, the others are passed on afterwards.
struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler passOn = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    const char* display = std::getenv("DISPLAY");
    // On a Wayland desktop the compositor is named too.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "zendra: cannot open a window: no display reachable (DISPLAY=%s%s%s)\n",
                 set(display) ? display : "not set", set(wayland) ? ", WAYLAND_DISPLAY=" : "",
                 set(wayland) ? wayland : "");
    std::fflush(stderr);
    std::_Exit(1);
  }
  heldMessages.push_back(
      {type, context.file, context.line, context.function, context.category, text});
}

void PassOnHeldMessages() {
  qInstallMessageHandler(passOn);
  for (const HeldMessage& message : heldMessages) {
    if (passOn != nullptr) {
      const QMessageLogContext context(message.file.constData(), message.line,
                                       message.function.constData(), message.category.constData());
      passOn(message.type, context, message.text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(message.text));
    }
  }
  heldMessages.clear();
}

// Empty lists alone leave a new user guessing; one line says why, nothing more.
void ExplainEmptyCatalogue(MainWindow& window, const QueryOutcome& homePage, const Text& baseUrl) {
  if (!homePage.Failed()) return;
  const std::string reason = FailureReason(homePage);
  const std::string address(baseUrl.begin(), baseUrl.end());
  std::fprintf(stderr, "zendra: no catalogue from %s: %s\n", address.c_str(), reason.c_str());
  window.ShowEmptyListNote(
      QString::fromStdString("No catalogue: " + reason + " (" + address + ")"));
}

}  // namespace

void OnMainWindowCreated(MainWindow& window, CatalogueWorker& catalogue) {
  ShowPictures(window);
  catalogue.OnStartedUp([&window, &catalogue](const QueryOutcome& homePage) {
    ExplainEmptyCatalogue(window, homePage, catalogue.BaseUrl());
  });
}

std::unique_ptr<WindowCatalogue> ConnectHandlers(MainWindow& window, CatalogueWorker& catalogue) {
  auto joined = std::make_unique<WindowCatalogue>(window, catalogue);
  // Owned by the list: its context menu and the checks of dropped files.
  auto* checks = new FileListChecks(window.fileList(), window.linkEdit(), catalogue.Rows());
  new FileListDownloads(*checks, window.fileList(), catalogue.Rows());
  return joined;
}

int ProgramMain(int argc, char** argv) {
  passOn = qInstallMessageHandler(HoldStartMessage);
  const auto bundledSite = ServeBundledCatalogueIfAbsent(CatalogueBaseUrl(), BundledSitePort());
  // The first requests leave now, while the toolkit starts and the window is built.
  CatalogueWorker catalogue(CatalogueBaseUrl());
  catalogue.StartUp();
  ChooseWindowSystem();
  QApplication application(argc, argv);
  PassOnHeldMessages();
  ApplyDesktopIdentity(application);
  return RunMainWindow(catalogue);
}

int RunMainWindow(const Text& baseUrl) {
  CatalogueWorker catalogue(baseUrl);
  catalogue.StartUp();
  return RunMainWindow(catalogue);
}

int RunMainWindow(CatalogueWorker& catalogue) {
  // Decoded beside the window's making and showing, which wait for the display server and
  // the window manager much of the time; the created handler only puts them in.
  PreparePictures();

  // The window speaks Chinese, its toolkit's buttons and menus too; and its fixed layout
  // keeps the font size it was drawn for, whatever the desktop's.
  InstallToolkitTranslation(QLocale(QLocale::Chinese, QLocale::China));
  PinApplicationFontSize(MainWindow::kFontPixelSize);
  MainWindow window;
  const std::unique_ptr<WindowCatalogue> joined = ConnectHandlers(window, catalogue);
  window.show();
  OnMainWindowCreated(window, catalogue);
  ApplyWindowIcon();
  QApplication::exec();
  return 0;
}

}  // namespace zendra
