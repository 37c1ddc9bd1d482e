#pragma once
// Same-colour groups. A group lists its tiles in the order they joined it and is shared by its
// members and by whoever holds it across a frame. The board keeps the groups that nothing holds
// any more (ColorGroupPool) and walks its next groups into them, so that regrouping a board that
// has played a while allocates nothing.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/small_blocks.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

// A group's tiles, in the order they joined it.
using GroupTiles = std::vector<Tile*, host::SmallBlockAllocator<Tile*>>;

// A tap's group outlives the regroup that would hand it back to the pool (the match it starts
// holds it), so one is made and freed at almost every move: the group and its list's room come
// from the thread's small blocks.
class ColorGroup : public host::Counted {
  public:
    static void* operator new(std::size_t size) { return host::AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { host::FreeSmallBlock(block, size); }

    bool Contains(const Tile* tile) const {
        return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
    }
    bool Add(Tile* tile) {
        if (Contains(tile)) return false;
        tiles.push_back(tile);
        return true;
    }
    std::size_t Count() const { return tiles.size(); }
    GroupTiles tiles;
    // Set for a group that the last regroup of the whole board built or kept (RegroupPlayingTiles);
    // a tile's own search and a regroup of part of the board leave it unset.
    bool wholeBoard = false;
};

using ColorGroupLink = host::Ref<ColorGroup>;

// The board's spare groups, each with the room its tiles took. A board that ends hands its spares
// to the thread's reserve (its tiles leave their groups first: `PlayGameController`'s release of
// its tiles), and a pool with none of its own takes from there, so that the boards one thread plays
// one after another (the solver, the level player) walk their groups into the same few blocks.
class ColorGroupPool {
  public:
    ColorGroupPool() = default;
    ColorGroupPool(const ColorGroupPool&) = delete;
    ColorGroupPool& operator=(const ColorGroupPool&) = delete;
    ~ColorGroupPool();

    // An empty group that nobody else holds.
    ColorGroupLink Take() {
        if (spares_.empty() && !TakeFromThread()) {
            ColorGroupLink group = host::MakeRef<ColorGroup>();
            group->tiles.reserve(kRoom);
            return group;
        }
        ColorGroupLink group = std::move(spares_.back());
        spares_.pop_back();
        group->tiles.clear();
        group->wholeBoard = false;
        return group;
    }
    // Keeps the group for a later Take once `group` is the last link to it; empties `group`.
    void Recycle(ColorGroupLink& group) {
        if (group && group->RefCount() == 1 && spares_.size() < kMaxSpares)
            spares_.push_back(std::move(group));
        group.Reset();
    }

  private:
    // Moves the thread's reserve into spares_, which is empty; false when the reserve holds none.
    bool TakeFromThread();

    // Room for the groups most boards make, so that a walk seldom grows one.
    static constexpr std::size_t kRoom = 32;
    // Enough for the groups of any board at once; a spare beyond it is let go.
    static constexpr std::size_t kMaxSpares = 512;
    std::vector<ColorGroupLink> spares_;
};

}  // namespace kestrova
