#include "app/ui/cached_text_delegate.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace zendra {
namespace {

// Cells whose texts are short, long enough to be elided, Chinese, mixed, empty, or two
// lines (left to the style).
const char* const kRows[][3] = {
    {"1", "setup.iso", "https://host/a"},
    {"2", "中文版 专业版 安装镜像 x64.iso",
     "https://downloads.example.invalid/very/long/path/to/an/image/file.iso"},
    {"3", "", "0123456789abcdef0123456789abcdef01234567"},
    {"40", "two\nlines", "Deutsch 64 位 混合"},
};

// Two lists alike but for the delegate, holding those rows.
std::unique_ptr<QTreeWidget> MakeList(bool cached) {
  auto list = std::make_unique<QTreeWidget>();
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
  list->setColumnCount(3);
  list->setColumnWidth(0, 30);
  list->setColumnWidth(1, 120);
  list->setColumnWidth(2, 200);
  if (cached) list->setItemDelegate(new CachedTextDelegate(list.get()));
  list->resize(380, 200);
  for (const auto& row : kRows) {
    auto* item = new QTreeWidgetItem(list.get());
    for (int column = 0; column < 3; ++column)
      item->setText(column, QString::fromUtf8(row[column]));
  }
  return list;
}

QImage Painted(QTreeWidget& list) { return list.grab().toImage(); }

TEST(CachedTextDelegate, PaintsWhatTheStylePaints) {
  auto plain = MakeList(false);
  auto cached = MakeList(true);
  EXPECT_EQ(Painted(*plain), Painted(*cached));

  // Selection and focus, a changed text and a narrower column: nothing stale is drawn.
  for (QTreeWidget* list : {plain.get(), cached.get()}) {
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    list->topLevelItem(0)->setText(1, QStringLiteral("renamed-image.iso"));
    list->setColumnWidth(2, 90);
  }
  EXPECT_EQ(Painted(*plain), Painted(*cached));
}

// What the list lays its rows and columns out by.
std::vector<int> Hints(QAbstractItemView& list) {
  std::vector<int> hints;
  for (int column = 0; column < 3; ++column) hints.push_back(list.sizeHintForColumn(column));
  for (int row = 0; row < 4; ++row) hints.push_back(list.sizeHintForRow(row));
  return hints;
}

TEST(CachedTextDelegate, HintsTheStylesSizes) {
  auto plain = MakeList(false);
  auto cached = MakeList(true);
  EXPECT_EQ(Hints(*plain), Hints(*cached));

  // A changed text and a bigger font: no size is stale.
  for (QTreeWidget* list : {plain.get(), cached.get()}) {
    list->topLevelItem(0)->setText(2, QStringLiteral("https://host/a/much/longer/address"));
    QFont font = list->font();
    font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 24);
    list->setFont(font);
  }
  EXPECT_EQ(Hints(*plain), Hints(*cached));
}

}  // namespace
}  // namespace zendra
