/*
 * Checks ParseArguments: the command lines it accepts and the invocation each yields, the help and
 * version flags that stand without a command, the exact error text for each usage mistake, and
 * that one parse leaves nothing to the next. Accepted cases are written positionally in the
 * struct's field order, so fields left off keep their defaults: no value for each option and Text
 * for the format.
 */
#include "app/cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zendra::cli {
namespace {

struct Accepted {
  std::vector<std::string> arguments;
  std::string command;
  // The order is category, product, language, file, whatever order the options came in:
  // {"languages", "--product", "p-1", "--category", "c-1"} is written "c-1" then "p-1".
  std::optional<std::string> category, product, language, file;
  OutputFormat format = OutputFormat::Text;
  std::optional<std::string> baseUrl;
};

TEST(Arguments, AcceptedCommandLines) {
  const std::vector<Accepted> cases{
      {{"categories"}, "categories"},
      {{"products", "--category", "系统"}, "products", "系统"},
      {{"--category=2", "products"}, "products", "2"},
      {{"languages", "--product", "p-1", "--category", "c-1"}, "languages", "c-1", "p-1"},
      {{"files", "--language", "English", "--format", "json"},
       "files",
       {},
       {},
       "English",
       {},
       OutputFormat::Json},
      {{"--format=tsv", "files"}, "files", {}, {}, {}, {}, OutputFormat::Tsv},
      // The last of a repeated option counts.
      {{"products", "--category", "1", "--category", "3"}, "products", "3"},
      {{"link", "--file", "a.iso"}, "link", {}, {}, {}, "a.iso"},
      {{"sha1", "--file=2", "--product", "Orbis Studio 2012"},
       "sha1",
       {},
       "Orbis Studio 2012",
       {},
       "2"},
      // A value may look like an option's name or be empty: it is still the value.
      {{"products", "--category", "--format"}, "products", "--format"},
      {{"products", "--category="}, "products", ""},
      {{"categories", "--base-url", "https://127.0.0.1:1/"},
       "categories",
       {},
       {},
       {},
       {},
       OutputFormat::Text,
       "https://127.0.0.1:1/"},
      // The slash that ends a base address is added when it is missing.
      {{"--base-url=http://example.invalid", "categories"},
       "categories",
       {},
       {},
       {},
       {},
       OutputFormat::Text,
       "http://example.invalid/"},
  };
  for (const Accepted& c : cases) {
    const ParsedArguments parsed = ParseArguments(c.arguments);
    // The printed argument list goes into each failure message, so a failing case can be told
    // apart from the others.
    const std::string line = testing::PrintToString(c.arguments);
    ASSERT_EQ(parsed.error, "") << line;
    // Checked before the subcommand's name is read on the next line, so a parse without a command
    // stops here instead of dereferencing null.
    ASSERT_NE(parsed.invocation.subcommand, nullptr) << line;
    EXPECT_EQ(parsed.invocation.subcommand->name, c.command) << line;
    EXPECT_EQ(parsed.invocation.category, c.category) << line;
    EXPECT_EQ(parsed.invocation.product, c.product) << line;
    EXPECT_EQ(parsed.invocation.language, c.language) << line;
    EXPECT_EQ(parsed.invocation.file, c.file) << line;
    EXPECT_EQ(parsed.invocation.format, c.format) << line;
    EXPECT_EQ(parsed.invocation.baseUrl, c.baseUrl) << line;
  }
}

TEST(Arguments, HelpAndVersionNeedNoCommand) {
  // Help is taken even after a command and before a word that is no command, and -h is its short
  // form.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"files", "--help"}, {"--help", "nonsense"}}) {
    const ParsedArguments parsed = ParseArguments(arguments);
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.invocation.help);
  }
  // -V is the short form of --version.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--version"}, {"-V"}}) {
    const ParsedArguments parsed = ParseArguments(arguments);
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.invocation.version);
  }
}

TEST(Arguments, UsageErrorsSayWhatIsWrong) {
  // Each pair is the arguments and the whole error expected. An option given as --name=value is
  // reported by its name alone, and a format error lists the formats allowed.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--format", "json"}, "no command given"},
      {{"catgories"}, "unknown command \"catgories\""},
      {{"files", "--colour"}, "unknown option --colour"},
      {{"files", "--colour=red"}, "unknown option --colour"},
      {{"files", "-x"}, "unknown option -x"},
      {{"files", "--language"}, "option --language needs a value"},
      {{"files", "--format", "xml"}, "unknown format \"xml\" (choose text, tsv or json; for files also sha1sum or aria2)"},
      {{"categories", "--base-url", "127.0.0.1:47443"},
       "--base-url needs an http:// or https:// address"},
      {{"categories", "--category", "1"}, "--category does not apply to categories"},
      {{"products", "--product", "1"}, "--product does not apply to products"},
      {{"files", "--file", "1"}, "--file does not apply to files"},
      {{"link"}, "link needs --file"},
      {{"sha1", "--category", "1"}, "sha1 needs --file"},
      {{"categories", "extra"}, "categories: unexpected argument \"extra\""},
  };
  for (const auto& [arguments, error] : cases) {
    EXPECT_EQ(ParseArguments(arguments).error, error) << testing::PrintToString(arguments);
  }
}

// getopt keeps state between calls: a parse must not inherit the one before it.
TEST(Arguments, EachParseStartsAfresh) {
  // A failed parse comes first, then two that must read as if nothing ran before: the --language
  // value must still be found, and a bare link must report its own missing --file.
  EXPECT_NE(ParseArguments({"files", "--bogus"}).error, "");
  const ParsedArguments parsed = ParseArguments({"files", "--language", "2"});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.invocation.language, "2");
  EXPECT_EQ(ParseArguments({"link"}).error, "link needs --file");
}

}  // namespace
}  // namespace zendra::cli
