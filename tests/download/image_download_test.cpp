#include "app/download/image_download.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "site/image_content.h"
#include "site/sample_site.h"
#include "tests/support/eventually.h"
#include "tests/support/folder_listing.h"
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

// A part as an earlier download leaves it: marked as its own.
void WritePart(const fs::path& path, const std::string& bytes, const std::string& validator = "") {
  WriteFile(path, bytes);
  ASSERT_EQ(::setxattr(path.c_str(), kPartMark, validator.data(), validator.size(), 0), 0);
}

std::atomic<int> syncsToPass{0};
std::atomic<int> syncsToFail{0};

int FailingSync(int fd) {
  if (syncsToPass.fetch_sub(1) > 0) return ::fsync(fd);
  if (syncsToFail.fetch_sub(1) <= 0) return ::fsync(fd);
  errno = EIO;
  return -1;
}

// After `passes` syncs of a part or its folder, the next `failures` fail, as on a failing
// disk; as on Linux, a sync after one that failed may succeed.
class FailingDisk {
 public:
  explicit FailingDisk(int failures, int passes = 0) {
    syncsToPass = passes;
    syncsToFail = failures;
    SetSyncForTesting(&FailingSync);
  }
  ~FailingDisk() { SetSyncForTesting(nullptr); }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;
};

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
  // The folder but the two names a download may touch.
  testing::FolderListing Others() const {
    return testing::ListFolder(dir_, {kName, std::string(kName) + ".part"});
  }
  // The part is a prefix of the image, or gone.
  ::testing::AssertionResult PartIsAPrefixOrGone() const {
    if (!fs::exists(Part())) return ::testing::AssertionSuccess();
    const std::string part = ReadFile(Part());
    if (part.size() <= job_.size && part == Image(0, static_cast<std::int64_t>(part.size())))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the part's " << part.size()
                                         << " bytes are not a prefix of the image";
  }

  // A failed disk left the part as said (cut back to `bytes`, or removed), a prefix of the
  // image, nothing in place and the rest of the folder as it was.
  void ExpectLeftAsKnownOnDisk(const DownloadResult& result, PartLeft left, std::uint64_t bytes,
                               const testing::FolderListing& others, const char* what) const {
    EXPECT_EQ(result.part, left) << what;
    EXPECT_EQ(result.bytes, bytes) << what;
    EXPECT_EQ(fs::exists(Part()) ? fs::file_size(Part()) : 0, bytes) << what;
    EXPECT_TRUE(PartIsAPrefixOrGone()) << what;
    EXPECT_FALSE(fs::exists(job_.path)) << what;
    EXPECT_EQ(Others(), others) << what;
  }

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
  std::string tag_;
};

TEST_F(ImageDownloadTest, FetchesHashesAndMovesIntoPlace) {
  const DownloadResult result = Download();
  ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_EQ(result.sha1, file().sha1);
  EXPECT_EQ(result.resumedAt, 0u);
  EXPECT_TRUE(ReadFile(job_.path) == Image());
  EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1);
  EXPECT_FALSE(fs::exists(Part()));
  EXPECT_EQ(RangesAsked(), std::vector<std::string>{"-"});
  // The finished file is no part: a later download does not take it for one.
  EXPECT_LT(::getxattr(job_.path.c_str(), kPartMark, nullptr, 0), 0);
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
    WritePart(Part(), c.part);
    const DownloadResult result = Download();
    ASSERT_EQ(result.status, DownloadStatus::Complete) << c.what << ": " << result.reason;
    EXPECT_EQ(result.resumedAt, c.resumedAt) << c.what;
    EXPECT_TRUE(ReadFile(job_.path) == Image()) << c.what;
    EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1) << c.what;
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

