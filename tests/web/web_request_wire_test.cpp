/*
 * End-to-end tests send real requests through WebRequest to a local TestServer, HTTPS by default
 * or plain HTTP when asked. They check what the server receives, byte for byte where needed, and
 * what comes back through the out-parameters. Cookies are carried from one request's reply into
 * the next request, redirects are followed or returned, and error statuses keep their body. UTF-8
 * answers decode to program text. Refused connections and stalls yield empty values, and proxy
 * credentials reach the proxy.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/automation/automation_testing.h"
#include "tests/support/test_server.h"
#include "web/decode_response_text.h"
#include "web/web_request.h"

namespace zendra {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::Reply;
using testing::TestServer;

// Copies the bytes into a std::string so bodies compare directly with string literals.
std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class WebRequestWireTest : public ::testing::Test {
 protected:
  TestServer server;  // HTTPS with a self-signed certificate
};

// The first request starts with empty cookies and so sends no Cookie header. Its two Set-Cookie
// replies lose their attributes and become "sid=abc; lang=zh". The second request sends that text,
// and its sid=def replaces sid in place, leaving lang where it was.
TEST_F(WebRequestWireTest, CookiesAreKeptAndSentAcrossRequests) {
  server.Answer("/", Reply{.body = "home",
                           .headers = {{"Set-Cookie", "sid=abc; Path=/; HttpOnly"},
                                       {"Set-Cookie", "lang=zh"}}});
  server.Answer("/Category/GetLang", Reply{.body = "[]", .headers = {{"Set-Cookie", "sid=def"}}});

  Text cookies;
  Text returned;
  std::int32_t status = 0;
  EXPECT_EQ(
      AsString(WebRequest(server.Url("/"),
                          {.cookies = &cookies, .returnedCookies = &returned, .status = &status})),
      "home");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(cookies, "sid=abc; lang=zh");
  EXPECT_EQ(returned, cookies);

  WebRequest(server.Url("/Category/GetLang"), {.method = 1, .body = "id=5", .cookies = &cookies});
  EXPECT_EQ(cookies, "sid=def; lang=zh");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].HeaderCount("Cookie"), 0u);  // an empty cookie text sends none
  EXPECT_EQ(requests[1].Header("Cookie"), "sid=abc; lang=zh");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].body, "id=5");
}

// Host comes first, then Cookie, then the caller's lines with the user-agent key recapitalised and
// Connection: keep-alive dropped, then the missing defaults. Content-Length 23 is the length of
// "id=1&lang=2&filter=true": 4+1+6+1+11.
TEST(WebRequestWire, RequestHeadOnTheWire) {
  TestServer server(TestServer::Scheme::Http);
  server.Answer("/Category/GetList", Reply{.body = "{}"});
  Text cookies = "sid=1";
  const Text url = server.Url("/Category/GetList");
  WebRequest(url, {.method = 1,
                   .body = "id=1&lang=2&filter=true",
                   .cookies = &cookies,
                   .headers = "user-agent: Zendra\r\nConnection: keep-alive\r\nX-Extra: 1"});
  const auto raw = server.RawRequests();
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0],
            "POST /Category/GetList HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.Port()) +
                "\r\n"
                "Cookie: sid=1\r\n"
                "User-Agent: Zendra\r\n"
                "X-Extra: 1\r\n"
                "Accept: */*\r\n"
                "Referer: " +
                url +
                "\r\n"
                "Accept-Language: zh-cn\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: 23");
}

