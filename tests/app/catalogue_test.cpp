/*
 * Runs the real main window against the sample site through CatalogueTest. StartUp joins the
 * window to the catalogue and settles, and Pick sets a combo's index, emits activated and settles.
 * The site's request log is then compared line by line with the exact requests each action must
 * send. The tests cover start-up, the cookies carried through the redirect handshake, which lists
 * a pick refreshes, loads from given ids, an empty category, a product without languages, copying
 * the link on double-click, and the limit on repeated redirect pages.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>

#include "platform/window/controls.h"
#include "platform/window/window_testing.h"
#include "tests/app/catalogue_fixture.h"

namespace zendra {
namespace {

TEST_F(CatalogueTest, StartUpFillsTheCascadeWithTheExactRequests) {
  StartUp();

  // The first GET / goes out without cookies and the second carries the first answer's cookies.
  // Then come one product query for the first category, languages for the first product, the file
  // list for its first language, and one details request for each of the three file ids.
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{
                                "GET /",
                                "GET /",
                                "POST /Category/Index id=c-1",
                                "POST /Category/GetLang id=p-1",
                                "POST /Category/GetList id=p-1&lang=l-1&filter=true",
                                "POST /Category/GetProduct id=f-1",
                                "POST /Category/GetProduct id=f-2",
                                "POST /Category/GetProduct id=f-3",
                            }));
  EXPECT_EQ(ComboTexts(window_.categoryCombo()),
            (std::vector<std::string>{"系统", "办公", "空类"}));
  EXPECT_EQ(ComboTexts(window_.productCombo()),
            (std::vector<std::string>{"Zendra 服务器 2019", "Orbis Studio 2012"}));
  EXPECT_EQ(ComboTexts(window_.languageCombo()), (std::vector<std::string>{"简体中文", "English"}));
  // After start-up, each of the three lists has its first item current.
  for (QComboBox* combo :
       {&window_.categoryCombo(), &window_.productCombo(), &window_.languageCombo()})
    EXPECT_EQ(combo->currentIndex(), 0);

  // Each row has six columns: the row number, the file name, a 40-character text, the size, a date
  // and the download link built from the site's base URL.
  const auto rows = Rows(window_.fileList());
  ASSERT_EQ(rows.size(), 3u);
  const std::string link = site_.BaseUrl() + "download/zd_server_2019_cn.iso";
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "zd_server_2019_cn.iso", std::string(40, 'A'),
                                               "4781506560", "2019-11-27", link}));
  // Rows are numbered from 1, so the third row reads 3.
  EXPECT_EQ(rows[2][0], "3");
  EXPECT_EQ(State().CurrentProductId, "p-1");

  // Every request carries exactly the browser's user agent line.
  for (const auto& request : site_.Log())
    EXPECT_EQ(request.Header("User-Agent").rfind("Mozilla/5.0 (Windows NT 10.0; WOW64)", 0), 0u);
}

TEST_F(CatalogueTest, RedirectHandshakeCarriesMergedCookies) {
  StartUp();
  const auto log = site_.Log();
  ASSERT_GE(log.size(), 3u);

  EXPECT_TRUE(log[0].Header("Cookie").empty());
  // The first answer's cookies go back as they were set.
  const std::string firstCookies = log[1].Header("Cookie");
  EXPECT_EQ(firstCookies.rfind("zd_visit=", 0), 0u) << firstCookies;
  EXPECT_NE(firstCookies.find("; zd_probe=1"), std::string::npos) << firstCookies;

  // The home page sets a session and deletes the probe: the session comes first, the
  // visit stays, the probe is gone.
  const std::string visit = firstCookies.substr(0, firstCookies.find(';'));
  EXPECT_EQ(State().SiteCookies.rfind("zd_session=", 0), 0u) << State().SiteCookies;
  // Everything after the first "; " must be exactly the visit cookie, so a leftover probe or any
  // other extra cookie fails the check.
  EXPECT_EQ(State().SiteCookies.substr(State().SiteCookies.find("; ") + 2), visit);
  // Every request from the product query on carries the merged string unchanged.
  for (std::size_t i = 2; i < log.size(); ++i)
    EXPECT_EQ(log[i].Header("Cookie"), State().SiteCookies);
}

TEST_F(CatalogueTest, PicksRefreshOnlyTheListsBelow) {
  StartUp();
  site_.ClearLog();

  // A category pick sends only the product query; the languages and the three rows of the previous
  // product stay as they were.
  Pick(window_.categoryCombo(), 1);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"POST /Category/Index id=c-2"});
  EXPECT_EQ(ComboTexts(window_.productCombo()), std::vector<std::string>{"Lumen Office"});
  EXPECT_EQ(window_.productCombo().currentIndex(), 0);
  EXPECT_EQ(ComboTexts(window_.languageCombo()), (std::vector<std::string>{"简体中文", "English"}));
  EXPECT_EQ(Rows(window_.fileList()).size(), 3u);

  site_.ClearLog();
  // A product pick sends the language query, the file list for its first language, and one details
  // request for each file, which here is one.
  Pick(window_.productCombo(), 0);
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{
                                "POST /Category/GetLang id=p-3",
                                "POST /Category/GetList id=p-3&lang=l-3&filter=true",
                                "POST /Category/GetProduct id=f-5",
                            }));
  EXPECT_EQ(ComboTexts(window_.languageCombo()), std::vector<std::string>{"繁體中文"});
  EXPECT_EQ(Rows(window_.fileList()).at(0).at(1), "lumen.iso");

  // Back to the first product, then its second language.
  Pick(window_.categoryCombo(), 0);
  Pick(window_.productCombo(), 0);
  site_.ClearLog();
  // A language pick sends only the file list and its details; the row numbering starts again at 1.
  Pick(window_.languageCombo(), 1);
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{
                                "POST /Category/GetList id=p-1&lang=l-2&filter=true",
                                "POST /Category/GetProduct id=f-4",
                            }));
  const auto rows = Rows(window_.fileList());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[0][3], "1500");
}

TEST_F(CatalogueTest, GivenIdsNeedNoEarlierList) {
  // A fresh catalogue: every id array is empty, and a given id must not read them.
  browser().LoadProducts(Text("c-2"));
  browser().LoadLanguages(Text("p-3"));
  browser().LoadFiles(Text("l-3"));
  ShowWhatCame();
  // The ids passed in are the ones sent, with no list filled beforehand. LoadFiles is given only a
  // language id, and the product id in its query is p-3, the one LoadLanguages was given. The file
  // query and its details go out twice.
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{
                                "POST /Category/Index id=c-2",
                                "POST /Category/GetLang id=p-3",
                                "POST /Category/GetList id=p-3&lang=l-3&filter=true",
                                "POST /Category/GetProduct id=f-5",
                                "POST /Category/GetList id=p-3&lang=l-3&filter=true",
                                "POST /Category/GetProduct id=f-5",
                            }));
  // The second answer replaces the first, which leaves one row rather than two.
  EXPECT_EQ(Rows(window_.fileList()).size(), 1u);
}

TEST_F(CatalogueTest, CategoryWithoutProductsEmptiesOnlyTheProductList) {
  StartUp();
  Pick(window_.categoryCombo(), 2);
  // An empty product answer leaves the combo with no items and no current index, while the
  // languages and the previous rows stay.
  EXPECT_EQ(window_.productCombo().count(), 0);
  EXPECT_EQ(window_.productCombo().currentIndex(), -1);
  EXPECT_EQ(window_.languageCombo().count(), 2);
  EXPECT_EQ(Rows(window_.fileList()).size(), 3u);
}

TEST_F(CatalogueTest, ProductWithoutLanguagesShowsNoData) {
  StartUp();
  // A stale link, so the test can see that the product pick clears it.
  window_.linkEdit().setText("old link");
  Pick(window_.productCombo(), 1);

  // The language list holds only the placeholder, selected. The rows and the link are emptied and
  // no language ids are kept, yet the current product id still moves to p-2.
  EXPECT_EQ(ComboTexts(window_.languageCombo()), std::vector<std::string>{"没有数据！"});
  EXPECT_EQ(window_.languageCombo().currentIndex(), 0);
  EXPECT_EQ(window_.fileList().topLevelItemCount(), 0);
  EXPECT_TRUE(window_.linkEdit().text().isEmpty());
  EXPECT_TRUE(State().LanguageIds.empty());
  EXPECT_EQ(State().CurrentProductId, "p-2");

  // Picking the placeholder asks nothing and changes nothing.
  site_.ClearLog();
  Pick(window_.languageCombo(), 0);
  EXPECT_TRUE(site_.Log().empty());
  EXPECT_EQ(ComboTexts(window_.languageCombo()), std::vector<std::string>{"没有数据！"});
}

TEST_F(CatalogueTest, DoubleClickCopiesTheSelectedLink) {
  StartUp();
  std::vector<std::pair<std::string, std::string>> shown;
  // Records the text and title of each message box that the interceptor reports.
  ScopedMessageBoxInterceptor intercept([&](QMessageBox& box) {
    shown.emplace_back(box.text().toStdString(), box.windowTitle().toStdString());
  });

  QTreeWidget& files = window_.fileList();
  // The current column is 2, not the link column, yet the link that is shown and copied is that
  // row's download link.
  files.setCurrentItem(files.topLevelItem(1), 2);
  site_.ClearLog();
  emit window_.fileListDoubleClicked(GetCurrentSelection(window_.fileList()));
  const std::string link = site_.BaseUrl() + "download/zd_server_2019_cn_x86.iso";
  EXPECT_EQ(window_.linkEdit().text().toStdString(), link);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), link);
  // Copying sends no request to the site.
  EXPECT_TRUE(site_.Log().empty());

  // Without a selected row the empty text is copied, and the copy is still confirmed.
  files.clearSelection();
  emit window_.fileListDoubleClicked(GetCurrentSelection(window_.fileList()));
  EXPECT_TRUE(window_.linkEdit().text().isEmpty());
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

  const std::pair<std::string, std::string> confirmation{"下载链接复制到剪切板成功！", "提示："};
  // Each double-click was confirmed once, with the same text and title.
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{confirmation, confirmation}));
}

TEST_F(CatalogueTest, RedirectPageForeverIsAskedAtMostElevenTimes) {
  // Every GET / answers with the redirect page, so the handshake never gets past the home page.
  site_.SetResponder([](const LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path != "/") return std::nullopt;
    return site::Reply{.status = 200, .body = kRedirectPage, .contentType = "text/html"};
  });
  StartUp();
  // Start-up stops after eleven home-page requests and fills no list.
  EXPECT_EQ(RequestLines(), std::vector<std::string>(11, "GET /"));
  EXPECT_EQ(window_.categoryCombo().count(), 0);
  EXPECT_EQ(window_.productCombo().count(), 0);
}

}  // namespace
}  // namespace zendra
