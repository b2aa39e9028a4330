#include "platform/script/duktape_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zendra {
namespace {

// A new engine's built-ins take some 180 KB.
constexpr std::size_t kArenaBytes = std::size_t{256} << 10;

}  // namespace

// Header in front of every engine block outside the arena: links for the release when the
// heap ends and the size for the ceiling. Aligned so that the engine's block keeps malloc's
// alignment.
struct alignas(alignof(std::max_align_t)) DuktapeHeap::Block {
  Block* previous;
  Block* next;
  std::size_t size;
};

// In the arena a block carries only its size.
struct alignas(alignof(std::max_align_t)) DuktapeHeap::ArenaBlock {
  std::size_t size;
};

DuktapeHeap::DuktapeHeap(std::size_t memoryCeiling) noexcept : memoryCeiling_(memoryCeiling) {
  arenaSize_ = std::min(kArenaBytes, memoryCeiling);
  arena_ = static_cast<std::byte*>(std::malloc(arenaSize_));
  if (!arena_) arenaSize_ = 0;
  context_ = duk_create_heap(&DuktapeHeap::Allocate, &DuktapeHeap::Reallocate, &DuktapeHeap::Free,
                             this, &DuktapeHeap::OnFatal);
}

DuktapeHeap::~DuktapeHeap() {
  // Nothing outside the heap refers to its blocks, and a script can reach nothing outside
  // it, so its finalizers have nothing to tidy: the memory goes back as it is. Taking the
  // engine apart object by object cost about as much as making it.
  ReleaseAllBlocks();
}

duk_int_t DuktapeHeap::SafeCall(duk_safe_call_function function, void* udata,
                                duk_idx_t nrets) noexcept {
  if (!context_) return DUK_EXEC_ERROR;
  // Only C frames of the engine and trivially destructible frames of ours lie between
  // here and the fatal handler, so the jump back skips no destructor.
  std::jmp_buf exit;
  if (setjmp(exit) != 0) {
    // The engine's state is undefined now; it must not be touched again, not even to be
    // destroyed. Its memory is ours and goes back at once.
    fatalExit_ = nullptr;
    context_ = nullptr;
    ReleaseAllBlocks();
    return DUK_EXEC_ERROR;
  }
  fatalExit_ = &exit;
  const duk_int_t result = duk_safe_call(context_, function, udata, 0, nrets);
  fatalExit_ = nullptr;
  return result;
}

bool DuktapeHeap::Checkpoint() noexcept {
  if (!kRewindVerified || !context_ || fatalExit_ || blocks_) return false;
  auto* kept = static_cast<std::byte*>(std::realloc(kept_, arenaUsed_));
  if (!kept) return false;
  kept_ = kept;
  std::memcpy(kept_, arena_, arenaUsed_);
  keptArenaUsed_ = arenaUsed_;
  keptBytesInUse_ = bytesInUse_;
  return true;
}

bool DuktapeHeap::Rewind() noexcept {
  if (!context_ || fatalExit_ || !kept_) return false;
  ReleaseBlocksOutsideArena();
  std::memcpy(arena_, kept_, keptArenaUsed_);
  arenaUsed_ = keptArenaUsed_;
  bytesInUse_ = keptBytesInUse_;
  return true;
}

void* DuktapeHeap::Allocate(void* udata, duk_size_t size) noexcept {
  auto* heap = static_cast<DuktapeHeap*>(udata);
  if (size == 0) return nullptr;
  if (heap->bytesInUse_ > heap->memoryCeiling_ || size > heap->memoryCeiling_ - heap->bytesInUse_)
    return nullptr;
  if (void* cut = heap->AllocateFromArena(size)) return cut;
  auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (!block) return nullptr;
  block->size = size;
  heap->Link(block);
  return block + 1;
}

