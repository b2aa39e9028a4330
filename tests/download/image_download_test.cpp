#include "app/download/image_download.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "site/image_content.h"
#include "site/sample_site.h"
#include "tests/support/test_proxy.h"

namespace zendra::download {
namespace {

namespace fs = std::filesystem;
using site::ImageFaults;
using std::chrono::milliseconds;

constexpr const char* kName = "zd_tools.iso";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ImageDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Start());
    std::string pattern = (fs::temp_directory_path() / "zendra-download-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    job_.url = site_.BaseUrl() + "download/" + kName;
    job_.sha1 = file().sha1;
    job_.size = static_cast<std::uint64_t>(file().size);
    job_.path = (dir_ / kName).string();
    job_.phaseTimeout = milliseconds(500);
  }
  void TearDown() override { fs::remove_all(dir_); }

  const site::CatalogueFile& file() const {
    return site_.Content().categories[0].products[0].languages[0].files[0];
  }
  std::string Image(std::int64_t from = 0, std::int64_t length = -1) const {
    if (length < 0) length = file().size - from;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    site::ImageBytes(kName, file().size, from, bytes.size(),
                     reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
  }
  std::string Part() const { return PartPath(job_.path); }

  DownloadResult Download() {
    verify::HashControl control;
    return DownloadImage(job_, control);
  }

  // The Range and If-Range headers of each image request, "-" for none.
  std::vector<std::string> RangesAsked() const {
    std::vector<std::string> asked;
    for (const auto& request : site_.Log()) {
      if (request.path.rfind("/download/", 0) != 0) continue;
      const std::string range = request.Header("Range");
      const std::string ifRange = request.Header("If-Range");
      asked.push_back((range.empty() ? "-" : range) + (ifRange.empty() ? "" : " if " + ifRange));
    }
    return asked;
  }

  site::SampleSite site_{site::OneImageCatalogue(kName, 0)};
  fs::path dir_;
  DownloadJob job_;
};

TEST_F(ImageDownloadTest, FetchesHashesAndMovesIntoPlace) {
  const DownloadResult result = Download();
  ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_EQ(result.sha1, file().sha1);
  EXPECT_EQ(result.resumedAt, 0u);
  EXPECT_TRUE(ReadFile(job_.path) == Image());
  EXPECT_FALSE(fs::exists(Part()));
  EXPECT_EQ(RangesAsked(), std::vector<std::string>{"-"});
}

TEST_F(ImageDownloadTest, TakesUpWhatAPartHolds) {
  const std::int64_t half = file().size / 2;
  const std::string range = "bytes=" + std::to_string(half) + "-";
  const std::string garbage(static_cast<std::size_t>(file().size), 'x');
  const struct {
    const char* what;
    std::string part;
    ImageFaults faults;
    std::uint64_t resumedAt;
    std::vector<std::string> asked;
  } cases[] = {
      {"half of it", Image(0, half), {}, static_cast<std::uint64_t>(half), {range}},
      // Nothing of the part is in the image: the download says it started over.
      {"half, ranges ignored", Image(0, half), {.ignoreRanges = true}, 0, {range}},
      {"all of it", Image(), {}, job_.size, {}},
      {"as long, but wrong", garbage, {}, 0, {"-"}},
      {"longer than the image", Image() + "tail", {}, 0, {"-"}},
  };
  for (const auto& c : cases) {
    site_.ClearLog();
    site_.SetImageFaults(c.faults);
    fs::remove(job_.path);
    WriteFile(Part(), c.part);
    const DownloadResult result = Download();
    ASSERT_EQ(result.status, DownloadStatus::Complete) << c.what << ": " << result.reason;
    EXPECT_EQ(result.resumedAt, c.resumedAt) << c.what;
    EXPECT_TRUE(ReadFile(job_.path) == Image()) << c.what;
    EXPECT_FALSE(fs::exists(Part())) << c.what;
    EXPECT_EQ(RangesAsked(), c.asked) << c.what;
  }
}

TEST_F(ImageDownloadTest, GoesOnWhereABrokenAnswerStoppedWithItsValidator) {
  site_.SetImageFaults({.cutAfter = 400'000});
  const DownloadResult result = Download();
  ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_TRUE(ReadFile(job_.path) == Image());
  const auto asked = RangesAsked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], "-");
  EXPECT_EQ(asked[1].substr(0, asked[1].find(" if ")), "bytes=400000-");
  EXPECT_EQ(asked[2].substr(0, asked[2].find(" if ")), "bytes=800000-");
  EXPECT_NE(asked[1].find(" if \""), std::string::npos);
}

TEST_F(ImageDownloadTest, AMismatchIsNotMovedIntoPlace) {
  // A part whose first bytes are wrong is taken up as it is: only the digest tells.
  std::string part = Image(0, 1000);
  part[10] ^= 1;
  WriteFile(Part(), part);
  const DownloadResult result = Download();
  EXPECT_EQ(result.status, DownloadStatus::Mismatch);
  EXPECT_NE(result.sha1, file().sha1);
  EXPECT_EQ(result.sha1.size(), 40u);
  EXPECT_FALSE(fs::exists(job_.path));
  EXPECT_EQ(fs::file_size(Part()), job_.size);

  // The next download finds it whole but wrong, and starts over.
  const DownloadResult again = Download();
  ASSERT_EQ(again.status, DownloadStatus::Complete) << again.reason;
  EXPECT_EQ(again.resumedAt, 0u);
}

TEST_F(ImageDownloadTest, AHostileSiteEndsInAClearFailure) {
  const std::string size = std::to_string(job_.size);
  const auto redirectTo = [](std::string location) {
    return [location](const site::LoggedRequest& request) -> std::optional<site::Reply> {
      if (request.path.rfind("/download/", 0) != 0) return std::nullopt;
      site::Reply reply;
      reply.status = 302;
      reply.headers = {{"Location", location}};
      reply.body = "moved";
      reply.contentType = "text/plain";
      return reply;
    };
  };
  const auto answer = [](int status) {
    return [status](const site::LoggedRequest&) -> std::optional<site::Reply> {
      site::Reply reply;
      reply.status = status;
      reply.body = "no";
      reply.contentType = "text/plain";
      return reply;
    };
  };
  const struct {
    const char* what;
    ImageFaults faults;
    site::Responder responder;
    std::string reason;
  } cases[] = {
      {"longer", {.extraBytes = 1}, {},
       "the site sends " + std::to_string(job_.size + 1) + " bytes where the catalogue lists " + size},
      {"shorter", {.extraBytes = -1}, {},
       "the site sends " + std::to_string(job_.size - 1) + " bytes where the catalogue lists " + size},
      {"more than announced", {.extraBytes = 1000, .unannouncedLength = true}, {},
       "the site sends more than the catalogue's " + size + " bytes"},
      {"a web page", {.htmlPage = true}, {}, "the site sent a web page instead of the image"},
      {"to http", {}, redirectTo("http://127.0.0.1:1/x.iso"),
       "the site redirected to a link that is not https"},
      {"to ftp", {}, redirectTo("ftp://127.0.0.1/x.iso"),
       "the site redirected to a link that is not https"},
      {"to file", {}, redirectTo("file:///etc/passwd"),
       "the site redirected to a link that is not https"},
      {"not found", {}, answer(404), "the site answered with status 404"},
      {"stalled", {.cutAfter = 1000, .stallAtCut = true}, {}, "the site sent nothing for 0.5 s"},
      {"nothing but cuts", {.cutAfter = 0}, {}, "the answer broke off"},
  };
  for (const auto& c : cases) {
    site_.SetImageFaults(c.faults);
    site_.SetResponder(c.responder);
    fs::remove(Part());
    const DownloadResult result = Download();
    EXPECT_EQ(result.status, DownloadStatus::Failed) << c.what;
    EXPECT_EQ(result.reason.substr(0, c.reason.size()), c.reason) << c.what;
    EXPECT_FALSE(fs::exists(job_.path)) << c.what;
  }
}

TEST_F(ImageDownloadTest, LeavesWhatIsThereAlone) {
  WriteFile(job_.path, "mine");
  DownloadResult result = Download();
  EXPECT_EQ(result.status, DownloadStatus::Failed);
  EXPECT_EQ(result.reason, "it exists already");
  EXPECT_EQ(ReadFile(job_.path), "mine");
  EXPECT_FALSE(fs::exists(Part()));
  EXPECT_EQ(site_.LogSize(), 0u);

  // Replacing is asked for; the part is still never followed through a link.
  job_.replace = true;
  const fs::path elsewhere = dir_ / "elsewhere";
  WriteFile(elsewhere, "keep");
  fs::create_symlink(elsewhere, Part());
  result = Download();
  EXPECT_EQ(result.status, DownloadStatus::Failed);
  EXPECT_EQ(result.reason, "cannot open " + std::string(kName) + ".part: it is a symbolic link");
  EXPECT_EQ(ReadFile(elsewhere), "keep");

  fs::remove(Part());
  result = Download();
  ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_TRUE(ReadFile(job_.path) == Image());
}

TEST_F(ImageDownloadTest, GoesThroughTheEnvironmentsProxyExceptOnLoopback) {
  testing::TestProxy proxy({});
  ASSERT_TRUE(proxy.IsListening());
  const std::string port = std::to_string(site_.Port());
  const struct {
    std::string host;
    std::vector<std::string> throughProxy;
  } cases[] = {
      {"zendra-site.test", {"zendra-site.test:" + port}},
      {"127.0.0.1", {}},
  };
  for (const auto& c : cases) {
    testing::ScopedProxyEnvironment environment;
    testing::ScopedProxyEnvironment::Set("https_proxy", proxy.Url("http"));
    fs::remove(job_.path);
    const auto before = proxy.Destinations().size();
    job_.url = "https://" + c.host + ":" + port + "/download/" + kName;
    const DownloadResult result = Download();
    EXPECT_EQ(result.status, DownloadStatus::Complete) << c.host << ": " << result.reason;
    const auto destinations = proxy.Destinations();
    EXPECT_EQ(std::vector<std::string>(destinations.begin() + static_cast<long>(before),
                                       destinations.end()),
              c.throughProxy)
        << c.host;
  }
}

// A link on loopback that redirects to the site's name: that address is chosen for again,
// and reached through the proxy, not around it.
TEST_F(ImageDownloadTest, ARedirectFromLoopbackGoesThroughTheProxy) {
  testing::TestProxy proxy({});
  ASSERT_TRUE(proxy.IsListening());
  testing::ScopedProxyEnvironment environment;
  testing::ScopedProxyEnvironment::Set("https_proxy", proxy.Url("http"));
  const std::string named = "zendra-site.test:" + std::to_string(site_.Port());
  site_.SetResponder([named](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path != "/hop") return std::nullopt;
    site::Reply reply;
    reply.status = 302;
    reply.headers.push_back({"Location", "https://" + named + "/download/" + kName});
    return reply;
  });
  job_.url = site_.BaseUrl() + "hop";
  const DownloadResult result = Download();
  EXPECT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_EQ(proxy.Destinations(), std::vector<std::string>{named});
}

