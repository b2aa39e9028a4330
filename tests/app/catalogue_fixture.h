#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTreeWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/catalogue_browser.h"
#include "app/catalogue/catalogue_worker.h"
#include "app/program_main.h"
#include "app/ui/main_window.h"
#include "app/ui/window_catalogue.h"
#include "site/sample_site.h"
#include "tests/support/small_catalogue.h"
#include "tests/support/started_window.h"

namespace zendra {

inline std::vector<std::string> ComboTexts(const QComboBox& combo) {
  std::vector<std::string> texts;
  for (int i = 0; i < combo.count(); ++i) texts.push_back(combo.itemText(i).toStdString());
  return texts;
}

inline std::vector<std::vector<std::string>> Rows(const QTreeWidget& list) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < list.topLevelItemCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 6; ++c) row.push_back(list.topLevelItem(r)->text(c).toStdString());
    rows.push_back(row);
  }
  return rows;
}

class CatalogueTest : public testing::Test {
 protected:
  explicit CatalogueTest(Catalogue catalogue = SmallCatalogue()) : site_(std::move(catalogue)) {}

  void SetUp() override {
    ASSERT_TRUE(site_.Start());
    FreshBrowser();
  }

  // A new catalogue on the same window, as when the program starts again.
  void FreshBrowser() {
    joined_.reset();
    catalogue_.emplace(site_.BaseUrl());
    joined_ = std::make_unique<WindowCatalogue>(window_, *catalogue_);
  }
  // The catalogue's session, read or driven while no query runs; what it shows reaches the
  // window with the next Settle.
  CatalogueBrowser& browser() { return catalogue_->Session(); }
  const CatalogueState& State() { return catalogue_->Session().State(); }
  void StartUp() {
    OnMainWindowCreated(window_, *catalogue_);
    catalogue_->StartUp();
    Settle();
  }
  void Settle() { zendra::Settle(*catalogue_); }
  // What the session, driven directly, has shown so far.
  void ShowWhatCame() { catalogue_->Deliver(); }

  std::vector<std::string> RequestLines() const {
    std::vector<std::string> lines;
    for (const auto& request : site_.Log()) lines.push_back(RequestLine(request));
    return lines;
  }

  // A user's own pick: the item becomes current, then the toolkit reports the pick, and
  // the window shows what it brought.
  void Pick(QComboBox& combo, int index) {
    combo.setCurrentIndex(index);
    emit combo.activated(index);
    Settle();
  }

  site::SampleSite site_;
  // Outlives the window, which it shows what its queries bring.
  std::optional<CatalogueWorker> catalogue_;
  MainWindow window_;
  std::unique_ptr<WindowCatalogue> joined_;
};

}  // namespace zendra
