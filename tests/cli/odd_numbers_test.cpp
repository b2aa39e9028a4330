// Sizes the C library would write in its own words ("inf", "-0") print as the script
// language writes them, as in the window.
#include "tests/cli/cli_fixture.h"
#include "tests/support/file_size_answers.h"

namespace zendra::cli {
namespace {

TEST_F(CommandLineTest, OddSizesPrintAsTheScriptLanguageWritesThem) {
  site_.SetResponder(AnswerFileSizes({"1e400", "-0.0", "-1e400"}));
  const CommandResult files = Run({"files", "--format", "tsv"});
  EXPECT_EQ(files.status, kExitSuccess) << files.err;
  EXPECT_EQ(files.out,
            "1\ta.iso\t\tInfinity\t\t\n"
            "2\ta.iso\t\t0\t\t\n"
            "3\ta.iso\t\t-Infinity\t\t\n");
}

}  // namespace
}  // namespace zendra::cli
