#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "app/catalogue/catalogue_worker.h"
#include "app/program_main.h"
#include "app/ui/main_window.h"
#include "app/ui/window_catalogue.h"

namespace zendra {

// Takes in the window's events until the catalogue has shown every query asked for; a
// query that never ends fails the test after a bound.
inline void Settle(const CatalogueWorker& catalogue) {
  const QDeadlineTimer bound(std::chrono::seconds(60));
  // Wakes the wait for events now and then, so that the bound is seen even without any.
  QTimer tick;
  tick.start(50);
  while (catalogue.Busy() && !bound.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_FALSE(catalogue.Busy()) << "the catalogue's queries did not end within 60 s";
}

// A window started against a site, as the program starts it, shown to the end of start-up.
struct StartedWindow {
  explicit StartedWindow(const std::string& baseUrl)
      : catalogue(baseUrl), joined(ConnectHandlers(window, catalogue)) {
    OnMainWindowCreated(window, catalogue);
    catalogue.StartUp();
    Settle(catalogue);
  }

  CatalogueWorker catalogue;
  MainWindow window;
  std::unique_ptr<WindowCatalogue> joined;
};

}  // namespace zendra
