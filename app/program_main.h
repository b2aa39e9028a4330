#pragma once

#include <memory>

#include "platform/types.h"

namespace zendra {

class CatalogueWorker;
class MainWindow;
class WindowCatalogue;

// The program: starts the catalogue's first requests, then shows 窗口 and runs the message
// loop until the window is closed. Returns 0.
int ProgramMain(int argc, char** argv);

// ProgramMain's steps after the toolkit's initialisation, on the application that already
// exists: the window on the catalogue, its created handler, the message loop. Returns 0
// once the window is closed, at once, whatever the site is doing.
int RunMainWindow(CatalogueWorker& catalogue);
// The same with a new catalogue at baseUrl (a test's own site), started here.
int RunMainWindow(const Text& baseUrl);

// The window's created event: shows the pictures; once the catalogue's start-up has been
// shown, a grey line in the file list says why it found no catalogue, if it found none.
void OnMainWindowCreated(MainWindow& window, CatalogueWorker& catalogue);

// Binds the window to the catalogue for the result's lifetime (WindowCatalogue), and gives
// the file list its context menu and the checks of dropped files.
std::unique_ptr<WindowCatalogue> ConnectHandlers(MainWindow& window, CatalogueWorker& catalogue);

}  // namespace zendra
