/*
 * Checks three small platform helpers at their edges: clamping wider or unsigned integers into
 * int32, ASCII-only case-insensitive comparison, and joining and classifying UTF-16 surrogates.
 * Each test gives inputs with the exact result expected.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/ascii.h"
#include "platform/codepage/utf16.h"
#include "platform/saturate.h"

namespace zendra {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Each bound is tested on both sides: 2147483647 passes unchanged while 2147483648, one past it,
// clamps to kMax. Likewise -2147483648 stays and -2147483649 clamps to kMin. The unsigned 32-bit
// maximum shows that unsigned input clamps rather than wrapping to -1.
TEST(SaturatedInt32, ClampsEveryWidthAndSign) {
  EXPECT_EQ(SaturatedInt32(std::size_t{0}), 0);
  EXPECT_EQ(SaturatedInt32(std::size_t{2147483647}), kMax);
  EXPECT_EQ(SaturatedInt32(std::size_t{2147483648}), kMax);
  EXPECT_EQ(SaturatedInt32(std::numeric_limits<std::size_t>::max()), kMax);
  EXPECT_EQ(SaturatedInt32(std::int64_t{-2147483648}), kMin);
  EXPECT_EQ(SaturatedInt32(std::int64_t{-2147483649}), kMin);
  EXPECT_EQ(SaturatedInt32(std::int64_t{-5}), -5);
  EXPECT_EQ(SaturatedInt32(std::numeric_limits<std::uint32_t>::max()), kMax);
}

TEST(AsciiCase, FoldsAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Content-Length", "content-LENGTH", true},
      {"JavaScript", "javascript", true},
      {"abc", "abcd", false},
      {"[", "{", false},                // 0x5B and 0x7B differ by case bit but are not letters
      {"\xC1\xA1", "\xE1\xA1", false},  // bytes of 128 or more never fold
      {"", "", true},
  };
  // The streamed string names the failing case, since the table is checked in one loop.
  for (const Case& c : cases) EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a;
}

TEST(Surrogates, PairsJoinAndRangesHoldTheirEnds) {
  // The pair joins as 0x10000 + ((0xD83D - 0xD800) << 10) + (0xDE00 - 0xDC00) = 0x10000 + 0xF400 +
  // 0x200 = 0x1F600. The top pair reaches the last code point, 0x10FFFF.
  EXPECT_EQ(CharacterOfSurrogates(0xD83D, 0xDE00), U'\U0001F600');
  EXPECT_EQ(CharacterOfSurrogates(0xDBFF, 0xDFFF), U'\U0010FFFF');
  // Each range is checked at its first and last value and at the first value past it.
  EXPECT_TRUE(IsHighSurrogate(0xD800) && IsHighSurrogate(0xDBFF) && !IsHighSurrogate(0xDC00));
  EXPECT_TRUE(IsLowSurrogate(0xDC00) && IsLowSurrogate(0xDFFF) && !IsLowSurrogate(0xE000));
  EXPECT_FALSE(IsSurrogate(0xD7FF) || IsSurrogate(0xE000));
}

}  // namespace
}  // namespace zendra
