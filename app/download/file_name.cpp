/*
 * Turns a site's file name into a local one by keeping its last path component and dropping
 * control bytes.
 */
#include "app/download/file_name.h"

namespace zendra::download {

std::string SafeFileName(std::string_view siteName) {
  const auto slash = siteName.find_last_of("/\\");
  // "a/b\c" keeps only "c", and a name ending in a slash leaves nothing.
  if (slash != std::string_view::npos) siteName.remove_prefix(slash + 1);
  std::string name;
  for (std::size_t i = 0; i < siteName.size(); ++i) {
    const auto byte = static_cast<unsigned char>(siteName[i]);
    if (byte < 0x20 || byte == 0x7f) continue;
    // C1 controls, as UTF-8 writes them.
    if (byte == 0xc2 && i + 1 < siteName.size() &&
        static_cast<unsigned char>(siteName[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(siteName[i + 1]) <= 0x9f) {
      ++i;
      continue;
    }
    name += siteName[i];
  }
  // Checked after stripping, so ".\x01." becomes ".." and is refused as well.
  if (name == "." || name == "..") return {};
  return name;
}

}  // namespace zendra::download
