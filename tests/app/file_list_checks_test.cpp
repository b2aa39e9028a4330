/*
 * Tests the per-row actions of the file list: the context menu for a row, copying its link or
 * digest, checking a local file against its digest, and choosing rows for a file dropped on the
 * list. A fixture keeps a tree widget and a vector of rows in step, one list item per row, and
 * hands both to a FileListChecks together with a link field. Checks run in a dialog and end in one
 * message box, which AwaitMessage collects. Held hash jobs stand in for reads that never finish,
 * to show that cancelling or closing does not wait for the hashing thread.
 */
#include "app/ui/file_list_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "app/ui/file_check_dialog.h"
#include "platform/window/window_testing.h"
#include "tests/app/awaited_message.h"
#include "tests/support/events_until.h"
#include "tests/support/held_hash_job.h"

namespace zendra {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Row 0's digest; a file holding the three bytes "abc" is expected to match it, and row 1 holds
// the same digest in lower case.
constexpr char kAbc[] = "A9993E364706816ABA3E25717850C26C9CD0D89D";

class FileListChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per process, so that test runs at the same time do not share files.
    folder_ =
        std::filesystem::temp_directory_path() / ("zendra-checks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    list_.setColumnCount(6);
    // File name, SHA1, link: the catalogue's rows. The list shows only their positions,
    // so that everything the checks use comes from the rows.
    AddRow("one.iso", kAbc, "https://site/download/one.iso");
    // The same digest as row 0 in lower case, so a match must not depend on letter case.
    AddRow("two.iso", "a9993e364706816aba3e25717850c26c9cd0d89d", "https://site/download/two.iso");
    AddRow("three.iso", "", "https://site/download/three.iso");
    // Too short for a full digest: copying it is offered, a check is not.
    AddRow("four.iso", "A9993E36", "https://site/download/four.iso");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void AddRow(const char* name, const char* sha1, const char* link) {
    auto* item = new QTreeWidgetItem(&list_);
    // Taken after the item is added, so the first row shows 1 and each row's text is its 1-based
    // position.
    item->setText(0, QString::number(list_.topLevelItemCount()));
    FileRow& row = rows_.emplace_back();
    // The 1-based position in the catalogue, which the messages quote; rows_ index 0 has position
    // 1.
    row.Cell(FileColumn::Position) = std::to_string(list_.topLevelItemCount());
    row.Cell(FileColumn::FileName) = name;
    row.Cell(FileColumn::Sha1) = sha1;
    row.Cell(FileColumn::Link) = link;
  }

  QString Write(const char* name, const std::string& content) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return QString::fromStdString(path.string());
  }

  // Drags `path` onto the list and drops it there, as a file manager does; whether the
  // list took it.
  bool DropFile(const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list_.viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list_.viewport(), &drop);
    return drop.isAccepted();
  }

  std::filesystem::path folder_;
  QTreeWidget list_;
  QLineEdit linkEdit_;
  std::vector<FileRow> rows_;
  // Declared after the list, the link field and the rows it refers to, so it is built after them
  // and destroyed before them.
  FileListChecks checks_{list_, linkEdit_, rows_};
};

TEST_F(FileListChecksTest, MenuOffersACheckOnlyForRowsWithADigest) {
  const struct {
    int row;
    bool copySha1;
    bool check;
  } cases[] = {{0, true, true}, {1, true, true}, {2, false, false}, {3, true, false}};
  // Row 2 has no digest and row 3 has a short one, so only rows 0 and 1 may be checked; copying
  // the link is offered for every row.
  for (const auto& c : cases) {
    const auto menu = checks_.MenuFor(c.row);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), U("复制下载链接"));
    EXPECT_EQ(actions[1]->text(), U("复制 SHA1"));
    EXPECT_EQ(actions[2]->text(), U("校验本地文件…"));
    EXPECT_TRUE(actions[0]->isEnabled()) << c.row;
    EXPECT_EQ(actions[1]->isEnabled(), c.copySha1) << c.row;
    EXPECT_EQ(actions[2]->isEnabled(), c.check) << c.row;
  }
}

