/*
 * Pins down the byte-level primitives under the text helpers and extractors, over code page 936
 * text where a byte of 0x80 or more begins a two-byte character. FindText returns 1-based byte
 * positions and tries a match only where a character begins; ReplaceText, SplitText, TrimSpaces
 * and ToUpper keep the same rule. Four-byte characters are walked as two two-byte steps, so their
 * digit bytes are never seen. A character walk written out in the test is the reference that
 * FindText must match on random texts. The remaining tests fix cutting, conversion, parsing and
 * arithmetic at their edges.
 */
#include "text/text_primitives.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/codepage/code_page.h"

namespace zendra {
namespace {

// Program text bytes of a few characters used below.
const Text kZhong = "\xD6\xD0";        // 中 (214 208)
const Text kWen = "\xCE\xC4";          // 文
const Text kTrapBracket = "\x81\x5B";  // 乕: its second byte is the code of "["
const Text kIdeoSpace = "\xA1\xA1";    // ideographic space
// Characters beyond code page 936 take four bytes, the second and the fourth a digit.
const Text kEnye = "\x81\x30\x8A\x39";  // ñ
const Text kGrin = "\x94\x39\xFC\x36";  // 😀
// An empty optional passes an argument as not given.
const std::optional<std::int32_t> kNone;

TEST(TextPrimitivesTest, FindText) {
  const struct {
    Text text, sought;
    std::optional<std::int32_t> start;
    // Case folding covers ASCII letters only, and only at character starts: in 81 61 the "a" is a
    // second byte and is never compared.
    bool ignoreCase;
    // This is the 1-based byte of the first hit at or after start, or -1. A start of 0 or below
    // counts as 1. An empty sought text gives 1 for any start up to the length (3 in "abc"), and
    // -1 past it or in an empty text. In 81 81 81 81 5B the pairs end at byte 4, so "[" is found
    // at 5. In 81 81 81 5B 5B the second pair takes the first "[", and the hit is again 5.
    std::int32_t expected;
  } cases[] = {
      {"abcabc", "c", kNone, false, 3},
      {"abcabc", "c", 4, false, 6},
      {"abcabc", "c", 7, false, -1},
      {"abcabc", "c", 0, false, 3},
      {"abcabc", "c", -5, false, 3},
      {"abcabc", "abc", 2, false, 4},
      {"ABC", "b", kNone, true, 2},
      {"ABC", "b", kNone, false, -1},
      {"xAbC", "aBc", kNone, true, 2},
      {"abc", "", kNone, false, 1},
      {"abc", "", 3, false, 1},
      {"abc", "", 4, false, -1},
      {"", "", kNone, false, -1},
      {"", "a", kNone, false, -1},
      {"ab", "abc", kNone, false, -1},
      // Double-byte traps: a match is tried only where a character begins.
      {kTrapBracket, "[", kNone, false, -1},
      {kTrapBracket + "[", "[", kNone, false, 3},
      {kZhong + kTrapBracket + kZhong + "[", "[", kNone, false, 7},
      {"\x81\x81\x81\x81[", "[", kNone, false, 5},
      {"\x81\x81\x81[[", "[", kNone, false, 5},
      {"\x81"
       "a",
       "a", kNone, true, -1},
      {"\x81"
       "A"
       "a",
       "a", kNone, true, 3},
      {kZhong + kWen, kWen, kNone, false, 3},
      {kZhong + kWen, "\xD0\xCE", kNone, false, -1},
      // A start inside a character takes that byte as the beginning of one.
      {kTrapBracket, "[", 2, false, 2},
      // A lone lead byte at the very end ends the scan.
      {"a\x81", "\x81", kNone, false, -1},
      {"\x81"
       "a\x81",
       "\x81"
       "a",
       kNone, false, 1},
      // A four-byte character is two steps of two bytes: its digits are never sought.
      {kEnye, "0", kNone, false, -1},
      {kEnye + "9", "9", kNone, false, 5},
      {kGrin + kEnye + "a", "A", kNone, true, 9},
      {kGrin + kEnye, kEnye, kNone, false, 5},
      // Non-letters are not folded.
      {"[", "{", kNone, true, -1},
      {"\xC4", "\xE4", kNone, true, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.text, c.sought, c.start, c.ignoreCase), c.expected)
        << "text=" << c.text << " sought=" << c.sought;
  }
}

TEST(TextPrimitivesTest, FindTextScansLongDoubleByteRunsCorrectly) {
  // Hits of the first byte inside a long run of double-byte characters must be classified
  // by their parity from the start; a "[" after an odd run of 0x81 bytes is a second byte.
  Text text;
  for (int k = 0; k < 1000; ++k) text += kTrapBracket;
  EXPECT_EQ(FindText(text, "["), -1);
  // The run is 2000 bytes, so the appended "[" is byte 2001; after the two bytes of 中 it is 2003.
  EXPECT_EQ(FindText(text + "[", "["), 2001);
  EXPECT_EQ(FindText(text + kZhong + "[", "["), 2003);
  // The leading "a" makes each pair start at an even byte. Every 5B is still a second byte, so no
  // 5B 81 is ever tried.
  EXPECT_EQ(FindText("a" + text, "\x5B\x81"), -1);
}

// The plain character walk that FindText must agree with.
std::int32_t WalkFind(const Text& text, const Text& sought, std::size_t from, bool ignoreCase) {
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  for (std::size_t i = from; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A lead byte with nothing after it ends the walk, just as a lone lead at the end ends
    // FindText's scan.
    if (c >= 0x80 && i + 1 == text.size()) break;
    // The comparison may run past the current character into the following ones; only where it
    // starts is tied to character boundaries.
    if (i + sought.size() <= text.size()) {
      bool equal = true;
      for (std::size_t k = 0; k < sought.size() && equal; ++k) {
        const auto a = static_cast<unsigned char>(text[i + k]);
        const auto b = static_cast<unsigned char>(sought[k]);
        equal = ignoreCase ? fold(a) == fold(b) : a == b;
      }
      if (equal) return static_cast<std::int32_t>(i + 1);
    }
    i += c >= 0x80 ? 2 : 1;
  }
  return -1;
}

TEST(TextPrimitivesTest, FindTextAgreesWithACharacterWalk) {
  // The alphabet mixes a lead byte, a byte that is "[" alone but a second byte after 81, both
  // cases of one letter, and A1, so random texts build and break double-byte characters.
  const char alphabet[] = {'\x81', '\x5B', 'a', 'A', '\xA1'};
  std::uint32_t seed = 12345;
  // A fixed seed makes every run test the same 20000 cases, so a failing round can be repeated.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  auto randomText = [&](std::size_t maxLength) {
    Text t(next() % (maxLength + 1), ' ');
    for (auto& c : t) c = alphabet[next() % sizeof alphabet];
    return t;
  };
  for (int round = 0; round < 20000; ++round) {
    const Text text = randomText(12);
    const Text sought = randomText(3);
    // An empty sought text is skipped: FindText gives 1 for it at any start within the text, while
    // the walk would return the start position.
    if (sought.empty()) continue;
    // Starts run from 0 to 3. The walk takes a 0-based index, and 0 maps like 1, since FindText
    // treats both as the first byte.
    const std::int32_t start = static_cast<std::int32_t>(next() % 4);
    const bool ignoreCase = next() % 2 == 0;
    ASSERT_EQ(FindText(text, sought, start, ignoreCase),
              WalkFind(text, sought, start > 0 ? start - 1 : 0, ignoreCase))
        << "round " << round;
  }
}

