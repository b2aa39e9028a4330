#pragma once

#include <duktape.h>

#include <csetjmp>
#include <cstddef>

namespace zendra {

// One Duktape heap with a ceiling on the memory it may hold. Every block the engine
// allocates is ours and tracked, so the memory goes back at once when the heap ends,
// without taking the engine apart object by object (and even when it can no longer be
// taken apart safely, after a fatal error).
class DuktapeHeap {
 public:
  explicit DuktapeHeap(std::size_t memoryCeiling) noexcept;
  ~DuktapeHeap();
  DuktapeHeap(const DuktapeHeap&) = delete;
  DuktapeHeap& operator=(const DuktapeHeap&) = delete;

  // False when creation failed or a fatal error has ended the heap.
  bool IsAlive() const noexcept { return context_ != nullptr; }

  // Runs `function` as a protected call with an empty argument list, leaving `nrets`
  // values (or the error) on the stack. A fatal error inside ends the heap and reports
  // DUK_EXEC_ERROR instead of taking the process down.
  duk_int_t SafeCall(duk_safe_call_function function, void* udata, duk_idx_t nrets) noexcept;

  // The context, for reading results that SafeCall left on the stack; null when dead.
  duk_context* Context() const noexcept { return context_; }

  std::size_t BytesInUse() const noexcept { return bytesInUse_; }

  // Rewinding leans on the engine keeping its whole state in the memory it gets from us (no
  // static data, no pointers handed out of the heap): true of Duktape 2.7.0, the version
  // verified (Debian 12 and 13). With any other version Checkpoint refuses, and the caller
  // makes a new heap instead.
  static constexpr bool kRewindVerified = DUK_VERSION == 20700L;

  // Keeps a copy of the heap as it stands, for Rewind. Only a heap held wholly in its
  // arena can be kept; false otherwise, inside a call, when the copy's memory is short, or
  // where rewinding was not verified with this engine's version.
  bool Checkpoint() noexcept;
  // Puts the heap back, byte for byte, as it stood at the last Checkpoint; every block
  // allocated since goes back. The engine keeps its whole state in the memory it gets
  // from us, so nothing of what ran since remains. False, changing nothing, without a
  // checkpoint, inside a call, or once a fatal error has ended the heap.
  bool Rewind() noexcept;

 private:
  struct Block;
  struct ArenaBlock;

  static void* Allocate(void* udata, duk_size_t size) noexcept;
  static void* Reallocate(void* udata, void* pointer, duk_size_t size) noexcept;
  static void Free(void* udata, void* pointer) noexcept;
  [[noreturn]] static void OnFatal(void* udata, const char* message) noexcept;

  void Link(Block* block) noexcept;
  void Unlink(Block* block) noexcept;
  void ReleaseBlocksOutsideArena() noexcept;
  void ReleaseAllBlocks() noexcept;
  void* AllocateFromArena(std::size_t size) noexcept;
  bool InArena(const void* pointer) const noexcept;

  std::size_t memoryCeiling_;
  std::size_t bytesInUse_ = 0;
  Block* blocks_ = nullptr;
  // The first blocks, the engine's built-ins above all, are cut one after another from one
  // piece; a block given back there stays unused until the heap ends.
  std::byte* arena_ = nullptr;
  std::size_t arenaSize_ = 0;
  std::size_t arenaUsed_ = 0;
  // The arena's used part and the count as they stood at the checkpoint.
  std::byte* kept_ = nullptr;
  std::size_t keptArenaUsed_ = 0;
  std::size_t keptBytesInUse_ = 0;
  std::jmp_buf* fatalExit_ = nullptr;
  duk_context* context_ = nullptr;
};

}  // namespace zendra