TEST_F(FileListChecksTest, CopiesTheRowsLinkWithoutAMessageAndItsSha1) {
  int messages = 0;
  ScopedMessageBoxInterceptor count([&](QMessageBox&) { ++messages; });
  // The selection is on row 0 while the menu is for row 1, so the link copied shows that the menu
  // acts on its own row.
  list_.setCurrentItem(list_.topLevelItem(0));
  checks_.MenuFor(1)->actions()[0]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), U("https://site/download/two.iso"));
  EXPECT_EQ(linkEdit_.text(), U("https://site/download/two.iso"));
  // Copying a digest fills the clipboard but leaves the link field as the link copy set it.
  checks_.MenuFor(0)->actions()[1]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), U(kAbc));
  EXPECT_EQ(linkEdit_.text(), U("https://site/download/two.iso"));
  EXPECT_EQ(messages, 0);
}

TEST_F(FileListChecksTest, TellsAMatchAMismatchAndAnUnreadableFile) {
  const QString good = Write("good.iso", "abc");
  const QString bad = Write("bad.iso", "abd");
  const QString missing = QString::fromStdString((folder_ / "missing.iso").string());

  // Row 1's lower-case digest must match the upper-case digest of the file.
  ASSERT_TRUE(checks_.CheckFile({1}, good));
  const Shown match = AwaitMessage();
  EXPECT_TRUE(match.customIcon);  // the green check
  EXPECT_TRUE(match.text.contains(U("一致"))) << match.text.toStdString();
  EXPECT_FALSE(match.text.contains(U("不一致")));

  ASSERT_TRUE(checks_.CheckFile({0}, bad));
  const Shown mismatch = AwaitMessage();
  EXPECT_EQ(mismatch.icon, QMessageBox::Warning);
  // The expected digest must come before the local file's digest in the mismatch text.
  const auto expectedAt = mismatch.text.indexOf(U(kAbc));
  const auto actualAt = mismatch.text.indexOf(U("CB4CC28DF0FDBE0ECF9D9662E294B118092A5735"));
  ASSERT_GE(expectedAt, 0) << mismatch.text.toStdString();
  ASSERT_GE(actualAt, 0) << mismatch.text.toStdString();
  EXPECT_LT(expectedAt, actualAt);

  ASSERT_TRUE(checks_.CheckFile({0}, missing));
  const Shown unreadable = AwaitMessage();
  EXPECT_EQ(unreadable.icon, QMessageBox::Critical);
  EXPECT_TRUE(unreadable.text.contains(U("missing.iso")));

  // Rows without a full digest start no check, so no dialog is left running.
  EXPECT_FALSE(checks_.CheckFile({2}, good));
  EXPECT_FALSE(checks_.CheckFile({3}, good));
  EXPECT_EQ(checks_.RunningCheck(), nullptr);
}

TEST_F(FileListChecksTest, ADropChecksTheRowOfTheSameNameElseTheSelectedOne) {
  list_.setCurrentItem(list_.topLevelItem(1));
  const struct {
    const char* name;
    std::vector<int> rows;
  } cases[] = {
      {"one.iso", {0}},  {"two.iso", {1}}, {"other.iso", {1}},  // no such name: the selected row
      {"three.iso", {}},                                        // its row has no digest
      {"four.iso", {}},
  };
  // A name matching no row falls back to the selected row, here index 1; a row without a full
  // digest gives no target.
  for (const auto& c : cases) EXPECT_EQ(checks_.DropTargets(U(c.name)), c.rows) << c.name;

  list_.clearSelection();
  list_.setCurrentItem(nullptr);
  // With neither a selection nor a current item, an unmatched name has no target.
  EXPECT_EQ(checks_.DropTargets(U("other.iso")), std::vector<int>());

  // A real drop on the list's viewport: the file named like row 0 is checked against it.
  const QString file = Write("one.iso", "abc");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file)});
  list_.show();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list_.viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list_.viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  // A check started from the drop is running until its message comes.
  ASSERT_NE(checks_.RunningCheck(), nullptr);
  EXPECT_TRUE(AwaitMessage().customIcon);

  // Several files, or a folder, are not checked.
  data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)});
  // Sent without a drag enter: the drop itself refuses more than one URL.
  QDropEvent two(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list_.viewport(), &two);
  EXPECT_FALSE(two.isAccepted());
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder_.string()))});
  QDragEnterEvent folder(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list_.viewport(), &folder);
  EXPECT_FALSE(folder.isAccepted());
}

