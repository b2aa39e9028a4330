// ExtractBetween with markers, text and options taken from the data. Always: the count
// returned is the number of elements. For plain ASCII markers and text, the elements are
// also compared with a direct search for the shortest middle after each left marker; for
// plain markers and any program text (the data read as UTF-8), with the same search over
// the text's characters.
#include "text/extract_between.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage/code_page.h"

namespace {

using zendra::Text;
using zendra::TextArray;

void Check(bool condition) {
  if (!condition) std::abort();
}

template <class Char>
Char Fold(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
bool SameAt(std::basic_string_view<Char> text, std::size_t at,
            std::basic_string_view<Char> marker) {
  if (at + marker.size() > text.size()) return false;
  for (std::size_t k = 0; k < marker.size(); ++k)
    if (Fold(text[at + k]) != Fold(marker[k])) return false;
  return true;
}

// Characters that stand for themselves in a marker once it is escaped; the others (".",
// "|", "^", "$", the backslash, line ends) keep a pattern meaning.
bool IsLiteralMarker(std::string_view marker) {
  for (const char c : marker) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) return false;
    if (std::string_view(".|^$\\").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool IsPlainText(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || u >= 0x7F) return false;
  }
  return true;
}

// Global matching as a script engine does it: each match starts at the earliest left
// marker that has a right marker behind it and takes the shortest middle; an empty match
// moves the search on by one character.
template <class Char>
std::vector<std::basic_string<Char>> SlowExtract(std::basic_string_view<Char> text,
                                                 std::basic_string_view<Char> left,
                                                 std::basic_string_view<Char> right) {
  std::vector<std::basic_string<Char>> pieces;
  const std::size_t n = text.size();
  for (std::size_t from = 0; from <= n;) {
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t p = from; p <= n && !found; ++p) {
      if (!SameAt(text, p, left)) continue;
      for (std::size_t k = p + left.size(); k <= n; ++k) {
        if (SameAt(text, k, right)) {
          pieces.emplace_back(text.substr(p + left.size(), k - p - left.size()));
          begin = p;
          end = k + right.size();
          found = true;
          break;
        }
      }
    }
    if (!found) break;
    from = end > begin ? end : end + 1;
    // One character on: both halves of a surrogate pair.
    if (sizeof(Char) == 2 && from < n && (text[from] & 0xFC00) == 0xDC00) ++from;
  }
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::string left = data.ConsumeRandomLengthString(24);
  const std::string right = data.ConsumeRandomLengthString(24);
  zendra::ExtractOptions options;
  const std::uint8_t which = data.ConsumeIntegral<std::uint8_t>();
  if (which & 1) options.maxLength = data.ConsumeIntegralInRange<std::int32_t>(-2, 64);
  if (which & 2) options.prefix = data.ConsumeRandomLengthString(8);
  if (which & 4) options.suffix = data.ConsumeRandomLengthString(8);
  if (which & 8) options.includeLeft = data.ConsumeBool();
  if (which & 16) options.includeRight = data.ConsumeBool();
  const std::string text = data.ConsumeRemainingBytesAsString();

  TextArray results{"stale"};
  const std::int32_t count = zendra::ExtractBetween(text, left, right, results, options);
  Check(count >= 0 && static_cast<std::size_t>(count) == results.size());

  if (IsLiteralMarker(left) && IsLiteralMarker(right) && IsPlainText(text)) {
    const std::int32_t maxLength = options.maxLength.value_or(0);
    TextArray expected;
    for (const Text& piece :
         SlowExtract<char>(text, std::string_view(left), std::string_view(right))) {
      if (maxLength != 0 && static_cast<std::int64_t>(piece.size()) > maxLength) continue;
      expected.push_back((options.includeLeft.value_or(false) ? left : "") +
                         options.prefix.value_or("") + piece + options.suffix.value_or("") +
                         (options.includeRight.value_or(false) ? right : ""));
    }
    Check(results == expected);
  }

  if (IsLiteralMarker(left) && IsLiteralMarker(right)) {
    // Program text with characters of every length, four-byte ones included.
    const Text wide = zendra::Cp936FromUtf8(text);
    const std::u16string units = zendra::Cp936ToUtf16(wide);
    const std::u16string left16(left.begin(), left.end());
    const std::u16string right16(right.begin(), right.end());
    TextArray pieces;
    zendra::ExtractBetween(wide, left, right, pieces);
    std::vector<std::u16string> found;
    for (const Text& piece : pieces) found.push_back(zendra::Cp936ToUtf16(piece));
    Check(found == SlowExtract<char16_t>(units, left16, right16));
  }
  return 0;
}
