// A link that drops everything for a while in the middle of the file list, long enough for
// the site to close the idle kept connection meanwhile: its close and the next request
// cross, and the reset that answers the request is no reason to end the list. Drops
// traffic with iptables rules on the loopback of a network namespace of the test's own,
// so it needs root and iptables; it skips elsewhere.
#include <gtest/gtest.h>
#include <sched.h>

#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "site/sample_site.h"
#include "tests/app/catalogue_fixture.h"
#include "tests/support/closed_by_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/hooked_http_request.h"

namespace zendra {
namespace {

// A loopback of the test's own whose traffic a firewall rule can drop; false where that
// cannot be had.
bool OwnLoopbackWithFirewall() {
  return unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0 &&
         std::system("iptables -L INPUT >/dev/null 2>&1") == 0;
}

// Drops (or lets through again) what goes to the site or what comes from it.
void Drop(bool drop, const char* direction, int sitePort) {
  const std::string command = std::string("iptables ") + (drop ? "-A" : "-D") +
                              " INPUT -i lo -p tcp --" + direction + " " +
                              std::to_string(sitePort) + " -j DROP";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Drops (or lets through again) what one connection sends to the site without data: its
// acknowledgements. Its data still carries them.
void DropAcknowledgements(bool drop, int clientPort, int sitePort) {
  const std::string command = std::string("iptables ") + (drop ? "-I" : "-D") +
                              " INPUT -i lo -p tcp --sport " + std::to_string(clientPort) +
                              " --dport " + std::to_string(sitePort) +
                              " -m length --length 0:100 -j DROP";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

int DetailsRead(const site::SampleSite& site) {
  const auto log = site.Log();
  return static_cast<int>(std::count_if(log.begin(), log.end(), [](const site::LoggedRequest& r) {
    return r.path == "/Category/GetProduct";
  }));
}

constexpr int kFiles = 30;

// A 30-file list from a site that closes a connection idle for a while, as sites do.
class OutageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OwnLoopbackWithFirewall()) GTEST_SKIP() << "needs root, a network namespace and iptables";
    site::Catalogue catalogue = site::BundledCatalogue();
    site::SetFirstFileCount(catalogue, kFiles);
    site_.emplace(std::move(catalogue));
    ASSERT_TRUE(site_->Start());
    site_->SetIdleFault(site::IdleFault::Close, std::chrono::milliseconds(1600));
  }

  void TearDown() override {
    if (restorer_.joinable()) restorer_.join();
  }

  // Every file's row, each details request read once.
  void ExpectTheWholeListReadOnce() {
    StartedWindow started(site_->BaseUrl());
    MainWindow& window = started.window;
    ASSERT_TRUE(wentDown_);
    restorer_.join();
    EXPECT_EQ(window.fileList().topLevelItemCount(), kFiles);
    EXPECT_EQ(DetailsRead(*site_), kFiles);
    std::vector<std::string> bodies;
    for (const auto& request : site_->Log())
      if (request.path == "/Category/GetProduct") bodies.push_back(request.body);
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(std::adjacent_find(bodies.begin(), bodies.end()), bodies.end());
  }

  std::optional<site::SampleSite> site_;
  std::atomic<bool> wentDown_{false};
  std::thread restorer_;
};

// The link goes down once the eleventh details request has reached the site, before its
// answer leaves; it comes back once the site has closed the idle connection. The answer
// arrives late, the site's close right behind it.
TEST_F(OutageTest, AnAnswerHeldUpUntilTheSiteClosedLeavesTheListComplete) {
  const int port = site_->Port();
  site_->SetResponder([&](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path == "/Category/GetProduct" && !wentDown_ && DetailsRead(*site_) == kFiles / 3 + 1) {
      wentDown_ = true;
      Drop(true, "dport", port);
      Drop(true, "sport", port);
      restorer_ = std::thread([this, port] {
        EXPECT_TRUE(site_->WaitForIdleFaults(1)) << "the site never closed the idle connection";
        Drop(false, "sport", port);
        Drop(false, "dport", port);
      });
    }
    return std::nullopt;
  });
  ExpectTheWholeListReadOnce();
}

// The link goes down before the eleventh details request leaves; it comes back once the
// site has closed the connection the request waits on. The site's close gets through
// first, as when it was sent well before the request's next resend: the reset that answers
// the resend comes from a connection the site had closed. (When the resend gets through
// first, nothing tells that the site had closed, and the request fails.)
TEST_F(OutageTest, ARequestThatCrossedTheSitesCloseLeavesTheListComplete) {
  const int port = site_->Port();
  const testing::ScopedBeforeSend hook([&] {
    if (!wentDown_ && DetailsRead(*site_) == kFiles / 3) {
      wentDown_ = true;
      Drop(true, "dport", port);
      Drop(true, "sport", port);
      restorer_ = std::thread([this, port] {
        EXPECT_TRUE(site_->WaitForIdleFaults(1)) << "the site never closed the idle connection";
        Drop(false, "sport", port);
        // The link comes back either way, so that the test ends.
        EXPECT_TRUE(test_support::Eventually("the site's close to arrive",
                                             [port] { return test_support::ClosedByPeer(port); }));
        Drop(false, "dport", port);
      });
    }
  });
  ExpectTheWholeListReadOnce();
}

// The link goes down for what the program sends just before the tenth details answer
// leaves: the answer arrives, its acknowledgement and the eleventh request do not. The
// site's close of the idle connection then waits behind the answer it keeps resending, so
// no end of stream comes. When the link comes back the request's resend meets the closed
// connection and its reset; all that reached the program since the request went out is
// the site's resent answer, confirming none of the request. (The connection's bare
// acknowledgements stay dropped, so that the site's close cannot get out first, as when
// both ends resend at once after a long outage.)
TEST_F(OutageTest, ARequestThatMetTheSitesCloseHeldBehindItsAnswerLeavesTheListComplete) {
  const int port = site_->Port();
  site_->SetResponder([&](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path == "/Category/GetProduct" && !wentDown_ && DetailsRead(*site_) == kFiles / 3) {
      wentDown_ = true;
      Drop(true, "dport", port);
      restorer_ = std::thread([this, port, client = request.remotePort] {
        EXPECT_TRUE(site_->WaitForIdleFaults(1)) << "the site never closed the idle connection";
        DropAcknowledgements(true, client, port);
        Drop(false, "dport", port);
      });
    }
    return std::nullopt;
  });
  ExpectTheWholeListReadOnce();
}

}  // namespace
}  // namespace zendra
