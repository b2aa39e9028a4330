/*
 * Tests start a sample site on loopback and talk to it over TLS with a client made for it. They
 * check the cookie handshake that turns the first redirect into the category page, and the JSON
 * endpoints that walk from category to product to language to file. They also check the empty
 * answers for unknown ids and that many requests share one connection. Each test gets a freshly
 * started site and client from SetUp. Expected values are read from site.Content(), so the
 * assertions follow whatever catalogue the site serves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/sample_site.h"
#include "site/headers/header_order.h"
#include "tests/site/site_client.h"

namespace zendra::site {
namespace {

using testing::Between;
using testing::ClientFor;
using testing::PostForm;

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT ends SetUp before a client is made when the site cannot start, so no test body runs
    // against a dead site.
    ASSERT_TRUE(site.Start());
    client = ClientFor(site);
  }

  std::string Post(const std::string& path, const std::string& body) {
    auto result = PostForm(*client, path, body);
    EXPECT_TRUE(result) << path;
    // With no response, an empty string comes back, so the caller's comparisons fail instead of
    // touching a missing result.
    if (!result) return {};
    EXPECT_EQ(result->status, 200) << path;
    // Every endpoint reached through Post must answer JSON in UTF-8, whatever body it returns.
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    return result->body;
  }

  SampleSite site;
  std::unique_ptr<httplib::SSLClient> client;
};

// Every Set-Cookie value of the response, taken through HeaderValues, as a list the tests index by
// position.
std::vector<std::string> SetCookies(const httplib::Response& response) {
  return HeaderValues(response.headers, "Set-Cookie");
}

// As they go over the wire, whichever way the HTTP library orders its headers.
TEST_F(SiteTest, TheRedirectsCookiesGoOutInTheirOrder) {
  // Lines starting with "Set-Cookie: " are kept with that 12-character prefix cut off, leaving
  // only the cookie text.
  std::vector<std::string> cookies;
  for (const auto& line : testing::HeaderLinesOf(site, "/"))
    if (line.rfind("Set-Cookie: ", 0) == 0) cookies.push_back(line.substr(12));
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].rfind("zd_visit=", 0), 0u);
  EXPECT_EQ(cookies[1], "zd_probe=1; path=/");
}

TEST_F(SiteTest, FirstVisitIsRedirectedAndTheSecondGetsTheCategories) {
  EXPECT_EQ(site.BaseUrl(), "https://127.0.0.1:" + std::to_string(site.Port()) + "/");

  auto first = client->Get("/");
  ASSERT_TRUE(first);
  // The first answer is recognised as the redirect by the 302 page title in its body.
  EXPECT_NE(first->body.find("<title>302 Found</title>"), std::string::npos);
  const auto given = SetCookies(*first);
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0].rfind("zd_visit=", 0), 0u);
  EXPECT_EQ(given[1], "zd_probe=1; path=/");

  // Without the cookie the site keeps redirecting.
  auto again = client->Get("/");
  ASSERT_TRUE(again);
  EXPECT_NE(again->body.find("<title>302 Found</title>"), std::string::npos);

  // Only the name=value part of the visit cookie is kept, cut at its first ';', and the probe
  // cookie is added. For example, "zd_visit=abc; path=/" becomes "zd_visit=abc; zd_probe=1".
  const std::string cookie = given[0].substr(0, given[0].find(';')) + "; zd_probe=1";
  auto home = client->Get("/", {{"Cookie", cookie}});
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  EXPECT_EQ(home->body.find("<title>302 Found</title>"), std::string::npos);
  const auto set = SetCookies(*home);
  ASSERT_EQ(set.size(), 2u);
  // With both cookies, the site hands out a session cookie and deletes the probe by giving it an
  // expiry at the 1970 epoch.
  EXPECT_EQ(set[0].rfind("zd_session=", 0), 0u);
  EXPECT_EQ(set[1].rfind("zd_probe=deleted; path=/; expires=Thu, 01 Jan 1970", 0), 0u);

  const auto& categories = site.Content().categories;
  // The menu ids must match the catalogue's categories one for one and in the same order.
  const auto ids = Between(home->body, "data-menuid=\"", "\" data-target");
  ASSERT_EQ(ids.size(), categories.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i], categories[i].id);
    const auto names =
        Between(home->body, ids[i] + "\">", "</a></h4></div><div id=\"collapse_" + ids[i]);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], categories[i].name);
  }
}

TEST_F(SiteTest, EndpointsAnswerWithTheBrowsersMarkers) {
  const auto& category = site.Content().categories[0];
  const auto& product = category.products[0];
  const auto& language = product.languages[0];
  const auto& file = language.files[0];

  // The ids and names taken from the JSON must each count exactly as many products as the category
  // has.
  const auto products = Post("/Category/Index", "id=" + category.id);
  const auto productIds = Between(products, R"("id":")", R"(",")");
  const auto productNames = Between(products, R"("name":")", R"("})");
  ASSERT_EQ(productIds.size(), category.products.size());
  ASSERT_EQ(productNames.size(), category.products.size());
  EXPECT_EQ(productIds[0], product.id);
  EXPECT_EQ(productNames[0], product.name);

  const auto languages = Post("/Category/GetLang", "id=" + product.id);
  const auto languageIds = Between(languages, R"("id":")", R"(","lang":")");
  ASSERT_EQ(languageIds.size(), product.languages.size());
  EXPECT_EQ(languageIds[0], language.id);
  // The first language of the first product is expected under this fixed name.
  EXPECT_EQ(Between(languages, R"(","lang":")", R"("})")[0], "简体中文");

  const auto files =
      Post("/Category/GetList", "id=" + product.id + "&lang=" + language.id + "&filter=true");
  const auto fileIds = Between(files, R"("id":")", R"(","name)");
  ASSERT_EQ(fileIds.size(), language.files.size());
  EXPECT_EQ(fileIds[0], file.id);

  // The details request uses the id read back from the list, not the one from the catalogue, so
  // the list's ids are proven usable.
  const auto details = Post("/Category/GetProduct", "id=" + fileIds[0]);
  // The whole body is compared as one string, so field order, spelling and the download URL built
  // from BaseUrl all count.
  EXPECT_EQ(details, "{\"result\":{\"FileName\":\"" + file.fileName + "\",\"SHA1\":\"" + file.sha1 +
                         "\",\"size\":" + std::to_string(file.size) + ",\"PostDateString\":\"" +
                         file.postDate + "\",\"DownLoad\":\"" + site.BaseUrl() + "download/" +
                         file.fileName + "\"}}");

  // The download link serves the image itself (its bytes: image_content_test.cpp).
  auto download = client->Head(("/download/" + file.fileName).c_str());
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->get_header_value("Content-Length"), std::to_string(file.size));
}

TEST_F(SiteTest, UnknownIdsAndTheProductWithoutLanguagesAnswerEmpty) {
  std::string silentProduct;
  for (const auto& category : site.Content().categories) {
    for (const auto& product : category.products) {
      // The last product without languages is kept, and the assertion below requires the catalogue
      // to hold at least one.
      if (product.languages.empty()) silentProduct = product.id;
    }
  }
  ASSERT_FALSE(silentProduct.empty());
  const auto& product = site.Content().categories[0].products[0];
  const struct {
    std::string path;
    std::string body;
    std::string expected;
  } cases[] = {
      {"/Category/GetLang", "id=" + silentProduct, R"({"result":[]})"},
      {"/Category/GetList", "id=" + silentProduct + "&lang=x&filter=true", R"({"result":[]})"},
      {"/Category/Index", "id=no-such-category", R"({"result":[]})"},
      {"/Category/Index", "", R"({"result":[]})"},
      {"/Category/GetLang", "id=no-such-product", R"({"result":[]})"},
      {"/Category/GetList", "id=" + product.id + "&lang=no-such&filter=true", R"({"result":[]})"},
      {"/Category/GetProduct", "id=no-such-file", R"({"result":null})"},
  };
  // The body is streamed into the failure message, so a failing case can be told apart from others
  // on the same path.
  for (const auto& c : cases) EXPECT_EQ(Post(c.path, c.body), c.expected) << c.body;

  auto missing = client->Get("/no/such/page");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(SiteTest, KeepsOneConnectionForManyRequests) {
  const auto& category = site.Content().categories[0];
  for (int i = 0; i < 20; ++i) Post("/Category/Index", "id=" + category.id);
  const auto log = site.Log();
  // The log must hold exactly these 20 requests. One shared remote port across all of them means
  // they all came over a single client socket.
  ASSERT_EQ(log.size(), 20u);
  for (const auto& request : log) EXPECT_EQ(request.remotePort, log[0].remotePort);
}

}  // namespace
}  // namespace zendra::site
