#include "platform/codepage/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <iterator>

#include "platform/codepage/utf16.h"

namespace zendra {
namespace {

// In GB18030 only a lone surrogate has no code. It becomes U+FFFD, as malformed UTF-8 and
// the script engine's lone surrogates do, rather than ICU's "?" or nothing at all (ICU
// skips default-ignorable characters without a code); a "?" would start a link's query.
void SubstituteEveryUnmappable(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                               UChar32, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  static constexpr char kReplacementCharacter[] = "\x84\x31\xA4\x37";  // U+FFFD
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, kReplacementCharacter, 4, 0, error);
}

// A long text that came out much shorter than its buffer gives the rest back instead of
// holding up to three times its size.
void ReleaseSpare(std::string& text) {
  constexpr std::size_t kWorthReleasing = std::size_t{1} << 20;
  if (text.capacity() - text.size() >= kWorthReleasing) text.shrink_to_fit();
}

// One converter per thread, opened on first use and closed at thread exit. GB18030 gives
// nearly every character of code page 936 that code page's bytes and has a code for every
// other character, so no name or link loses a character on its way through the program.
class ProgramTextConverter {
 public:
  ProgramTextConverter() {
    UErrorCode error = U_ZERO_ERROR;
    converter_ = ucnv_open("gb18030", &error);
    if (U_FAILURE(error)) {
      converter_ = nullptr;
      return;
    }
    error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter_, &SubstituteEveryUnmappable, nullptr, nullptr, nullptr,
                          &error);
  }
  ~ProgramTextConverter() {
    if (converter_) ucnv_close(converter_);
  }
  ProgramTextConverter(const ProgramTextConverter&) = delete;
  ProgramTextConverter& operator=(const ProgramTextConverter&) = delete;

  UConverter* Get() const noexcept { return converter_; }

  static UConverter* ForThisThread() {
    thread_local ProgramTextConverter converter;
    return converter.Get();
  }

 private:
  UConverter* converter_ = nullptr;
};

}  // namespace

std::u16string Cp936ToUtf16(std::string_view text) {
  UConverter* converter = ProgramTextConverter::ForThisThread();
  if (!converter || text.empty()) return {};
  // Every byte gives at most one UTF-16 unit.
  std::u16string result(text.size() + 1, u'\0');
  UErrorCode error = U_ZERO_ERROR;
  ucnv_resetToUnicode(converter);
  const int32_t length =
      ucnv_toUChars(converter, result.data(), static_cast<int32_t>(result.size()), text.data(),
                    static_cast<int32_t>(text.size()), &error);
  if (U_FAILURE(error)) return {};
  result.resize(static_cast<size_t>(length));
  return result;
}

Text Utf16ToCp936(std::u16string_view text) {
  UConverter* converter = ProgramTextConverter::ForThisThread();
  if (!converter || text.empty()) return {};
  // In pieces through a small buffer: a UTF-16 unit may take up to four bytes, and a buffer
  // sized for that would hold four times what a long answer of ASCII needs.
  Text result;
  result.reserve(text.size());
  char piece[65536];
  const UChar* source = text.data();
  const UChar* const sourceEnd = text.data() + text.size();
  ucnv_resetFromUnicode(converter);
  while (true) {
    char* target = piece;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &target, piece + std::size(piece), &source, sourceEnd, nullptr,
                     true, &error);
    if (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR) return {};
    result.append(piece, static_cast<std::size_t>(target - piece));
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
  }
  ReleaseSpare(result);
  return result;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::u16string result(bytes.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, bytes.data(),
                       static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return {};
  result.resize(static_cast<size_t>(length));
  return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  std::string result(text.size() * 3 + 1, '\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return {};
  result.resize(static_cast<size_t>(length));
  ReleaseSpare(result);
  return result;
}

Text Cp936FromUtf8(std::string_view utf8) { return Utf16ToCp936(Utf8ToUtf16(utf8)); }

std::string Utf8FromCp936(std::string_view text) {
  UConverter* converter = ProgramTextConverter::ForThisThread();
  if (!converter || text.empty()) return {};
  // In pieces through a small buffer: a long text (a whole answer) never stands in memory
  // a third time as UTF-16.
  std::string result;
  result.reserve(text.size());
  char16_t piece[16384];
  std::size_t carried = 0;
  const char* source = text.data();
  const char* const sourceEnd = text.data() + text.size();
  ucnv_resetToUnicode(converter);
  while (true) {
    UChar* target = piece + carried;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, piece + std::size(piece), &source, sourceEnd, nullptr, true,
                   &error);
    if (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR) return {};
    const bool more = error == U_BUFFER_OVERFLOW_ERROR;
    auto units = static_cast<std::size_t>(target - piece);
    // A piece that ends between the two halves of a surrogate pair keeps the first half
    // for the next piece, which begins with the second.
    carried = more && units > 0 && IsHighSurrogate(piece[units - 1]) ? 1 : 0;
    units -= carried;
    const std::size_t before = result.size();
    result.resize(before + units * 3);
    int32_t length = 0;
    UErrorCode utf8Error = U_ZERO_ERROR;
    u_strToUTF8WithSub(result.data() + before, static_cast<int32_t>(units * 3), &length, piece,
                       static_cast<int32_t>(units), 0xFFFD, nullptr, &utf8Error);
    if (U_FAILURE(utf8Error)) return {};
    result.resize(before + static_cast<std::size_t>(length));
    if (!more) return result;
    if (carried) piece[0] = piece[units];
  }
}

}  // namespace zendra