// The image changed on the site between the broken answer and the rest: the validator sent
// along no longer matches, the site sends all of it, and the download starts over instead
// of joining two images.
TEST_F(ImageDownloadTest, AnImageThatChangedMeanwhileComesWholeAgain) {
  site_.SetImageFaults({.cutAfter = 400'000});
  site_.SetResponder([this](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path.rfind("/download/", 0) == 0 && !request.Header("Range").empty())
      site_.SetImageFaults({.revision = 1});
    return std::nullopt;
  });
  const DownloadResult result = Download();
  ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_EQ(result.sha1, file().sha1);
  EXPECT_TRUE(ReadFile(job_.path) == Image());
  const auto asked = RangesAsked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "-");
  EXPECT_EQ(asked[1].substr(0, asked[1].find(" if \"")), "bytes=400000-") << asked[1];
  EXPECT_NE(asked[1].find(" if \""), std::string::npos) << asked[1];
}

TEST_F(ImageDownloadTest, AMismatchIsNotMovedIntoPlace) {
  // A part whose first bytes are wrong is taken up as it is: only the digest tells, and
  // then the image comes again from its first byte, once.
  std::string part = Image(0, 1000);
  part[10] ^= 1;
  WritePart(Part(), part);
  DownloadResult result = Download();
  ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_EQ(result.startedOverAfter, 1000u);
  EXPECT_EQ(result.resumedAt, 0u);
  EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1);
  EXPECT_EQ(RangesAsked(), (std::vector<std::string>{"bytes=1000-", "-"}));

  // A catalogue whose digest is wrong: nothing is moved into place, and the part, which is
  // no prefix of any image the catalogue lists, goes.
  fs::remove(job_.path);
  for (const std::string& kept : {std::string(), Image(0, 1000)}) {
    site_.ClearLog();
    if (!kept.empty()) WritePart(Part(), kept);
    job_.sha1 = std::string(40, 'A');
    result = Download();
    EXPECT_EQ(result.status, DownloadStatus::Mismatch) << kept.size();
    EXPECT_EQ(result.sha1, file().sha1) << kept.size();
    EXPECT_EQ(result.part, PartLeft::Removed) << kept.size();
    EXPECT_EQ(result.startedOverAfter, kept.size()) << kept.size();
    EXPECT_FALSE(fs::exists(job_.path)) << kept.size();
    EXPECT_FALSE(fs::exists(Part())) << kept.size();
  }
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
  const site::Responder unaskedRange =
      [size](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path.rfind("/download/", 0) != 0) return std::nullopt;
    site::Reply reply;
    reply.status = 206;
    reply.headers = {{"Content-Range", "bytes 0-9/" + size}};
    reply.body = "0123456789";
    reply.contentType = "application/octet-stream";
    return reply;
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
      {"a range nobody asked for", {}, unaskedRange,
       "the site sent the bytes \"bytes 0-9/" + size + "\" where the whole image was asked"},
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
  const bool began = test_support::Eventually("the first bytes of the download",
                                         [&] { return control.done.load() > 0; });
  control.cancel = true;
  ASSERT_TRUE(began);
  ASSERT_EQ(running.wait_for(test_support::kWaitBound), std::future_status::ready)
      << "the download did not end after its cancel";
  const DownloadResult result = running.get();
  EXPECT_EQ(result.status, DownloadStatus::Cancelled);
  EXPECT_GT(result.bytes, 0u);
  EXPECT_EQ(result.part, PartLeft::Kept);
  EXPECT_EQ(fs::file_size(Part()), result.bytes);
  EXPECT_TRUE(PartIsAPrefixOrGone());
  EXPECT_FALSE(fs::exists(job_.path));
}

// A failed write leaves nothing of what this download wrote: the part is cut back to what
// an earlier download left synced, or removed when there was nothing.
TEST_F(ImageDownloadTest, AFullDiskLeavesOnlyWhatIsKnownOnDisk) {
  constexpr rlim_t kRoom = 300'000;
  const struct {
    const char* what;
    std::uint64_t found;
    PartLeft left;
    std::uint64_t bytes;
  } cases[] = {
      {"nothing found", 0, PartLeft::Removed, 0},
      {"a part found", 100'000, PartLeft::CutBack, 100'000},
  };
  for (const auto& c : cases) {
    if (c.found > 0) WritePart(Part(), Image(0, static_cast<std::int64_t>(c.found)));
    const auto others = Others();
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

    EXPECT_EQ(result.status, DownloadStatus::Failed) << c.what;
    EXPECT_EQ(result.reason, "cannot write " + std::string(kName) + ".part: File too large")
        << c.what;
    ExpectLeftAsKnownOnDisk(result, c.left, c.bytes, others, c.what);
  }
}