TEST(TextPrimitivesTest, ReplaceText) {
  const struct {
    Text text, sought;
    // No replacement deletes each hit.
    std::optional<std::string_view> replacement;
    // Start is 1-based and only decides where replacing begins; bytes before it are kept, so start
    // 3 in "a-b-c" leaves the first "-" and gives "a-b+c". A count of 1 replaces one hit, 0 none,
    // and a negative count every hit. A start past the end changes nothing.
    std::optional<std::int32_t> start, count;
    // True compares exactly; false folds ASCII case, so "aAa" becomes "xxx".
    bool caseSensitive;
    // Hits do not overlap, and replacements are not searched again: "aa" in "aaa" leaves the last
    // "a", and "a" to "aa" doubles each byte once.
    Text expected;
  } cases[] = {
      {"a-b-c", "-", "+", kNone, kNone, false, "a+b+c"},
      {"a-b-c", "-", "+", kNone, 1, false, "a+b-c"},
      {"a-b-c", "-", "+", 3, kNone, false, "a-b+c"},
      {"a-b-c", "-", "+", kNone, 0, false, "a-b-c"},
      {"a-b-c", "-", "+", kNone, -1, false, "a+b+c"},
      {"a-b-c", "-", "+", 0, kNone, false, "a+b+c"},
      {"a-b-c", "-", "+", 6, kNone, false, "a-b-c"},
      {"a-b-c", "-", std::nullopt, kNone, kNone, false, "abc"},
      {"aAa", "a", "x", kNone, kNone, false, "xxx"},
      {"aAa", "a", "x", kNone, kNone, true, "xAx"},
      {"aaa", "aa", "b", kNone, kNone, false, "ba"},
      {"aaa", "a", "aa", kNone, kNone, false, "aaaaaa"},
      {"", "a", "b", kNone, kNone, false, ""},
      {"abc", "", "b", kNone, kNone, false, "abc"},
      {kTrapBracket + "[", "[", "\\[", kNone, kNone, false, kTrapBracket + "\\["},
      {kZhong + "a" + kZhong, "A", "b", kNone, kNone, false, kZhong + "b" + kZhong},
      {"x\x81", "\x81", "y", kNone, kNone, false, "x\x81"},
      {"9" + kGrin + "9", "9", "x", kNone, kNone, false, "x" + kGrin + "x"},
  };
  // Second bytes, a lone lead at the end and digits inside four-byte characters are never
  // replaced.
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceText(c.text, c.sought, c.replacement, c.start, c.count, c.caseSensitive),
              c.expected)
        << "text=" << c.text << " sought=" << c.sought;
  }
}

