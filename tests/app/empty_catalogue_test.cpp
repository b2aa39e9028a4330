/*
 * Starts the program against sites that give no catalogue and checks what it reports: the note
 * shown in the window, the error text, and a window with no categories, no rows and no link. The
 * causes covered are a closed port, plain HTTP at an https address, error statuses, and answers
 * with no catalogue in them. A filled catalogue must report nothing, and the note must go once
 * rows arrive.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/catalogue/catalogue_browser.h"
#include "app/program_main.h"
#include "app/ui/main_window.h"
#include "site/sample_site.h"
#include "tests/app/window_start.h"
#include "tests/support/test_server.h"

namespace zendra {
namespace {

// Both texts carry the same reason and base URL; the error text begins with "zendra: " and ends
// with a newline.
void ExpectEmptyStartSays(const StartResult& start, const std::string& reason,
                          const std::string& baseUrl) {
  EXPECT_EQ(start.note, "No catalogue: " + reason + " (" + baseUrl + ")");
  EXPECT_EQ(start.errorText, "zendra: no catalogue from " + baseUrl + ": " + reason + "\n");
  EXPECT_EQ(start.categories, 0);
  EXPECT_EQ(start.rows, 0);
  EXPECT_EQ(start.linkEdit, "");
}

TEST(EmptyCatalogue, NothingListensAtTheAddress) {
  site::SampleSite site;
  ASSERT_TRUE(site.Start());
  const std::string url = site.BaseUrl();
  // Starting and then stopping the site leaves a local address where nothing listens.
  site.Stop();
  ExpectEmptyStartSays(StartAgainst(url), "site unreachable", url);
}

TEST(EmptyCatalogue, PlainHttpWhereHttpsWasExpected) {
  testing::TestServer server(testing::TestServer::Scheme::Http);
  ASSERT_TRUE(server.IsRunning());
  // An https URL that points at a plain HTTP server, so the TLS handshake fails.
  const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
  ExpectEmptyStartSays(StartAgainst(url), "TLS failure", url);
}

TEST(EmptyCatalogue, SiteAnswersWithoutACatalogue) {
  struct Case {
    int status;
    std::string body;
    std::string reason;
  };
  // Error statuses are reported by their number, whatever the body says; a 200 answer without
  // catalogue markup, even an empty one, counts as no catalogue.
  const Case cases[] = {
      {503, "busy", "HTTP status 503"},
      {404, "<html><head><title>Not Found</title></head></html>", "HTTP status 404"},
      {200, "<html><body>maintenance</body></html>", "no catalogue in the answer"},
      {200, "", "no catalogue in the answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason + " / " + c.body);
    site::SampleSite site;
    // Only the home page is replaced; returning nullopt leaves every other path to the site's own
    // answers.
    site.SetResponder([&c](const site::LoggedRequest& request) -> std::optional<site::Reply> {
      if (request.path != "/") return std::nullopt;
      return site::Reply{.status = c.status, .body = c.body, .contentType = "text/html"};
    });
    ASSERT_TRUE(site.Start());
    ExpectEmptyStartSays(StartAgainst(site.BaseUrl()), c.reason, site.BaseUrl());
  }
}

TEST(EmptyCatalogue, FilledCatalogueSaysNothing) {
  site::SampleSite site;
  ASSERT_TRUE(site.Start());
  const StartResult start = StartAgainst(site.BaseUrl());
  EXPECT_GT(start.categories, 0);
  EXPECT_GT(start.rows, 0);
  EXPECT_EQ(start.note, "");
  EXPECT_EQ(start.errorText, "");
}

TEST(EmptyCatalogue, NoteGoesWhenRowsArrive) {
  MainWindow window;
  window.ShowEmptyListNote("No catalogue: test");
  EXPECT_EQ(window.EmptyListNote().toStdString(), "No catalogue: test");
  // Adding a single row is enough to clear the note.
  window.fileList().addTopLevelItem(new QTreeWidgetItem(QStringList{"1"}));
  EXPECT_EQ(window.EmptyListNote().toStdString(), "");
}

}  // namespace
}  // namespace zendra
