#pragma once
// Blocks for the short-lived objects that come and go by the thousand (coroutine frames, a board's
// pieces): they come from per-thread free lists of a few size classes, so that most of them reuse
// a block freed a moment before instead of asking the heap. A block may be freed on any thread;
// the sanitizer builds use plain new, so that they see every block.

#include <cstddef>

namespace host {

void* AllocateSmallBlock(std::size_t size);
void FreeSmallBlock(void* block, std::size_t size) noexcept;

// The same blocks for a container whose room comes and goes as often (a list of a size that a
// short-lived object reserves for itself).
template <class T>
struct SmallBlockAllocator {
    using value_type = T;
    SmallBlockAllocator() = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateSmallBlock(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { FreeSmallBlock(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace host
