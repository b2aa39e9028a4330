#include "app/cli/table_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/cli/display_width.h"
#include "app/cli/terminal_text.h"
#include "tests/cli/output_checks.h"

namespace zendra::cli {
namespace {

std::string Written(const Table& table, OutputFormat format) {
  std::ostringstream out;
  WriteTable(out, table, format);
  return out.str();
}

TEST(DisplayWidth, CountsTerminalColumns) {
  const std::vector<std::pair<std::string, int>> cases{
      {"", 0},
      {"abc", 3},
      {"系统", 4},  // CJK ideographs take two columns
      {"ＡＢ", 4},  // full-width Latin too
      {"繁體中文 x", 10},
      {"e\xcc\x81", 1},     // e and a combining acute accent
      {"\xe2\x80\x8b", 0},  // zero-width space
      {"\xff", 1},          // malformed: one replacement character
      {"\xe7\xb3", 1},      // cut in the middle of a character
      {"\xce\xa9", 1},      // Greek capital omega: ambiguous width counts as one
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(DisplayWidth(text), width) << text;
}

TEST(TableOutput, TextAlignsColumnsByDisplayWidth) {
  const Table table{{"ID", "id", "软件类目"}, {{"1", "c-1", "系统"}, {"10", "办公-2", "Office"}}};
  EXPECT_EQ(Written(table, OutputFormat::Text),
            "ID  id      软件类目\n"
            "1   c-1     系统\n"
            "10  办公-2  Office\n");
}

TEST(TableOutput, TextKeepsControlCharactersOffTheTerminal) {
  const Table table{{"a", "b"},
                    {{"x\x1b[31mred", "tab\there"},
                     {"\xc2\x9b"
                      "2J",
                      "\r\n"},
                     {"\x7f\xff", "\xe7\xb3"}}};
  EXPECT_EQ(Written(table, OutputFormat::Text),
            "a          b\n"
            "x?[31mred  tab?here\n"
            "?2J        ??\n"
            "?\xef\xbf\xbd         \xef\xbf\xbd\n");
}

// A column grows to kMaxColumnWidth at most; the cell cut short ends in "…".
TEST(TableOutput, TextCutsCellsWiderThanAColumnMay) {
  const std::string wide(kMaxColumnWidth + 1, 'w');
  const std::string exact(kMaxColumnWidth, 'e');
  const std::string kept(kMaxColumnWidth - 1, 'w');
  std::string hanText;
  for (int i = 0; i < kMaxColumnWidth / 2 + 1; ++i) hanText += "服";
  std::string hanKept;
  for (int i = 0; i < kMaxColumnWidth / 2 - 1; ++i) hanKept += "服";
  const std::string huge(1'000'000, 'h');
  const std::vector<std::pair<std::string, std::string>> cases{
      {exact, exact},
      {wide, kept + "…"},
      {huge, std::string(kMaxColumnWidth - 1, 'h') + "…"},
      // A double-width character that would stand half outside stays out.
      {hanText, hanKept + "…"},
  };
  for (const auto& [cell, shown] : cases) {
    const std::string text = Written({{"name", "ID"}, {{cell, "1"}}}, OutputFormat::Text);
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, lines[1].size() - 3), shown) << cell.size();
    EXPECT_LE(DisplayWidth(lines[1]), kMaxColumnWidth + 3);
    // tsv and json keep every character.
    EXPECT_EQ(Written({{"name"}, {{cell}}}, OutputFormat::Tsv), cell + "\n");
  }
  // The last column is cut too, and the title line is a line like the others.
  EXPECT_EQ(Written({{"ID", wide}, {{"1", wide}}}, OutputFormat::Text),
            "ID  " + kept + "…\n1   " + kept + "…\n");
}

TEST(TableOutput, EmptyTables) {
  const Table table{{"ID", "name"}, {}};
  EXPECT_EQ(Written(table, OutputFormat::Text), "");
  EXPECT_EQ(Written(table, OutputFormat::Tsv), "");
  EXPECT_EQ(Written(table, OutputFormat::Json), "[]\n");
}

TEST(TableOutput, TsvIsOneLinePerRow) {
  const Table table{{"ID", "文件名", "链接"},
                    {{"1", "a b.iso", "https://x/a"}, {"2", "tab\tnew\nline\\cr\r", ""}}};
  EXPECT_EQ(Written(table, OutputFormat::Tsv),
            "1\ta b.iso\thttps://x/a\n"
            "2\ttab\\tnew\\nline\\\\cr\\r\t\n");
}

// Every byte of a control character or of malformed UTF-8 as \xHH, which printf %b reads
// back; the rest of the text as it is.
TEST(TableOutput, TsvEscapesEveryControlByteAndGivesItBack) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "2J nel\xc2\x85",
       "csi\\xc2\\x9b2J nel\\xc2\\x85"},
      {"bad\xff\xe7\xb3", "bad\\xff\\xe7\\xb3"},
      {"\\x41 is not A", "\\\\x41 is not A"},
      {"系统 \xc2\xa0é", "系统 \xc2\xa0é"},  // no-break space and accents are text
  };
  for (const auto& [cell, escaped] : cases) {
    const std::string tsv = Written({{"a"}, {{cell}}}, OutputFormat::Tsv);
    EXPECT_EQ(tsv, escaped + "\n");
    EXPECT_EQ(ControlFault(tsv, "\t\n"), "") << tsv;
    EXPECT_EQ(PrintfB(escaped), cell) << escaped;
  }
}

