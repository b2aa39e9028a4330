/*
 * Checks the line helpers built on the text primitives. TextBeforeColon and TextAfterColon split a
 * line at its first colon, and TextBefore and TextBetween cut around markers, with an optional
 * 1-based start and case folding. Each looks for a marker only where a code page 936 character
 * begins, so a second byte equal to a marker byte is passed over. Trimming removes only the ASCII
 * space and the ideographic space A1 A1.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include "platform/codepage/code_page.h"

namespace zendra {
namespace {

TEST(TextHelpers, ColonSplitsAtTheFirstColonAndTrims) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  };
  // Without a colon both halves are empty; a colon first leaves an empty name.
  const Case cases[] = {
      {"Referer: a:b", "Referer", "a:b"},
      {"no colon here", "", ""},
      {":x", "", "x"},
      {"  Name  :  v  ", "Name", "v"},
      {"\tName: v\r", "\tName", "v\r"},  // only blanks are trimmed
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBeforeColon(c.line), c.name) << c.line;
    EXPECT_EQ(TextAfterColon(c.line), c.value) << c.line;
  }
}

TEST(TextHelpers, TrimmingRemovesIdeographicBlanks) {
  const Text line =
      "N:\xA1\xA1"
      "a b ";
  EXPECT_EQ(TextAfterColon(line), "a b");
}

TEST(TextHelpers, ColonInsideADoubleByteCharacterIsNotAColon) {
  // 0x81 0x3A is one character whose second byte happens to be ':'.
  const Text line = "\x81:x:y";
  EXPECT_EQ(TextBeforeColon(line), "\x81:x");
  EXPECT_EQ(TextAfterColon(line), "y");
}

TEST(TextHelpers, TextBefore) {
  struct Case {
    const char* text;
    const char* marker;
    std::optional<std::int32_t> start;
    bool ignoreCase;
    const char* expected;
  };
  // A start is the 1-based byte where the search begins. From byte 4 of "a[1]b[2]" the first "["
  // is the one at 6, so everything before it comes back. A start below 1 counts as 1, and a marker
  // at the very beginning gives empty text.
  const Case cases[] = {
      {"abc[2]", "[", {}, false, "abc"},
      {"abc", "[", {}, false, ""},
      {"[2]", "[", {}, false, ""},
      {"Set-Cookie: a=1", ": ", {}, false, "Set-Cookie"},
      {"a[1]b[2]", "[", 4, false, "a[1]b"},  // the result always starts at the first character
      {"a[1]b[2]", "[", -3, false, "a"},
      {"a[1]", "[", 9, false, ""},  // start beyond the end finds nothing
      {"aXbxc", "x", {}, false, "aXb"},
      {"aXbxc", "x", {}, true, "a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextBefore(c.text, c.marker, c.start, c.ignoreCase), c.expected)
        << c.text << " / " << c.marker;
}

TEST(TextHelpers, TextBetween) {
  struct Case {
    const char* text;
    const char* left;
    const char* right;
    std::optional<std::int32_t> start;
    bool ignoreCase;
    const char* expected;
  };
  // Start 2 skips the "[" at byte 1 and finds the one at 4, giving "2". An empty right marker
  // finds nothing.
  const Case cases[] = {
      {"abc[2]", "[", "]", {}, false, "2"},
      {"a[]", "[", "]", {}, false, ""},
      {"a[2", "[", "]", {}, false, ""},
      {"a]2[", "[", "]", {}, false, ""},  // the right marker must follow the left one
      {"[1][2]", "[", "]", 2, false, "2"},
      {"<A>x</a>", "<a>", "</A>", {}, true, "x"},
      {"<A>x</a>", "<a>", "</A>", {}, false, ""},
      {"abc", "b", "", {}, false, ""},
      {"[x]", "[", "]", 99, false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected)
        << c.text << " / " << c.left << " / " << c.right;
}

TEST(TextHelpers, QuotePlaceholderInMarkers) {
  const Text quote = Cp936FromUtf8("#引号");
  // Inside markers the placeholder reads as a double quote, so these markers wrap "42".
  EXPECT_EQ(TextBetween(R"({"id":"42","n":1})", quote + "id" + quote + ":" + quote, quote), "42");
  // Outside markers the placeholder is ordinary text.
  EXPECT_EQ(TextBefore("a" + quote + "b", quote), "a");
}

TEST(TextHelpers, MarkersNeverSplitADoubleByteCharacter) {
  // 0x81 0x5B is one character whose second byte is '['.
  const Text text = "\x81[1[2]";
  // The pair 81 5B is passed over, so the first real "[" is at byte 4: the text between it and "]"
  // is "2", and the text before it is the first three bytes.
  EXPECT_EQ(TextBetween(text, "[", "]"), "2");
  EXPECT_EQ(TextBefore(text, "["), "\x81[1");
}

}  // namespace
}  // namespace zendra