// When the disk says a sync failed, nothing of what was written since the last good one
// is trusted: neither moved into place nor left to be taken up.
TEST_F(ImageDownloadTest, AFailedSyncLeavesOnlyWhatIsKnownOnDisk) {
  const struct {
    const char* what;
    std::uint64_t found;
    ImageFaults faults;
    int failures;
    PartLeft left;
    std::uint64_t bytes;
    std::string reason;
  } cases[] = {
      {"the sync before the rename", 0, {}, 1, PartLeft::Removed, 0,
       "cannot write " + std::string(kName) + ".part: Input/output error"},
      {"the same, after a part found", 100'000, {}, 1, PartLeft::CutBack, 100'000,
       "cannot write " + std::string(kName) + ".part: Input/output error"},
      {"the sync of the part cut back too", 100'000, {}, 1000, PartLeft::Removed, 0,
       "cannot write " + std::string(kName) + ".part: Input/output error"},
      {"the sync of a part left", 100'000, {.cutAfter = 1000, .stallAtCut = true}, 1,
       PartLeft::CutBack, 100'000, "the site sent nothing for 0.5 s"},
  };
  for (const auto& c : cases) {
    site_.SetImageFaults(c.faults);
    fs::remove(Part());
    if (c.found > 0) WritePart(Part(), Image(0, static_cast<std::int64_t>(c.found)));
    const auto others = Others();
    DownloadResult result;
    {
      const FailingDisk disk(c.failures);
      result = Download();
    }
    EXPECT_EQ(result.status, DownloadStatus::Failed) << c.what;
    EXPECT_EQ(result.reason, c.reason) << c.what;
    ExpectLeftAsKnownOnDisk(result, c.left, c.bytes, others, c.what);
  }
}

// The image is in place, but the folder's sync failed: the rename may not last, and the
// download says so instead of a match.
TEST_F(ImageDownloadTest, AFailedSyncOfTheFolderIsNoMatch) {
  DownloadResult result;
  {
    const FailingDisk disk(1, 1);
    result = Download();
  }
  EXPECT_EQ(result.status, DownloadStatus::Failed);
  EXPECT_EQ(result.reason, std::string(kName) +
                               " is in place, but its folder could not be synced: Input/output error");
  EXPECT_EQ(result.part, PartLeft::None);
  EXPECT_FALSE(fs::exists(Part()));
  EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1);
}