TEST(TableOutput, JsonKeysRowsByColumnTitlesInOrder) {
  const Table table{{"ID", "文件名", "SHA1"},
                    {{"1", "\"quoted\" \\ name", "AB"}, {"2", "系统", ""}}};
  EXPECT_EQ(Written(table, OutputFormat::Json),
            "[\n"
            "  {\n"
            "    \"ID\": \"1\",\n"
            "    \"文件名\": \"\\\"quoted\\\" \\\\ name\",\n"
            "    \"SHA1\": \"AB\"\n"
            "  },\n"
            "  {\n"
            "    \"ID\": \"2\",\n"
            "    \"文件名\": \"系统\",\n"
            "    \"SHA1\": \"\"\n"
            "  }\n"
            "]\n");
}

// Site texts are converted before they get here, but a malformed byte must still give a
// valid document rather than an exception; DEL and C1 are escaped like C0.
TEST(TableOutput, JsonReplacesMalformedUtf8AndEscapesControls) {
  const Table table{{"name"},
                    {{"a\xff"
                      "b\x1b\x7f\xc2\x9b\xc2\xa0"}}};
  const std::string json = Written(table, OutputFormat::Json);
  EXPECT_EQ(json,
            "[\n  {\n    \"name\": \"a\xef\xbf\xbd"
            "b\\u001b\\u007f\\u009b\xc2\xa0\"\n  }\n]\n");
  EXPECT_EQ(ControlFault(json, "\n"), "");
  EXPECT_EQ(nlohmann::json::parse(json)[0]["name"],
            "a\xef\xbf\xbd"
            "b\x1b\x7f\xc2\x9b\xc2\xa0");
}

TEST(TableOutput, OneValue) {
  const std::vector<std::tuple<OutputFormat, std::string, std::string>> cases{
      {OutputFormat::Text, "https://x/a.iso", "https://x/a.iso\n"},
      {OutputFormat::Text, "a\nb", "a?b\n"},
      {OutputFormat::Text, std::string(300, 'l'), std::string(300, 'l') + "\n"},  // never cut
      {OutputFormat::Tsv, "a\tb", "a\\tb\n"},
      {OutputFormat::Tsv, "a\x1b", "a\\x1b\n"},
      {OutputFormat::Json, "a\x7f", "{\n  \"下载链接\": \"a\\u007f\"\n}\n"},
      {OutputFormat::Json, "https://x/a.iso", "{\n  \"下载链接\": \"https://x/a.iso\"\n}\n"},
  };
  for (const auto& [format, value, expected] : cases) {
    std::ostringstream out;
    WriteValue(out, "下载链接", value, format);
    EXPECT_EQ(out.str(), expected);
  }
}

}  // namespace
}  // namespace zendra::cli
