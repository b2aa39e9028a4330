/*
 * Checks that AppendingTreeWidget repaints only the newly appended row when the running Qt is one
 * it was verified with, and that every other change still leaves the window matching a fresh
 * paint. ShownList builds a shown two-column list whose delegate records the rows it is asked to
 * paint. Settle delivers pending events and update requests so that painting has happened before a
 * check. ShowsWhatItHolds compares a grab of the window from the screen with the list rendered
 * anew, so any stale pixels make the two differ.
 */
#include "app/ui/appending_tree_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

namespace zendra {
namespace {

// Records the row of each index the view paints, so a test can tell exactly which rows one update
// repainted.
class RowPaints : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Mutable because paint is const; tests clear it before each append so that it holds one
  // update's rows.
  mutable QSet<int> painted;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painted.insert(index.row());
    QStyledItemDelegate::paint(painter, option, index);
  }
};

struct ShownList {
  AppendingTreeWidget list;
  // Parented to the list, so it is deleted along with the list.
  RowPaints* paints = new RowPaints(&list);

  ShownList() {
    list.setItemDelegate(paints);
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.setHeaderLabels({"ID", "Name"});
    list.resize(300, 200);
    list.show();
    Settle();
  }
  static void Settle() {
    // Several rounds, because handling one batch of events can post further update requests; each
    // round also delivers the pending UpdateRequest events, so the paints happen before the caller
    // checks.
    for (int round = 0; round < 3; ++round) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
  }
  void Append() {
    // The new item's row is the count before it is added, so its ID is that count plus one: the
    // third append shows "3".
    const int row = list.topLevelItemCount();
    auto* item = new QTreeWidgetItem(&list);
    item->setText(0, QString::number(row + 1));
    item->setText(1, QStringLiteral("file %1.iso").arg(row + 1));
  }
  int VisibleRows() {
    const int height = list.visualItemRect(list.topLevelItem(0)).height();
    // With uniform row heights, the first row's height stands for every row; a zero height gives 0
    // rather than a division by zero.
    return height > 0 ? list.viewport()->height() / height : 0;
  }
  // What the window shows against the list painted afresh.
  bool ShowsWhatItHolds() {
    // The screen grab shows the pixels that were last actually painted, while grab() renders the
    // list again; both are converted to RGB32 so that only their pixels are compared.
    QImage shown = QGuiApplication::primaryScreen()->grabWindow(list.winId()).toImage();
    QImage fresh = list.grab().toImage();
    return !shown.isNull() && shown.convertToFormat(QImage::Format_RGB32) ==
                                  fresh.convertToFormat(QImage::Format_RGB32);
  }
};

// The repaint it holds back leans on Qt's internals, checked against the Qt that runs: a
// Qt it was not verified with turns it off, and this says so, so that it is tried again.
TEST(AppendingTreeWidgetTest, TheRunningQtIsOneItWasVerifiedWith) {
  EXPECT_TRUE(AppendingTreeWidget::PaintsAppendedRowsAlone())
      << "Qt " << qVersion() << ": verify the appended rows' paint and widen the range";
}

TEST(AppendingTreeWidgetTest, RowsAppendedOneByOnePaintOnlyThemselves) {
  ShownList view;
  // One row first, so that VisibleRows has a row to measure.
  view.Append();
  ShownList::Settle();
  const int visible = view.VisibleRows();
  ASSERT_GT(visible, 3);
  // Here row is the index the next append gets, so each append should paint that row alone.
  for (int row = 1; row < visible; ++row) {
    view.paints->painted.clear();
    view.Append();
    ShownList::Settle();
    if (AppendingTreeWidget::PaintsAppendedRowsAlone()) {
      EXPECT_EQ(view.paints->painted, QSet<int>{row}) << row;
    } else {
      EXPECT_TRUE(view.paints->painted.contains(row)) << row;
    }
  }
  // Catches any row that the narrowed repaint left stale.
  EXPECT_TRUE(view.ShowsWhatItHolds());
}

// Everything but appending repaints what it moved or changed, whether it comes alone or
// together with rows appended before the next layout.
TEST(AppendingTreeWidgetTest, OtherChangesStillRepaintTheRowsAlreadyThere) {
  const struct {
    const char* name;
    int rows;  // few leave room below; many bring the scroll bar
    std::function<void(QTreeWidget&)> change;
  } cases[] = {
      {"row put in at the top", 4,
       [](QTreeWidget& list) {
         list.insertTopLevelItem(0, new QTreeWidgetItem({"0", "top"}));
       }},
      {"first row taken out", 4, [](QTreeWidget& list) { delete list.takeTopLevelItem(0); }},
      {"earlier row's text", 4,
       [](QTreeWidget& list) { list.topLevelItem(0)->setText(1, "renamed"); }},
      {"earlier row hidden", 4, [](QTreeWidget& list) { list.topLevelItem(0)->setHidden(true); }},
      {"larger font", 4,
       [](QTreeWidget& list) {
         QFont font = list.font();
         font.setPixelSize(24);
         list.setFont(font);
       }},
      {"cleared", 4, [](QTreeWidget& list) { list.clear(); }},
      {"scrolled", 30, [](QTreeWidget& list) { list.verticalScrollBar()->setValue(2); }},
      {"scroll bar appears", 12, [](QTreeWidget&) {}},
  };
  for (const auto& c : cases) {
    // With appendedFirst, a row is appended just before the change, in the same layout, so the
    // held-back repaint must not swallow the change's own repaint.
    for (const bool appendedFirst : {false, true}) {
      ShownList view;
      for (int row = 0; row < c.rows; ++row) view.Append();
      ShownList::Settle();
      if (appendedFirst) view.Append();
      c.change(view.list);
      view.Append();
      view.Append();
      ShownList::Settle();
      EXPECT_TRUE(view.ShowsWhatItHolds()) << c.name << (appendedFirst ? ", after a row" : "");
    }
  }
}

}  // namespace
}  // namespace zendra
