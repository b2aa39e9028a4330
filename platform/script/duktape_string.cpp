/*
 * Converts UTF-8 bytes to UTF-16 and never fails: malformed input becomes U+FFFD. DecodeOne reads
 * one sequence by its lead byte. The loop emits one unit or a surrogate pair per code point, and a
 * second pass replaces any surrogate left unpaired.
 */
#include "platform/script/duktape_string.h"

#include <cstdint>

#include "platform/codepage/utf16.h"

namespace zendra {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Decodes one sequence at `position`; gives nothing for a malformed one.
bool DecodeOne(std::string_view bytes, std::size_t& position, char32_t& codePoint) noexcept {
  // The caller's loop guarantees position < bytes.size().
  const auto lead = static_cast<std::uint8_t>(bytes[position]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    ++position;
    codePoint = lead;
    return true;
  }
  // Continuation bytes 0x80–0xBF and the leads 0xF8–0xFF used as a lead fall to the else branch
  // and fail.
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    value = lead & 0x07;
  } else {
    return false;
  }
  // A sequence cut off by the end fails, e.g. lead 0xE2 with only one byte after it.
  if (bytes.size() - position < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[position + i]);
    if ((next & 0xC0) != 0x80) return false;
    // Example: E2 82 AC gives 0x02, then (0x02<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
    // Overlong forms are not rejected.
    value = (value << 6) | (next & 0x3F);
  }
  position += length;
  codePoint = value;
  return true;
}

}  // namespace

std::u16string DuktapeStringToUtf16(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  std::size_t position = 0;
  while (position < bytes.size()) {
    char32_t c = 0;
    if (!DecodeOne(bytes, position, c)) {
      // Only the failing byte is skipped, so each stray continuation byte after it gives its own
      // replacement.
      ++position;
      units.push_back(kReplacement);
    } else if (c <= 0xFFFF) {
      units.push_back(static_cast<char16_t>(c));
    } else if (c <= 0x10FFFF) {
      // Example: U+1F600 minus 0x10000 is 0xF600, giving units 0xD800+0x3D = 0xD83D and
      // 0xDC00+0x200 = 0xDE00.
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      // Four-byte leads F5–F7 can produce values up to 0x1FFFFF, and those are replaced here.
      units.push_back(kReplacement);
    }
  }
  // Keep only surrogates that form pairs.
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Surrogates written directly as three-byte sequences reach this pass. A high unit followed by
    // a low unit is kept, and both are stepped over.
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
      units[i] = kReplacement;
    }
  }
  return units;
}

}  // namespace zendra