// A followed redirect reports the final page, its 200 status and headers without Location. With
// noRedirect the 302 body, its Location header and its hop cookie come back instead.
TEST_F(WebRequestWireTest, RedirectsFollowedOrReturned) {
  server.Answer("/old", Reply{.status = 302,
                              .body = "<title>302 Found</title>",
                              .headers = {{"Location", "/new"}, {"Set-Cookie", "hop=1"}}});
  server.Answer("/new", Reply{.body = "new page"});

  Text headers;
  std::int32_t status = 0;
  EXPECT_EQ(
      AsString(WebRequest(server.Url("/old"), {.responseHeaders = &headers, .status = &status})),
      "new page");
  EXPECT_EQ(status, 200);
  EXPECT_THAT(headers, Not(HasSubstr("Location")));

  Text returned;
  EXPECT_EQ(AsString(WebRequest(server.Url("/old"), {.returnedCookies = &returned,
                                                     .responseHeaders = &headers,
                                                     .status = &status,
                                                     .noRedirect = true})),
            "<title>302 Found</title>");
  EXPECT_EQ(status, 302);
  EXPECT_THAT(headers, HasSubstr("Location: /new"));
  EXPECT_EQ(returned, "hop=1");
}

// A 404 is not a failure: the body is still returned and the status reports it.
TEST_F(WebRequestWireTest, ErrorStatusStillReturnsTheBody) {
  server.Answer("/gone", Reply{.status = 404, .body = "no such page"});
  std::int32_t status = 0;
  EXPECT_EQ(AsString(WebRequest(server.Url("/gone"), {.status = &status})), "no such page");
  EXPECT_EQ(status, 404);
}

// Uses the same bytes and expected text as the first DecodeResponseText unit case, this time after
// a real transfer.
TEST_F(WebRequestWireTest, Utf8AnswerDecodesToProgramText) {
  server.Answer("/zh", Reply{.body = "\xE4\xB8\xAD\xE6\x96\x87"});
  EXPECT_EQ(DecodeResponseText(WebRequest(server.Url("/zh"))), "\xD6\xD0\xCE\xC4");
}

TEST(WebRequestWire, RefusedConnectionGivesEmptyValues) {
  int port = 0;
  {
    // The server is destroyed at the end of this block, so its port is left with nothing
    // listening.
    TestServer closed(TestServer::Scheme::Http);
    port = closed.Port();
  }
  Text headers = "stale";
  Text cookies = "a=1;";
  std::int32_t status = -1;
  const int before = AutomationInitCount();
  EXPECT_THAT(WebRequest("http://127.0.0.1:" + std::to_string(port) + "/",
                         {.cookies = &cookies, .responseHeaders = &headers, .status = &status}),
              IsEmpty());
  // A refused connection still releases automation, still zeroes status and headers, and still
  // tidies "a=1;" to "a=1".
  EXPECT_EQ(AutomationInitCount(), before);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, "");
  EXPECT_EQ(cookies, "a=1");
}

TEST_F(WebRequestWireTest, StalledAnswerEndsAfterTheTimeout) {
  // The answer comes within the 15 s default, so only the one-second setting fails it.
  server.Answer("/stall", Reply{.body = "late",
                                .stall = Reply::Stall::BeforeHeaders,
                                .stallFor = std::chrono::seconds(10)});
  std::int32_t status = -1;
  // Stalling 10 s before the headers outlasts the one-second timeout, so the body is empty and the
  // status zero.
  EXPECT_THAT(WebRequest(server.Url("/stall"), {.status = &status, .timeoutSeconds = 1}),
              IsEmpty());
  EXPECT_EQ(status, 0);
}

TEST(WebRequestWire, ProxyCredentialsGoToTheProxy) {
  TestServer proxy(TestServer::Scheme::Http);
  // The host name never resolves, so the proxy is the only place the request can go. Proxy-style,
  // the request line carries the absolute URL, and the proxy receives the Basic credentials.
  WebRequest("http://catalogue.invalid/x", {.proxy = "127.0.0.1:" + std::to_string(proxy.Port()),
                                            .timeoutSeconds = 5,
                                            .proxyUser = "u",
                                            .proxyPassword = "p"});
  const auto raw = proxy.RawRequests();
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_THAT(raw[0], HasSubstr("GET http://catalogue.invalid/x HTTP/1.1\r\n"));
  EXPECT_THAT(raw[0], HasSubstr("\r\nProxy-Authorization: Basic dTpw"));
}

}  // namespace
}  // namespace zendra
