#include "platform/http/closed_connection_check.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <utility>

#include "platform/http/curl_library.h"
#include "site/sample_site.h"

namespace zendra {
namespace {

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

int CountPrepared(void* count, char*, char*, int, int) {
  ++*static_cast<int*>(count);
  return CURL_PREREQFUNC_OK;
}

// What the check is for, asked of libcurl itself: a request on a kept connection that the
// site closed (close notice, then the end) or spoke on unasked while it lay idle. A libcurl
// that takes such a connection for a live one sends the request into it (and after a close
// sends it again on a new one) or reads the unasked answer as its own; one that drops it
// prepares the request once, on a connection made for it. The check is on exactly for the
// first kind.
TEST(ClosedConnectionCheck, IsOnExactlyWhereLibcurlUsesAKeptConnectionTheSiteSpokeOn) {
  ASSERT_TRUE(EnsureCurlInitialised());
  const std::pair<site::IdleFault, const char*> faults[] = {
      {site::IdleFault::Close, "close"}, {site::IdleFault::UnaskedAnswer, "unasked answer"}};
  for (const auto& [fault, name] : faults) {
    SCOPED_TRACE(name);
    site::SampleSite site;
    ASSERT_TRUE(site.Start());
    CURL* easy = curl_easy_init();
    ASSERT_NE(easy, nullptr);
    int prepared = 0;
    curl_easy_setopt(easy, CURLOPT_URL, (site.BaseUrl() + "Category/Index").c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "id=c-1");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CountPrepared);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &prepared);

    EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
    EXPECT_EQ(prepared, 1);
    ASSERT_EQ(site.FaultIdleConnections(fault, R"({"result":[]})"), 1);
    prepared = 0;
    curl_easy_perform(easy);
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    const bool droppedIt = prepared == 1 && connects == 1;
    EXPECT_EQ(!droppedIt, ClosedConnectionCheckNeeded())
        << curl_version() << ": prepared " << prepared << " times, " << connects
        << " new connection(s)";
    curl_easy_cleanup(easy);
  }
}

// A connection set aside and then closed takes its mark with it: the next connection that
// gets the same socket number is not refused for what its predecessor did.
TEST(ClosedConnectionCheck, AClosedSocketsNumberStartsClean) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  SetAsideConnection(socket);
  ForgetConnectionSocket(socket);
  ::close(socket);
  // The number the kernel gives the next socket.
  EXPECT_FALSE(TakeSetAside(socket));
}

}  // namespace
}  // namespace zendra
