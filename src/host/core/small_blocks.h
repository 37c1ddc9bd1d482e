#pragma once
// Blocks for the short-lived objects that come and go by the thousand (coroutine frames, a board's
// pieces): they come from per-thread free lists of a few size classes, so that most of them reuse
// a block freed a moment before instead of asking the heap. A block may be freed on any thread;
// the sanitizer builds use plain new, so that they see every block.

#include <cstddef>

namespace host {

void* AllocateSmallBlock(std::size_t size);
void FreeSmallBlock(void* block, std::size_t size) noexcept;

}  // namespace host
