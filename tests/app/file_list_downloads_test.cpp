/*
 * Tests downloading a row's image into a folder through FileListDownloads, which works on the rows
 * and menu of a FileListChecks. A local sample site serves the image, and faults set on it slow it
 * down or replace it with a web page. Each download writes to a ".part" file beside the target,
 * shows a dialog while it runs, and ends in one message. A replace question, set per test, answers
 * for an existing target or an existing part file.
 */
#include "app/ui/file_list_downloads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "app/ui/download_dialog.h"
#include "app/ui/file_list_checks.h"
#include "platform/window/window_testing.h"
#include "site/image_content.h"
#include "site/sample_site.h"
#include "tests/app/awaited_message.h"
#include "tests/support/events_until.h"
#include "tests/support/eventually.h"

namespace zendra {
namespace {

namespace fs = std::filesystem;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kName = "zd_tools.iso";

// Whether a descriptor of this process has `file` open.
bool OpenInThisProcess(const fs::path& file) {
  std::error_code error;
  // The error-code overloads keep an unreadable directory or a vanished descriptor from throwing;
  // an unreadable directory gives false.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code gone;  // a descriptor closed meanwhile
    // A failed read gives an empty path, which equals no file.
    if (fs::read_symlink(entry.path(), gone) == file) return true;
  }
  return false;
}

class FileListDownloadsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Start());
    folder_ = fs::temp_directory_path() / ("zendra-downloads-" + std::to_string(::getpid()));
    // Clears what an earlier run of this process may have left.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    list_.setColumnCount(6);
    const auto& file = site_.Content().categories[0].products[0].languages[0].files[0];
    const std::string link = site_.BaseUrl() + "download/" + kName;
    const std::string size = std::to_string(file.size);
    // Row 0 can be downloaded and matches the served image.
    AddRow(kName, file.sha1, size, link);
    // A full-length digest that the served image cannot match.
    AddRow(kName, std::string(40, 'A'), size, link);
    // Not a web link.
    AddRow(kName, file.sha1, size, "ftp://127.0.0.1/zd_tools.iso");
    // A digest too short to be checked.
    AddRow(kName, "A9993E36", size, link);
    // A size that is not a plain byte count.
    AddRow(kName, file.sha1, "4.2 GB", link);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void AddRow(const std::string& name, const std::string& sha1, const std::string& size,
              const std::string& link) {
    auto* item = new QTreeWidgetItem(&list_);
    item->setText(0, QString::number(list_.topLevelItemCount()));
    FileRow& row = rows_.emplace_back();
    row.Cell(FileColumn::FileName) = name;
    row.Cell(FileColumn::Sha1) = sha1;
    row.Cell(FileColumn::Size) = size;
    row.Cell(FileColumn::Link) = link;
  }

  QString Folder() const { return QString::fromStdString(folder_.string()); }
  fs::path Saved() const { return folder_ / kName; }

  // Started in SetUp before any row takes its base URL.
  site::SampleSite site_{site::OneImageCatalogue(kName, 0)};
  fs::path folder_;
  QTreeWidget list_;
  QLineEdit linkEdit_;
  std::vector<FileRow> rows_;
  FileListChecks checks_{list_, linkEdit_, rows_};
  // Built after checks_, whose menu it extends.
  FileListDownloads downloads_{checks_, list_, rows_};
};

TEST_F(FileListDownloadsTest, MenuOffersADownloadOnlyForAWebLinkADigestAndASize) {
  // Only rows 0 and 1 have a web link, a full digest and a byte count; row 1's download is offered
  // even though it will not match.
  const bool offered[] = {true, true, false, false, false};
  for (int row = 0; row < 5; ++row) {
    const auto menu = checks_.MenuFor(row);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[3]->text(), U("下载到…"));
    EXPECT_EQ(actions[3]->isEnabled(), offered[row]) << row;
  }
}

TEST_F(FileListDownloadsTest, EndsInOneMessage) {
  ASSERT_TRUE(downloads_.DownloadInto(0, Folder()));
  ASSERT_NE(downloads_.Running(), nullptr);
  Shown shown = AwaitMessage();
  EXPECT_TRUE(shown.customIcon);
  EXPECT_TRUE(shown.text.contains(U("一致"))) << shown.text.toStdString();
  EXPECT_TRUE(fs::exists(Saved()));

  // There already: the user is asked, and a no leaves it.
  int asked = 0;
  // The first question returns false (1 > 1), every later one true.
  downloads_.SetReplaceQuestion([&](QWidget*, const QString&) { return ++asked > 1; });
  // Refused at the question, so nothing starts.
  EXPECT_FALSE(downloads_.DownloadInto(1, Folder()));
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(downloads_.DownloadInto(1, Folder()));
  shown = AwaitMessage();
  EXPECT_EQ(shown.icon, QMessageBox::Warning);
  // The mismatch message quotes the row's digest.
  EXPECT_TRUE(shown.text.contains(QString::fromStdString(std::string(40, 'A'))));
  // A part that is no prefix of the image is of no use to the next download.
  EXPECT_FALSE(fs::exists(Saved().string() + ".part"));

  // Removes what the first two downloads left, so the third starts with neither file.
  fs::remove(Saved().string() + ".part");
  fs::remove(Saved());
  site_.SetImageFaults({.htmlPage = true});
  ASSERT_TRUE(downloads_.DownloadInto(0, Folder()));
  shown = AwaitMessage();
  EXPECT_EQ(shown.icon, QMessageBox::Critical);
  EXPECT_EQ(shown.text, U("无法下载 zd_tools.iso：\nthe site sent a web page instead of the image"));
}

