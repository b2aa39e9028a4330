/*
 * Runs the program's download, files and link commands against a test site whose catalogue holds
 * four images, and compares exit status, standard output and standard error byte for byte. The
 * fixture builds the catalogue, rebuilds the expected image bytes with site::ImageBytes from each
 * name and size, and can make the site cut off or slow its answers. Each test works in its own
 * temporary folder. Several tests run the program as a child and, from a callback, wait until the
 * .part file holds bytes before signalling the child or starting a second download. The checklist
 * exports are also read back by the real sha1sum and aria2c tools.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "app/catalogue/file_row.h"
#include "app/cli/checklist_output.h"
#include "app/download/file_name.h"
#include "platform/http/http_testing.h"
#include "site/image_content.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/program_runner.h"
#include "tests/support/folder_listing.h"
#include "tests/support/temporary_folder.h"

namespace zendra::cli {
namespace {

namespace fs = std::filesystem;

// One language of real images: one whose digest the catalogue has right, one wrong, one
// the site names "..", and one whose link has a space.
site::Catalogue ImageCatalogue() {
  // The empty braces are the file list, which the loop below fills.
  site::CatalogueLanguage language{"l-1", "English", {}};
  for (const char* name : {"zd_tools.iso", "zd_wrong.iso", "..", "a b.iso"}) {
    // The size comes from site::ImageSize for the name, so Image() and the site agree on the byte
    // count without storing it.
    const std::int64_t size = site::ImageSize(name, 0);
    language.files.push_back(
        {std::string("f-") + name, name, site::ImageSha1(name, size), size, "2019-11-27"});
  }
  // Replaces zd_wrong.iso's digest with forty 'A's, so the catalogue disagrees with the bytes
  // served and a download of row 2 fails its check.
  language.files[1].sha1 = std::string(40, 'A');
  // One category, one product, this one language; File() reaches the files through exactly this
  // [0][0][0] path.
  return {{{"c-1", "Tools", {{"p-1", "Orbis Studio", {language}}}}}};
}

// A file that cannot be opened reads as an empty string, because the iterator starts at end of
// stream.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DownloadCommandTest : public CommandLineTest {
 protected:
  DownloadCommandTest() : CommandLineTest(ImageCatalogue()) {}

  void SetUp() override {
    CommandLineTest::SetUp();
    // Stops the test before any step builds paths under an empty folder path or calls remove_all
    // on it.
    ASSERT_FALSE(dir_.empty());
  }

  // Index 0 to 3 follows the catalogue order zd_tools.iso, zd_wrong.iso, "..", "a b.iso"; the
  // command line numbers rows from 1, so --file 1 is File(0).
  const site::CatalogueFile& File(std::size_t index) const {
    return site_.Content().categories[0].products[0].languages[0].files[index];
  }
  std::string Image(std::size_t index) const {
    const auto& file = File(index);
    // Fills the full size in one call, so the result is the whole image that a finished download
    // must equal.
    std::string bytes(static_cast<std::size_t>(file.size), '\0');
    site::ImageBytes(file.fileName, file.size, 0, bytes.size(),
                     reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
  }
  // The extra arguments go after "download --file FILE", in the order given.
  CommandResult Download(const std::string& file, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"download", "--file", file};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return Run(arguments);
  }

  // The part is a prefix of the image, or gone.
  ::testing::AssertionResult PartIsAPrefixOrGone(const fs::path& part) const {
    // A part that no longer exists counts as success, as the comment above allows.
    if (!fs::exists(part)) return ::testing::AssertionSuccess();
    const std::string bytes = ReadFile(part);
    // Any prefix passes, the empty one included.
    if (Image(0).starts_with(bytes)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << part << "'s " << bytes.size()
                                         << " bytes are not a prefix of the image";
  }
  // Waits, within 30 s, until the part holds bytes.
  static ::testing::AssertionResult PartHoldsBytes(const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code error;
    // On error file_size returns the largest value rather than 0, so the error must be checked
    // too, or a missing part would end the wait.
    while (fs::file_size(part, error) == 0 || error) {
      if (std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << part << " held no bytes within 30 s";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ::testing::AssertionSuccess();
  }

  const test_support::TemporaryFolder folder_{"zendra-download"};
  // Declared after folder_ so that folder_ exists before this reference binds to its path.
  const fs::path& dir_ = folder_.Path();
};

TEST_F(DownloadCommandTest, SavesTheFileOnlyWhenItsDigestMatches) {
  const std::string into = "--output=" + dir_.string();
  const std::string saved = (dir_ / "zd_tools.iso").string();
  const CommandResult result = Download("zd_tools.iso", {into});
  EXPECT_EQ(result.status, 0) << result.err;
  // A match prints the saved path, then "SHA1 matches" and the catalogue digest.
  EXPECT_EQ(result.out, saved + ": SHA1 matches " + File(0).sha1 + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(ReadFile(saved) == Image(0));
  // The catalogue's requests are those of link, then the image's.
  const auto lines = RequestLines();
  ASSERT_FALSE(lines.empty());
  // Only the last request is pinned down: whatever the catalogue needs comes first, and the image
  // GET closes the run.
  EXPECT_EQ(lines.back(), "GET /download/zd_tools.iso");

  // The cases run in order and build on each other. "there already" finds the file that the first
  // download saved, "replaced" adds --force, and "to a file" writes mine.iso, which is checked
  // after the loop.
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
           " is removed; the next download starts from nothing\n"},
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
  // Shows that --output naming a file, not a folder, saved the whole image under that name.
  EXPECT_TRUE(ReadFile(dir_ / "mine.iso") == Image(0));
  // A digest mismatch leaves no final file, and the error text says its part was removed.
  EXPECT_FALSE(fs::exists(dir_ / "zd_wrong.iso"));
}

TEST_F(DownloadCommandTest, ABrokenOffDownloadGoesOnNextTime) {
  const std::string part = (dir_ / "zd_tools.iso.part").string();
  // Every answer breaks off after its first 100,000 bytes; each is taken up again while
  // bytes came, until the download gives up after six answers.
  site_.SetImageFaults({.cutAfter = 100'000});
  const CommandResult broken = Download("1", {"--output", dir_.string()});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out, "");
  const auto kept = fs::file_size(part);
  EXPECT_EQ(kept, 600'000u);
  // The remaining count is the image size minus the 600,000 kept bytes.
  EXPECT_EQ(broken.err, "zendra: cannot download " + (dir_ / "zd_tools.iso").string() +
                            ": the answer broke off (transfer closed with " +
                            std::to_string(File(0).size - static_cast<std::int64_t>(kept)) +
                            " bytes remaining to read); " + part + " keeps " +
                            std::to_string(kept) +
                            " bytes; the next download goes on from there\n");

  site_.SetImageFaults({});
  // Clears the log so that Log().back() is the resumed image request and not one from the broken
  // run.
  site_.ClearLog();
  const CommandResult resumed = Download("1", {"--output", dir_.string()});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, (dir_ / "zd_tools.iso").string() + ": SHA1 matches " + File(0).sha1 +
                             " (went on after " + std::to_string(kept) + " bytes)\n");
  // The resumed request asks only for the bytes after those kept, for example "bytes=600000-".
  EXPECT_EQ(site_.Log().back().Header("Range"), "bytes=" + std::to_string(kept) + "-");
  // Once the digest matched, the part no longer exists.
  EXPECT_FALSE(fs::exists(part));
}

TEST_F(DownloadCommandTest, ShowsProgressOnATerminalOnly) {
  // At this rate the download lasts over half a second: the line shows at least once.
  site_.SetImageFaults({.bytesPerSecond = 2 << 20});
  // The second argument to Run is true only here; the test's name ties it to a terminal.
  const CommandResult shown = Run({"download", "--file", "1", "--output", dir_.string()}, true);
  EXPECT_EQ(shown.status, 0) << shown.err;
  // Each progress update starts with a carriage return and the ANSI erase-to-end-of-line sequence,
  // so it overwrites the previous one.
  EXPECT_NE(shown.err.find("\r\x1b[K下载 "), std::string::npos) << shown.err;
  // The last write erases the progress line, so none is left on screen.
  EXPECT_TRUE(shown.err.ends_with("\r\x1b[K")) << shown.err;
}

std::string Lower(std::string text) {
  // Casting to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(DownloadCommandTest, ListsTheFilesForOtherTools) {
  const std::string link = site_.BaseUrl() + "download/";
  // Compares digests in lower case, because the export writes them so, while the catalogue may
  // hold upper case (row 2's 'A's).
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
    // --format on any command but files is a usage error with status 2.
    const CommandResult elsewhere = Run({"link", "--file", "1", "--format", c.format});
    EXPECT_EQ(elsewhere.status, 2) << c.format;
    EXPECT_EQ(elsewhere.err, "zendra: --format " + std::string(c.format) +
                                 " applies to files only\nTry 'zendra --help' for more "
                                 "information.\n");
  }

  // What sha1sum -c makes of the lines, for a file fetched by any tool.
  ASSERT_EQ(Download("1", {"--output", dir_.string()}).status, 0);
  // Writes the sha1sum export beside the downloaded file, so that the real tool can check it.
  std::ofstream(dir_ / "SHA1SUMS") << Run({"files", "--format", "sha1sum"}).out;
  // --ignore-missing skips the rows that were never downloaded, so only zd_tools.iso is checked.
  const std::string check = "cd '" + dir_.string() +
                            "' && sha1sum -c --ignore-missing SHA1SUMS > checked 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ / "checked"), "zd_tools.iso: OK\n");
}

TEST_F(DownloadCommandTest, AnInterruptKeepsThePartAndExitsWith130) {
  // At 100,000 bytes per second the download is still running when the signal arrives.
  site_.SetImageFaults({.bytesPerSecond = 100'000});
  const std::string part = (dir_ / "zd_tools.iso.part").string();
  const CommandResult result = RunProgram(
      {"download", "--file", "1", "--output", dir_.string(), "--base-url=" + site_.BaseUrl()},
      false, nullptr, [&](pid_t child) {
        // Bytes in the part: the download is under way, its interrupt handler set.
        std::error_code error;
        while (fs::file_size(part, error) == 0 || error)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Sends SIGINT only once the part holds bytes, which is the point at which the comment
        // above treats the interrupt handler as set.
        kill(child, SIGINT);
      });
  // 130 is 128 plus SIGINT's number 2, the usual status for a program stopped by Ctrl-C.
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.out, "");
  const auto kept = fs::file_size(part);
  EXPECT_GT(kept, 0u);
  EXPECT_EQ(result.err, "zendra: interrupted; " + part + " keeps " + std::to_string(kept) +
                            " bytes; the next download goes on from there\n");
  // An interrupted download leaves only the part and never the final file.
  EXPECT_FALSE(fs::exists(dir_ / "zd_tools.iso"));
}

// What a download may not touch it refuses before asking the site for a byte, with the
// reason; the folder stays as it was.
TEST_F(DownloadCommandTest, RefusesAtOnceWhatItMayNotTouch) {
  const std::string saved = (dir_ / "zd_tools.iso").string();
  // 252 bytes plus ".part" makes 257, two over the 255 the error names.
  const std::string longName(252, 'x');
  const struct {
    const char* what;
    std::function<void()> plant;
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {"--output empty", [] {}, {"--output", ""}, 2,
       "zendra: --output needs a folder or a file name\nTry 'zendra --help' for more "
       "information.\n"},
      {"a part no download left, a row's zd_tools.iso.part say",
       [&] { std::ofstream(dir_ / "zd_tools.iso.part") << "a finished file"; },
       {"--output", dir_.string()}, 1,
       "zendra: cannot download " + saved +
           ": cannot open zd_tools.iso.part: it was not left by a download; --force replaces "
           "it\n"},
      {"--force onto a folder", [&] { fs::create_directory(saved); },
       {"--output", dir_.string(), "--force"}, 1,
       "zendra: cannot download " + saved +
           ": it is not a regular file, and --force replaces a regular file only\n"},
      {"--force onto a FIFO", [&] { ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0); },
       {"--output", (dir_ / "fifo").string(), "--force"}, 1,
       "zendra: cannot download " + (dir_ / "fifo").string() +
           ": it is not a regular file, and --force replaces a regular file only\n"},
      {"a name too long for its part", [] {}, {"--output", (dir_ / longName).string()}, 1,
       "zendra: cannot download " + (dir_ / longName).string() + ": its part " + longName +
           ".part would have a name of 257 bytes, and the folder takes 255 at most; give "
           "--output FILE\n"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so what one case planted cannot affect the next.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.plant();
    // The listing before the run must equal the one after, which proves the refusal touched
    // nothing.
    const auto before = testing::ListFolder(dir_);
    // Clears the log so that only this case's requests are checked.
    site_.ClearLog();
    const CommandResult result = Download("1", c.arguments);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(testing::ListFolder(dir_), before) << c.what;
    const auto lines = RequestLines();
    // Catalogue requests may happen, but no request may reach /download/.
    EXPECT_TRUE(lines.empty() || lines.back().find("/download/") == std::string::npos) << c.what;
  }
}

// Two downloads of one name: the second says that the first is writing the part and
// touches nothing; the first ends with the image, read back from the disk.
TEST_F(DownloadCommandTest, ASecondDownloadOfOneNameStops) {
  // At 1,000,000 bytes per second the first download is still running while the second one starts.
  site_.SetImageFaults({.bytesPerSecond = 1'000'000});
  const std::string part = (dir_ / "zd_tools.iso.part").string();
  CommandResult second;
  const CommandResult first = RunProgram(
      {"download", "--file", "1", "--output", dir_.string(), "--base-url=" + site_.BaseUrl()},
      false, nullptr, [&](pid_t) {
        // Waiting for bytes means the first download already holds the part before the second one
        // tries to open it.
        ASSERT_TRUE(PartHoldsBytes(part));
        // Even --force does not let the second download take over a part being written.
        second = Download("1", {"--output", dir_.string(), "--force"});
      });
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "zendra: cannot download " + (dir_ / "zd_tools.iso").string() +
                            ": cannot open zd_tools.iso.part: another download is writing it\n");
  EXPECT_EQ(first.status, 0) << first.err;
  // Sha1OnDisk hashes what was actually written, not what the program reported.
  EXPECT_EQ(testing::Sha1OnDisk(dir_ / "zd_tools.iso"), File(0).sha1);
  EXPECT_FALSE(fs::exists(part));
}

// However the program is stopped, the part is a prefix of the image: a second Ctrl-C ends
// it at once, without waiting for the disk.
TEST_F(DownloadCommandTest, AStoppedDownloadLeavesAPrefix) {
  // Slow enough that both signals land while the download is still writing.
  site_.SetImageFaults({.bytesPerSecond = 200'000});
  const std::string part = (dir_ / "zd_tools.iso.part").string();
  const struct {
    const char* what;
    std::vector<int> signals;
    int status;
  } cases[] = {
      {"Ctrl-C twice", {SIGINT, SIGINT}, 130},
      {"killed", {SIGKILL}, -1},
  };
  for (const auto& c : cases) {
    // A part left by the previous case is removed, so every case starts with no part.
    fs::remove(part);
    const CommandResult result = RunProgram(
        {"download", "--file", "1", "--output", dir_.string(), "--base-url=" + site_.BaseUrl()},
        false, nullptr, [&](pid_t child) {
          ASSERT_TRUE(PartHoldsBytes(part));
          // The signals go back to back; the comment above makes the second SIGINT end the program
          // at once.
          for (const int signal : c.signals) kill(child, signal);
        });
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    EXPECT_TRUE(PartIsAPrefixOrGone(part)) << c.what;
    EXPECT_FALSE(fs::exists(dir_ / "zd_tools.iso")) << c.what;
  }
}

// Every name an export writes is the name `download` saves, read back as it is by the tool
// the export is for: "-" is no standard input to sha1sum, and aria2, which trims the blanks
// around a name, is not given one that has them.
TEST_F(DownloadCommandTest, ExportsNameFilesAsTheirToolsReadThem) {
  // A backslash never reaches a saved name (SafeFileName cuts before it).
  const std::vector<std::string> names = {"-", " lead.iso", "trail.iso ", "*star.iso",
                                          "it's.iso", "plain.iso"};
  std::vector<std::vector<std::string>> rows;
  for (const std::string& name : names) {
    // Only the name, digest, size and link cells are filled; the row is sized to reach the Link
    // column.
    std::vector<std::string> cells(ColumnIndex(FileColumn::Link) + 1);
    cells[ColumnIndex(FileColumn::FileName)] = name;
    // Every row carries zd_tools.iso's digest, size and link, so each saved copy must hold
    // Image(0).
    cells[ColumnIndex(FileColumn::Sha1)] = File(0).sha1;
    cells[ColumnIndex(FileColumn::Size)] = std::to_string(File(0).size);
    cells[ColumnIndex(FileColumn::Link)] = site_.BaseUrl() + "download/zd_tools.iso";
    rows.push_back(cells);
    // Writes the image under the name that download would save, so the checks below read real
    // files.
    std::ofstream(dir_ / download::SafeFileName(name), std::ios::binary) << Image(0);
  }

  std::ostringstream sums, err;
  WriteChecklist(sums, err, rows, ChecklistFormat::Sha1sum);
  EXPECT_EQ(err.str(), "");
  std::ofstream(dir_ / "SHA1SUMS") << sums.str();
  // The output goes to "checked" so it can be compared and shown on failure.
  const std::string check = "cd \"" + dir_.string() + "\" && sha1sum -c SHA1SUMS > checked 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << ReadFile(dir_ / "checked");
  // sha1sum prints the name "-" as "./-"; the other names come back exactly, blanks included.
  EXPECT_EQ(ReadFile(dir_ / "checked"),
            "./-: OK\n lead.iso: OK\ntrail.iso : OK\n*star.iso: OK\nit's.iso: OK\nplain.iso: OK\n");

  std::ostringstream list, aria2Err;
  WriteChecklist(list, aria2Err, rows, ChecklistFormat::Aria2);
  // Rows 2 and 3 (" lead.iso" and "trail.iso ") are the only ones with blanks at their ends, and
  // the only ones left out.
  EXPECT_EQ(aria2Err.str(),
            "zendra: row 2 left out: a name with blanks at its ends, which aria2 would drop\n"
            "zendra: row 3 left out: a name with blanks at its ends, which aria2 would drop\n");
  // The rest of the test needs aria2c, so without it the test is skipped rather than failed.
  if (std::system("command -v aria2c > /dev/null") != 0) {
    GTEST_SKIP() << "aria2c is not installed (scripts/setup installs it)";
  }
  const fs::path into = dir_ / "aria2";
  fs::create_directory(into);
  std::ofstream(dir_ / "list") << list.str();
  // --dry-run makes aria2c resolve each entry without saving it; its summary still names the path
  // it would use.
  const std::string fetch = "aria2c -i '" + (dir_ / "list").string() + "' --dry-run -d '" +
                            into.string() +
                            "' --check-certificate=false --no-conf --summary-interval=0 "
                            "--console-log-level=error > '" +
                            (dir_ / "fetched").string() + "' 2>&1";
  EXPECT_EQ(std::system(fetch.c_str()), 0) << ReadFile(dir_ / "fetched");
  // Its summary ends each line with the path it saved under.
  std::set<std::string> saved;
  std::istringstream summary(ReadFile(dir_ / "fetched"));
  for (std::string line; std::getline(summary, line);) {
    const auto at = line.find("|" + into.string() + "/");
    // Keeps only OK lines, taking the text after "|", the folder and "/", which is 2 characters
    // beyond the folder's length.
    if (line.find("|OK") != std::string::npos && at != std::string::npos)
      saved.insert(line.substr(at + into.string().size() + 2));
  }
  // The four names without blanks at their ends come back exactly as exported, "-" included.
  EXPECT_EQ(saved, (std::set<std::string>{"-", "*star.iso", "it's.iso", "plain.iso"}))
      << ReadFile(dir_ / "fetched");
}

}  // namespace
}  // namespace zendra::cli
