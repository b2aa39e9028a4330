#include "platform/codepage/code_page.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/uvernum.h>

#include <memory>
#include <string>

#include "platform/codepage/utf16.h"

namespace zendra {
namespace {

std::u16string Units(char32_t c) {
  if (c <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(c));
  const char32_t offset = c - 0x10000;
  return {static_cast<char16_t>(0xD800 + (offset >> 10)),
          static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

TEST(CodePageTest, NamesAndLinksComeThroughWhole) {
  const struct {
    const char* utf8;
    Text bytes;
  } cases[] = {
      {"Español", "Espa\x81\x30\x8A\x39ol"},
      {"한국어", "\x83\x36\x84\x33\x82\x37\xF4\x30\x83\x32\xEB\x35"},
      {"ไทย", "\x81\x32\xD5\x36\x81\x32\xD1\x31\x81\x32\xD2\x32"},
      {"中文", "\xD6\xD0\xCE\xC4"},  // code page 936's own bytes
      {"€", "\xA2\xE3"},             // not 80 as in code page 936
      {"😀", "\x94\x39\xFC\x36"},     // beyond U+FFFF: one character
      {"\uFEFFa",
       "\x84\x31\x95\x33"
       "a"},  // a leading byte-order mark is a character too
      {"https://h/Zendra_Español_x64.iso", "https://h/Zendra_Espa\x81\x30\x8A\x39ol_x64.iso"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp936FromUtf8(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(Utf8FromCp936(c.bytes), c.utf8) << c.utf8;
    EXPECT_EQ(Utf16ToCp936(Utf8ToUtf16(c.utf8)), c.bytes) << c.utf8;
    EXPECT_EQ(Cp936ToUtf16(c.bytes), Utf8ToUtf16(c.utf8)) << c.utf8;
  }
}

// ICU 73 and later follow the 2022 edition of GB18030, whose two-byte codes for a few
// private-use characters now mean standard ones; those characters read back as the standard
// ones. Verified with ICU 72 (none) and 76 (a few dozen, all private use).
bool RoundTripsInThisIcu(char32_t c) {
  if (c < 0xE000 || c > 0xF8FF) return true;
  const std::u16string one(1, static_cast<char16_t>(c));
  return Cp936ToUtf16(Utf16ToCp936(one)) == one;
}

TEST(CodePageTest, EveryCharacterRoundTrips) {
  // The whole Basic Multilingual Plane but the surrogates, then every plane above it.
  std::u16string all;
  int oneWay = 0;
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (IsSurrogate(c)) continue;
    if (RoundTripsInThisIcu(c)) {
      all += Units(c);
    } else {
      ++oneWay;
    }
  }
#if U_ICU_VERSION_MAJOR_NUM < 73
  EXPECT_EQ(oneWay, 0);
#else
  EXPECT_LT(oneWay, 100);
#endif
  const Text text = Utf16ToCp936(all);
  EXPECT_EQ(text.find('?'), static_cast<std::size_t>('?' - 1));  // only "?" itself
  EXPECT_EQ(Cp936ToUtf16(text), all);
  EXPECT_EQ(Utf8FromCp936(text), Utf16ToUtf8(all));
  EXPECT_EQ(Cp936FromUtf8(Utf16ToUtf8(all)), text);
}

TEST(CodePageTest, LongTextsKeepEveryCharacter) {
  // Four bytes for each UTF-16 unit, and pieces that end between the halves of a pair.
  const struct {
    std::u16string unit;
    std::size_t bytesEach;
  } cases[] = {{u"ñ", 4}, {u"😀", 4}, {u"x😀", 5}, {u"中", 2}};
  for (const auto& c : cases) {
    std::u16string longText;
    for (int k = 0; k < 50000; ++k) longText += c.unit;
    const Text text = Utf16ToCp936(longText);
    EXPECT_EQ(text.size(), 50000 * c.bytesEach);
    EXPECT_EQ(Cp936ToUtf16(text), longText);
    EXPECT_EQ(Utf8FromCp936(text), Utf16ToUtf8(longText));
  }
}

TEST(CodePageTest, WhatNoTextCanHoldBecomesTheReplacementCharacter) {
  const Text replacement = "\x84\x31\xA4\x37";  // U+FFFD
  const struct {
    std::u16string units;
    Text bytes;
  } lone[] = {
      {u"a\xD800z", "a" + replacement + "z"},
      {u"\xDC00", replacement},
      {std::u16string(u"\xDE00\xD83D"), replacement + replacement},  // the wrong way round
  };
  for (const auto& c : lone) EXPECT_EQ(Utf16ToCp936(c.units), c.bytes);
  const struct {
    Text bytes;
    std::u16string units;
  } broken[] = {
#if U_ICU_VERSION_MAJOR_NUM < 73
    {"\x80", u"\uFFFD"},
#else
    {"\x80", u"\u20AC"},  // the 2022 edition reads code page 936's euro byte as the euro
#endif
    {"a\x81", u"a\uFFFD"},
    {"\x81\x30\x41", u"\uFFFD0A"},  // a four-byte form broken off: the digit stays
    {"\x81\x30", u"\uFFFD"},        // cut short by the end
  };
  for (const auto& c : broken) EXPECT_EQ(Cp936ToUtf16(c.bytes), c.units);
}

// What program text changed against code page 936: only the euro sign and characters of
// the private use area, which a name or a link has no business holding, get other bytes.
TEST(CodePageTest, CodePage936BytesStayForItsCharacters) {
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, decltype(&ucnv_close)> cp936(ucnv_open("windows-936", &error),
                                                                 &ucnv_close);
  ASSERT_TRUE(U_SUCCESS(error));
  ucnv_setSubstChars(cp936.get(), "\x1A", 1, &error);
  std::u16string differing;
  int kept = 0;
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    if (IsSurrogate(c)) continue;
    const char16_t unit = static_cast<char16_t>(c);
    char bytes[8];
    error = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(cp936.get(), bytes, sizeof bytes, &unit, 1, &error);
    const Text old(bytes, static_cast<std::size_t>(length));
    if (U_FAILURE(error) || old.empty() || old == "\x1A") continue;  // no code there
    if (Utf16ToCp936(std::u16string(1, unit)) == old) {
      ++kept;
    } else {
      differing += unit;
    }
  }
  EXPECT_GT(kept, 21000);
  for (const char16_t c : differing)
    EXPECT_TRUE(c == u'€' || (c >= 0xE000 && c <= 0xF8FF)) << std::hex << int{c};
  EXPECT_NE(differing.find(u'€'), std::u16string::npos);
}

}  // namespace
}  // namespace zendra
