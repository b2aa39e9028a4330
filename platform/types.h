#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zendra {

// Program text: GB18030 bytes, code page 936 for nearly all of its characters. Lengths and
// positions count bytes.
using Text = std::string;

// Raw bytes: response bodies, pictures.
using Bytes = std::vector<std::uint8_t>;

// Bytes lent for the length of a call.
using ByteSpan = std::span<const std::uint8_t>;

// A text's bytes, as a request body takes them.
inline ByteSpan BytesOf(std::string_view text) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A text array. The system's arrays count from 1; element k+1 lives at index k here.
using TextArray = std::vector<Text>;

}  // namespace zendra
