#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace zendra {

// Compiled eval statements kept across heaps. Each document gets a new engine, in which
// the same short statements (the reads of the same paths) are evaluated again: they are
// compiled once and afterwards only loaded. The least recently used go first; only
// bytecode dumped by this process goes in, since the engine trusts what it loads.
class DuktapeStatementCache {
 public:
  static constexpr std::size_t kMaximumEntries = 64;
  static constexpr std::size_t kMaximumSourceBytes = 256;

  static DuktapeStatementCache& Instance() noexcept;

  // Whether a statement is short enough to be kept.
  static bool Keeps(std::string_view source) noexcept {
    return source.size() <= kMaximumSourceBytes;
  }
  std::shared_ptr<const Bytes> Find(std::string_view source);
  void Store(std::string_view source, Bytes bytecode);

 private:
  DuktapeStatementCache() = default;

  std::mutex mutex_;
  // Most recently used first.
  std::list<std::pair<std::string, std::shared_ptr<const Bytes>>> entries_;
};

}  // namespace zendra