TEST(TextPrimitivesTest, SplitText) {
  const struct {
    Text text;
    // No separator means a comma.
    std::optional<std::string_view> separator;
    // maxCount keeps the first pieces and drops the rest: 2 on "a,b,c" gives "a" and "b", not
    // "b,c" joined. 0 or less gives none, and more than there are gives all.
    std::optional<std::int32_t> maxCount;
    // A trailing separator adds no empty piece: "a,b," gives two pieces and "," one empty piece. A
    // leading separator does add one. An empty text gives no pieces, and an empty separator
    // returns the text whole.
    TextArray expected;
  } cases[] = {
      {"a,,b", std::nullopt, kNone, {"a", "", "b"}},
      {",a", std::nullopt, kNone, {"", "a"}},
      {"a,b,", std::nullopt, kNone, {"a", "b"}},
      {",", std::nullopt, kNone, {""}},
      {"", std::nullopt, kNone, {}},
      {"abc", "", kNone, {"abc"}},
      {"a,b,c", ",", 2, {"a", "b"}},
      {"a,b,c", ",", 0, {}},
      {"a,b,c", ",", -3, {}},
      {"a,b,c", ",", 5, {"a", "b", "c"}},
      {"a||b|c", "||", kNone, {"a", "b|c"}},
      {"aXbxc", "x", kNone, {"aXb", "c"}},
      {kTrapBracket + "[b", "[", kNone, {kTrapBracket, "b"}},
      {"a0" + kEnye + "0" + kGrin, "0", kNone, {"a", kEnye, kGrin}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator, c.maxCount), c.expected) << "text=" << c.text;
  }
}

TEST(TextPrimitivesTest, TrimSpaces) {
  const struct {
    // Only spaces and ideographic spaces that begin a character are trimmed. In A0 A1 A1 A1 the
    // first pair is one character, so the second pair is a blank. In A0 A1 A1 the last A1 is a
    // lone lead and stays, as does the space in 81 20.
    Text text, expected;
  } cases[] = {
      {kIdeoSpace + "a ", "a"},
      {"\ta\r\n", "\ta\r\n"},
      {"  ", ""},
      {kIdeoSpace + kIdeoSpace, ""},
      {" a b ", "a b"},
      {" " + kZhong + " " + kIdeoSpace, kZhong},
      // A1 A1 is an ideographic space only where it begins a character.
      {"\xA0\xA1\xA1", "\xA0\xA1\xA1"},
      {"\xA0\xA1\xA1\xA1", "\xA0\xA1"},
      {"\x81 ", "\x81 "},
      {"a\xA1", "a\xA1"},
      {" " + kEnye + kIdeoSpace, kEnye},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpaces(c.text), c.expected) << "text=" << c.text;
}

