#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/cli/cli_fixture.h"

namespace zendra::cli {
namespace {

// SHA1 of "abc".
const std::string kAbcSha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";

// The small catalogue with the English file's digest being that of "abc".
site::Catalogue VerifyCatalogue() {
  site::Catalogue catalogue = CliCatalogue();
  catalogue.categories[0].products[0].languages[1].files[0].sha1 = kAbcSha1;
  return catalogue;
}

class VerifyCommandTest : public CommandLineTest {
 protected:
  VerifyCommandTest() : CommandLineTest(VerifyCatalogue()) {}

  void SetUp() override {
    CommandLineTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("zendra-verify-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(VerifyCommandTest, ChecksAgainstTheRowOfTheFilesName) {
  const std::string good = Write("zd_server_2019_en.iso", "abc");
  const std::string bad = (dir_ / "bad" / "zd_server_2019_en.iso").string();
  std::filesystem::create_directories(dir_ / "bad");
  Write("bad/zd_server_2019_en.iso", "abd");
  const std::string other = Write("other.iso", "abc");
  const std::string missing = (dir_ / "zd_server_2019_cn.iso").string();
  const std::string english = "--language=English";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    bool asksSite;
  };
  const std::vector<Case> cases{
      {{"verify", good, english},
       kExitSuccess,
       good + ": SHA1 matches " + kAbcSha1 + "\n",
       "",
       true},
      {{"verify", bad, english},
       kExitNoCatalogue,
       "",
       "zendra: " + bad + ": SHA1 does not match\n  expected " + kAbcSha1 +
           "\n  actual   CB4CC28DF0FDBE0ECF9D9662E294B118092A5735\n",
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
  for (const Case& c : cases) {
    site_.ClearLog();
    const CommandResult result = Run(c.arguments);
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << line;
    EXPECT_EQ(result.out, c.out) << line;
    EXPECT_EQ(result.err, c.err) << line;
    EXPECT_EQ(!site_.Log().empty(), c.asksSite) << line;
  }
}

TEST_F(VerifyCommandTest, AsksTheSiteWhatFilesAsksForTheSamePicks) {
  const std::string good = Write("zd_server_2019_en.iso", "abc");
  const std::vector<std::string> picks{"--category", "系统", "--product", "1", "--language", "l-2"};
  std::vector<std::string> files{"files"};
  files.insert(files.end(), picks.begin(), picks.end());
  ASSERT_EQ(Run(files).status, kExitSuccess);
  const auto filesRequests = RequestLines();
  site_.ClearLog();
  std::vector<std::string> verify{"verify", good};
  verify.insert(verify.end(), picks.begin(), picks.end());
  EXPECT_EQ(Run(verify).status, kExitSuccess);
  EXPECT_EQ(RequestLines(), filesRequests);
}

TEST_F(VerifyCommandTest, UsageErrorsExitWithTwoBeforeAnyRequest) {
  const std::string good = Write("zd_server_2019_en.iso", "abc");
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
      {{"verify", good, "--file", "1"}, "zendra: --file does not apply to verify\n"},
      {{"verify", good, "--format", "json"}, "zendra: --format does not apply to verify\n"},
      {{"sha1", "--file", "1", "--sha1", kAbcSha1}, "zendra: --sha1 does not apply to sha1\n"},
  };
  for (const auto& [arguments, err] : cases) {
    const CommandResult result = Run(arguments);
    EXPECT_EQ(result.status, kExitUsage) << testing::PrintToString(arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err + "Try 'zendra --help' for more information.\n");
  }
  EXPECT_TRUE(site_.Log().empty());
}

// The digest's progress shares the terminal line with the file details' and leaves it
// clean before the verdict.
TEST_F(VerifyCommandTest, TheVerdictFollowsACleanedProgressLine) {
  const std::string bad = Write("zd_server_2019_en.iso", "abd");
  const CommandResult result = Run({"verify", bad, "--language", "2"}, true);
  EXPECT_EQ(result.status, kExitNoCatalogue);
  EXPECT_NE(result.err.find("文件详情 1/1"), std::string::npos) << result.err;
  const std::size_t lineEnd = result.err.rfind("\r\x1b[K");
  ASSERT_NE(lineEnd, std::string::npos);
  EXPECT_EQ(result.err.substr(lineEnd + 4), "zendra: " + bad +
                                                ": SHA1 does not match\n  expected " + kAbcSha1 +
                                                "\n  actual   "
                                                "CB4CC28DF0FDBE0ECF9D9662E294B118092A5735\n");
}

}  // namespace
}  // namespace zendra::cli
