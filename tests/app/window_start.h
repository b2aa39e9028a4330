#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <string>

#include "tests/app/catalogue_fixture.h"

namespace zendra {

// What the window shows after its start-up against a site.
struct StartResult {
  std::string note;       // the grey line in the file list
  std::string errorText;  // what went to standard error
  int categories = 0;
  int rows = 0;
  std::string linkEdit;
};

inline StartResult StartAgainst(const std::string& baseUrl) {
  ::testing::internal::CaptureStderr();
  StartedWindow started(baseUrl);
  MainWindow& window = started.window;
  StartResult result;
  result.errorText = ::testing::internal::GetCapturedStderr();
  result.note = window.EmptyListNote().toStdString();
  result.categories = window.categoryCombo().count();
  result.rows = window.fileList().topLevelItemCount();
  result.linkEdit = window.linkEdit().text().toStdString();
  return result;
}

}  // namespace zendra
