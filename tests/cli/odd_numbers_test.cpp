// Sizes the C library would write in its own words ("inf", "-0") print as the script
// language writes them, as in the window.
#include "tests/cli/cli_fixture.h"

namespace zendra::cli {
namespace {

TEST_F(CommandLineTest, OddSizesPrintAsTheScriptLanguageWritesThem) {
  site_.SetResponder([](const LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path != "/Category/GetProduct") return std::nullopt;
    const std::string size = request.body == "id=f-1"   ? "1e400"
                             : request.body == "id=f-2" ? "-0.0"
                                                        : "-1e400";
    return site::Reply{.body = R"({"result":{"FileName":"a.iso","size":)" + size + "}}"};
  });
  const CommandResult files = Run({"files", "--format", "tsv"});
  EXPECT_EQ(files.status, kExitSuccess) << files.err;
  EXPECT_EQ(files.out,
            "1\ta.iso\t\tInfinity\t\t\n"
            "2\ta.iso\t\t0\t\t\n"
            "3\ta.iso\t\t-Infinity\t\t\n");
}

}  // namespace
}  // namespace zendra::cli
