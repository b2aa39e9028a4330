// Names that code page 936 has no code for are listed, picked and linked whole.
#include "tests/cli/cli_fixture.h"

namespace zendra::cli {
namespace {

class NamesBeyondCodePageTest : public CommandLineTest {
 protected:
  // The WorldCatalogue provides three languages whose names and file names lie outside that code
  // page.
  NamesBeyondCodePageTest() : CommandLineTest(WorldCatalogue()) {}
};

TEST_F(NamesBeyondCodePageTest, ListedPickedAndLinkedWhole) {
  // Each tsv row holds the row number, the language id and the full name.
  const CommandResult languages = Run({"languages", "--format", "tsv"});
  EXPECT_EQ(languages.status, kExitSuccess) << languages.err;
  EXPECT_EQ(languages.out, "1\tl-1\tEspañol\n2\tl-2\t한국어\n3\tl-3\tไทย\n");

  // The expected link is the base URL followed by the file name exactly as written, with no
  // encoding.
  const std::string base = site_.BaseUrl() + "download/";
  const struct {
    std::string language, fileName;
  } cases[] = {
      {"Español", "Zendra_Español_x64.iso"},
      {"한국어", "Zendra_한국어_x64.iso"},
      {"ไทย", "Zendra_ไทย_x64_😀.iso"},
  };
  for (const auto& c : cases) {
    // Picks the language by its name, not its number, so name matching is exercised too.
    const CommandResult link = Run({"link", "--language", c.language, "--file", c.fileName});
    EXPECT_EQ(link.status, kExitSuccess) << link.err;
    EXPECT_EQ(link.out, base + c.fileName + "\n");
    EXPECT_EQ(link.err, "");
  }
}

}  // namespace
}  // namespace zendra::cli
