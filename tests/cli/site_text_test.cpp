// What a hostile site's texts become on each output path of the command line.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/cli/display_width.h"
#include "app/cli/table_output.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/output_checks.h"
#include "tests/cli/program_runner.h"
#include "tests/cli/raw_answers.h"
#include "tests/support/temporary_folder.h"

namespace zendra::cli {
namespace {

const std::string kTitleAndClear = "\x1b]0;pwned\x07\x1b[2J";
const std::string kFakeMatch =
    "\r\x1b[2Kf0.iso: SHA1 matches AAF4C61DDCC5E8A2DABEDE0F3B482CD9AEA9434D\x1b[8m";
// DEL, which JSON libraries leave raw.
const std::string kDel = "\x7f";

// The small catalogue with control characters in a name of each list and in a digest.
site::Catalogue HostileCatalogue() {
  site::Catalogue catalogue = CliCatalogue();
  auto& products = catalogue.categories[0].products;
  catalogue.categories[1].name = "办" + kDel + "公";
  catalogue.categories[2].name = kTitleAndClear + "空类";
  products[0].languages[1].files[0].sha1 = kFakeMatch;
  products[0].languages[0].files[1].fileName = "tab\tnew\nline\\" + kDel + ".iso";
  products[0].languages.push_back({"l-9", "\x1b[31m红", {}});
  products[1].name = "Orbis\x1b[8m";
  return catalogue;
}

class SiteTextTest : public CommandLineTest {
 protected:
  SiteTextTest() : CommandLineTest(HostileCatalogue()) {}

  void SetUp() override {
    CommandLineTest::SetUp();
    site_.SetResponder(RawControlLists(site_.Content()));
    ASSERT_FALSE(dir_.empty());
  }

  std::string Write(const std::string& name, const std::string& content) {
    return folder_.Write(name, content);
  }

