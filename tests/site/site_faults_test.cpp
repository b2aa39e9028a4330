/*
 * Exercises SampleSite's fault and logging controls over HTTPS. These cover spoiling the nth
 * product-details answer, the request log in arrival order, added latency, a responder that
 * overrides answers, silence, stalls, and stopping and restarting. The fixture starts the site
 * with a three-file catalogue and one client. AwaitLog polls the log through Eventually, for tests
 * where a request sent from another thread must be seen to arrive before the test acts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "site/sample_site.h"
#include "tests/site/site_client.h"
#include "tests/support/eventually.h"

namespace zendra::site {
namespace {

using testing::ClientFor;
using testing::HeaderLinesOf;
using testing::PostForm;

// A catalogue small enough to read at a glance: one product, one language, three files.
Catalogue TinyCatalogue() {
  // The three files share checksum, size and date and differ only in id and name, so an answer
  // shows its file only through "<id>.iso".
  CatalogueLanguage language{"l-1", "English", {}};
  for (const char* id : {"f-1", "f-2", "f-3"}) {
    language.files.push_back({id, std::string(id) + ".iso",
                              "0123456789ABCDEF0123456789ABCDEF01234567", 1234567890,
                              "2019-11-27"});
  }
  // The nesting runs category c-1, then product p-1, then the one language with its files.
  return {{{"c-1", "Tools", {{"p-1", "Orbis Studio", {language}}}}}};
}

class SiteFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    client = ClientFor(site);
  }

  // Posts the form field id to the product-details endpoint.
  httplib::Result Details(const std::string& id) {
    return PostForm(*client, "/Category/GetProduct", "id=" + id);
  }

  ::testing::AssertionResult AwaitLog(std::size_t count) {
    return test_support::Eventually(std::to_string(count) + " request(s) in the site's log",
                                    [&] { return site.Log().size() >= count; });
  }

  SampleSite site{TinyCatalogue()};
  std::unique_ptr<httplib::SSLClient> client;
};

TEST_F(SiteFaultTest, SpoilsOnlyTheChosenDetailsAnswer) {
  // Fetched before any fault is set, so the Truncate case can expect exactly the first half of it.
  const auto whole = Details("f-2");
  ASSERT_TRUE(whole);
  const struct {
    DetailsFault fault;
    int status;
    std::string body;
  } cases[] = {
      {DetailsFault::Fail, 500, ""},
      {DetailsFault::Truncate, 200, whole->body.substr(0, whole->body.size() / 2)},
      {DetailsFault::Script, 200,
       R"({"result":(function(){return {"FileName":"injected.exe"};})()})"},
  };
  for (const auto& c : cases) {
    // The second details request after this call is the one spoilt. The loop asks for f-1, f-2 and
    // f-3 in turn, so f-2 is hit. Each case calls again and expects f-2 spoilt again, so a new
    // call starts the count over.
    site.FailDetails(2, c.fault);
    for (const char* id : {"f-1", "f-2", "f-3"}) {
      const auto result = Details(id);
      ASSERT_TRUE(result);
      const bool spoilt = std::string(id) == "f-2";
      EXPECT_EQ(result->status, spoilt ? c.status : 200) << id;
      if (spoilt) {
        EXPECT_EQ(result->body, c.body);
      } else {
        EXPECT_NE(result->body.find(std::string(id) + ".iso"), std::string::npos);
      }
    }
  }
  // Other endpoints do not count towards n.
  site.FailDetails(1, DetailsFault::Fail);
  // A request to another endpoint does not count, so the next details request is the first and
  // fails.
  ASSERT_TRUE(PostForm(*client, "/Category/Index", "id=c-1"));
  EXPECT_EQ(Details("f-1")->status, 500);
  // Setting None lifts the fault.
  site.FailDetails(1, DetailsFault::None);
  EXPECT_EQ(Details("f-1")->status, 200);
}

TEST_F(SiteFaultTest, LogsEveryRequestInArrivalOrder) {
  // X-B is sent before X-A. The log lookups that follow also find "cookie" despite the different
  // case.
  ASSERT_TRUE(client->Get("/", {{"Cookie", "zd_visit=1"}, {"X-B", "2"}, {"X-A", "1"}}));
  ASSERT_TRUE(PostForm(*client, "/Category/GetLang", "id=p-1"));
  site.SetSilent(true);
  // Silence leaves the request unanswered, yet it is logged as the third entry.
  EXPECT_FALSE(PostForm(*client, "/Category/Index", "id=c-1"));  // unanswered, still logged

  const auto log = site.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/");
  EXPECT_EQ(log[0].Header("cookie"), "zd_visit=1");
  EXPECT_EQ(log[0].Header("X-A"), "1");
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].path, "/Category/GetLang");
  EXPECT_EQ(log[1].body, "id=p-1");
  EXPECT_EQ(log[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(log[1].Header("X-Missing"), "");
  EXPECT_EQ(log[2].body, "id=c-1");

  site.ClearLog();
  EXPECT_TRUE(site.Log().empty());
}

TEST_F(SiteFaultTest, AppliesLatencyToEachRequest) {
  constexpr auto kLatency = std::chrono::milliseconds(150);
  site.SetLatency(kLatency);
  for (int i = 0; i < 2; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PostForm(*client, "/Category/Index", "id=c-1"));
    // Each request is delayed, not only the first, hence two rounds.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLatency);
  }
}

TEST_F(SiteFaultTest, ResponderReplacesAnyAnswer) {
  site.SetResponder([](const LoggedRequest& request) -> std::optional<Reply> {
    // The body holds a zero byte, so the length 3 is given explicitly.
    if (request.path == "/zero") return Reply{200, std::string("a\0b", 3), "text/plain", {}};
    if (request.path == "/cookies") {
      Reply reply{200, "<title>302 Found</title>", "text/html", {}};
      for (int i = 0; i < 1000; ++i) {
        reply.headers.emplace_back("Set-Cookie",
                                   "c" + std::to_string(i) + "=" + std::to_string(i) + "; path=/");
      }
      return reply;
    }
    // 100 << 20 is 104857600 bytes.
    if (request.path == "/big") return Reply{200, std::string(100 << 20, 'x'), "text/plain", {}};
    // Dropping the connection gives no answer at all, so the Get below fails.
    if (request.path == "/drop") return Reply{.dropConnection = true};
    if (request.path == "/error") return Reply{500, "", "", {}};
    // nullopt hands the request back to the site's normal handling.
    return std::nullopt;
  });

  auto zero = client->Get("/zero");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->body, std::string("a\0b", 3));
  std::vector<std::string> cookies;
  for (const auto& line : HeaderLinesOf(site, "/cookies"))
    if (line.rfind("Set-Cookie: ", 0) == 0) cookies.push_back(line.substr(12));
  ASSERT_EQ(cookies.size(), 1000u);
  EXPECT_EQ(cookies.front(), "c0=0; path=/");
  EXPECT_EQ(cookies.back(), "c999=999; path=/");
  auto big = client->Get("/big");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->body.size(), std::size_t{100} << 20);
  auto error = client->Get("/error");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status, 500);
  EXPECT_TRUE(error->body.empty());
  EXPECT_FALSE(client->Get("/drop"));
  // Requests the responder leaves alone get the site's own answer.
  auto products = PostForm(*client, "/Category/Index", "id=c-1");
  ASSERT_TRUE(products);
  EXPECT_EQ(products->body, R"({"result":[{"id":"p-1","name":"Orbis Studio"}]})");
}

TEST_F(SiteFaultTest, SilentSiteClosesWithoutAnswer) {
  site.SetSilent(true);
  EXPECT_FALSE(client->Get("/"));
  site.SetSilent(false);
  EXPECT_TRUE(client->Get("/"));
}

TEST_F(SiteFaultTest, StopReturnsWithStalledAndIdleConnections) {
  // One client parks an idle kept-alive connection, another waits on a stalled request.
  ASSERT_TRUE(client->Get("/"));
  // From here on, new requests are held without an answer.
  site.SetStall(true);
  bool answered = true;
  std::thread stalled([&] {
    auto other = ClientFor(site);
    answered = static_cast<bool>(PostForm(*other, "/Category/Index", "id=c-1"));
  });
  // On a failure too the test goes on: stopping lets the waiting client go.
  EXPECT_TRUE(AwaitLog(2));
  // Stop must return despite one idle kept-alive connection and one stalled request. The thread is
  // joined only afterwards, because its client returns only once stopping releases it.
  site.Stop();
  stalled.join();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(site.IsRunning());

  // The site starts again afterwards, stall still set until lifted.
  site.SetStall(false);
  ASSERT_TRUE(site.Start());
  EXPECT_TRUE(ClientFor(site)->Get("/"));
}

TEST_F(SiteFaultTest, LiftedStallStillLeavesTheStalledRequestUnanswered) {
  site.SetStall(true);
  bool answered = true;
  std::thread stalled([&] {
    auto other = ClientFor(site);
    answered = static_cast<bool>(PostForm(*other, "/Category/Index", "id=c-1"));
  });
  // Waiting until the stalled request is logged ensures it has arrived before the stall is lifted.
  EXPECT_TRUE(AwaitLog(1));
  site.SetStall(false);
  stalled.join();
  // Lifting the stall does not answer a request already held.
  EXPECT_FALSE(answered);
  // New requests are answered again.
  EXPECT_TRUE(client->Get("/"));
}

TEST(SampleSite, RefusesATakenPortAndStopsWhenNeverStarted) {
  SampleSite first;
  ASSERT_TRUE(first.Start());
  SampleSite second;
  // The port is taken by first, so Start fails and Port stays 0.
  EXPECT_FALSE(second.Start(first.Port()));
  EXPECT_EQ(second.Port(), 0);
  // Stop on a site that never started returns.
  second.Stop();
  // idle is never started and is only destroyed at the end of scope.
  SampleSite idle;
}

}  // namespace
}  // namespace zendra::site
