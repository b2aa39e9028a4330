/*
 * Measures and shortens UTF-8 text by terminal columns, using ICU's character type and East Asian
 * width properties. Elided walks the text with the same per-character widths as DisplayWidth, so a
 * cut text always fits the width it was measured against.
 */
#include "app/cli/display_width.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace zendra::cli {
namespace {

bool IsControl(UChar32 c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

int CharWidth(UChar32 c) {
  // U8_NEXT yields a negative value for a malformed sequence.
  if (c < 0) return 1;  // malformed input shows as one replacement character
  if (IsControl(c)) return 0;
  switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
      return 0;
    default:
      break;
  }
  switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

int DisplayWidth(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  int width = 0;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    width += CharWidth(c);
  }
  return width;
}

std::string Elided(std::string_view utf8, int maxWidth) {
  if (DisplayWidth(utf8) <= maxWidth) return std::string(utf8);
  // The ellipsis takes one column, which is why only maxWidth - 1 columns are left for the text.
  constexpr std::string_view kEllipsis = "\xe2\x80\xa6";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  const int room = maxWidth - 1;
  int width = 0;
  std::int32_t end = 0;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    width += CharWidth(c);
    // With maxWidth 5 and a text of two-column characters, room is 4: two characters fit, the
    // third would reach 6, so two are kept plus the ellipsis, 5 columns.
    if (width > room) break;
    // end is the byte offset after the last character that fit, so a multi-byte character is never
    // split.
    end = i;
  }
  return std::string(utf8.substr(0, static_cast<std::size_t>(end))).append(kEllipsis);
}

}  // namespace zendra::cli