void* DuktapeHeap::Reallocate(void* udata, void* pointer, duk_size_t size) noexcept {
  auto* heap = static_cast<DuktapeHeap*>(udata);
  if (!pointer) return Allocate(udata, size);
  if (size == 0) {
    Free(udata, pointer);
    return nullptr;
  }
  if (heap->InArena(pointer)) {
    auto* cut = static_cast<ArenaBlock*>(pointer) - 1;
    if (size <= cut->size) {
      heap->bytesInUse_ -= cut->size - size;
      cut->size = size;
      return pointer;
    }
    // As for a block outside the arena, its own room counts as free for its successor.
    heap->bytesInUse_ -= cut->size;
    void* moved = Allocate(udata, size);
    heap->bytesInUse_ += cut->size;
    if (!moved) return nullptr;
    std::memcpy(moved, pointer, cut->size);
    Free(udata, pointer);
    return moved;
  }
  Block* block = static_cast<Block*>(pointer) - 1;
  const std::size_t others = heap->bytesInUse_ - block->size;
  if (size > heap->memoryCeiling_ || others > heap->memoryCeiling_ - size) return nullptr;
  heap->Unlink(block);
  auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
  if (!moved) {
    // realloc left the old block as it was.
    heap->Link(block);
    return nullptr;
  }
  moved->size = size;
  heap->Link(moved);
  return moved + 1;
}

void DuktapeHeap::Free(void* udata, void* pointer) noexcept {
  if (!pointer) return;
  auto* heap = static_cast<DuktapeHeap*>(udata);
  if (heap->InArena(pointer)) {
    heap->bytesInUse_ -= (static_cast<ArenaBlock*>(pointer) - 1)->size;
    return;
  }
  Block* block = static_cast<Block*>(pointer) - 1;
  heap->Unlink(block);
  std::free(block);
}

void DuktapeHeap::OnFatal(void* udata, const char* /*message*/) noexcept {
  auto* heap = static_cast<DuktapeHeap*>(udata);
  if (heap && heap->fatalExit_) std::longjmp(*heap->fatalExit_, 1);
  // Outside SafeCall (creation, destruction) there is no state to return to.
  std::abort();
}

void DuktapeHeap::Link(Block* block) noexcept {
  block->previous = nullptr;
  block->next = blocks_;
  if (blocks_) blocks_->previous = block;
  blocks_ = block;
  bytesInUse_ += block->size;
}

void DuktapeHeap::Unlink(Block* block) noexcept {
  if (block->previous)
    block->previous->next = block->next;
  else
    blocks_ = block->next;
  if (block->next) block->next->previous = block->previous;
  bytesInUse_ -= block->size;
}

void DuktapeHeap::ReleaseBlocksOutsideArena() noexcept {
  while (blocks_) {
    Block* block = blocks_;
    blocks_ = block->next;
    bytesInUse_ -= block->size;
    std::free(block);
  }
}

void DuktapeHeap::ReleaseAllBlocks() noexcept {
  ReleaseBlocksOutsideArena();
  std::free(arena_);
  std::free(kept_);
  arena_ = kept_ = nullptr;
  arenaSize_ = arenaUsed_ = keptArenaUsed_ = 0;
  bytesInUse_ = keptBytesInUse_ = 0;
}

void* DuktapeHeap::AllocateFromArena(std::size_t size) noexcept {
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  const std::size_t left = arenaSize_ - arenaUsed_;
  if (size > left) return nullptr;
  const std::size_t taken = sizeof(ArenaBlock) + ((size + kAlign - 1) & ~(kAlign - 1));
  if (taken > left) return nullptr;
  auto* cut = reinterpret_cast<ArenaBlock*>(arena_ + arenaUsed_);
  arenaUsed_ += taken;
  cut->size = size;
  bytesInUse_ += size;
  return cut + 1;
}

bool DuktapeHeap::InArena(const void* pointer) const noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  const auto begin = reinterpret_cast<std::uintptr_t>(arena_);
  return address - begin < arenaSize_;
}

}  // namespace zendra