  const test_support::TemporaryFolder folder_{"zendra-site-text"};
  const std::filesystem::path& dir_ = folder_.Path();
};

TEST_F(SiteTextTest, MessagesQuoteSiteTextsWithoutControls) {
  const std::string local = Write("zd_server_2019_en.iso", "abc");
  const std::string oddName = Write("a\x1b]0;x\x07.iso", "abc");
  const std::string oddShown = (dir_ / "a?]0;x?.iso").string();
  const std::string abc = "A9993E364706816ABA3E25717850C26C9CD0D89D";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases{
      {{"languages", "--category", "3"},
       kExitNoCatalogue,
       "",
       "zendra: category \"?]0;pwned??[2J空类\" has no products\n"},
      {{"files", "--product", "p-2"},
       kExitNoCatalogue,
       "",
       "zendra: product \"Orbis?[8m\" has no languages\n"},
      {{"link", "--language", "l-9", "--file", "1"},
       kExitNoCatalogue,
       "",
       "zendra: language \"?[31m红\" has no files\n"},
      // A digest cell that would show as a success line over the failure.
      {{"verify", local, "--language", "English"},
       kExitNoCatalogue,
       "",
       "zendra: the catalogue lists no SHA1 digest for \"zd_server_2019_en.iso\" but "
       "\"??[2Kf0.iso: SHA1 matches AAF4C61DDCC5E8A2DABEDE0F3B482CD9AEA9434D?[8m\"\n"},
      // Names the user's shell may have completed from a listing.
      {{"products", "--category", "nothing\x1b[2J"},
       kExitUsage,
       "",
       "zendra: unknown category \"nothing?[2J\"; choose one of:\n"
       "  ID  id   name\n"
       "  1   c-1  系统\n"
       "  2   c-2  办?公\n"
       "  3   c-3  ?]0;pwned??[2J空类\n"},
      {{"cat\x1b[2J"},
       kExitUsage,
       "",
       "zendra: unknown command \"cat?[2J\"\nTry 'zendra --help' for more information.\n"},
      // A downloaded file keeps the name the site gave it.
      {{"verify", oddName, "--sha1", abc},
       kExitSuccess,
       oddShown + ": SHA1 matches " + abc + "\n",
       ""},
      {{"verify", oddName, "--sha1", std::string(40, 'A')},
       kExitNoCatalogue,
       "",
       "zendra: " + oddShown + ": SHA1 does not match\n  expected " + std::string(40, 'A') +
           "\n  actual   " + abc + "\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = Run(c.arguments);
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << line;
    EXPECT_EQ(result.out, c.out) << line;
    EXPECT_EQ(result.err, c.err) << line;
  }
}

// Every format of every list, on standard output and standard error alike.
TEST_F(SiteTextTest, EveryFormatStaysCleanUtf8) {
  const std::vector<std::vector<std::string>> commands{
      {"categories"}, {"products"}, {"languages"}, {"files"}, {"link", "--file", "2"}};
  for (const auto& command : commands) {
    for (const char* format : {"text", "tsv", "json"}) {
      std::vector<std::string> arguments = command;
      arguments.push_back(std::string("--format=") + format);
      const CommandResult result = Run(arguments, true);
      const std::string line = testing::PrintToString(arguments);
      EXPECT_EQ(result.status, kExitSuccess) << line << result.err;
      EXPECT_EQ(ControlFault(result.out, std::string(format) == "tsv" ? "\t\n" : "\n"), "")
          << line << result.out;
      EXPECT_EQ(ControlFault(WithoutProgressControls(result.err), "\n"), "") << line;
    }
  }
  // json keeps the whole text and escapes what is not printable.
  const std::string json = Run({"categories", "--format=json"}).out;
  EXPECT_NE(json.find(R"("软件类目": "办\u007f公")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("软件类目": "\u001b]0;pwned\u0007\u001b[2J空类")"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(json)[2]["软件类目"], kTitleAndClear + "空类");
}

// One record per line, and bash's printf %b gives each cell's bytes back.
TEST_F(SiteTextTest, TsvRowsStayOneLineAndTheirBytesComeBack) {
  const CommandResult categories = Run({"categories", "--format", "tsv"});
  EXPECT_EQ(categories.out,
            "1\tc-1\t系统\n"
            "2\tc-2\t办\\x7f公\n"
            "3\tc-3\t\\x1b]0;pwned\\x07\\x1b[2J空类\n");
  const CommandResult files = Run({"files", "--format", "tsv"});
  const std::vector<std::string> lines = Lines(files.out);
  ASSERT_EQ(lines.size(), 3u) << files.out;
  const std::vector<std::string> cells = Cells(lines[1]);
  ASSERT_EQ(cells.size(), 6u) << lines[1];
  EXPECT_EQ(cells[1], "tab\\tnew\\nline\\\\\\x7f.iso");
  EXPECT_EQ(PrintfB(cells[1]),
            site_.Content().categories[0].products[0].languages[0].files[1].fileName);
  EXPECT_EQ(PrintfB(Cells(Lines(categories.out)[2])[2]), kTitleAndClear + "空类");
}

// What the terminal itself receives from the program, progress lines included.
TEST_F(SiteTextTest, TheTerminalGetsNoControlsFromTheSite) {
  if (!std::filesystem::exists(BinaryDir() / "zendra")) GTEST_SKIP() << "zendra is not built";
  const std::string local = Write("zd_server_2019_en.iso", "abc");
  const std::string url = "--base-url=" + site_.BaseUrl();
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;  // part of what the user reads
  };
  const std::vector<Case> cases{
      {{"languages", "--category", "3", url}, "category \"?]0;pwned??[2J空类\" has no products"},
      {{"verify", local, "--language", "2", url}, "but \"??[2Kf0.iso: SHA1 matches"},
      {{"files", "--format", "tsv", url}, "文件详情 3/3"},
      {{"products", "--category", "空类", url}, "  3   c-3  ?]0;pwned??[2J空类\r\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunProgram(c.arguments, true);
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_NE(result.err.find(c.shown), std::string::npos) << line << result.err;
    // The terminal's own line discipline ends each line with CR LF.
    std::string err = WithoutProgressControls(result.err);
    for (std::size_t at; (at = err.find("\r\n")) != std::string::npos;) err.erase(at, 1);
    EXPECT_EQ(ControlFault(err, "\n"), "") << line << result.err;
  }
}

// One huge name among many rows: 40 rows of the first language, the 20th named with
// 100,000 characters.
site::Catalogue WideNameCatalogue() {
  site::Catalogue catalogue = CliCatalogue();
  site::SetFirstFileCount(catalogue, 40);
  catalogue.categories[0].products[0].languages[0].files[19].fileName =
      std::string(100'000, 'n') + ".iso";
  return catalogue;
}

class WideNameTest : public CommandLineTest {
 protected:
  WideNameTest() : CommandLineTest(WideNameCatalogue()) {}
};

// The text format stays within a small multiple of what tsv carries; tsv and json carry
// the whole name.
TEST_F(WideNameTest, TextOutputIsBoundedAndTheOtherFormatsWhole) {
  const std::string name = std::string(100'000, 'n') + ".iso";
  const CommandResult text = Run({"files"});
  const CommandResult tsv = Run({"files", "--format", "tsv"});
  const CommandResult json = Run({"files", "--format", "json"});
  ASSERT_EQ(text.status, kExitSuccess) << text.err;
  EXPECT_LT(text.out.size(), tsv.out.size());
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 41u);
  for (const std::string& line : lines) {
    // Six columns of at most kMaxColumnWidth and their gaps.
    EXPECT_LE(DisplayWidth(line), 6 * kMaxColumnWidth + 10) << line.substr(0, 200);
  }
  EXPECT_NE(lines[20].find(std::string(kMaxColumnWidth - 1, 'n') + "…  "), std::string::npos);
  EXPECT_EQ(Cells(Lines(tsv.out)[19])[1], name);
  EXPECT_EQ(nlohmann::json::parse(json.out)[19]["文件名"], name);
  // The value itself is never cut.
  EXPECT_EQ(Run({"link", "--file", "20"}).out, site_.BaseUrl() + "download/" + name + "\n");
}

}  // namespace
}  // namespace zendra::cli
