/*
 * A process-wide cache that maps statement source to compiled bytecode, held in one mutex-guarded
 * list ordered from most to least recently used. Find moves a hit to the front and hands out the
 * shared, read-only bytecode. Store skips long sources and sources already present, adds new ones
 * at the front and trims the back.
 */
#include "platform/script/duktape_statement_cache.h"

#include <utility>

namespace zendra {

DuktapeStatementCache& DuktapeStatementCache::Instance() noexcept {
  static DuktapeStatementCache cache;
  return cache;
}

std::shared_ptr<const Bytes> DuktapeStatementCache::Find(std::string_view source) {
  const std::lock_guard lock(mutex_);
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->first != source) continue;
    // splice relinks the found node at the front without copying, so a lookup also marks the entry
    // as just used.
    entries_.splice(entries_.begin(), entries_, entry);
    return entries_.front().second;
  }
  return nullptr;
}

void DuktapeStatementCache::Store(std::string_view source, Bytes bytecode) {
  // The length check needs no lock: a 300-byte statement returns here and is never kept.
  if (!Keeps(source)) return;
  const std::lock_guard lock(mutex_);
  // A source already present keeps its entry and its place, and the new bytecode is dropped.
  for (const auto& entry : entries_)
    if (entry.first == source) return;
  entries_.emplace_front(std::string(source), std::make_shared<const Bytes>(std::move(bytecode)));
  // Each call adds at most one entry, so popping one from the back keeps the list at 64 entries or
  // fewer.
  if (entries_.size() > kMaximumEntries) entries_.pop_back();
}

}  // namespace zendra
