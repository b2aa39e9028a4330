/*
 * Tests ServeBundledCatalogueIfAbsent: it returns a running SampleSite only when the address is
 * the HTTPS loopback root on the given port and nothing answers there. Otherwise it returns null.
 * FreedPort supplies a port that a probe site bound and then released.
 */
#include "app/bundled_site.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>
#include <string>

#include "site/sample_site.h"
#include "tests/app/catalogue_fixture.h"

namespace zendra {
namespace {

// A loopback port on which nothing listens: one the site had and gave back.
int FreedPort() {
  site::SampleSite probe;
  // Port 0 lets the probe take an ephemeral port; a failed start yields 0, which the tests reject.
  if (!probe.Start()) return 0;
  const int port = probe.Port();
  probe.Stop();
  return port;
}

std::string AddressOf(int port) { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

TEST(BundledSite, ServedWhenNothingAnswersAtTheBundledAddress) {
  const int port = FreedPort();
  ASSERT_NE(port, 0);
  // Kept alive for the whole test, since the window below reads its catalogue from this site.
  const auto served = ServeBundledCatalogueIfAbsent(AddressOf(port), port);
  ASSERT_NE(served, nullptr);
  EXPECT_TRUE(served->IsRunning());
  EXPECT_EQ(served->Port(), port);

  // Start-up then finds a filled catalogue at the address it was built with.
  StartedWindow started(AddressOf(port));
  MainWindow& window = started.window;
  EXPECT_EQ(window.categoryCombo().count(),
            static_cast<int>(site::BundledCatalogue().categories.size()));
  EXPECT_GT(window.fileList().topLevelItemCount(), 0);
  EXPECT_EQ(window.EmptyListNote().toStdString(), "");
}

TEST(BundledSite, NothingStartsForOtherAddressesOrWhenTheSiteRuns) {
  const int port = FreedPort();
  ASSERT_NE(port, 0);
  // Each address differs from AddressOf(port) in one part (path, host name, scheme or host) or is
  // empty.
  const std::string elsewhere[] = {
      "https://127.0.0.1:" + std::to_string(port) + "/other/",
      "https://localhost:" + std::to_string(port) + "/",
      "http://127.0.0.1:" + std::to_string(port) + "/",
      "https://catalogue.example/",
      "",
  };
  for (const std::string& url : elsewhere) {
    SCOPED_TRACE(url);
    EXPECT_EQ(ServeBundledCatalogueIfAbsent(url, port), nullptr);
  }

  site::SampleSite running;
  ASSERT_TRUE(running.Start());
  EXPECT_EQ(ServeBundledCatalogueIfAbsent(running.BaseUrl(), running.Port()), nullptr);
  EXPECT_TRUE(running.Log().empty());  // looked at, not asked
}

}  // namespace
}  // namespace zendra
