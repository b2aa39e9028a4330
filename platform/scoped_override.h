#pragma once

#include <utility>

namespace zendra {

// Gives a variable another value for the lifetime of this object, then the value it had.
// Every test seam (the *_testing.h headers) is one of these over a variable the program
// reads; the program itself never overrides anything.
template <class T>
class ScopedOverride {
 public:
  ScopedOverride(T& variable, T value)
      : variable_(variable), previous_(std::exchange(variable, std::move(value))) {}
  ~ScopedOverride() { variable_ = std::move(previous_); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  T& variable_;
  T previous_;
};

}  // namespace zendra