TEST_F(ImageDownloadTest, ACancelKeepsThePart) {
  site_.SetImageFaults({.bytesPerSecond = 200'000});
  verify::HashControl control;
  auto running = std::async(std::launch::async, [&] { return DownloadImage(job_, control); });
  while (control.done.load() == 0) std::this_thread::sleep_for(milliseconds(2));
  control.cancel = true;
  const DownloadResult result = running.get();
  EXPECT_EQ(result.status, DownloadStatus::Cancelled);
  EXPECT_GT(result.bytes, 0u);
  EXPECT_EQ(fs::file_size(Part()), result.bytes);
  EXPECT_FALSE(fs::exists(job_.path));
}

// The part holds less than came when the disk fills up; what is said to be kept is what
// it holds, for the next download goes on from there.
TEST_F(ImageDownloadTest, AFullDiskSaysWhatThePartHolds) {
  constexpr rlim_t kRoom = 300'000;
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit room = was;
  room.rlim_cur = kRoom;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &room), 0);
  const DownloadResult result = Download();
  ::setrlimit(RLIMIT_FSIZE, &was);
  ::sigaction(SIGXFSZ, &before, nullptr);

  EXPECT_EQ(result.status, DownloadStatus::Failed);
  EXPECT_EQ(result.reason, "cannot write " + std::string(kName) + ".part: File too large");
  EXPECT_EQ(result.bytes, kRoom);
  EXPECT_EQ(fs::file_size(Part()), kRoom);
  EXPECT_TRUE(ReadFile(Part()) == Image(0, kRoom));
}

}  // namespace
}  // namespace zendra::download
