#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace zendra {

// An integer as the 32-bit integers the program counts in: the largest or the smallest of
// them where it does not fit, never a wrapped value.
template <std::integral T>
constexpr std::int32_t SaturatedInt32(T value) noexcept {
  using Limits = std::numeric_limits<std::int32_t>;
  if (std::cmp_greater(value, Limits::max())) return Limits::max();
  if (std::cmp_less(value, Limits::min())) return Limits::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace zendra