// Another download of the same name holds its part: a second one touches nothing and
// says so, and the first ends with the image on disk.
TEST_F(ImageDownloadTest, ASecondDownloadOfTheSameNameStops) {
  site_.SetImageFaults({.bytesPerSecond = 2'000'000});
  verify::HashControl control;
  auto first = std::async(std::launch::async, [&] { return DownloadImage(job_, control); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (control.done.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(2));
  ASSERT_GT(control.done.load(), 0u) << "the first download wrote nothing within 30 s";
  const auto before = testing::ListFolder(dir_);
  site_.ClearLog();
  for (const bool replace : {false, true}) {
    DownloadJob second = job_;
    second.replace = replace;
    verify::HashControl secondControl;
    const DownloadResult refused = DownloadImage(second, secondControl);
    EXPECT_EQ(refused.status, DownloadStatus::Failed) << replace;
    EXPECT_EQ(refused.reason,
              "cannot open " + std::string(kName) + ".part: another download is writing it")
        << replace;
    EXPECT_EQ(refused.part, PartLeft::None) << replace;
  }
  EXPECT_EQ(site_.LogSize(), 0u);
  const DownloadResult result = first.get();
  ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
  EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1);
  EXPECT_EQ(testing::ListFolder(dir_).size(), before.size());
}

// Only a file that is the user's own part, of one name and written by no one else, is
// taken up; anything else there is refused before a byte is asked for, and stays as it was.
TEST_F(ImageDownloadTest, APartIsTakenUpOnlyWhenItIsThisUsersOwn) {
  const fs::path thesis = dir_ / "thesis.txt";
  const struct {
    const char* what;
    std::function<void()> plant;
    bool replace;
    std::string reason;
    bool foreign;
  } cases[] = {
      {"a hard link to another file",
       [&] {
         WritePart(thesis, "my thesis");
         fs::create_hard_link(thesis, Part());
       },
       true, "it has 2 names, and writing it would change the file under the others", false},
      {"writable by others",
       [&] {
         WritePart(Part(), Image(0, 1000));
         fs::permissions(Part(), fs::perms::others_write, fs::perm_options::add);
       },
       true, "other users may write it", false},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(Part().c_str(), 0600), 0); }, true,
       "it is not a regular file", false},
      {"a symbolic link", [&] { fs::create_symlink(thesis, Part()); }, true,
       "it is a symbolic link", false},
      // A finished file of that name, a row's "zd_tools.iso.part" say.
      {"a file no download left", [&] { WriteFile(Part(), Image()); }, false,
       "it was not left by a download", true},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.plant();
    const auto before = testing::ListFolder(dir_);
    site_.ClearLog();
    job_.replace = c.replace;
    const DownloadResult result = Download();
    EXPECT_EQ(result.status, DownloadStatus::Failed) << c.what;
    EXPECT_EQ(result.reason, "cannot open " + std::string(kName) + ".part: " + c.reason) << c.what;
    EXPECT_EQ(result.foreignPart, c.foreign) << c.what;
    EXPECT_EQ(result.part, PartLeft::None) << c.what;
    EXPECT_EQ(site_.LogSize(), 0u) << c.what;
    EXPECT_EQ(testing::ListFolder(dir_), before) << c.what << "\n"
                                                 << testing::Describe(testing::ListFolder(dir_));
  }

  // Replacing is asked for: a file no download left is emptied and used.
  fs::remove_all(dir_);
  fs::create_directory(dir_);
  WriteFile(Part(), Image());
  job_.replace = true;
  const DownloadResult replaced = Download();
  ASSERT_EQ(replaced.status, DownloadStatus::Complete) << replaced.reason;
  EXPECT_EQ(replaced.resumedAt, 0u);
  EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1);
}

// A part another user made, in a folder every user may write to, is theirs: it is never
// taken up. The other user is "nobody", which only root can act as.
TEST_F(ImageDownloadTest, APartAnotherUserMadeIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file as another user";
  fs::permissions(dir_, fs::perms::all | fs::perms::sticky_bit);
  const std::string plant = "setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c "
                            "'head -c 1000 /dev/zero > \"$0\" && chmod 644 \"$0\"' '" +
                            Part() + "'";
  ASSERT_EQ(std::system(plant.c_str()), 0) << plant;
  const auto before = testing::ListFolder(dir_);
  for (const bool replace : {false, true}) {
    job_.replace = replace;
    const DownloadResult result = Download();
    EXPECT_EQ(result.status, DownloadStatus::Failed) << replace;
    EXPECT_EQ(result.reason,
              "cannot open " + std::string(kName) + ".part: it belongs to another user")
        << replace;
    EXPECT_EQ(testing::ListFolder(dir_), before) << replace;
  }
  EXPECT_EQ(site_.LogSize(), 0u);
}

