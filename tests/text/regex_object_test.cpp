/*
 * Exercises RegexObject, which wraps a RegExp engine from the automation layer. Search stores the
 * pattern and subject and runs the engine, and the getters then read whole matches, groups, byte
 * positions and replacements from the stored results. Every failure gives empty text or a zero
 * count rather than an error: an empty object, a bad pattern, an engine that could not be made, or
 * an index out of range. Copies share the engine and the matches. In the copy test the automation
 * count rises with each live object and falls back as each is destroyed.
 */
#include "text/regex_object.h"

#include <gtest/gtest.h>

#include "platform/automation/automation_testing.h"
#include "platform/codepage/code_page.h"
#include "platform/regex/reg_exp.h"
#include "platform/regex/regex_testing.h"

namespace zendra {
namespace {

TEST(RegexObjectTest, StartsEmpty) {
  RegexObject regex;
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.GetMatchCount(), 0);
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
  EXPECT_EQ(regex.subject, "0");
  std::int32_t position = 99;
  EXPECT_EQ(regex.GetMatchText(1, &position), "");
  EXPECT_EQ(position, 0);  // the subject 0 reads as the text "0"; the empty text is at 0
}

TEST(RegexObjectTest, MatchTextsAndBytePositions) {
  const struct {
    Text pattern, subject;
    std::int32_t matchIndex, groupIndex;  // groupIndex 0: the whole match
    Text expected;
    // The expected position is FindText's 1-based hit of the found text in the subject, minus one,
    // not the engine's own offset. Group 2 of (a)(a) in "xaa" is the "a" at byte 2, yet the first
    // "a" in the subject gives 1. An empty text gives 0, and in an empty subject, where FindText
    // gives -1, it gives -2.
    std::int32_t position;
  } cases[] = {
      {"\\d+", "ab12cd345", 1, 0, "12", 2}, {"\\d+", "ab12cd345", 2, 0, "345", 6},
      {"\\d+", "ab12cd345", 3, 0, "", 0},   {"\\d+", Cp936FromUtf8("中12"), 1, 0, "12", 2},
      {"(a)(a)", "xaa", 1, 2, "a", 1},      {"(b)|(c)", "c", 1, 1, "", 0},
      {"(x)", "ax", 1, 1, "x", 1},          {"x", "", 1, 0, "", -2},
  };
  for (const auto& c : cases) {
    RegexObject regex;
    regex.Search(c.pattern, c.subject);
    std::int32_t position = 99;
    const Text found = c.groupIndex == 0
                           ? regex.GetMatchText(c.matchIndex, &position)
                           : regex.GetSubMatchText(c.matchIndex, c.groupIndex, &position);
    EXPECT_EQ(found, c.expected) << c.pattern << " in " << c.subject;
    EXPECT_EQ(position, c.position) << c.pattern << " in " << c.subject;
  }
}

TEST(RegexObjectTest, PositionIgnoresCaseExactlyWhenTheEngineDoesNot) {
  // The engine's IgnoreCase is read back as text and compared with "0".
  RegexObject regex;
  std::int32_t position = 0;
  regex.Search("B", "xbB", true);  // case-sensitive engine: FindText ignores case
  EXPECT_EQ(regex.GetMatchText(1, &position), "B");
  // Position 1, not 2: the search for "B" that ignores case stops at the "b" before it.
  EXPECT_EQ(position, 1);
  regex.Search("B", "xbB");  // engine ignores case: FindText regards it
  EXPECT_EQ(regex.GetMatchText(1, &position), "b");
  EXPECT_EQ(position, 1);
}

TEST(RegexObjectTest, ReplaceCountAndPattern) {
  RegexObject regex;
  EXPECT_TRUE(regex.Search("\\d", "a1b2"));
  EXPECT_EQ(regex.ReplaceMatches("#"), "a#b#");
  // With no argument each match is removed.
  EXPECT_EQ(regex.ReplaceMatches(), "ab");
  EXPECT_EQ(regex.GetPattern(), "\\d");
  // With these flags only the first match is replaced: "a1b2" becomes "a#b2".
  regex.Search("\\d", "a1b2", false, true, false);
  EXPECT_EQ(regex.ReplaceMatches("#"), "a#b2");

  regex.Search("(\\d)-(\\d)", "1-2 3-4");
  EXPECT_EQ(regex.GetSubMatchCount(), 2);
  EXPECT_EQ(regex.ReplaceMatches("$2-$1"), "2-1 4-3");
  // A search that finds nothing sets both counts to zero, though the same pattern had two groups
  // before.
  regex.Search("(\\d)-(\\d)", "none");
  EXPECT_EQ(regex.GetSubMatchCount(), 0);
  EXPECT_EQ(regex.GetMatchCount(), 0);
}

TEST(RegexObjectTest, UnquoteTurnsPlaceholdersIntoQuotes) {
  const Text quote = Cp936FromUtf8("#引号");
  RegexObject regex;
  // The last flag turns each quote placeholder in the pattern into a double quote before the
  // engine sees it; without it the placeholder stays literal text and nothing in the subject
  // matches.
  regex.Search(quote + "(\\w+)" + quote, "say \"hi\"", false, true, true, true);
  EXPECT_EQ(regex.GetPattern(), "\"(\\w+)\"");
  EXPECT_EQ(regex.GetSubMatchText(1, 1), "hi");
  regex.Search(quote + "(\\w+)" + quote, "say \"hi\"");
  EXPECT_EQ(regex.GetMatchCount(), 0);
}

TEST(RegexObjectTest, FailuresGiveEmptyValues) {
  RegexObject regex;
  EXPECT_FALSE(regex.Search("(", "abc"));
  EXPECT_EQ(regex.GetMatchCount(), 0);
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
  {
    ScopedFactory<RegExp> failing([] { return ObjectRef<RegExp>(); });
    EXPECT_FALSE(regex.Search("a", "abc"));
    EXPECT_TRUE(regex.engine.IsEmpty());
    EXPECT_EQ(regex.GetPattern(), "");
    // The subject is stored even though no engine could be made; the pattern is not.
    EXPECT_EQ(regex.subject, "abc");
  }
  regex.Search("a", "a");
  // Indexes are 1-based. 0, negatives, the int32 minimum and 2 (with only one match) all give
  // empty text, in either argument of GetSubMatchText.
  for (const std::int32_t index : {0, -1, 2, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(regex.GetMatchText(index), "");
    EXPECT_EQ(regex.GetSubMatchText(1, index), "");
    EXPECT_EQ(regex.GetSubMatchText(index, 1), "");
  }
}

TEST(RegexObjectTest, CopiesShareTheEngineAndBalanceTheAutomationLayer) {
  const int before = AutomationInitCount();
  {
    RegexObject original;
    original.Search("\\d", "a1");
    {
      RegexObject copy(original);
      // Two live objects, two counts: the copy takes its own turn of the automation layer while it
      // shares the engine and the matches.
      EXPECT_EQ(AutomationInitCount(), before + 2);
      EXPECT_EQ(copy.engine, original.engine);
      EXPECT_EQ(copy.matches, original.matches);
      EXPECT_EQ(copy.GetMatchText(1), "1");
      copy.Search("b", "b");  // replaces only the copy's references
      EXPECT_EQ(original.GetMatchText(1), "1");
      RegexObject assigned;
      assigned = original;
      EXPECT_EQ(assigned.engine, original.engine);
    }
    // Leaving the scope destroys the copy and the assigned object, so one count remains and the
    // original is again the engine's only holder.
    EXPECT_EQ(AutomationInitCount(), before + 1);
    EXPECT_EQ(UseCount(original.engine), 1);
  }
  EXPECT_EQ(AutomationInitCount(), before);
}

}  // namespace
}  // namespace zendra
