// A link that drops everything for a while in the middle of the file list, long enough for
// the site to close the idle kept connection meanwhile: its close and the next request
// cross, and the reset that answers the request is no reason to end the list. Drops
// traffic with netem on the loopback of a network namespace of the test's own, so it
// needs root and tc; it skips elsewhere.
#include <gtest/gtest.h>
#include <sched.h>

#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/catalogue/catalogue_browser.h"
#include "app/program_main.h"
#include "app/ui/main_window.h"
#include "platform/http/request_hooks.h"
#include "site/sample_site.h"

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

// Whether a connection to the site's port has been closed by the site, here (CLOSE_WAIT).
bool SitesCloseArrived(int sitePort) {
  std::ifstream table("/proc/net/tcp");
  char remote[16];
  std::snprintf(remote, sizeof remote, ":%04X", sitePort);
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string slot, local, peer, state;
    fields >> slot >> local >> peer >> state;
    if (peer.ends_with(remote) && state == "08") return true;
  }
  return false;
}

int DetailsRead(const site::SampleSite& site) {
  const auto log = site.Log();
  return static_cast<int>(std::count_if(log.begin(), log.end(), [](const site::LoggedRequest& r) {
    return r.path == "/Category/GetProduct";
  }));
}

TEST(OutageTest, AnOutageInTheMiddleOfTheFileListLeavesItComplete) {
  if (!OwnLoopbackWithFirewall()) GTEST_SKIP() << "needs root, a network namespace and iptables";
  constexpr int kFiles = 30;
  site::Catalogue catalogue = site::BundledCatalogue();
  site::SetFirstFileCount(catalogue, kFiles);
  site::SampleSite site(std::move(catalogue));
  ASSERT_TRUE(site.Start());
  // As sites do: a connection idle for a while is closed. The link stays down until the
  // site has closed the one the list was read on.
  site.SetIdleFault(site::IdleFault::Close, std::chrono::milliseconds(1600));

  std::atomic<bool> wentDown{false};
  std::thread restorer;
  const int port = site.Port();
  const ScopedRequestHooks hooks({.stop = [&] {
    // Asked before each request: the link goes down before the eleventh details request.
    if (!wentDown && DetailsRead(site) == kFiles / 3) {
      wentDown = true;
      Drop(true, "dport", port);
      Drop(true, "sport", port);
      // The link comes back once the site has closed the connection the request waits
      // on; its close gets through first, as when it was sent well before the request's
      // next resend (when the resend comes first, nothing tells that the site had closed).
      restorer = std::thread([&] {
        site.WaitForIdleFaults(1);
        Drop(false, "sport", port);
        while (!SitesCloseArrived(port)) std::this_thread::yield();
        Drop(false, "dport", port);
      });
    }
    return false;
  }});
  MainWindow window;
  CatalogueBrowser browser(site.BaseUrl(), window);
  OnMainWindowCreated(window, browser);
  ASSERT_TRUE(wentDown);
  restorer.join();

  EXPECT_EQ(window.fileList().topLevelItemCount(), kFiles);
  EXPECT_EQ(DetailsRead(site), kFiles);
  std::vector<std::string> bodies;
  for (const auto& request : site.Log())
    if (request.path == "/Category/GetProduct") bodies.push_back(request.body);
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(std::adjacent_find(bodies.begin(), bodies.end()), bodies.end());
}

}  // namespace
}  // namespace zendra