TEST(TextPrimitivesTest, CutsCountBytes) {
  const Text zw = kZhong + kWen;
  // Lengths and cuts count bytes, so cutting 中文 after one byte leaves a lone lead byte.
  EXPECT_EQ(TextLength(zw), 4);
  EXPECT_EQ(TextLeft(zw, 1), "\xD6");
  EXPECT_EQ(TextLeft("abc", 5), "abc");
  EXPECT_EQ(TextLeft("abc", 0), "");
  EXPECT_EQ(TextLeft("abc", -1), "");
  EXPECT_EQ(TextRight("abc", 2), "bc");
  EXPECT_EQ(TextRight("abc", 9), "abc");
  EXPECT_EQ(TextRight("abc", -2), "");
  // TextMid's start is 1-based, and a start of 0 gives nothing. A length past the end stops at the
  // end, even when start plus length would pass the int32 range.
  EXPECT_EQ(TextMid("abc", 0, 2), "");
  EXPECT_EQ(TextMid("abc", 2, 5), "bc");
  EXPECT_EQ(TextMid("abc", 4, 1), "");
  EXPECT_EQ(TextMid("abc", 1, 0), "");
  EXPECT_EQ(TextMid("abc", 3, std::numeric_limits<std::int32_t>::max()), "c");

  const Bytes abc{'a', 'b', 'c'};
  EXPECT_EQ(BytesLength(abc), 3);
  EXPECT_EQ(BytesMid(abc, 0, 2), (Bytes{'a', 'b'}));
  // Unlike TextMid, BytesMid takes a start below 1 as the first byte, so -7 still yields "a".
  EXPECT_EQ(BytesMid(abc, -7, 1), (Bytes{'a'}));
  EXPECT_EQ(BytesMid(abc, 2, 9), (Bytes{'b', 'c'}));
  EXPECT_EQ(BytesMid(abc, 4, 1), Bytes());
  EXPECT_EQ(BytesMid(abc, 1, 0), Bytes());
  // Blank bytes are zeros and blank text is spaces; a negative count gives an empty result.
  EXPECT_EQ(BlankBytes(3), (Bytes{0, 0, 0}));
  EXPECT_EQ(BlankBytes(-1), Bytes());
  EXPECT_EQ(BlankText(2), "  ");
  EXPECT_EQ(BlankText(0), "");
}

TEST(TextPrimitivesTest, Conversions) {
  EXPECT_EQ(ToText(-5), "-5");
  EXPECT_EQ(ToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  // At most 13 significant digits: 1/3 prints thirteen threes.
  EXPECT_EQ(ToText(1.0 / 3), "0.3333333333333");
  EXPECT_EQ(ToText(2.5), "2.5");
  // Large values switch to exponent form.
  EXPECT_EQ(ToText(1e20), "1e+20");
  // Where the C library has words of its own, the script language's stand.
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ToText(infinity), "Infinity");
  EXPECT_EQ(ToText(-infinity), "-Infinity");
  EXPECT_EQ(ToText(std::numeric_limits<double>::quiet_NaN()), "NaN");
  // Negative zero prints without its sign.
  EXPECT_EQ(ToText(-0.0), "0");
  EXPECT_EQ(ToText(0.0), "0");
  // Text made from bytes ends at the first zero byte, while ToBytes keeps an embedded zero.
  EXPECT_EQ(ToText(Bytes{65, 0, 66}), "A");
  EXPECT_EQ(ToText(Bytes{65, 66}), "AB");
  EXPECT_EQ(ToText(Bytes{}), "");
  EXPECT_EQ(ToBytes(Text("A\0B", 3)), (Bytes{65, 0, 66}));

  // CharCode gives the byte at a 1-based position as a signed value: 中 begins with 214, which
  // reads as 214 - 256 = -42. A position of 0 or past the end gives 0.
  EXPECT_EQ(CharCode(kZhong), -42);
  EXPECT_EQ(CharCode("abc", 4), 0);
  EXPECT_EQ(CharCode("abc", 0), 0);
  EXPECT_EQ(CharCode("abc", 2), 98);
  EXPECT_EQ(CharFromCode(65), "A");
  // CharFromCode keeps only the low byte: 256 + 66 gives "B" and -42 gives D6. A low byte of 0, as
  // in 256, gives empty text.
  EXPECT_EQ(CharFromCode(256 + 66), "B");
  EXPECT_EQ(CharFromCode(-42), "\xD6");
  EXPECT_EQ(CharFromCode(256), "");
  // ToByte also keeps the low byte: -1 is 255, and 0x1234 is 0x34.
  EXPECT_EQ(ToByte(-1), 255);
  EXPECT_EQ(ToByte(0x1234), 0x34);

  EXPECT_EQ(ToUpper("abcXyz1"), "ABCXYZ1");
  // 81 61: the second byte is "a" but belongs to a double-byte character.
  EXPECT_EQ(ToUpper("\x81"
                    "a"
                    "a"),
            "\x81"
            "a"
            "A");
  // A lone lead at the end is left as it is.
  EXPECT_EQ(ToUpper("a\x81"), "A\x81");
}