TEST_F(FileListChecksTest, CancelClosesTheDialogAtOnceAndShowsNoMessage) {
  // A file system that holds every read, as a hung network mount does.
  HeldHashJob held;
  // Every check now hashes through the held job, whatever path it is given.
  checks_.SetHashJob([&held](const QString&) { return held.Job(); });
  ASSERT_TRUE(checks_.CheckFile({0}, Write("held.iso", "abc")));
  QPointer<FileCheckDialog> dialog = checks_.RunningCheck();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // A second check while one runs only raises the first.
  EXPECT_FALSE(checks_.CheckFile({1}, Write("x.iso", "abc")));
  // The hashing thread is inside its read before Cancel is pressed.
  held.AwaitStart();

  int messages = 0;
  ScopedMessageBoxInterceptor count([&](QMessageBox&) { ++messages; });
  auto* cancel = dialog->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), U("取消"));
  cancel->click();
  ASSERT_TRUE(test_support::EventsUntil("the dialog to close", [&] { return !dialog; }));
  // The thread is still held, so the dialog closed without joining it.
  EXPECT_FALSE(held.Done()) << "the window waited for the hashing thread";
  EXPECT_EQ(checks_.RunningCheck(), nullptr);
  // Once let go, the late result is delivered by processEvents but must bring no message.
  held.LetGoAndAwait();
  QCoreApplication::processEvents();
  EXPECT_EQ(messages, 0);
}

TEST(FileListChecks, ClosingTheWindowDoesNotWaitForTheHashingThread) {
  HeldHashJob held;
  QLineEdit edit;
  auto* window = new QWidget;
  auto* list = new QTreeWidget(window);
  list->setColumnCount(6);
  new QTreeWidgetItem(list);
  std::vector<FileRow> rows(1);
  rows[0].Cell(FileColumn::FileName) = "one.iso";
  rows[0].Cell(FileColumn::Sha1) = kAbc;
  // Not deleted here: like the checks in the last test, it goes with its list.
  auto* checks = new FileListChecks(*list, edit, rows);
  checks->SetHashJob([&held](const QString&) { return held.Job(); });
  window->show();
  // The path is never read, since the held job ignores it.
  ASSERT_TRUE(checks->CheckFile({0}, U("/nonexistent/one.iso")));
  held.AwaitStart();
  // Deleting the window deletes the list and the running dialog while the hash is still held.
  delete window;  // the dialog goes with it
  EXPECT_FALSE(held.Done()) << "closing waited for the hashing thread";
  held.LetGoAndAwait();
}

// A catalogue may list a name twice; a file dropped on the list is the image of either row.
TEST_F(FileListChecksTest, ADroppedFileMatchesAnyRowOfItsNameTheSelectedFirst) {
  constexpr char kZeros[] = "0000000000000000000000000000000000000000";
  // Rows with index 4, 5 and 6 in rows_; their positions are 5, 6 and 7.
  AddRow("same.iso", kZeros, "https://site/download/a/same.iso");  // row 5
  AddRow("same.iso", kAbc, "https://site/download/b/same.iso");    // row 6
  AddRow("same.iso", "", "https://site/download/c/same.iso");      // row 7, no digest
  const QString image = Write("same.iso", "abc");
  std::filesystem::create_directories(folder_ / "bad");
  // Same name in another folder, different content, so no row matches it.
  const QString bad = Write("bad/same.iso", "abd");
  list_.show();
  const struct {
    int selected;  // -1: none
    QString file;
    // Index of the current row after the drop: it stays on a selected row of the dropped name,
    // else it moves to index 4, the first row of that name.
    int selectedAfter;
    QMessageBox::Icon icon;
    std::vector<const char*> lines;  // in the message, in this order
  } cases[] = {
      {5, image, 5, QMessageBox::NoIcon, {"与目录中第 6 行的 SHA1 一致。", kAbc}},
      {4, image, 4, QMessageBox::NoIcon, {"与目录中第 6 行的 SHA1 一致。"}},
      {0, image, 4, QMessageBox::NoIcon, {"与目录中第 6 行的 SHA1 一致。"}},
      {-1, image, 4, QMessageBox::NoIcon, {"与目录中第 6 行的 SHA1 一致。"}},
      {5,
       bad,
       5,
       QMessageBox::Warning,
       {"与目录中同名各行的 SHA1 不一致！", "第 6 行的 SHA1：A9993E36", "第 5 行的 SHA1：00000000",
        "本地文件的 SHA1：CB4CC28D"}},
  };
  for (const auto& c : cases) {
    // Cleared for -1 as well, so no selection is left behind from the previous case.
    list_.setCurrentItem(c.selected < 0 ? nullptr : list_.topLevelItem(c.selected));
    if (c.selected < 0) list_.clearSelection();
    ASSERT_TRUE(DropFile(c.file)) << c.selected;
    EXPECT_EQ(list_.currentIndex().row(), c.selectedAfter) << c.selected;
    const Shown shown = AwaitMessage();
    EXPECT_EQ(shown.icon, c.icon) << shown.text.toStdString();
    // Each line is searched for after the last one found, which checks their order.
    qsizetype at = 0;
    for (const char* line : c.lines) {
      at = shown.text.indexOf(U(line), at);
      EXPECT_GE(at, 0) << line << " in " << shown.text.toStdString();
    }
  }
}