// --force replaces a regular file, and nothing else; what it refuses it refuses at once.
TEST_F(ImageDownloadTest, ReplacesARegularFileOnly) {
  job_.replace = true;
  const struct {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"a FIFO", [&] { return ::mkfifo(job_.path.c_str(), 0600) == 0; }},
      {"a folder", [&] { return fs::create_directory(job_.path); }},
      {"a device",
       [&] { return ::geteuid() == 0 && ::mknod(job_.path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  for (const auto& c : cases) {
    fs::remove_all(job_.path);
    if (!c.make()) continue;  // a device needs root
    const auto before = testing::ListFolder(dir_);
    site_.ClearLog();
    const DownloadResult result = Download();
    EXPECT_EQ(result.status, DownloadStatus::Failed) << c.what;
    EXPECT_EQ(result.reason, "it is not a regular file, and only a regular file is replaced")
        << c.what;
    EXPECT_EQ(site_.LogSize(), 0u) << c.what;
    EXPECT_EQ(testing::ListFolder(dir_), before) << c.what;
  }
}

// What a download refuses before any byte came leaves no part behind.
TEST_F(ImageDownloadTest, ARefusalBeforeAnyByteLeavesNothing) {
  const auto before = testing::ListFolder(dir_);
  for (const ImageFaults& faults : {ImageFaults{.htmlPage = true}, ImageFaults{.extraBytes = 1}}) {
    site_.SetImageFaults(faults);
    const DownloadResult result = Download();
    EXPECT_EQ(result.status, DownloadStatus::Failed);
    EXPECT_EQ(result.part, PartLeft::None);
    EXPECT_EQ(testing::ListFolder(dir_), before) << testing::Describe(testing::ListFolder(dir_));
  }
}

// A site that refuses every range: the part is started over once, and the image comes; a
// site that refuses even the whole image then ends it with a reason that names the part.
TEST_F(ImageDownloadTest, ASiteThatRefusesEveryRangeStartsOverOnce) {
  for (const bool evenTheWhole : {false, true}) {
    site_.ClearLog();
    fs::remove(job_.path);
    site_.SetResponder([evenTheWhole](const site::LoggedRequest& request)
                           -> std::optional<site::Reply> {
      if (request.path.rfind("/download/", 0) != 0 ||
          (request.Header("Range").empty() && !evenTheWhole))
        return std::nullopt;
      site::Reply reply;
      reply.status = 416;
      reply.body = "no";
      reply.contentType = "text/plain";
      return reply;
    });
    WritePart(Part(), Image(0, 1000));
    const DownloadResult result = Download();
    EXPECT_EQ(RangesAsked(), (std::vector<std::string>{"bytes=1000-", "-"})) << evenTheWhole;
    if (evenTheWhole) {
      EXPECT_EQ(result.status, DownloadStatus::Failed);
      EXPECT_EQ(result.reason, "the site answered with status 416 again after " +
                                   std::string(kName) + ".part was started over");
      EXPECT_FALSE(fs::exists(Part()));
      continue;
    }
    ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
    EXPECT_EQ(result.resumedAt, 0u);
    EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1);
  }
}

// The first answer's validator is kept with the part, so that the next download asks for
// the rest only if the image is still the same; a changed image comes whole.
TEST_F(ImageDownloadTest, ALaterDownloadAsksForTheRestOnlyOfTheSameImage) {
  site_.SetImageFaults({.cutAfter = 100'000, .stallAtCut = true});
  const DownloadResult broken = Download();
  ASSERT_EQ(broken.status, DownloadStatus::Failed);
  ASSERT_EQ(broken.part, PartLeft::Kept);
  EXPECT_TRUE(PartIsAPrefixOrGone());
  const std::uint64_t kept = fs::file_size(Part());

  for (const int revision : {0, 1}) {
    site_.SetImageFaults({.revision = revision});
    site_.ClearLog();
    if (revision == 1) {
      fs::remove(job_.path);
      WritePart(Part(), Image(0, static_cast<std::int64_t>(kept)), tag_);
    }
    const DownloadResult result = Download();
    ASSERT_EQ(result.status, DownloadStatus::Complete) << result.reason;
    const auto asked = RangesAsked();
    ASSERT_EQ(asked.size(), 1u) << revision;
    EXPECT_EQ(asked[0].substr(0, asked[0].find(" if ")), "bytes=" + std::to_string(kept) + "-");
    EXPECT_NE(asked[0].find(" if \""), std::string::npos) << revision;
    if (revision == 0) tag_ = asked[0].substr(asked[0].find(" if ") + 4);
    EXPECT_EQ(result.resumedAt, revision == 0 ? kept : 0u) << revision;
    EXPECT_EQ(testing::Sha1OnDisk(job_.path), file().sha1) << revision;
  }
}

}  // namespace
}  // namespace zendra::download