TEST(TextPrimitivesTest, ToInteger) {
  const Text fullTwelve = Cp936FromUtf8("１２");
  // ToInteger skips leading blanks, including the ideographic space, reads one optional sign, then
  // reads digits (half-width and full-width may mix) up to the first other character. A sign must
  // touch the digits, and a leading character such as 中 gives 0. Values out of range are held at
  // the int32 limits, and a lone A3 byte without its second byte is no digit.
  const struct {
    Text text;
    std::int32_t expected;
  } cases[] = {
      {fullTwelve, 12},
      {"12ab", 12},
      {"ab", 0},
      {"", 0},
      {"  \t\n-42x", -42},
      {"+7", 7},
      {"- 7", 0},
      {"--7", 0},
      {Cp936FromUtf8("　－３４"), -34},
      {Cp936FromUtf8("＋5１"), 51},
      {Cp936FromUtf8("中12"), 0},
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-99999999999999999999999", std::numeric_limits<std::int32_t>::min()},
      {"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
      {"\xA3", 0},
      {"5\xA3", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInteger(c.text), c.expected) << "text=" << c.text;

  const struct {
    double number;
    // Numbers are cut toward zero and held at the int32 limits; NaN gives 0.
    std::int32_t expected;
  } numbers[] = {
      {2.9, 2},
      {-2.9, -2},
      {0.0, 0},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : numbers) EXPECT_EQ(ToInteger(c.number), c.expected) << c.number;
}

TEST(TextPrimitivesTest, Arithmetic) {
  // ShiftRight keeps the sign: -8 becomes -4, and -1 stays -1.
  EXPECT_EQ(ShiftRight(-8, 1), -4);
  EXPECT_EQ(ShiftRight(-1, 31), -1);
  // Shift counts are taken modulo 32: 33 shifts by 1, so 256 becomes 128; 32 shifts by 0; and -1
  // shifts by 31.
  EXPECT_EQ(ShiftRight(256, 33), 128);
  EXPECT_EQ(ShiftLeft(-1, 4), -16);
  // Shifting into the sign bit gives the int32 minimum without error.
  EXPECT_EQ(ShiftLeft(1, 31), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ShiftLeft(1, 32), 1);
  EXPECT_EQ(ShiftLeft(1, -1), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(BitAnd(0xFF, 0x0F), 0x0F);
  // BitAnd takes any number of operands: -1 & 7 & 6 & 4 is 4.
  EXPECT_EQ(BitAnd(-1, 0x7, 0x6, 0x4), 0x4);
  EXPECT_DOUBLE_EQ(Remainder(7.5, 2), 1.5);
  // Remainder keeps the sign of the dividend: -7.5 - (-3 × 2) leaves -1.5.
  EXPECT_DOUBLE_EQ(Remainder(-7.5, 2), -1.5);
}

TEST(TextPrimitivesTest, Joins) {
  // Empty pieces add nothing, and no pieces give empty text or bytes.
  EXPECT_EQ(JoinText({"a", "", "bc", kZhong}), "abc" + kZhong);
  EXPECT_EQ(JoinText({}), "");
  const Bytes a{1, 2}, b{3};
  EXPECT_EQ(JoinBytes({a, Bytes{}, b}), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace zendra