// A FIFO would hold the check in open() until a writer came, and a Cancel with it.
TEST_F(FileListChecksTest, ADroppedFifoIsRefusedWithTheReason) {
  std::filesystem::create_directories(folder_ / "fifo");
  const auto fifo = folder_ / "fifo" / "one.iso";
  // Makes the file a named pipe, which an open for reading would block on until a writer comes.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Should the check wait for a writer after all, one comes after a minute, so that the
  // test fails instead of hanging.
  QTimer writer;
  writer.setSingleShot(true);
  QObject::connect(&writer, &QTimer::timeout, [&fifo] {
    // Non-blocking, so the timer's slot itself never waits for a reader.
    const int end = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (end >= 0) ::close(end);
  });
  writer.start(std::chrono::minutes(1));
  list_.show();
  ASSERT_TRUE(DropFile(QString::fromStdString(fifo.string())));
  const Shown shown = AwaitMessage();
  EXPECT_EQ(shown.icon, QMessageBox::Critical);
  // The check must refuse the pipe with the reason before opening it.
  EXPECT_EQ(shown.text, U("无法校验 one.iso：\nnot a regular file but a named pipe"));
}

// Counts what its filter is asked while the list goes.
class WatchedChecks : public FileListChecks {
 public:
  // going and askedWhileGoing are the caller's and must outlive this object.
  WatchedChecks(QTreeWidget& list, QLineEdit& edit, const std::vector<FileRow>& rows,
                const bool& going, int& askedWhileGoing)
      : FileListChecks(list, edit, rows), going_(going), askedWhileGoing_(askedWhileGoing) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Counts only calls made once the caller has set going.
    if (going_) ++askedWhileGoing_;
    return FileListChecks::eventFilter(watched, event);
  }

 private:
  const bool& going_;
  int& askedWhileGoing_;
};

TEST(FileListChecks, GoesWithItsListWithoutTouchingItHalfDestroyed) {
  // As in the window: owned by the list, so the list's destructor runs first and its
  // viewport still sends events to the filter. A filter that asked the list for anything
  // then would call into a half-destroyed object, which the sanitizer build reports.
  QLineEdit edit;
  const std::vector<FileRow> rows;
  auto* list = new QTreeWidget;
  list->show();
  bool going = false;
  int askedWhileGoing = 0;
  // A QPointer, so the test can see the checks being deleted with the list.
  const QPointer<FileListChecks> checks =
      new WatchedChecks(*list, edit, rows, going, askedWhileGoing);
  going = true;
  delete list;
  // Proves the filter was called while the list was being destroyed, which the sanitizer build
  // then checks.
  EXPECT_GT(askedWhileGoing, 0);
  // The list's destructor deleted the checks as their owner.
  EXPECT_TRUE(checks.isNull());
}

TEST(ByteCount, BinaryUnitsWithAPoint) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {{0, "0 B"}, {1023, "1023 B"}, {1536, "1.5 KiB"}, {1073741824.0, "1.0 GiB"}};
  // Below 1024 whole bytes with no point; above, one decimal: 1536 / 1024 = 1.5 KiB, 1073741824 =
  // 1024³ gives 1.0 GiB.
  for (const auto& c : cases) EXPECT_EQ(ByteCount(c.bytes), U(c.text));
}

}  // namespace
}  // namespace zendra
