// The installed program as a script runs it: no display, real standard streams.
#include <filesystem>

#include "app/cli/subcommand.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/program_runner.h"

namespace zendra::cli {
namespace {

// The tests spawn the built program found beside the test binary. They are skipped before the base
// SetUp when it is absent.
class ProgramTest : public CommandLineTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(BinaryDir() / "zendra")) GTEST_SKIP() << "zendra is not built";
    CommandLineTest::SetUp();
  }
};

// This runs the real binary against the fixture site through --base-url. It expects exit status 2
// on a usage error and 0 for categories and --version.
TEST_F(ProgramTest, SubcommandsRunWithoutADisplay) {
  const CommandResult categories =
      RunProgram({"categories", "--format", "tsv", "--base-url", site_.BaseUrl()});
  EXPECT_EQ(categories.status, 0) << categories.err;
  EXPECT_EQ(categories.out, "1\tc-1\t系统\n2\tc-2\t办公\n3\tc-3\t空类\n");
  EXPECT_EQ(categories.err, "");

  const CommandResult usage = RunProgram({"--format", "tsv"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "zendra: no command given\nTry 'zendra --help' for more information.\n");

  const CommandResult version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zendra 1.", 0), 0u) << version.out;

  // Nothing printed is no success.
  for (const char* option : {"--help", "--version"}) {
    // Every write to /dev/full fails, so output that could not be written must give status 1 and a
    // message on standard error.
    const CommandResult full = RunProgram({option}, false, "/dev/full");
    EXPECT_EQ(full.status, 1) << option;
    EXPECT_EQ(full.err, "zendra: cannot write the output\n") << option;
  }
}

// Progress reaches standard error only when that is a terminal. Standard output stays identical
// either way.
TEST_F(ProgramTest, ProgressGoesToATerminalOnly) {
  const CommandResult terminal = RunProgram({"files", "--base-url", site_.BaseUrl()}, true);
  EXPECT_EQ(terminal.status, 0);
  EXPECT_NE(terminal.err.find("文件详情 3/3"), std::string::npos) << terminal.err;
  const CommandResult piped = RunProgram({"files", "--base-url", site_.BaseUrl()});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, terminal.out);
}

// The completion offers what the command table holds: a new subcommand needs a line there.
TEST(BashCompletion, OffersEverySubcommandAndItsOptions) {
  const std::filesystem::path script =
      std::filesystem::path(ZENDRA_SOURCE_DIR) / "packaging" / "zendra.bash-completion";
  // Bash sources the script without rc files and sets COMP_WORDS, with the last word as the
  // current one (COMP_CWORD is the count minus one). It calls _zendra and prints each reply on its
  // own line. No reply prints "\n" alone, because printf with no arguments still prints its format
  // once.
  auto complete = [&script](const std::string& words) {
    const std::string command = "bash --norc --noprofile -c 'source \"" + script.string() +
                                "\"; COMP_WORDS=(" + words +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                "_zendra; printf \"%s\\n\" \"${COMPREPLY[@]}\"'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
      pclose(pipe);
    }
    return output;
  };
  // An empty current word offers every subcommand, and each name in Subcommands() must appear as a
  // whole line.
  const std::string commands = complete("zendra \"\"");
  for (const Subcommand& command : Subcommands()) {
    EXPECT_NE(commands.find(std::string(command.name) + "\n"), std::string::npos) << command.name;
  }
  EXPECT_EQ(complete("zendra --format j"), "json\n");
  EXPECT_EQ(complete("zendra l"), "languages\nlink\n");
  const std::string linkOptions = complete("zendra link --");
  for (const char* option : {"--category", "--product", "--language", "--file", "--format"}) {
    EXPECT_NE(linkOptions.find(std::string(option) + "\n"), std::string::npos) << option;
  }
  // Options are offered per subcommand: products has no --product, and verify has --sha1 but no
  // --format.
  EXPECT_EQ(complete("zendra products --").find("--product\n"), std::string::npos);
  const std::string verifyOptions = complete("zendra verify --");
  EXPECT_NE(verifyOptions.find("--sha1\n"), std::string::npos);
  EXPECT_EQ(verifyOptions.find("--format\n"), std::string::npos);
  // A pick's forms, but no value: that would ask the site on every Tab.
  const std::vector<std::pair<std::string, std::string>> forms{
      {"zendra files --category \"\"", "pos:\nid:\nname:\n"},
      {"zendra files --product p", "pos:\n"},
      {"zendra link --language n", "name:\n"},
      {"zendra link --file \"\"", "pos:\nname:\n"},
      {"zendra link --file i", "\n"},
      // bash splits "pos:" into a word of its own.
      {"zendra files --category pos : \"\"", "\n"},
      {"zendra verify f --sha1 \"\"", "\n"},
  };
  // Only the forms that fit the typed prefix are offered. A file offers pos: and name: only, and
  // once bash has split off "pos" and ":", nothing is offered for the value.
  for (const auto& [words, reply] : forms) EXPECT_EQ(complete(words), reply) << words;
  // Its operand is a local file.
  EXPECT_EQ(complete("zendra verify \"" + script.parent_path().string() + "/zendra.bash-c\""),
            script.string() + "\n");
}

}  // namespace
}  // namespace zendra::cli
