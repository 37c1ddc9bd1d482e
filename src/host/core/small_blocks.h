#pragma once
// Blocks for the short-lived objects that come and go by the thousand (coroutine frames, a board's
// pieces, its lists of tiles): they come from per-thread free lists of a few size classes, so that
// most of them reuse a block freed a moment before instead of asking the heap. A block may be freed
// on any thread; the sanitizer builds use plain new, so that they see every block. Taking a block
// from its list and putting one back are in line; only the heap is asked out of line.

#include <cstddef>
#include <cstdint>
#include <new>

namespace host {

namespace detail {

// 64 bytes a class; blocks up to 1 KiB are pooled, up to 256 of each class. A pooled block starts
// on a cache line, so an object of two lines (a plain piece) is read in two, not three.
inline constexpr std::size_t kBlockClass = 64;
inline constexpr std::align_val_t kBlockAlignment{64};
inline constexpr std::size_t kBlockClasses = 16;
inline constexpr std::uint32_t kKeptBlocks = 256;

struct PooledBlock {
    PooledBlock* next;
};

// Constant-initialised and trivially destroyed, so that the paths in line reach it without the
// thread's lazy initialisation check. A list counts as full until the thread arms the freeing of
// its lists as it ends (by the first block it takes from the heap) and again once that has run, so
// a free block is kept only while that is due to free it: the one check of a free covers both.
struct BlockPool {
    PooledBlock* free[kBlockClasses] = {};
    std::uint32_t count[kBlockClasses] = {};

    constexpr BlockPool() {
        for (auto& kept : count)
            kept = kKeptBlocks;
    }
};
extern constinit thread_local BlockPool blockPool;

constexpr std::size_t BlockClass(std::size_t size) noexcept {
    return (size + kBlockClass - 1) / kBlockClass;
}

// A block of a class whose list is empty (or too large for one), from the heap.
void* AllocateBlockFromHeap(std::size_t size);
// A block freed to a full list (or too large for one), back to the heap; `size` as it was asked.
void FreeBlockToHeap(void* block, std::size_t size) noexcept;

}  // namespace detail

inline void* AllocateSmallBlock(std::size_t size) {
#ifndef GF_SANITIZE
    const std::size_t index = detail::BlockClass(size);
    if (index < detail::kBlockClasses) [[likely]] {
        detail::BlockPool& pool = detail::blockPool;
        if (detail::PooledBlock* block = pool.free[index]) [[likely]] {
            pool.free[index] = block->next;
            --pool.count[index];
            return block;
        }
    }
#endif
    return detail::AllocateBlockFromHeap(size);
}

inline void FreeSmallBlock(void* block, std::size_t size) noexcept {
#ifndef GF_SANITIZE
    const std::size_t index = detail::BlockClass(size);
    if (index < detail::kBlockClasses) [[likely]] {
        detail::BlockPool& pool = detail::blockPool;
        if (pool.count[index] < detail::kKeptBlocks) [[likely]] {
            pool.free[index] = new (block) detail::PooledBlock{pool.free[index]};
            ++pool.count[index];
            return;
        }
    }
#endif
    detail::FreeBlockToHeap(block, size);
}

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
