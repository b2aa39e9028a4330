#pragma once

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zendra::cli {

// Empty when the text is valid UTF-8 holding no control character (C0, DEL, C1) outside
// `allowed`; otherwise what is wrong and where.
inline std::string ControlFault(std::string_view text, std::string_view allowed) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t at = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return "malformed UTF-8 at byte " + std::to_string(at);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control && (c >= 0x80 || allowed.find(static_cast<char>(c)) == std::string_view::npos)) {
      return "control character " + std::to_string(c) + " at byte " + std::to_string(at);
    }
  }
  return {};
}

// Standard error on a terminal without the progress line's own rewrites.
inline std::string WithoutProgressControls(std::string text) {
  const std::string rewrite = "\r\x1b[K";
  for (std::size_t at; (at = text.find(rewrite)) != std::string::npos;)
    text.erase(at, rewrite.size());
  return text;
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The lines of an output that ends each with a line feed.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

inline std::vector<std::string> Cells(const std::string& line) { return Split(line, '\t'); }

// What bash's printf %b makes of a tsv cell: its bytes as the site sent them.
inline std::string PrintfB(const std::string& cell) {
  char path[] = "/tmp/zendra-tsv-cell-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "(no temporary file)";
  std::FILE* file = fdopen(fd, "wb");
  std::fwrite(cell.data(), 1, cell.size(), file);
  std::fclose(file);
  std::string decoded;
  const std::string command = std::string("bash -c 'printf %b \"$(cat ") + path + ")\"'";
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      decoded.append(buffer, n);
    pclose(pipe);
  }
  std::remove(path);
  return decoded;
}

}  // namespace zendra::cli
