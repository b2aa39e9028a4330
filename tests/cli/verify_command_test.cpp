/*
 * Runs the verify command through the command-line fixture and checks its exit status, standard
 * output and standard error. A file's SHA1 is checked against the catalogue row found by the
 * file's base name, by the row that --file picks, or against a digest given with --sha1. Each test
 * writes its files into a temporary folder. The sample site's request log tells whether the
 * command fetched the catalogue at all. Catalogue variants are copies of CliCatalogue with a few
 * rows edited, handed to fixture subclasses through the constructor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/cli/cli_fixture.h"
#include "tests/support/temporary_folder.h"

namespace zendra::cli {
namespace {

// SHA1 of "abc".
const std::string kAbcSha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";

// The small catalogue with the English file's digest being that of "abc".
site::Catalogue VerifyCatalogue() {
  site::Catalogue catalogue = CliCatalogue();
  // Only this row gets the digest of "abc". So a file holding "abc" under this row's name matches
  // with --language=English, as row 1, and fails in other languages, whose rows are looked up
  // instead.
  catalogue.categories[0].products[0].languages[1].files[0].sha1 = kAbcSha1;
  return catalogue;
}

// Opens the FIFO at `path` for writing after a minute, unless it goes first.
class WriterAfterAMinute {
 public:
  // The thread starts at once and waits up to a minute on gone_. wait_for returns true when
  // leaving_ was set, so a destructor that runs first ends the thread without touching the FIFO.
  explicit WriterAfterAMinute(std::string path)
      : thread_([this, path = std::move(path)] {
          std::unique_lock lock(mutex_);
          if (gone_.wait_for(lock, std::chrono::minutes(1), [this] { return leaving_; })) return;
          // O_NONBLOCK keeps this thread from blocking. On a FIFO the open succeeds only while
          // some reader has it open, that is, only if the command under test sits in its own
          // open().
          const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
          // Closing at once gives the waiting reader end of file, so the command returns and its
          // wrong output fails the test.
          if (writer >= 0) ::close(writer);
        }) {}
  ~WriterAfterAMinute() {
    {
      // Set under the mutex, so the thread cannot check leaving_ and then begin waiting after the
      // notify, which would cost it the whole minute.
      std::lock_guard lock(mutex_);
      leaving_ = true;
    }
    gone_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable gone_;
  bool leaving_ = false;
  // Declared after the mutex, condition variable and flag, so they exist before the thread that
  // uses them starts, and the thread is joined in the destructor before any of them goes.
  std::thread thread_;
};

class VerifyCommandTest : public CommandLineTest {
 protected:
  // Subclasses pass their own catalogue; plain tests get the one where the English row holds the
  // digest of "abc".
  explicit VerifyCommandTest(site::Catalogue catalogue = VerifyCatalogue())
      : CommandLineTest(std::move(catalogue)) {}

  void SetUp() override {
    CommandLineTest::SetUp();
    // An empty path means the temporary folder could not be made; stopping here keeps the tests
    // from writing elsewhere.
    ASSERT_FALSE(dir_.empty());
  }

  std::string Write(const std::string& name, const std::string& content) {
    return folder_.Write(name, content);
  }

  const test_support::TemporaryFolder folder_{"zendra-verify"};
  // A reference into folder_, so it must stay declared after folder_, which is built first.
  const std::filesystem::path& dir_ = folder_.Path();
};

TEST_F(VerifyCommandTest, ChecksAgainstTheRowOfTheFilesName) {
  const std::string good = Write("zd_server_2019_en.iso", "abc");
  // Same name as the good file but holding "abd", in its own folder, so the name lookup finds the
  // same row and only the digest differs.
  const std::string bad = (dir_ / "bad" / "zd_server_2019_en.iso").string();
  std::filesystem::create_directories(dir_ / "bad");
  Write("bad/zd_server_2019_en.iso", "abd");
  const std::string other = Write("other.iso", "abc");
  // Named like a row but never written, so the read fails before any lookup.
  const std::string missing = (dir_ / "zd_server_2019_cn.iso").string();
  const std::string fifo = (dir_ / "fifo" / "zd_server_2019_en.iso").string();
  std::filesystem::create_directories(dir_ / "fifo");
  // The pipe takes the English row's name, so only the regular-file check can stop it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string english = "--language=English";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    // Whether any request reached the site; the cases that fail on the file itself, and those with
    // --sha1, must ask nothing.
    bool asksSite;
  };
  const std::vector<Case> cases{
      {{"verify", good, english},
       kExitSuccess,
       good + ": SHA1 matches " + kAbcSha1 + " (row 1)\n",
       "",
       true},
      {{"verify", bad, english},
       kExitNoCatalogue,
       "",
       "zendra: " + bad + ": SHA1 does not match\n  expected " + kAbcSha1 +
           " (row 1)\n  actual   CB4CC28DF0FDBE0ECF9D9662E294B118092A5735\n",
       true},
      // A row of another language is not looked at.
      {{"verify", good},
       kExitNoCatalogue,
       "",
       "zendra: no file named \"zd_server_2019_en.iso\" in language \"简体中文\"; its files "
       "are:\n  ID  name\n  1   zd_server_2019_cn.iso\n  2   zd_server_2019_cn_x86.iso\n"
       "  3   服务器_arm.iso\n",
       true},
      {{"verify", other, english},
       kExitNoCatalogue,
       "",
       "zendra: no file named \"other.iso\" in language \"English\"; its files are:\n"
       "  ID  name\n  1   zd_server_2019_en.iso\n",
       true},
      // The file is looked at before the site is asked; the system's reason is in the
      // user's language.
      {{"verify", missing},
       kExitNoCatalogue,
       "",
       "zendra: cannot read " + missing + ": " + std::strerror(ENOENT) + "\n",
       false},
      {{"verify", dir_.string()},
       kExitNoCatalogue,
       "",
       "zendra: cannot read " + dir_.string() + ": " + std::strerror(EISDIR) + "\n",
       false},
      // A named pipe would hold the command in open() until a writer came; a device may
      // never end.
      {{"verify", fifo},
       kExitNoCatalogue,
       "",
       "zendra: cannot read " + fifo + ": not a regular file but a named pipe\n",
       false},
      {{"verify", "/dev/zero", "--sha1", kAbcSha1},
       kExitNoCatalogue,
       "",
       "zendra: cannot read /dev/zero: not a regular file but a character device\n",
       false},
      // A given digest, in either letter case, needs no site at all.
      {{"verify", other, "--sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
       kExitSuccess,
       other + ": SHA1 matches " + kAbcSha1 + "\n",
       "",
       false},
      {{"verify", good, "--sha1", std::string(40, 'A')},
       kExitNoCatalogue,
       "",
       "zendra: " + good + ": SHA1 does not match\n  expected " + std::string(40, 'A') +
           "\n  actual   " + kAbcSha1 + "\n",
       false},
  };
  // Should the command wait in open() for a writer after all, one comes after a minute, so
  // that the test fails instead of hanging.
  WriterAfterAMinute writer(fifo);
  for (const Case& c : cases) {
    // Cleared each round so the log holds only this case's requests.
    site_.ClearLog();
    const CommandResult result = Run(c.arguments);
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << line;
    EXPECT_EQ(result.out, c.out) << line;
    EXPECT_EQ(result.err, c.err) << line;
    // A non-empty log means the command asked the site.
    EXPECT_EQ(!site_.Log().empty(), c.asksSite) << line;
  }
}

// Two rows named alike, the file being the second's image; a third row of that name
// without a digest.
site::Catalogue SameNameCatalogue() {
  site::Catalogue catalogue = CliCatalogue();
  // The first three rows of the first language all get the name "same.iso". So a lookup by name
  // has several candidates, and --file "same.iso" is ambiguous.
  auto& files = catalogue.categories[0].products[0].languages[0].files;
  files[0].fileName = "same.iso";
  files[1].fileName = "same.iso";
  // Only row 2 holds the digest of "abc", so the image matches row 2 and no other.
  files[1].sha1 = kAbcSha1;
  files[2].fileName = "same.iso";
  // Not 40 hexadecimal digits; the expected output shows this is reported as no digest at all when
  // --file picks this row. When the file's name picks the rows, the row is left out of the list of
  // expected digests.
  files[2].sha1 = "没有";
  return catalogue;
}

class SameNameVerifyTest : public VerifyCommandTest {
 protected:
  SameNameVerifyTest() : VerifyCommandTest(SameNameCatalogue()) {}
};

TEST_F(SameNameVerifyTest, AFileMatchesAnyRowOfItsNameOrTheRowFilePicks) {
  const std::string image = Write("same.iso", "abc");
  std::filesystem::create_directories(dir_ / "bad");
  const std::string bad = Write("bad/same.iso", "abd");
  const std::string renamed = Write("renamed.iso", "abc");
  // The digest that the expected messages give for row 1, a row this catalogue leaves unedited.
  const std::string rowOne = std::string(40, 'A');
  const std::string badSha1 = "CB4CC28DF0FDBE0ECF9D9662E294B118092A5735";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"verify", image}, kExitSuccess, image + ": SHA1 matches " + kAbcSha1 + " (row 2)\n", ""},
      {{"verify", bad},
       kExitNoCatalogue,
       "",
       "zendra: " + bad + ": SHA1 does not match\n  expected " + rowOne + " (row 1)\n  expected " +
           kAbcSha1 + " (row 2)\n  actual   " + badSha1 + "\n"},
      // --file picks the row as link and sha1 take it, whatever the file is called.
      {{"verify", image, "--file", "2"},
       kExitSuccess,
       image + ": SHA1 matches " + kAbcSha1 + " (row 2)\n",
       ""},
      {{"verify", renamed, "--file", "2"},
       kExitSuccess,
       renamed + ": SHA1 matches " + kAbcSha1 + " (row 2)\n",
       ""},
      {{"verify", image, "--file", "1"},
       kExitNoCatalogue,
       "",
       "zendra: " + image + ": SHA1 does not match\n  expected " + rowOne +
           " (row 1)\n  actual   " + kAbcSha1 + "\n"},
      {{"verify", image, "--file", "3"},
       kExitNoCatalogue,
       "",
       "zendra: the catalogue lists no SHA1 digest for \"same.iso\" but \"没有\"\n"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Run(c.arguments);
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << line;
    EXPECT_EQ(result.out, c.out) << line;
    EXPECT_EQ(result.err, c.err) << line;
  }
  // A name that several rows share picks none of them.
  EXPECT_EQ(Run({"verify", image, "--file", "same.iso"}).status, kExitUsage);
}

// `download` saves a row under its cleaned name (no folder, no control characters):
// verify finds the row by that name too.
site::Catalogue UncleanNameCatalogue() {
  site::Catalogue catalogue = CliCatalogue();
  auto& files = catalogue.categories[0].products[0].languages[0].files;
  // A backslash folder and a control byte; the name a download saves is cut to the last component
  // with the control byte dropped, which gives "clean.iso".
  files[0].fileName = "folder\\clean\x01.iso";
  files[0].sha1 = kAbcSha1;
  return catalogue;
}

class UncleanNameVerifyTest : public VerifyCommandTest {
 protected:
  UncleanNameVerifyTest() : VerifyCommandTest(UncleanNameCatalogue()) {}
};

TEST_F(UncleanNameVerifyTest, FindsTheRowByTheNameADownloadSavesItUnder) {
  const std::string saved = Write("clean.iso", "abc");
  const CommandResult result = Run({"verify", saved});
  EXPECT_EQ(result.status, kExitSuccess) << result.err;
  EXPECT_EQ(result.out, saved + ": SHA1 matches " + kAbcSha1 + " (row 1)\n");
}

TEST_F(VerifyCommandTest, AsksTheSiteWhatFilesAsksForTheSamePicks) {
  const std::string good = Write("zd_server_2019_en.iso", "abc");
  const std::vector<std::string> picks{"--category", "系统", "--product", "1", "--language", "l-2"};
  std::vector<std::string> files{"files"};
  // The same picks follow each command name, so the two runs differ only in the command.
  files.insert(files.end(), picks.begin(), picks.end());
  ASSERT_EQ(Run(files).status, kExitSuccess);
  const auto filesRequests = RequestLines();
  // Cleared so that the log after verify holds only verify's requests, which must equal those of
  // files one for one.
  site_.ClearLog();
  std::vector<std::string> verify{"verify", good};
  verify.insert(verify.end(), picks.begin(), picks.end());
  EXPECT_EQ(Run(verify).status, kExitSuccess);
  EXPECT_EQ(RequestLines(), filesRequests);
}

TEST_F(VerifyCommandTest, UsageErrorsExitWithTwoBeforeAnyRequest) {
  const std::string good = Write("zd_server_2019_en.iso", "abc");
  // Each message is followed by the help hint that the loop appends. The --sha1 cases cover 8
  // digits, 39 digits with a non-hex letter, and 41 digits.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"verify"}, "zendra: verify needs FILE\n"},
      {{"verify", good, good}, "zendra: verify: unexpected argument \"" + good + "\"\n"},
      {{"verify", good, "--sha1", "a9993e36"},
       "zendra: --sha1 needs 40 hexadecimal digits, not \"a9993e36\"\n"},
      {{"verify", good, "--sha1", std::string(39, 'a') + "g"},
       "zendra: --sha1 needs 40 hexadecimal digits, not \"" + std::string(39, 'a') + "g\"\n"},
      {{"verify", good, "--sha1", kAbcSha1 + "0"},
       "zendra: --sha1 needs 40 hexadecimal digits, not \"" + kAbcSha1 + "0\"\n"},
      {{"verify", good, "--sha1", kAbcSha1, "--language", "English"},
       "zendra: --language does not apply with --sha1\n"},
      {{"verify", good, "--sha1", kAbcSha1, "--file", "1"},
       "zendra: --file does not apply with --sha1\n"},
      {{"verify", good, "--format", "json"}, "zendra: --format does not apply to verify\n"},
      {{"sha1", "--file", "1", "--sha1", kAbcSha1}, "zendra: --sha1 does not apply to sha1\n"},
  };
  for (const auto& [arguments, err] : cases) {
    const CommandResult result = Run(arguments);
    EXPECT_EQ(result.status, kExitUsage) << testing::PrintToString(arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err + "Try 'zendra --help' for more information.\n");
  }
  // Checked once, after all cases, since the log is never cleared here: no case may reach the
  // site.
  EXPECT_TRUE(site_.Log().empty());
}

// The digest's progress shares the terminal line with the file details' and leaves it
// clean before the verdict.
TEST_F(VerifyCommandTest, TheVerdictFollowsACleanedProgressLine) {
  const std::string bad = Write("zd_server_2019_en.iso", "abd");
  const CommandResult result = Run({"verify", bad, "--language", "2"}, true);
  EXPECT_EQ(result.status, kExitNoCatalogue);
  EXPECT_NE(result.err.find("文件详情 1/1"), std::string::npos) << result.err;
  // "\r\x1b[K" returns to the start of the line and erases it; rfind finds the last such clear,
  // and its 4 bytes are skipped below.
  const std::size_t lineEnd = result.err.rfind("\r\x1b[K");
  ASSERT_NE(lineEnd, std::string::npos);
  // Everything after the last clear must be exactly the verdict, so no progress text is left on
  // the line before it.
  EXPECT_EQ(result.err.substr(lineEnd + 4), "zendra: " + bad +
                                                ": SHA1 does not match\n  expected " + kAbcSha1 +
                                                " (row 1)\n  actual   "
                                                "CB4CC28DF0FDBE0ECF9D9662E294B118092A5735\n");
}

}  // namespace
}  // namespace zendra::cli
