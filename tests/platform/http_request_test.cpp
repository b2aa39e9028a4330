/*
 * Each test drives a request made by MakeCurlHttpRequest against a loopback TestServer, then
 * checks what the caller gets back (status, body, headers, LastSendFailure) and what the server
 * saw (Requests, RawRequests, ConnectionCount). Most tests go through the HttpRequestTest fixture,
 * whose Prepared opens a synchronous request and sets the option that accepts the server's
 * self-signed certificate. The order of calls is always Open, then options, headers or
 * credentials, then Send, then reading results. Some tests also depend on state that outlives one
 * request: kept connections, a shared handle per thread, and a cancel token bound to a thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/http/curl_http_request.h"
#include "platform/http/http_testing.h"
#include "platform/http/transfer_cancel.h"
#include "tests/support/closed_by_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/test_server.h"

namespace zendra {
namespace {

using testing::Reply;
using testing::TestServer;

// Used only as the value for Option(4, ...); without that option the self-signed certificate is
// refused, as SelfSignedCertificateIsRefusedUnlessIgnored shows.
constexpr std::int32_t kIgnoreCertificateErrors = 13056;

// Copies every byte as it is, embedded zeros included, so bodies can be compared as strings.
std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class HttpRequestTest : public ::testing::Test {
 protected:
  // A request prepared for the loopback server: self-signed certificate accepted.
  ObjectRef<HttpRequest> Prepared(const std::string& method, const std::string& path) {
    auto request = MakeCurlHttpRequest();
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; a failed
    // Open is recorded and the request is still returned.
    EXPECT_TRUE(request->Open(method, server.Url(path), false));
    EXPECT_TRUE(request->Option(4, kIgnoreCertificateErrors));
    return request;
  }

  TestServer server;
};

TEST_F(HttpRequestTest, GetReturnsBodyStatusAndFinalHeaders) {
  server.Answer("/a", Reply{.status = 200, .body = "hello", .headers = {{"X-One", "1"}}});
  auto request = Prepared("GET", "/a");
  ASSERT_TRUE(request->Send({}));
  EXPECT_EQ(AsString(request->ResponseBody()), "hello");
  EXPECT_EQ(request->Status(), 200);
  const Text headers = request->GetAllResponseHeaders();
  // The block holds only header lines, and the last line carries no trailing CRLF.
  EXPECT_EQ(headers.find("HTTP/"), Text::npos);  // no status line
  EXPECT_NE(headers.find("X-One: 1"), Text::npos);
  EXPECT_FALSE(headers.ends_with("\r\n"));
}

// A kept connection the site closed while it lay idle takes no request: the request goes
// out on a new connection, once. (One that dies after the request went out fails instead:
// FaultTest.DroppedAnswerOnAReusedConnectionIsSentOnce.)
TEST(HttpRequestIdleTest, AConnectionTheSiteClosedWhileIdleIsReplaced) {
  TestServer site;
  site.Answer("/a", Reply{.body = "answer"});
  // Both rounds POST to the same site, so the second would normally reuse the connection the first
  // left open.
  for (int round = 1; round <= 2; ++round) {
    auto request = MakeCurlHttpRequest();
    ASSERT_TRUE(request->Open(Text("POST"), site.Url("/a"), false));
    ASSERT_TRUE(request->Option(4, kIgnoreCertificateErrors));
    EXPECT_TRUE(request->Send(BytesOf("n=" + std::to_string(round)))) << round;
    EXPECT_EQ(AsString(request->ResponseBody()), "answer");
    if (round == 1) {
      site.CloseConnections();
      // Send must not run before the client side has seen the close, or the test would be checking
      // a live connection rather than a dead idle one.
      ASSERT_TRUE(test_support::Eventually("the site's close to reach the kept connection", [&] {
        return test_support::ClosedByPeer(site.Port());
      }));
    }
  }
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body, "n=2");
  // Two connections and a second body of n=2 show the request went out once, on a fresh
  // connection, after the dead one was dropped.
  EXPECT_EQ(site.ConnectionCount(), 2);
}

TEST_F(HttpRequestTest, SelfSignedCertificateIsRefusedUnlessIgnored) {
  server.Answer("/a", Reply{.body = "hello"});
  auto request = MakeCurlHttpRequest();
  ASSERT_TRUE(request->Open(Text("GET"), server.Url("/a"), false));
  EXPECT_FALSE(request->Send({}));
  // A TLS failure leaves the values empty: status 0, no body, and the failure kind set.
  EXPECT_EQ(request->Status(), 0);
  EXPECT_TRUE(request->ResponseBody().empty());
  EXPECT_EQ(request->LastSendFailure(), SendFailure::Tls);
}

TEST_F(HttpRequestTest, RedirectsAreFollowedOrReturned) {
  server.Answer("/old", Reply{.status = 302, .body = "moved", .headers = {{"Location", "/new"}}});
  server.Answer("/new", Reply{.body = "arrived", .headers = {{"X-Final", "yes"}}});

  auto followed = Prepared("GET", "/old");
  ASSERT_TRUE(followed->Send({}));
  EXPECT_EQ(followed->Status(), 200);
  EXPECT_EQ(AsString(followed->ResponseBody()), "arrived");
  const Text finalHeaders = followed->GetAllResponseHeaders();
  EXPECT_NE(finalHeaders.find("X-Final: yes"), Text::npos);
  // After a followed redirect only the final response's headers remain.
  EXPECT_EQ(finalHeaders.find("Location"), Text::npos);  // the 302's headers are gone

  auto returned = Prepared("GET", "/old");
  // Option 6 set to 0 stops the redirect from being followed, so the 302 comes back with its own
  // body and Location header.
  ASSERT_TRUE(returned->Option(6, 0));
  ASSERT_TRUE(returned->Send({}));
  EXPECT_EQ(returned->Status(), 302);
  EXPECT_EQ(AsString(returned->ResponseBody()), "moved");
  EXPECT_NE(returned->GetAllResponseHeaders().find("Location: /new"), Text::npos);
}

TEST_F(HttpRequestTest, RedirectLoopEndsAsAFailure) {
  server.Answer("/loop", Reply{.status = 302, .headers = {{"Location", "/loop"}}});
  auto request = Prepared("GET", "/loop");
  // /loop points at itself, so the redirect limit is reached and Send fails with status 0, not
  // with the last 302.
  EXPECT_FALSE(request->Send({}));
  EXPECT_EQ(request->Status(), 0);
  EXPECT_EQ(request->LastSendFailure(), SendFailure::TooManyRedirects);
}

TEST_F(HttpRequestTest, BodiesAreSentAsTextOrBytes) {
  server.Answer("/p", Reply{.body = "ok"});
  auto text = Prepared("POST", "/p");
  ASSERT_TRUE(text->Send(BytesOf("id=5")));
  auto bytes = Prepared("PUT", "/p");
  // The zero byte in the middle must not cut the body short: all three bytes arrive, as the check
  // on requests[1] shows.
  ASSERT_TRUE(bytes->Send(Bytes{'a', 0, 'b'}));
  auto empty = Prepared("POST", "/p");
  // An empty body still sends Content-Length: 0.
  ASSERT_TRUE(empty->Send(BytesOf("")));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "id=5");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].body, std::string("a\0b", 3));
  EXPECT_EQ(requests[2].body, "");
  EXPECT_EQ(requests[2].Header("Content-Length"), "0");
}

TEST_F(HttpRequestTest, HeadAndOtherMethodsComplete) {
  // The reply has a body, yet HEAD still completes with 200, along with the other methods.
  server.Answer("/h", Reply{.body = "some body"});
  for (const char* method : {"HEAD", "DELETE", "OPTIONS"}) {
    auto request = Prepared(method, "/h");
    EXPECT_TRUE(request->Send({})) << method;
    EXPECT_EQ(request->Status(), 200) << method;
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "HEAD");
  EXPECT_EQ(requests[1].method, "DELETE");
  EXPECT_EQ(requests[2].method, "OPTIONS");
}

TEST_F(HttpRequestTest, HeaderInjectionAndTransportHeadersAreRefused) {
  server.Answer("/a", Reply{.body = "ok"});
  auto request = Prepared("POST", "/a");
  // CR or LF in a value or a name, a colon in a name, and an empty name are each refused. So is
  // Content-Length, which the request computes itself from the body.
  EXPECT_FALSE(request->SetRequestHeader(Text("X-A"), Text("1\r\nX-Injected: 2")));
  EXPECT_FALSE(request->SetRequestHeader(Text("X-B\nX-Injected"), Text("2")));
  EXPECT_FALSE(request->SetRequestHeader(Text("X:C"), Text("3")));
  EXPECT_FALSE(request->SetRequestHeader(Text(""), Text("4")));
  EXPECT_FALSE(request->SetRequestHeader(Text("Content-Length"), Text("99")));
  EXPECT_TRUE(request->SetRequestHeader(Text("X-Good"), Text("yes")));
  ASSERT_TRUE(request->Send(BytesOf("abc")));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // A refused header is dropped whole, not sent with part of its value.
  EXPECT_EQ(requests[0].HeaderCount("X-Injected"), 0u);
  EXPECT_EQ(requests[0].HeaderCount("X-A"), 0u);
  EXPECT_EQ(requests[0].Header("X-Good"), "yes");
  EXPECT_EQ(requests[0].Header("Content-Length"), "3");
  EXPECT_EQ(requests[0].body, "abc");
}

TEST(HttpRequestWire, OnlyTheCallersHeadersInTheirOrderPlusTransport) {
  // Plain HTTP is used so the server can record the request bytes exactly as they came in.
  TestServer server(TestServer::Scheme::Http);
  server.Answer("/a", Reply{.body = "ok"});
  auto request = MakeCurlHttpRequest();
  ASSERT_TRUE(request->Open(Text("POST"), server.Url("/a"), false));
  for (const char* name : {"Zeta", "Accept-Language", "Alpha", "Cookie"})
    ASSERT_TRUE(request->SetRequestHeader(Text(name), Text("v")));
  // Names match case-insensitively. The value is replaced in place, keeping the first spelling and
  // position, so the wire shows Zeta: again in first place.
  ASSERT_TRUE(request->SetRequestHeader(Text("zeta"), Text("again")));
  ASSERT_TRUE(request->SetRequestHeader(Text("Alpha"), Text()));  // removes
  ASSERT_TRUE(request->Send(BytesOf("id=5")));

  const auto raw = server.RawRequests();
  ASSERT_EQ(raw.size(), 1u);
  // Nothing but the Host line, the caller's headers and Content-Length goes out; the body is not
  // part of this record.
  EXPECT_EQ(raw[0],
            "POST /a HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.Port()) +
                "\r\n"
                "Zeta: again\r\n"
                "Accept-Language: v\r\n"
                "Cookie: v\r\n"
                "Content-Length: 4");
}

TEST(HttpRequestWire, MembersBeforeOpenAndUnsupportedRequestsFail) {
  auto request = MakeCurlHttpRequest();
  EXPECT_FALSE(request->SetRequestHeader(Text("A"), Text("1")));
  EXPECT_FALSE(request->Send({}));
  // A request that fails Open stays unopened. Asynchronous mode, a file URL and a method
  // containing a space are each refused, so the Send below still fails.
  EXPECT_FALSE(request->Open(Text("GET"), Text("http://127.0.0.1/"), true));
  EXPECT_FALSE(request->Open(Text("GET"), Text("file:///etc/passwd"), false));
  EXPECT_FALSE(request->Open(Text("GET X"), Text("http://127.0.0.1/"), false));
  EXPECT_FALSE(request->Send({}));
  EXPECT_FALSE(request->Option(99, 1));
  // The option number 99 and the proxy setting 2 are both rejected.
  EXPECT_FALSE(request->SetProxy(2, Text()));
}

TEST(HttpRequestWire, RefusedConnectionGivesEmptyValues) {
  int port = 0;
  {
    // The server is destroyed at the end of the scope, leaving a port that was just in use with
    // nothing listening on it.
    TestServer closed(TestServer::Scheme::Http);
    port = closed.Port();
  }
  auto request = MakeCurlHttpRequest();
  ASSERT_TRUE(request->Open(Text("GET"), "http://127.0.0.1:" + std::to_string(port) + "/", false));
  EXPECT_FALSE(request->Send({}));
  EXPECT_EQ(request->Status(), 0);
  // A connection refused at the start leaves status 0 and no headers.
  EXPECT_TRUE(request->GetAllResponseHeaders().empty());
}

TEST_F(HttpRequestTest, StallsEndAfterTheReceiveTimeout) {
  // Each stall ends well within the 30 s default, so only the one-second setting fails it.
  constexpr std::chrono::seconds kStall(20);
  server.Answer("/before", Reply{.stall = Reply::Stall::BeforeHeaders, .stallFor = kStall});
  server.Answer("/after", Reply{.stall = Reply::Stall::AfterHeaders, .stallFor = kStall});
  for (const char* path : {"/before", "/after"}) {
    auto request = Prepared("GET", path);
    // Both stalls are covered, before the headers and after them. Either way the whole request
    // fails, so headers already received are not reported.
    ASSERT_TRUE(request->SetTimeouts(1000, 1000, 1000, 1000));
    EXPECT_FALSE(request->Send({})) << path;
    EXPECT_EQ(request->Status(), 0) << path;
    EXPECT_TRUE(request->ResponseBody().empty()) << path;
  }
}

TEST_F(HttpRequestTest, SlowAnswerWithinTheTimeoutArrives) {
  server.Answer("/slow", Reply{.body = "late", .delay = std::chrono::milliseconds(300)});
  auto request = Prepared("GET", "/slow");
  // Far more room than the delay needs, however busy the machine.
  ASSERT_TRUE(request->SetTimeouts(120000, 120000, 120000, 120000));
  ASSERT_TRUE(request->Send({}));
  EXPECT_EQ(AsString(request->ResponseBody()), "late");
}

TEST_F(HttpRequestTest, OversizedBodyFailsTheRequest) {
  // One byte past 64 MiB fails, while 1 MiB fits, so the body limit lies between these two sizes.
  server.Answer("/big", Reply{.generatedChunkedBytes = (std::size_t{64} << 20) + 1});
  server.Answer("/fits", Reply{.generatedChunkedBytes = std::size_t{1} << 20});
  auto big = Prepared("GET", "/big");
  EXPECT_FALSE(big->Send({}));
  EXPECT_TRUE(big->ResponseBody().empty());
  // A body over the limit discards the headers and the status as well as the body.
  EXPECT_TRUE(big->GetAllResponseHeaders().empty());
  EXPECT_EQ(big->Status(), 0);

  auto fits = Prepared("GET", "/fits");
  ASSERT_TRUE(fits->Send({}));
  EXPECT_EQ(fits->ResponseBody().size(), std::size_t{1} << 20);
}

TEST_F(HttpRequestTest, OversizedHeadersFailTheRequest) {
  Reply reply;
  // 1100 headers of about 1000 bytes each give roughly 1.1 MB of header data.
  for (int k = 0; k < 1100; ++k)
    reply.headers.emplace_back("X-H" + std::to_string(k), std::string(1000, 'h'));
  server.Answer("/headers", reply);
  auto request = Prepared("GET", "/headers");
  EXPECT_FALSE(request->Send({}));
  EXPECT_EQ(request->Status(), 0);
}

TEST_F(HttpRequestTest, RequestsReuseOneConnectionUnlessSharingIsOff) {
  server.Answer("/a", Reply{.body = "ok"});
  for (int k = 0; k < 3; ++k) {
    auto request = Prepared("POST", "/a");
    ASSERT_TRUE(request->Send(BytesOf("x")));
  }
  // Three sequential requests share one kept connection.
  EXPECT_EQ(server.ConnectionCount(), 1);

  {
    const ScopedConnectionSharing noSharing(false);
    for (int k = 0; k < 2; ++k) {
      auto request = Prepared("POST", "/a");
      EXPECT_TRUE(request->Send(BytesOf("x")));
    }
  }
  // With sharing off each request opens its own connection: 1 + 2 = 3.
  EXPECT_EQ(server.ConnectionCount(), 3);
}

TEST_F(HttpRequestTest, ServerCredentialsAnswerAChallenge) {
  server.Answer("/a", Reply{.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"z\""}}});
  auto request = Prepared("GET", "/a");
  // The 0 selects credentials for the server, in contrast to kCredentialsForProxy.
  ASSERT_TRUE(request->SetCredentials(Text("user"), Text("pw"), 0));
  ASSERT_TRUE(request->Send({}));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The credentials are not sent up front; they go out only in the retry that answers the 401
  // challenge.
  EXPECT_EQ(requests[0].HeaderCount("Authorization"), 0u);
  EXPECT_EQ(requests[1].Header("Authorization"), "Basic dXNlcjpwdw==");
}

// Transfers on one thread share a libcurl handle, reset in between: nothing one request
// set reaches the next.
TEST_F(HttpRequestTest, NothingOfOneRequestCarriesIntoTheNext) {
  server.Answer("/a", Reply{.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"z\""}}});
  server.Answer("/b", Reply{.status = 302, .headers = {{"Location", "/c"}}});
  server.Answer("/c", Reply{.body = "c"});
  {
    auto request = Prepared("PUT", "/a");
    ASSERT_TRUE(request->SetCredentials(Text("user"), Text("pw"), 0));
    ASSERT_TRUE(request->SetRequestHeader(Text("X-First"), Text("1")));
    ASSERT_TRUE(request->Option(6, 0));  // no redirects
    ASSERT_TRUE(request->Send(BytesOf("body")));
  }
  auto plain = Prepared("GET", "/b");
  ASSERT_TRUE(plain->Send({}));
  EXPECT_EQ(AsString(plain->ResponseBody()), "c");
  const auto requests = server.Requests();
  // Requests 0 and 1 are the first request's PUT and its authenticated retry. The server answers
  // 401 again, so that request ends there.
  ASSERT_EQ(requests.size(), 4u);
  // The GET to /b and the GET to /c it redirects to carry none of the first request's method,
  // credentials, header or body, and the redirect is followed again.
  for (std::size_t i = 2; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, "GET");
    EXPECT_EQ(requests[i].HeaderCount("Authorization"), 0u);
    EXPECT_EQ(requests[i].HeaderCount("X-First"), 0u);
    EXPECT_EQ(requests[i].body, "");
  }
  // And the certificate check is back for a request that does not turn it off.
  auto strict = MakeCurlHttpRequest();
  ASSERT_TRUE(strict->Open(Text("GET"), server.Url("/c"), false));
  EXPECT_FALSE(strict->Send({}));
}

// Another thread cancels: the request waiting for a stalled answer returns failed without
// its time-out, the site sees its connection go, and later requests of the thread fail
// without reaching the site; a thread not bound to the token goes on as before.
TEST_F(HttpRequestTest, ACancelEndsTheWaitingRequestAndEveryLaterOne) {
  server.Answer("/ok", Reply{.body = "fine"});
  server.Answer("/stall", Reply{.stall = Reply::Stall::BeforeHeaders});
  const TransferCancel cancel;
  // Both start true, so a false afterwards proves that Send returned false.
  bool stalledSent = true;
  bool laterSent = true;
  std::thread worker([&] {
    const TransferCancel::Scope scope(cancel);
    stalledSent = Prepared("GET", "/stall")->Send({});
    laterSent = Prepared("GET", "/ok")->Send({});
  });
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The worker's request is in flight only once the server has seen it. Cancelling earlier would
  // test a different path.
  while (server.Requests().empty() && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(server.Requests().size(), 1u) << "the stalled request did not reach the site in 30 s";
  cancel.Cancel();
  worker.join();
  EXPECT_FALSE(stalledSent);
  EXPECT_FALSE(laterSent);
  // Still one request: the later /ok never reached the site.
  EXPECT_EQ(server.Requests().size(), 1u);
  auto elsewhere = Prepared("GET", "/ok");
  // The main thread is not bound to the token, so its request goes through.
  ASSERT_TRUE(elsewhere->Send({}));
  EXPECT_EQ(AsString(elsewhere->ResponseBody()), "fine");
}

}  // namespace
}  // namespace zendra
