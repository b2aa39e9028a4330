#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zendra::download {

// What a catalogue row's cells must hold for its file to be fetched and checked.

// The size cell as a byte count: decimal digits only, above 0; nullopt otherwise (a size
// such as "4.5 GB" cannot bound the download nor tell a complete part).
std::optional<std::uint64_t> ByteCount(const std::string& sizeCell);

// Whether the link is one the download follows: http or https.
bool IsWebLink(const std::string& link);

}  // namespace zendra::download
