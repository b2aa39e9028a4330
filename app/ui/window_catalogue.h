#pragma once

#include <QObject>

#include "app/catalogue/catalogue_worker.h"

namespace zendra {

class MainWindow;

// Joins the window to the catalogue's worker for as long as it lives: what the worker's
// queries show appears in the window, the user's picks go to the worker, a double-click
// copies the link of the row the window shows, and input to the window waits while a query
// runs (the window's busy state). The worker must outlive it.
class WindowCatalogue : public QObject {
  Q_OBJECT

 public:
  WindowCatalogue(MainWindow& window, CatalogueWorker& worker);
  ~WindowCatalogue() override;
  WindowCatalogue(const WindowCatalogue&) = delete;
  WindowCatalogue& operator=(const WindowCatalogue&) = delete;

 private:
  CatalogueWorker& worker_;
};

}  // namespace zendra
