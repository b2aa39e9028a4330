/*
 * Provides byte-oriented text and byte-array helpers that count positions from 1, for a
 * double-byte encoding in which every byte from 0x80 up is taken as the lead of a two-byte
 * character. FindFrom is the shared search behind FindText, ReplaceText and SplitText, so their
 * hits fall only on character starts. Out-of-range positions and counts give empty results, 0 or
 * -1, and lengths and parsed numbers are saturated into the int32 range.
 */
#include "text/text_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ascii.h"
#include "platform/automation/number_text.h"
#include "platform/saturate.h"

namespace zendra {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;
constexpr unsigned char kIdeographicSpaceByte = 0xA1;

// Any high byte counts as a lead here, unlike CharacterBytes, which also weighs the following
// byte.
bool IsLeadByte(unsigned char c) noexcept { return c >= 0x80; }

bool IsAsciiLetter(unsigned char c) noexcept {
  return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z';
}

bool EqualFolded(const unsigned char* a, const unsigned char* b, std::size_t n) noexcept {
  for (std::size_t k = 0; k < n; ++k)
    if (AsciiLower(a[k]) != AsciiLower(b[k])) return false;
  return true;
}

// Finds sought (not empty) in text at a character start, scanning double-byte aware from
// `from`, which must be a character start. Candidates come from memchr; whether a hit is
// a character start follows from the run of high bytes before it, counted back only as
// far as the last known start, so the whole scan stays linear.
std::size_t FindFrom(std::string_view text, std::string_view sought, std::size_t from,
                     bool ignoreCase) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* s = reinterpret_cast<const unsigned char*>(sought.data());
  const std::size_t n = text.size();
  const std::size_t m = sought.size();
  // Also guards n - from against wrapping before m is compared with it.
  if (from >= n || m > n - from) return kNotFound;

  // memchr looks for one exact byte value and would miss the other letter case.
  if (ignoreCase && IsAsciiLetter(s[0])) {
    // Either letter case may begin a match: walk the characters.
    const unsigned char first = AsciiLower(s[0]);
    for (std::size_t i = from; i + m <= n;) {
      if (AsciiLower(p[i]) == first && EqualFolded(p + i, s, m)) return i;
      // Stepping by the lead rule keeps i on character starts, so only starts are compared.
      i += IsLeadByte(p[i]) ? 2 : 1;
    }
    return kNotFound;
  }

  std::size_t start = from;  // a known character start at or before the next candidate
  std::size_t i = from;
  while (i + m <= n) {
    // The length limits candidates to places where sought still fits.
    const void* hit = std::memchr(p + i, s[0], n - m + 1 - i);
    if (hit == nullptr) return kNotFound;
    const std::size_t h = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - p);
    // The run counts high bytes directly before h back to start, pairing them as lead and trail
    // from start: from start 0, a hit at 2 in 41 B0 41 has a run of 1 and is a trail byte, while
    // in B0 C1 41 a run of 2 makes it a start.
    std::size_t run = 0;
    while (h - run > start && IsLeadByte(p[h - run - 1])) ++run;
    if (run % 2 == 1) {  // the second byte of a character
      // h is the trail of the character before, so h + 1 begins the next one.
      start = h + 1;
      i = h + 1;
      continue;
    }
    start = h;
    // A lead byte standing last ends the scan; only a one-byte sought can reach it.
    if (IsLeadByte(p[h]) && h + 1 == n) return kNotFound;
    if (ignoreCase ? EqualFolded(p + h, s, m) : std::memcmp(p + h, s, m) == 0) return h;
    // start stays at h, a known start not after the next candidate.
    i = h + 1;
  }
  return kNotFound;
}

std::size_t StartIndex(std::optional<std::int32_t> startPosition) noexcept {
  // Position 1, anything below it and none all mean index 0.
  if (!startPosition || *startPosition <= 1) return 0;
  return static_cast<std::size_t>(*startPosition) - 1;
}

bool IsSpaceAt(const unsigned char* p, std::size_t i, std::size_t n) noexcept {
  // The ideographic blank counts only as a whole A1 A1 pair.
  return p[i] == ' ' ||
         (p[i] == kIdeographicSpaceByte && i + 1 < n && p[i + 1] == kIdeographicSpaceByte);
}

}  // namespace

std::int32_t TextLength(std::string_view text) noexcept { return SaturatedInt32(text.size()); }

