#include "text/literal_search.h"

#include <algorithm>
#include <functional>

#include "platform/ascii.h"

namespace zendra {
namespace {

struct FoldedHash {
  std::size_t operator()(char c) const noexcept {
    return AsciiLower(static_cast<unsigned char>(c));
  }
};
struct FoldedEqual {
  bool operator()(char a, char b) const noexcept {
    return AsciiLower(static_cast<unsigned char>(a)) == AsciiLower(static_cast<unsigned char>(b));
  }
};

}  // namespace

std::size_t CharacterBytes(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const auto isLead = [](unsigned char c) { return c >= 0x81 && c != 0xFF; };
  const auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  const std::size_t left = text.size() - at;
  if (!isLead(byte(0)) || left < 2) return 1;
  const unsigned char second = byte(1);
  if (second >= 0x40 && second != 0x7F) return 2;
  if (!isDigit(second)) return 1;
  // A four-byte character: lead, digit, lead, digit. The converter reads one cut short by
  // the end of the text as one character, and otherwise the lead byte alone.
  if (left == 2) return 2;
  if (!isLead(byte(2))) return 1;
  if (left == 3) return 3;
  return isDigit(byte(3)) ? 4 : 1;
}

std::size_t FindAsciiMarker(std::string_view text, std::size_t from, std::string_view marker,
                            BoundaryWalker& walker) {
  if (from > text.size()) return std::string_view::npos;
  if (marker.empty()) return walker.IsBoundary(from) ? from : std::string_view::npos;
  // A searcher skips ahead by the marker's length on a mismatch; candidates inside a
  // double-byte character are passed over.
  const std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end(), FoldedHash(),
                                                    FoldedEqual());
  auto at = text.begin() + static_cast<std::ptrdiff_t>(from);
  while (true) {
    const auto found = std::search(at, text.end(), searcher);
    if (found == text.end()) return std::string_view::npos;
    const auto position = static_cast<std::size_t>(found - text.begin());
    if (walker.IsBoundary(position)) return position;
    at = found + 1;
  }
}

}  // namespace zendra
