#pragma once

#include <string>
#include <string_view>

namespace zendra::download {

// The name a file from the site is saved under: the last part of what the site calls it
// (after any slash or backslash), without control characters. Empty when nothing usable
// is left ("", ".", ".."): the caller must then be given a name.
std::string SafeFileName(std::string_view siteName);

}  // namespace zendra::download