Text TextLeft(std::string_view text, std::int32_t count) {
  if (count <= 0) return Text();
  // substr clamps a count past the end to the rest of the text.
  return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text TextRight(std::string_view text, std::int32_t count) {
  if (count <= 0) return Text();
  const std::size_t take = std::min(text.size(), static_cast<std::size_t>(count));
  return Text(text.substr(text.size() - take));
}

Text TextMid(std::string_view text, std::int32_t start, std::int32_t count) {
  // A start past the end gives the empty text; a count past it is clamped.
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || count <= 0) return Text();
  return Text(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

std::int32_t FindText(std::string_view text, std::string_view sought,
                      std::optional<std::int32_t> startPosition, bool ignoreCase) noexcept {
  const std::size_t s = StartIndex(startPosition);
  // An empty sought is reported at 1, whatever the start, when the text reaches past the start
  // index, and as -1 otherwise.
  if (sought.empty()) return text.size() > s ? 1 : -1;
  // The start index goes to FindFrom as is, so it must name a character start.
  const std::size_t at = FindFrom(text, sought, s, ignoreCase);
  return at == kNotFound ? -1 : SaturatedInt32(at + 1);
}

Text ReplaceText(std::string_view text, std::string_view sought,
                 std::optional<std::string_view> replacement,
                 std::optional<std::int32_t> startPosition, std::optional<std::int32_t> count,
                 bool caseSensitive) {
  if (text.empty() || sought.empty()) return Text(text);
  const std::size_t s = StartIndex(startPosition);
  // No count or a negative one means every occurrence; 0 means none.
  const bool unlimited = !count || *count < 0;
  if (s >= text.size() || (!unlimited && *count == 0)) return Text(text);

  const std::string_view with = replacement.value_or(std::string_view());
  Text out;
  out.reserve(text.size());
  std::size_t pos = s;
  // Bytes before the start are copied unchanged.
  out.append(text.substr(0, s));
  for (std::int32_t done = 0; unlimited || done < *count; ++done) {
    const std::size_t at = FindFrom(text, sought, pos, !caseSensitive);
    if (at == kNotFound) break;
    out.append(text.substr(pos, at - pos));
    out.append(with);
    // Resuming after the replaced occurrence makes replacements non-overlapping.
    pos = at + sought.size();
  }
  out.append(text.substr(pos));
  return out;
}

TextArray SplitText(std::string_view text, std::optional<std::string_view> separator,
                    std::optional<std::int32_t> maxCount) {
  TextArray parts;
  const std::string_view sep = separator.value_or(",");
  const bool unlimited = !maxCount;
  // A negative maxCount counts as 0 and gives no parts.
  const std::size_t limit = unlimited ? 0 : static_cast<std::size_t>(std::max(*maxCount, 0));
  if (text.empty() || (!unlimited && limit == 0)) return parts;
  if (sep.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = FindFrom(text, sep, pos, false);
    if (at == kNotFound) break;
    parts.emplace_back(text.substr(pos, at - pos));
    pos = at + sep.size();
    // At the limit the rest of the text is dropped: "a,b,c" with 2 gives "a" and "b".
    if (!unlimited && parts.size() == limit) return parts;
  }
  // A trailing empty part is not added: "a," gives only "a", while ",," gives two empty parts.
  if (pos < text.size()) parts.emplace_back(text.substr(pos));
  return parts;
}

Text TrimSpaces(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t first = 0;
  while (first < n && IsSpaceAt(p, first, n)) first += p[first] == ' ' ? 1 : 2;
  // The end is found walking forward, since only a walk from the start knows which
  // bytes begin characters.
  std::size_t end = first;
  for (std::size_t i = first; i < n;) {
    const bool space = IsSpaceAt(p, i, n);
    // A lead byte takes its trail with it, so a trail byte is never tested as a blank; a lead byte
    // standing last counts as one byte.
    const std::size_t width = (IsLeadByte(p[i]) && i + 1 < n) ? 2 : 1;
    i += width;
    // end is just past the last character that is not a blank; with none it stays at first, giving
    // the empty text.
    if (!space) end = i;
  }
  return Text(text.substr(first, end - first));
}

Text ToText(std::int32_t value) { return std::to_string(value); }

Text ToText(double value) {
  // printf's "inf", "nan" and "-0" would reach the file list and script source; the script
  // language's words say the same and read back.
  if (!std::isfinite(value) || value == 0) return ScriptNumberText(value);
  return NumberTextGeneral(value, 13);
}

Text ToText(const Bytes& bytes) {
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  // The text ends at the first zero byte; memchr is not called on an empty array.
  const void* zero = bytes.empty() ? nullptr : std::memchr(data, 0, bytes.size());
  const std::size_t n =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : bytes.size();
  return Text(data, n);
}

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::int32_t BytesLength(const Bytes& bytes) noexcept { return SaturatedInt32(bytes.size()); }

Bytes BytesMid(const Bytes& bytes, std::int32_t start, std::int32_t count) {
  // Unlike TextMid, a start below 1 reads from the first byte.
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= bytes.size() || count <= 0) return Bytes();
  const std::size_t take = std::min(bytes.size() - from, static_cast<std::size_t>(count));
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + take));
}

