/*
 * Checks that SteadyHeaderView on a shown tree list neither measures nor repaints its titles when
 * rows are added. It must still grow for a larger font or a two-line title, take a new column,
 * repaint on a renamed title, and let content-sized sections follow their rows. CountingHeader
 * counts measuring and painting; ShownList shows the list and settles events after each change, so
 * the counts hold only work actually done.
 */
#include "app/ui/steady_header_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QTreeWidget>

namespace zendra {
namespace {

class CountingHeader : public SteadyHeaderView {
 public:
  using SteadyHeaderView::SteadyHeaderView;
  // Mutable because sectionSizeFromContents is a const method.
  mutable int measured = 0;
  int painted = 0;

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    ++measured;
    return SteadyHeaderView::sectionSizeFromContents(logicalIndex);
  }
  void paintEvent(QPaintEvent* event) override {
    ++painted;
    SteadyHeaderView::paintEvent(event);
  }
};

struct ShownList {
  QTreeWidget list;
  // Parented to the list before setHeader takes it, so the list deletes it and the pointer lasts
  // as long as the ShownList.
  CountingHeader* header = new CountingHeader(&list);
  ShownList() {
    list.setHeader(header);
    list.setHeaderLabels({"ID", "文件名", "SHA1"});
    list.resize(400, 200);
    list.show();
    Settle();
  }
  static void Settle() {
    QApplication::processEvents();
    // Delivers pending repaints now, so a paint that a change causes is counted before the next
    // check.
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  void AddRow() {
    auto* item = new QTreeWidgetItem(&list);
    for (int column = 0; column < 3; ++column) item->setText(column, "cell");
    Settle();
  }
};

TEST(SteadyHeaderViewTest, RowsAddedNeitherMeasureNorRepaintTheTitles) {
  ShownList view;
  const QSize hint = view.header->sizeHint();
  // Zeroed after the hint is taken, so only what the added rows cause is counted.
  view.header->measured = 0;
  view.header->painted = 0;
  for (int row = 0; row < 5; ++row) {
    view.AddRow();
    EXPECT_EQ(view.header->sizeHint(), hint);
  }
  EXPECT_EQ(view.header->measured, 0);
  EXPECT_EQ(view.header->painted, 0);
}

TEST(SteadyHeaderViewTest, TitlesFontAndColumnsStillChangeIt) {
  ShownList view;
  const QSize plain = view.header->sizeHint();

  QFont large = view.header->font();
  large.setPixelSize(40);
  view.header->setFont(large);
  const QSize withLargeFont = view.header->sizeHint();
  EXPECT_GT(withLargeFont.height(), plain.height());

  view.list.setHeaderLabels({"ID", "two\nlines", "SHA1"});
  EXPECT_GT(view.header->sizeHint().height(), withLargeFont.height());

  view.list.setColumnCount(4);
  view.list.headerItem()->setText(3, "added");
  view.AddRow();
  EXPECT_EQ(view.header->count(), 4);
  const int painted = view.header->painted;
  view.list.headerItem()->setText(0, "renamed");
  view.AddRow();
  EXPECT_GT(view.header->painted, painted);
}

// Sections that size themselves from the rows follow them as before.
TEST(SteadyHeaderViewTest, SectionsSizedByTheirContentsFollowNewRows) {
  ShownList view;
  view.header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  view.AddRow();
  const int before = view.header->sectionSize(1);
  auto* item = new QTreeWidgetItem(&view.list);
  // Sixty wide letters outgrow the first row's "cell", so the section has to widen.
  item->setText(1, QString(60, QChar('w')));
  ShownList::Settle();
  EXPECT_GT(view.header->sectionSize(1), before);
}

}  // namespace
}  // namespace zendra
