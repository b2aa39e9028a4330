// Items whose names, ids and positions collide can each still be picked.
#include "app/cli/subcommand.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/raw_answers.h"

namespace zendra::cli {
namespace {

// Both products carry this name, and it holds an ESC byte. Every message shows that byte as "?",
// so the expected errors below spell the name with "?" in its place.
const std::string kSameName = "同\x1b[2J名";

// Two products of one name with the ids "2" and "1"; files named "2" and "1".
site::Catalogue TwinCatalogue() {
  // The ids run against the positions: product id "2" sits at position 1 and id "1" at position 2.
  // The file names "2" and "1" do the same. A bare number therefore meets one item by position and
  // another by id or name. Product "1" has one language and no files.
  site::Catalogue catalogue;
  catalogue.categories = {
      {"c-1",
       "系统",
       {{"2",
         kSameName,
         {{"l-a",
           "中文",
           {{"f-1", "2", std::string(40, 'A'), 1, "2020-01-01"},
            {"f-2", "1", std::string(40, 'B'), 1, "2020-01-02"}}}}},
        {"1", kSameName, {{"l-b", "English", {}}}}}},
  };
  return catalogue;
}

class PickFormsTest : public CommandLineTest {
 protected:
  // Every test here runs against the twin catalogue rather than the fixture's usual one.
  PickFormsTest() : CommandLineTest(TwinCatalogue()) {}

  void SetUp() override {
    CommandLineTest::SetUp();
    // This runs after the base SetUp, so the responder goes to the site that SetUp prepared. From
    // then on the product and language lists reach the command with the ESC byte raw, not
    // JSON-escaped.
    site_.SetResponder(RawControlLists(site_.Content()));
  }
};

// Each prefixed form picks exactly one item. For example, pos:1 is the product with id "2", whose
// language is l-a. id:1 is the second product, with English. For files, pos:1 is the file named
// "2" with the 'A' digest, and name:1 is the file named "1" with the 'B' digest.
TEST_F(PickFormsTest, EachKindOfValueCanBeSaidAlone) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  const std::vector<Case> cases{
      {{"languages", "--product", "pos:1", "--format", "tsv"}, "1\tl-a\t中文\n"},
      {{"languages", "--product", "pos:2", "--format", "tsv"}, "1\tl-b\tEnglish\n"},
      {{"languages", "--product", "id:1", "--format", "tsv"}, "1\tl-b\tEnglish\n"},
      {{"languages", "--product=id:2", "--format", "tsv"}, "1\tl-a\t中文\n"},
      {{"sha1", "--file", "pos:1"}, std::string(40, 'A') + "\n"},
      {{"sha1", "--file", "name:1"}, std::string(40, 'B') + "\n"},
      {{"sha1", "--file", "pos:2"}, std::string(40, 'B') + "\n"},
      {{"sha1", "--file", "name:2"}, std::string(40, 'A') + "\n"},
      {{"sha1", "--category", "name:系统", "--product", "id:2", "--language", "id:l-a", "--file",
        "name:2"},
       std::string(40, 'A') + "\n"},
  };
  // The printed argument list shows which case failed, since all cases share these three checks.
  for (const Case& c : cases) {
    const CommandResult result = Run(c.arguments);
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, kExitSuccess) << line << result.err;
    EXPECT_EQ(result.out, c.out) << line;
    EXPECT_EQ(result.err, "") << line;
  }
}

// Each value that names both says how to name each alone.
TEST_F(PickFormsTest, AnAmbiguousValueShowsTheFormsOfItsCandidates) {
  // Each product line gives all three forms, with the shared name shown as "?[2J".
  const std::string products =
      "; say which with pos:N, id:X or name:TEXT:\n"
      "  pos:1  id:2  name:同?[2J名\n"
      "  pos:2  id:1  name:同?[2J名\n";
  // Files are offered by position and name only, even though these files have ids.
  const std::string files =
      "; say which with pos:N or name:TEXT:\n"
      "  pos:1  name:2\n"
      "  pos:2  name:1\n";
  // Take "1": as a position it is the product with id "2", and as an id it is the other product.
  // "2" is ambiguous the other way round. A name, prefixed or not, cannot split two items that
  // share it, so it lists both.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"languages", "--product", "1"}, "zendra: ambiguous product \"1\"" + products},
      {{"languages", "--product", "2"}, "zendra: ambiguous product \"2\"" + products},
      {{"languages", "--product", kSameName}, "zendra: ambiguous product \"同?[2J名\"" + products},
      {{"languages", "--product", "name:" + kSameName},
       "zendra: ambiguous product \"name:同?[2J名\"" + products},
      {{"link", "--file", "1"}, "zendra: ambiguous file \"1\"" + files},
      {{"link", "--file", "2"}, "zendra: ambiguous file \"2\"" + files},
  };
  for (const auto& [arguments, err] : cases) {
    const CommandResult result = Run(arguments);
    // An ambiguous value is a usage error, and nothing reaches standard output.
    EXPECT_EQ(result.status, kExitUsage) << testing::PrintToString(arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err);
  }
}

// The help text must name each form so that the ambiguity message's advice can be looked up.
TEST_F(PickFormsTest, TheHelpTellsTheForms) {
  const std::string help = RunAgainst({"--help"}).out;
  for (const char* form : {"pos:N", "id:X", "name:TEXT"}) {
    EXPECT_NE(help.find(form), std::string::npos) << form;
  }
}

}  // namespace
}  // namespace zendra::cli
