#include "app/ui/window_catalogue.h"

#include <QComboBox>
#include <cstdint>

#include "app/catalogue/file_link_copy.h"
#include "app/ui/main_window.h"

namespace zendra {

WindowCatalogue::WindowCatalogue(MainWindow& window, CatalogueWorker& worker) : worker_(worker) {
  // activated() reports only the user's own picks, never a selection set by the program.
  const auto pick = [this](CatalogueList list) {
    return [this, list](int index) { worker_.Pick(list, index); };
  };
  connect(&window.categoryCombo(), &QComboBox::activated, this, pick(CatalogueList::Categories));
  connect(&window.productCombo(), &QComboBox::activated, this, pick(CatalogueList::Products));
  connect(&window.languageCombo(), &QComboBox::activated, this, pick(CatalogueList::Languages));
  connect(&window, &MainWindow::fileListDoubleClicked, this,
          [this, &window](std::int32_t row) { CopyFileLink(worker_.Rows(), row, window); });
  // Called from the worker's thread: the delivery is queued to this object's, and dropped
  // with it.
  worker_.Attach(window, [this] {
    QMetaObject::invokeMethod(
        this, [this] { worker_.Deliver(); }, Qt::QueuedConnection);
  });
}

WindowCatalogue::~WindowCatalogue() { worker_.Detach(); }

}  // namespace zendra
