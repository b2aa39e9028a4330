/*
 * Checks a catalogue row's size and link cells before a download relies on them.
 */
#include "app/download/catalogue_cells.h"

#include <charconv>
#include <system_error>

namespace zendra::download {

std::optional<std::uint64_t> ByteCount(const std::string& sizeCell) {
  std::uint64_t value = 0;
  const char* end = sizeCell.data() + sizeCell.size();
  const auto [stop, error] = std::from_chars(sizeCell.data(), end, value);
  // from_chars accepts no sign, space or overflow, and stop must reach the end. "4.5 GB" stops at
  // '.', and "0" is refused.
  if (sizeCell.empty() || error != std::errc() || stop != end || value == 0) return std::nullopt;
  return value;
}

bool IsWebLink(const std::string& link) {
  return link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0;
}

}  // namespace zendra::download
