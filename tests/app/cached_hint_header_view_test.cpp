/*
 * Checks that CachedHintHeaderView keeps its size hint without measuring the titles again while
 * rows are added and filled, yet measures again when the font, the titles or the column count
 * change. CountingHeader counts each call to sectionSizeFromContents.
 */
#include "app/ui/cached_hint_header_view.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QTreeWidget>

namespace zendra {
namespace {

class CountingHeader : public CachedHintHeaderView {
 public:
  using CachedHintHeaderView::CachedHintHeaderView;
  // Mutable because it is counted inside a const override.
  mutable int measured = 0;

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    ++measured;
    return CachedHintHeaderView::sectionSizeFromContents(logicalIndex);
  }
};

struct ListWithHeader {
  QTreeWidget list;
  // Parented to the list; setHeader below installs it in place of the default header.
  CountingHeader* header = new CountingHeader(&list);
  ListWithHeader() {
    list.setHeader(header);
    list.setHeaderLabels({"ID", "文件名", "SHA1"});
  }
};

TEST(CachedHintHeaderViewTest, RowsAddedAndFilledDoNotMeasureTheTitlesAgain) {
  ListWithHeader view;
  const QSize hint = view.header->sizeHint();
  // Reset after the first hint, so that only later measurements count.
  view.header->measured = 0;
  for (int row = 0; row < 5; ++row) {
    auto* item = new QTreeWidgetItem(&view.list);
    for (int column = 0; column < 3; ++column) item->setText(column, "cell");
    EXPECT_EQ(view.header->sizeHint(), hint);
  }
  EXPECT_EQ(view.header->measured, 0);
}

TEST(CachedHintHeaderViewTest, HintFollowsTheFontTheTitlesAndTheColumns) {
  ListWithHeader view;
  const QSize plain = view.header->sizeHint();

  QFont large = view.header->font();
  large.setPixelSize(40);
  view.header->setFont(large);
  const QSize withLargeFont = view.header->sizeHint();
  EXPECT_GT(withLargeFont.height(), plain.height());

  view.list.setHeaderLabels({"ID", "two\nlines", "SHA1"});
  EXPECT_GT(view.header->sizeHint().height(), withLargeFont.height());

  const int measuredBefore = view.header->measured;
  // A new column adds a section to measure, so only the rise in the count is checked, not the hint
  // itself.
  view.list.setColumnCount(4);
  view.header->sizeHint();
  EXPECT_GT(view.header->measured, measuredBefore);
}

}  // namespace
}  // namespace zendra
