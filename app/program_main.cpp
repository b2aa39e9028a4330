#include "app/program_main.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/bundled_site.h"
#include "app/catalogue/catalogue_browser.h"
#include "app/catalogue/fixed_values.h"
#include "app/catalogue/query_outcome.h"
#include "app/desktop_identity.h"
#include "app/ui/file_list_checks.h"
#include "app/ui/file_list_downloads.h"
#include "app/ui/main_window.h"
#include "app/ui/pictures.h"
#include "platform/http/preconnect.h"
#include "platform/http/request_hooks.h"
#include "platform/window/application_font.h"
#include "platform/window/input_hold.h"
#include "platform/window/paint_events.h"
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
void ExplainEmptyCatalogue(MainWindow& window, const CatalogueBrowser& browser) {
  if (!browser.LastHomePage().Failed()) return;
  const std::string reason = FailureReason(browser.LastHomePage());
  const std::string address(browser.BaseUrl().begin(), browser.BaseUrl().end());
  std::fprintf(stderr, "zendra: no catalogue from %s: %s\n", address.c_str(), reason.c_str());
  window.ShowEmptyListNote(
      QString::fromStdString("No catalogue: " + reason + " (" + address + ")"));
}

}  // namespace

int StartUpRoutine() { return 0; }

void OnMainWindowCreated(MainWindow& window, CatalogueBrowser& browser) {
  ShowPictures(window);
  browser.OnMainWindowCreated();
  ExplainEmptyCatalogue(window, browser);
}

void ConnectHandlers(MainWindow& window, CatalogueBrowser& browser) {
  // activated() reports only the user's own picks, never a selection set by the program.
  QObject::connect(&window.categoryCombo(), &QComboBox::activated, &window,
                   [&browser](int index) { browser.OnCategorySelected(index); });
  QObject::connect(&window.productCombo(), &QComboBox::activated, &window,
                   [&browser](int index) { browser.OnProductSelected(index); });
  QObject::connect(&window.languageCombo(), &QComboBox::activated, &window,
                   [&browser](int index) { browser.OnLanguageSelected(index); });
  QObject::connect(&window, &MainWindow::fileListDoubleClicked, &window,
                   [&browser](std::int32_t row) { browser.OnFileDoubleClicked(row); });
  // Owned by the list: its context menu and the checks of dropped files.
  auto* checks = new FileListChecks(window.fileList(), window.linkEdit(), browser.Rows());
  new FileListDownloads(*checks, window.fileList(), browser.Rows());
}

int ProgramMain(int argc, char** argv) {
  passOn = qInstallMessageHandler(HoldStartMessage);
  // The site's connection is opened while the toolkit starts and the window is built.
  const Preconnect preconnect(CatalogueBaseUrl());
  ChooseWindowSystem();
  QApplication application(argc, argv);
  PassOnHeldMessages();
  ApplyDesktopIdentity(application);
  const auto bundledSite = ServeBundledCatalogueIfAbsent(CatalogueBaseUrl(), BundledSitePort());
  return RunMainWindow();
}

int RunMainWindow() { return RunMainWindow(CatalogueBaseUrl()); }

int RunMainWindow(const Text& baseUrl) {
  // Decoded beside the window's making and showing, which wait for the display server and
  // the window manager much of the time; the created handler only puts them in.
  PreparePictures();
  StartUpRoutine();

  // The window speaks Chinese, its toolkit's buttons and menus too; and its fixed layout
  // keeps the font size it was drawn for, whatever the desktop's.
  InstallToolkitTranslation(QLocale(QLocale::Chinese, QLocale::China));
  PinApplicationFontSize(MainWindow::kFontPixelSize);
  MainWindow window;
  CatalogueBrowser browser(baseUrl, window);
  ConnectHandlers(window, browser);
  // A window closed while start-up runs must not leave the loop waiting for it.
  bool closed = false;
  QObject::connect(qApp, &QApplication::lastWindowClosed, &window, [&closed] { closed = true; });
  window.show();
  // While a query waits for the network the window repaints, and it takes in what
  // happened meanwhile: a close asked for during a request is acted on as soon as the
  // request returns, and the query sends nothing more.
  bool iconGiven = false;
  const auto giveIcon = [&iconGiven] {
    if (!std::exchange(iconGiven, true)) ApplyWindowIcon();
  };
  const ScopedRequestHooks hooks(
      {.meanwhile =
           [&giveIcon] {
             // One chore a wait, the window's paint first: the icon comes in a later one.
             if (InputHold::Active() && ProcessPaintEventsAtFramePace()) return;
             giveIcon();
           },
       .stop = [&closed] { return InputHold::HonourCloseRequest() || closed; }});
  // The created handler has the window painted once its pictures are in, while its first
  // request waits for the site; painting here too would paint it twice.
  OnMainWindowCreated(window, browser);
  giveIcon();

  if (!closed && window.isVisible()) QApplication::exec();
  return 0;
}

}  // namespace zendra