TEST_F(FileListDownloadsTest, CancelClosesAtOnceAndKeepsThePart) {
  // Throttled so the download is still running when the first bytes reach the part.
  site_.SetImageFaults({.bytesPerSecond = 100'000});
  ASSERT_TRUE(downloads_.DownloadInto(0, Folder()));
  DownloadDialog* dialog = downloads_.Running();
  ASSERT_NE(dialog, nullptr);
  const fs::path part = Saved().string() + ".part";
  std::error_code error;
  // The error-code file_size gives an error instead of throwing while the part does not exist yet.
  ASSERT_TRUE(test_support::EventsUntil("bytes in the part",
                                        [&] { return fs::file_size(part, error) > 0 && !error; }));
  bool messaged = false;
  ScopedMessageBoxInterceptor intercept([&](QMessageBox&) { messaged = true; });
  dialog->findChild<QPushButton*>()->click();
  // The dialog is gone right after the click, before the worker has stopped.
  EXPECT_EQ(downloads_.Running(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_FALSE(messaged);
  // The worker goes on alone for a moment; the folder and the site stay until it let go.
  EXPECT_TRUE(test_support::Eventually("the cancelled download to close its part",
                                       [&] { return !OpenInThisProcess(part); }));
  // The cancelled download keeps the bytes it wrote in the part and does not rename it.
  EXPECT_GT(fs::file_size(part), 0u);
  EXPECT_FALSE(fs::exists(Saved()));
}

// The window closed while the download's last bytes came: the download ends without a
// message, which would hold the closing program until it was clicked away.
TEST_F(FileListDownloadsTest, AWindowClosedBeforeTheEndGetsNoMessage) {
  ASSERT_TRUE(downloads_.DownloadInto(0, Folder()));
  QPointer<DownloadDialog> dialog = downloads_.Running();
  ASSERT_NE(dialog, nullptr);
  bool messaged = false;
  ScopedMessageBoxInterceptor intercept([&](QMessageBox&) { messaged = true; });
  // Closing the list stands for closing the window while the download runs.
  list_.close();
  const QDeadlineTimer bound(std::chrono::seconds(60));
  // Wakes the wait for events now and then, so that the bound is seen even without any.
  QTimer tick;
  tick.start(50);
  // WaitForMoreEvents sleeps until an event comes; the 50 ms tick is one, so the bound is checked
  // at least that often.
  while (dialog && !bound.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_FALSE(dialog) << "the download did not end within 60 s";
  EXPECT_FALSE(messaged);
  // The download still finished and saved the image.
  EXPECT_TRUE(fs::exists(Saved()));
}

// A file where the part goes that no download left (a row's "zd_tools.iso.part", say) is
// the user's: it is replaced only when the user says so.
TEST_F(FileListDownloadsTest, AFileWhereThePartGoesIsReplacedOnlyWhenTheUserSays) {
  const fs::path part = Saved().string() + ".part";
  // A part that no download wrote, which the next download would otherwise use.
  std::ofstream(part) << "a finished file";
  fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  std::vector<QString> asked;
  // First the user declines replacing it, then agrees.
  for (const bool yes : {false, true}) {
    downloads_.SetReplaceQuestion([&, yes](QWidget*, const QString& name) {
      asked.push_back(name);
      return yes;
    });
    // Returns true at once; the question comes later, from the running download.
    ASSERT_TRUE(downloads_.DownloadInto(0, Folder()));
    if (!yes) {
      std::optional<QString> message;
      // Keeps any message text, so a failure can show why no question came.
      ScopedMessageBoxInterceptor intercept([&](QMessageBox& box) { message = box.text(); });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (asked.empty() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      ASSERT_EQ(asked.size(), 1u) << "no question within 30 s; "
                                  << message.value_or(QString()).toStdString();
      std::ifstream in(part);
      // Declining leaves the file as it was.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a finished file");
      continue;
    }
    const Shown shown = AwaitMessage();
    EXPECT_TRUE(shown.text.contains(U("一致"))) << shown.text.toStdString();
  }
  // The question names the part file, not the image, both times.
  EXPECT_EQ(asked, (std::vector<QString>{U("zd_tools.iso.part"), U("zd_tools.iso.part")}));
  EXPECT_TRUE(fs::exists(Saved()));
  EXPECT_FALSE(fs::exists(part));
}

}  // namespace
}  // namespace zendra
