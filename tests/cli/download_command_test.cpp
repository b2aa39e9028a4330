#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/http/http_testing.h"
#include "site/image_content.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/program_runner.h"

namespace zendra::cli {
namespace {

namespace fs = std::filesystem;

// One language of real images: one whose digest the catalogue has right, one wrong, one
// the site names "..", and one whose link has a space.
site::Catalogue ImageCatalogue() {
  site::CatalogueLanguage language{"l-1", "English", {}};
  for (const char* name : {"zd_tools.iso", "zd_wrong.iso", "..", "a b.iso"}) {
    const std::int64_t size = site::ImageSize(name, 0);
    language.files.push_back(
        {std::string("f-") + name, name, site::ImageSha1(name, size), size, "2019-11-27"});
  }
  language.files[1].sha1 = std::string(40, 'A');
  return {{{"c-1", "Tools", {{"p-1", "Orbis Studio", {language}}}}}};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DownloadCommandTest : public CommandLineTest {
 protected:
  DownloadCommandTest() : CommandLineTest(ImageCatalogue()) {}

  void SetUp() override {
    CommandLineTest::SetUp();
    dir_ = fs::temp_directory_path() /
           ("zendra-download-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  const site::CatalogueFile& File(std::size_t index) const {
    return site_.Content().categories[0].products[0].languages[0].files[index];
  }
  std::string Image(std::size_t index) const {
    const auto& file = File(index);
    std::string bytes(static_cast<std::size_t>(file.size), '\0');
    site::ImageBytes(file.fileName, file.size, 0, bytes.size(),
                     reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
  }
  CommandResult Download(const std::string& file, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"download", "--file", file};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return Run(arguments);
  }

  fs::path dir_;
};

TEST_F(DownloadCommandTest, SavesTheFileOnlyWhenItsDigestMatches) {
  const std::string into = "--output=" + dir_.string();
  const std::string saved = (dir_ / "zd_tools.iso").string();
  const CommandResult result = Download("zd_tools.iso", {into});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, saved + ": SHA1 matches " + File(0).sha1 + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(ReadFile(saved) == Image(0));
  // The catalogue's requests are those of link, then the image's.
  const auto lines = RequestLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "GET /download/zd_tools.iso");

  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"there already", {"download", "--file", "1", into}, 1, "",
       "zendra: cannot download " + saved + ": it exists already; --force replaces it\n"},
      {"replaced", {"download", "--file", "1", into, "--force"}, 0,
       saved + ": SHA1 matches " + File(0).sha1 + "\n", ""},
      {"to a file", {"download", "--file", "1", "--output", (dir_ / "mine.iso").string()}, 0,
       (dir_ / "mine.iso").string() + ": SHA1 matches " + File(0).sha1 + "\n", ""},
      {"a mismatch", {"download", "--file", "2", into}, 1, "",
       "zendra: " + (dir_ / "zd_wrong.iso").string() + ": SHA1 does not match\n  expected " +
           std::string(40, 'A') + "\n  actual   " + site::ImageSha1("zd_wrong.iso", File(1).size) +
           "\n" + (dir_ / "zd_wrong.iso.part").string() +
           " is kept; the next download starts it over\n"},
      {"a name that cannot be saved", {"download", "--file", "3", into}, 1, "",
       "zendra: the site names the file \"..\", which cannot be saved: give --output FILE\n"},
      {"no file picked", {"download", into}, 2, "",
       "zendra: download needs --file\nTry 'zendra --help' for more information.\n"},
      {"not for other commands", {"files", into}, 2, "",
       "zendra: --output does not apply to files\nTry 'zendra --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    const CommandResult got = Run(c.arguments);
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.out, c.out) << c.what;
    EXPECT_EQ(got.err, c.err) << c.what;
  }
  EXPECT_TRUE(ReadFile(dir_ / "mine.iso") == Image(0));
  EXPECT_FALSE(fs::exists(dir_ / "zd_wrong.iso"));
}

TEST_F(DownloadCommandTest, ABrokenOffDownloadGoesOnNextTime) {
  const ScopedTimeoutCap cap(std::chrono::milliseconds(300));
  const std::string part = (dir_ / "zd_tools.iso.part").string();
  site_.SetImageFaults({.cutAfter = 100'000, .stallAtCut = true});
  const CommandResult broken = Download("1", {"--output", dir_.string()});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out, "");
  // Each answer is taken up again after its stall while bytes came: six answers in all,
  // unless a busy machine made a pause within one of them look like a stall.
  const auto kept = fs::file_size(part);
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, 600'000u);
  EXPECT_EQ(broken.err, "zendra: cannot download " + (dir_ / "zd_tools.iso").string() +
                            ": the site sent nothing for 0.3 s; " + part + " keeps " +
                            std::to_string(kept) + " bytes; the next download goes on from there\n");

  site_.SetImageFaults({});
  site_.ClearLog();
  const CommandResult resumed = Download("1", {"--output", dir_.string()});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, (dir_ / "zd_tools.iso").string() + ": SHA1 matches " + File(0).sha1 +
                             " (went on after " + std::to_string(kept) + " bytes)\n");
  EXPECT_EQ(site_.Log().back().Header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_FALSE(fs::exists(part));
}

TEST_F(DownloadCommandTest, ShowsProgressOnATerminalOnly) {
  // At this rate the download lasts over half a second: the line shows at least once.
  site_.SetImageFaults({.bytesPerSecond = 2 << 20});
  const CommandResult shown = Run({"download", "--file", "1", "--output", dir_.string()}, true);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.err.find("\r\x1b[K下载 "), std::string::npos) << shown.err;
  EXPECT_TRUE(shown.err.ends_with("\r\x1b[K")) << shown.err;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(DownloadCommandTest, ListsTheFilesForOtherTools) {
  const std::string link = site_.BaseUrl() + "download/";
  const auto digest = [&](std::size_t i) { return Lower(File(i).sha1); };
  const struct {
    const char* format;
    std::string out;
    std::string err;
  } cases[] = {
      {"sha1sum",
       digest(0) + "  zd_tools.iso\n" + digest(1) + "  zd_wrong.iso\n" + digest(3) + "  a b.iso\n",
       "zendra: row 3 left out: no name a file can have\n"},
      {"aria2",
       link + "zd_tools.iso\n  out=zd_tools.iso\n  checksum=sha-1=" + digest(0) + "\n" + link +
           "zd_wrong.iso\n  out=zd_wrong.iso\n  checksum=sha-1=" + digest(1) + "\n",
       "zendra: row 3 left out: no name a file can have\n"
       "zendra: row 4 left out: no http or https link without spaces\n"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Run({"files", "--format", c.format});
    EXPECT_EQ(result.status, 0) << c.format;
    EXPECT_EQ(result.out, c.out) << c.format;
    EXPECT_EQ(result.err, c.err) << c.format;
    const CommandResult elsewhere = Run({"link", "--file", "1", "--format", c.format});
    EXPECT_EQ(elsewhere.status, 2) << c.format;
    EXPECT_EQ(elsewhere.err, "zendra: --format " + std::string(c.format) +
                                 " applies to files only\nTry 'zendra --help' for more "
                                 "information.\n");
  }

  // What sha1sum -c makes of the lines, for a file fetched by any tool.
  ASSERT_EQ(Download("1", {"--output", dir_.string()}).status, 0);
  std::ofstream(dir_ / "SHA1SUMS") << Run({"files", "--format", "sha1sum"}).out;
  const std::string check = "cd '" + dir_.string() +
                            "' && sha1sum -c --ignore-missing SHA1SUMS > checked 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ / "checked"), "zd_tools.iso: OK\n");
}

TEST_F(DownloadCommandTest, AnInterruptKeepsThePartAndExitsWith130) {
  site_.SetImageFaults({.bytesPerSecond = 100'000});
  const std::string part = (dir_ / "zd_tools.iso.part").string();
  const CommandResult result = RunProgram(
      {"download", "--file", "1", "--output", dir_.string(), "--base-url=" + site_.BaseUrl()},
      false, nullptr, [&](pid_t child) {
        // Bytes in the part: the download is under way, its interrupt handler set.
        std::error_code error;
        while (fs::file_size(part, error) == 0 || error)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(child, SIGINT);
      });
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.out, "");
  const auto kept = fs::file_size(part);
  EXPECT_GT(kept, 0u);
  EXPECT_EQ(result.err, "zendra: interrupted; " + part + " keeps " + std::to_string(kept) +
                            " bytes; the next download goes on from there\n");
  EXPECT_FALSE(fs::exists(dir_ / "zd_tools.iso"));
}

}  // namespace
}  // namespace zendra::cli
