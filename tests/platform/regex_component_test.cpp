/*
 * Tests the PCRE2-backed RegExp object only through its public calls: `Engine` builds a configured
 * engine, and each test reads what `Execute` returns (a MatchCollection of Match objects with
 * their SubMatchCollection) or what `Replace` returns. Patterns, subjects and results are code
 * page 936 `Text`, made from UTF-8 with `Cp936FromUtf8`, while `FirstIndex` counts UTF-16 units.
 * Flags are set before the pattern here, but one test shows that flag changes made after the
 * pattern still apply.
 */
#include <gtest/gtest.h>

#include "platform/codepage/code_page.h"
#include "platform/regex/pcre2_reg_exp.h"

namespace zendra {
namespace {

// Global defaults to on, so `Execute` collects every match and `Replace` replaces every match
// unless a caller passes false.
ObjectRef<RegExp> Engine(const Text& pattern, bool global = true, bool ignoreCase = false,
                         bool multiline = false) {
  const ObjectRef<RegExp> engine = MakePcre2RegExp();
  engine->SetGlobal(global);
  engine->SetIgnoreCase(ignoreCase);
  engine->SetMultiline(multiline);
  engine->SetPattern(pattern);
  return engine;
}

TEST(RegexComponentTest, StartsWithFlagsOffAndNoPattern) {
  const ObjectRef<RegExp> engine = MakePcre2RegExp();
  ASSERT_TRUE(engine);
  EXPECT_FALSE(engine->IgnoreCase());
  EXPECT_FALSE(engine->Multiline());
  EXPECT_FALSE(engine->Global());
  EXPECT_EQ(engine->Pattern(), "");
}

TEST(RegexComponentTest, BadPatternFailsExecuteAndReplace) {
  // Beside plain syntax errors, the list holds an inline flag, a leading verb and a possessive
  // quantifier, and the test expects each to be refused too. A refused pattern makes `Execute`
  // give an empty reference and `Replace` the empty text, not the subject.
  for (const char* pattern : {"(", "a**", "[b-a]", "(?i)a", "(*UTF)a", "a++", "\\"}) {
    const ObjectRef<RegExp> engine = Engine(pattern);
    EXPECT_FALSE(engine->Execute(Text("aaa"))) << pattern;
    EXPECT_EQ(engine->Replace(Text("aaa"), Text("x")), "") << pattern;
  }
}

// Only "\n" ends a line. "." matches "\r" but not "\n". Without multiline, "a$" does not match
// before a trailing "\n". With multiline, "^b" matches after "a\r\nb" because the "\n" sits just
// before the "b".
TEST(RegexComponentTest, DotAndAnchorsFollowLineFeedsOnly) {
  const struct {
    const char* pattern;
    bool multiline;
    const char* subject;
    std::int32_t count;
  } cases[] = {
      {".", false, "\r", 1},  {".", false, "\n", 0},     {"a$", false, "a\n", 0},
      {"a$", true, "a\n", 1}, {"^b", true, "a\r\nb", 1}, {"^b", false, "a\nb", 0},
  };
  for (const auto& c : cases) {
    const auto found = Engine(c.pattern, true, false, c.multiline)->Execute(Text(c.subject));
    EXPECT_EQ(found->Count(), c.count) << c.pattern;
  }
}

TEST(RegexComponentTest, FirstIndexCountsUtf16UnitsAndTextsComeBackAsCodePage936) {
  const Text subject = Cp936FromUtf8("中12文abc");
  const auto found = Engine("(\\d+)|([a-c]+)")->Execute(subject);
  ASSERT_EQ(found->Count(), 2);
  const auto first = found->Item(0);
  // In "中12文abc", 中 is unit 0, "12" starts at 1, 文 is unit 3 and "abc" starts at 4, so each CJK
  // character counts as one unit.
  EXPECT_EQ(first->FirstIndex(), 1);
  EXPECT_EQ(first->Value(), "12");
  const auto second = found->Item(1);
  EXPECT_EQ(second->FirstIndex(), 4);
  const auto groups = second->SubMatches();
  EXPECT_EQ(groups->Count(), 2);
  // The second match came from group 2, so group 1 is unset. Item 2 is past the two groups and is
  // also empty.
  EXPECT_FALSE(groups->Item(0).has_value());  // took no part
  EXPECT_EQ(groups->Item(1), Text("abc"));
  EXPECT_FALSE(groups->Item(2).has_value());  // no such group
  EXPECT_FALSE(found->Item(2));
  EXPECT_FALSE(found->Item(-1));

  // "$&" puts the whole match back, so 文 comes out wrapped in angle brackets.
  const Text replaced = Engine(Cp936FromUtf8("文"))->Replace(subject, Text("<$&>"));
  EXPECT_EQ(replaced, Cp936FromUtf8("中12<文>abc"));
}

TEST(RegexComponentTest, CharactersBeyondCodePage936MatchAndComeBackWhole) {
  // ñ is one UTF-16 unit, 😀 two; both are four bytes of program text.
  const Text subject = Cp936FromUtf8("Español 😀 한국어 ไทย");
  // The indices are counted in the subject: "Espa" is 0–3 so ñ is 4, the space is 7, 😀 takes units
  // 8 and 9, 한 is 11 and ไ is 15. The escaped surrogate pair finds the same emoji as the literal
  // one.
  const struct {
    const char* pattern;
    std::int32_t firstIndex;
    const char* value;
  } cases[] = {
      {"ñ\\w+", 4, "ñol"},
      {"😀", 8, "😀"},
      {"[가-힣]+", 11, "한국어"},
      {"\\S+$", 15, "ไทย"},
      {"\\ud83d\\ude00", 8, "😀"},
  };
  for (const auto& c : cases) {
    const auto found = Engine(Cp936FromUtf8(c.pattern))->Execute(subject);
    ASSERT_EQ(found->Count(), 1) << c.pattern;
    EXPECT_EQ(found->Item(0)->FirstIndex(), c.firstIndex) << c.pattern;
    EXPECT_EQ(found->Item(0)->Value(), Cp936FromUtf8(c.value)) << c.pattern;
  }
  // The replacement may also hold characters outside code page 936, and they come out whole.
  EXPECT_EQ(Engine(Cp936FromUtf8("ñ"))->Replace(subject, Cp936FromUtf8("<$&😀>")),
            Cp936FromUtf8("Espa<ñ😀>ol 😀 한국어 ไทย"));
}

TEST(RegexComponentTest, FlagChangesAfterAPatternTakeEffect) {
  // With global off, `Replace` changes only the first match. Turning ignore case on then makes the
  // lowercase "a" the first match.
  const ObjectRef<RegExp> engine = Engine("A", false);
  const Text subject("aA");
  EXPECT_EQ(engine->Replace(subject, Text("x")), "ax");
  engine->SetIgnoreCase(true);
  EXPECT_EQ(engine->Replace(subject, Text("x")), "xA");
  engine->SetGlobal(true);
  EXPECT_EQ(engine->Replace(subject, Text("x")), "xx");
}

TEST(RegexComponentTest, EmptyMatchesAdvanceWithoutLooping) {
  const Text subject(100000, 'b');
  const auto found = Engine("a*")->Execute(subject);
  // "a*" finds an empty match at each of the 100000 positions and one more at the end, so the
  // count is 100001.
  EXPECT_EQ(found->Count(), 100001);
}

TEST(RegexComponentTest, CatastrophicBacktrackingEndsTheSearch) {
  // Nested quantifiers against a subject that almost matches would run for ages.
  const Text subject = "aa!" + Text(40, 'a');
  // "aa!" matches first. The search that follows, over the forty "a"s, is expected to stop without
  // losing that match.
  const auto found = Engine("(a+)+!|(a+)+b")->Execute(subject);
  ASSERT_TRUE(found);
  // The first match comes before the hostile part and is kept.
  EXPECT_EQ(found->Count(), 1);
  EXPECT_EQ(found->Item(0)->Value(), "aa!");
  // Nothing in this subject can match "y", and the expected result is the untouched subject.
  const Text replaced = Engine("(x+x+)+y")->Replace(Text(5000, 'x'), Text("-"));
  EXPECT_EQ(replaced, Text(5000, 'x'));
}

TEST(RegexComponentTest, AnEmptySubjectIsTheEmptyText) {
  const ObjectRef<RegExp> engine = Engine("a");
  // Unlike a bad pattern, an empty subject gives a real collection whose count is 0.
  const auto fromEmpty = engine->Execute(Text());
  ASSERT_TRUE(fromEmpty);
  EXPECT_EQ(fromEmpty->Count(), 0);
}

}  // namespace
}  // namespace zendra
