#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace zendra {

// Conversions at the edges of the program. Program text is GB18030: code page 936's bytes
// for nearly every character of that code page, and four bytes for a character it lacks.
// None fails: what cannot be decoded, and a lone surrogate, becomes U+FFFD.
std::u16string Cp936ToUtf16(std::string_view text);
Text Utf16ToCp936(std::u16string_view text);

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

// For string literals of the source, which are UTF-8.
Text Cp936FromUtf8(std::string_view utf8);
std::string Utf8FromCp936(std::string_view text);

}  // namespace zendra