Bytes BlankBytes(std::int32_t n) { return n <= 0 ? Bytes() : Bytes(static_cast<std::size_t>(n)); }

Text BlankText(std::int32_t n) { return n <= 0 ? Text() : Text(static_cast<std::size_t>(n), ' '); }

std::int32_t CharCode(std::string_view text, std::int32_t position) noexcept {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  // The byte is read as signed, so bytes from 0x80 up give negative codes: 0xB0 gives -80.
  return static_cast<std::int8_t>(text[static_cast<std::size_t>(position) - 1]);
}

Text CharFromCode(std::int32_t code) {
  const char byte = static_cast<char>(ToByte(code));
  // Only the low 8 bits count, and a zero byte gives the empty text: 256 gives the empty text and
  // 321 gives "A".
  return byte == 0 ? Text() : Text(1, byte);
}

Text ToUpper(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size();) {
    const auto c = static_cast<unsigned char>(out[i]);
    out[i] = static_cast<char>(AsciiUpper(c));
    // Trail bytes are stepped over so they are never changed.
    i += IsLeadByte(c) ? 2 : 1;
  }
  return out;
}

std::int32_t ToInteger(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  // The next character as ASCII: full-width forms (A3 A1 to A3 FE, and the ideographic
  // space A1 A1) read as their ASCII characters; any other double-byte character as -1.
  auto next = [&]() -> int {
    const unsigned char c = p[i];
    if (!IsLeadByte(c)) {
      ++i;
      return c;
    }
    if (i + 1 >= n) {
      ++i;
      return -1;
    }
    const unsigned char c2 = p[i + 1];
    i += 2;
    // Example: A3 B1 gives 0xB1 - 0x80 = 0x31, the digit 1.
    if (c == 0xA3 && c2 >= 0xA1 && c2 <= 0xFE) return c2 - 0x80;
    if (c == kIdeographicSpaceByte && c2 == kIdeographicSpaceByte) return ' ';
    return -1;
  };

  int c = -1;
  while (i < n) {
    c = next();
    // Blanks and the controls \t to \r are skipped; any other character ends the skip and stays in
    // c.
    if (c != ' ' && (c < '\t' || c > '\r')) break;
    // Resetting c means a text of blanks only yields 0.
    c = -1;
  }
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = i < n ? next() : -1;
  }
  // Accumulate the magnitude in 64 bits and stop growing once it passes the int32 range.
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  while (c >= '0' && c <= '9') {
    // Once magnitude reaches 2^32 it stops growing, so it stays far below the int64 limit and
    // saturates to the int32 bounds: "99999999999" gives 2147483647.
    if (magnitude < kCap) magnitude = magnitude * 10 + (c - '0');
    c = i < n ? next() : -1;
  }
  // Without digits magnitude stays 0, so a lone sign or a text not starting with digits gives 0.
  const std::int64_t value = negative ? -magnitude : magnitude;
  return SaturatedInt32(value);
}

std::int32_t ToInteger(double number) noexcept {
  if (std::isnan(number)) return 0;
  if (number >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  // Values at or past the int32 bounds saturate before the cast, which could not represent them.
  if (number <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);  // truncates toward zero
}

std::uint8_t ToByte(std::int32_t value) noexcept {
  // Keeps the low 8 bits: -1 gives 255 and 300 gives 44.
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

// The result takes the sign of a: fmod(-7, 3) is -1.
double Remainder(double a, double b) noexcept { return std::fmod(a, b); }

// n & 31 keeps the count in 0 to 31, so a shift by 33 moves 1 place.
std::int32_t ShiftLeft(std::int32_t a, std::int32_t n) noexcept {
  // Done on the unsigned value so that negative numbers shift without undefined behaviour.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (n & 31));
}

// The same masking applies; a negative a shifts in sign bits.
std::int32_t ShiftRight(std::int32_t a, std::int32_t n) noexcept { return a >> (n & 31); }

Text JoinText(std::initializer_list<std::string_view> parts) {
  std::size_t total = 0;
  for (const auto part : parts) total += part.size();
  Text out;
  // Reserving the summed size lets the appends allocate once.
  out.reserve(total);
  for (const auto part : parts) out.append(part);
  return out;
}

Bytes JoinBytes(std::initializer_list<std::span<const std::uint8_t>> parts) {
  std::size_t total = 0;
  for (const auto part : parts) total += part.size();
  Bytes out;
  out.reserve(total);
  for (const auto part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace zendra
