/*
 * Cleans UTF-8 for a terminal one character at a time with ICU's U8_NEXT, copying the original
 * bytes of each well-formed non-control character. All three public functions go through Cleaned.
 */
#include "app/cli/terminal_text.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace zendra::cli {
namespace {

// C0 is below 0x20, DEL is 0x7F, and C1 runs from 0x80 to 0x9F.
bool IsControl(UChar32 c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

std::string Cleaned(std::string_view utf8, bool keepLineFeeds) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::string result;
  result.reserve(utf8.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // Each ill-formed sequence that U8_NEXT steps over becomes one U+FFFD. This is checked before
    // IsControl, because a negative c is also below 0x20.
    if (c < 0) {
      result += "\xef\xbf\xbd";
    } else if (IsControl(c) && !(keepLineFeeds && c == '\n')) {
      result += '?';
    } else {
      result.append(
          utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return result;
}

}  // namespace

std::string WithoutControls(std::string_view utf8) { return Cleaned(utf8, false); }

std::string WithoutControlsButLineFeeds(std::string_view utf8) { return Cleaned(utf8, true); }

std::string Quoted(std::string_view utf8) { return "\"" + WithoutControls(utf8) + "\""; }

}  // namespace zendra::cli
