#pragma once

#include <cstddef>
#include <memory>

#include "platform/script/duktape_heap.h"

namespace zendra {

// Making a heap costs about as much as reading a small document, and a program that reads
// each document in a new heap paid it every time. Heaps with the usual ceiling
// (kScriptMemoryCeiling) are made one ahead on a worker thread, and heaps no longer needed
// are given back there too, a moment after the caller's turn with them: while it waits for
// its next document rather than while it reads this one.

// A heap nobody has used; empty when the engine cannot start.
std::unique_ptr<DuktapeHeap> NewDuktapeHeap(std::size_t memoryCeiling) noexcept;

// Destroys the heap off the caller's way.
void RetireDuktapeHeap(std::unique_ptr<DuktapeHeap> heap) noexcept;

}  // namespace zendra
