// A file list that breaks off in the middle of its details: the rows read so far stay as
// they are, and the window says below the last of them why the list ends there.
#include <QMessageBox>
#include <QScrollBar>

#include "app/ui/appending_tree_widget.h"
#include "platform/window/window_testing.h"
#include "tests/app/catalogue_fixture.h"

namespace zendra {
namespace {

constexpr int kFiles = 30;

// The small catalogue with 30 files in its first language: more than the list shows at
// once.
Catalogue ThirtyFiles() {
  Catalogue catalogue = SmallCatalogue();
  auto& files = catalogue.categories[0].products[0].languages[0].files;
  files.clear();
  for (int i = 1; i <= kFiles; ++i) {
    files.push_back({"f-" + std::to_string(i), "file_" + std::to_string(i) + ".iso",
                     std::string(40, 'A'), 1000 + i, "2019-11-27"});
  }
  return catalogue;
}

class BrokenFileListTest : public CatalogueTest {
 protected:
  BrokenFileListTest() : CatalogueTest(ThirtyFiles()) {}

  AppendingTreeWidget& List() { return dynamic_cast<AppendingTreeWidget&>(window_.fileList()); }

  // Start-up as the program runs it, with what it wrote to standard error and the
  // messages it showed.
  std::string StartUpTelling(int& messages) {
    ScopedMessageBoxInterceptor intercept([&messages](QMessageBox&) { ++messages; });
    testing::internal::CaptureStderr();
    FreshBrowser();
    StartUp();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(BrokenFileListTest, SaysBelowTheLastRowWhyTheListEndsThere) {
  window_.show();
  int messages = 0;
  ASSERT_EQ(StartUpTelling(messages), "");
  const auto complete = Rows(window_.fileList());
  ASSERT_EQ(complete.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(window_.FileListEndNote(), "");

  const struct {
    std::string failingBody;  // the details request that fails
    std::optional<DetailsFault> fault;
    std::size_t rows;
    std::string reason;
  } cases[] = {
      {"", DetailsFault::Fail, 12, "HTTP status 500"},
      // Past what the list shows at once: scrolled down, the note comes into view.
      {"", DetailsFault::Truncate, 25, "no catalogue in the answer"},
      {"id=f-8", std::nullopt, 7, "no answer from the site"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.fault) site_.FailDetails(static_cast<int>(c.rows) + 1, *c.fault);
    site_.SetResponder([&c](const LoggedRequest& request) -> std::optional<site::Reply> {
      if (c.failingBody.empty() || request.body != c.failingBody) return std::nullopt;
      return site::Reply{.dropConnection = true};
    });
    const std::string said = StartUpTelling(messages);
    site_.SetResponder(nullptr);

    const std::string sentence = "nly " + std::to_string(c.rows) +
                                 " of 30 file details could be read (" + c.reason +
                                 "); the list ends there";
    EXPECT_EQ(said, "zendra: o" + sentence + "\n");
    EXPECT_EQ(window_.FileListEndNote().toStdString(), "O" + sentence);
    // The rows read stay as they were read.
    const auto rows = Rows(window_.fileList());
    EXPECT_EQ(rows, decltype(rows)(complete.begin(), complete.begin() + c.rows));

    QScrollBar& scroll = *List().verticalScrollBar();
    scroll.setValue(scroll.maximum());
    const QRect lastRow = List().visualItemRect(List().topLevelItem(static_cast<int>(c.rows) - 1));
    const QRect note = List().EndNoteRect();
    EXPECT_EQ(note.top(), lastRow.bottom() + 1);
    EXPECT_TRUE(List().viewport()->rect().contains(note))
        << note.top() << "+" << note.height() << " in " << List().viewport()->height();
    scroll.setValue(0);
  }
  EXPECT_EQ(messages, 0);

  // A list read whole says nothing.
  Pick(window_.languageCombo(), 0);
  EXPECT_EQ(window_.FileListEndNote(), "");
  EXPECT_EQ(Rows(window_.fileList()), complete);
}

}  // namespace
}  // namespace zendra
