#pragma once
// Falls that land in one pass. A drop pass moves every falling piece one tile and has each creator
// make at most one new piece, so a fall of n tiles takes n passes, one a frame. Where nothing but
// those passes acts on the board until the fall is over (no view shows the steps, no routine of
// the board wakes, nothing matches between the passes, nothing that validates itself reads the
// falling tiles), what the board holds
// between them is seen by no one, and the first pass may do the work of all of them: each piece
// moves straight to where it comes to rest, and the creators make the new pieces in the order the
// passes would (pass by pass, each pass in the walk's order), each placed where it comes to rest.
// The frames of the other passes still go by, each a pass that moved pieces, so the board settles
// on the same frame, and the draws, their order and what the board holds at each draw stay as they
// were.
//
// Rules:
// - Every region that walks this pass is a straight chain (DropRegions::WalksStraightChains), and
//   each of its tiles above its resting foot (below) takes a piece (open), holds one piece that only falls
//   (Entity::FallsOnly), or stops the fall (it neither moves nor takes one; so does a passage at a chain's
//   top, which nothing feeds, and a tile held only by splashes' one-frame holds that stops the fall once they
//   let it go: nothing else wakes then), or is an empty passage below the chain's top. Another
//   lock, a passage that holds a piece, a multi-tile piece, one whose mobility changes by its state
//   otherwise than by hits (a moving one that switches only when hit falls as a piece), a tile open
//   and moving at once, or a creator that is not sure to make landing pieces
//   (Entity::MakesLandingPieces) anywhere leaves the whole pass to the step-by-step walk: a
//   landing in some regions and steps in others would draw the new pieces out of order.
// - A chain's resting foot (DropRegions::RestingFoot: pieces that can move, from its bottom up,
//   that the last walk or landing left with no piece waited for and that nothing marked since)
//   stands as it is through the passes, which leave it out of their walks: the plan starts above
//   it, whatever its tiles hold, and an entity that validates itself may read them.
// - Along a chain the pieces between two stops (a tile that stops the fall, a wall, the chain's
//   ends) fall as one stretch: each pass every piece with an open tile below it in its stretch
//   falls one tile, and a creator over the stretch makes a piece while any tile of it is open. So
//   the pieces come to rest at the stretch's bottom in their order, the new ones above them, and
//   the stretch takes as many passes as its longest fall (a fed one as many as its open tiles).
// - A stretch with a passage is played pass by pass by the walk's drop counts (a passage takes a
//   piece only while a tile below it wants one, and no piece rests in it), then carried out as the
//   others: each piece moved once, to where it comes to rest. A stretch standing on a held tile
//   with a passage in it is refused: what the held tile passes up is the lower walk's.
// - What the landing leaves is what the last pass would: the pieces and marks of every tile a
//   piece came to (checked, its last source the tile that feeds it). A walk of the landed chains
//   would find nothing to move: the pass sets their drop counts from what each tile holds as they
//   rest (ForEachRestedChain) instead, and so it does for chains where nothing falls.
// - A tap taken while the frames go by finds the pieces landed.

#include <cstdint>
#include <span>
#include <vector>

#include "kestrova/contracts/fwd.h"
#include "kestrova/rules/drop_regions.h"

namespace kestrova {

class LandingCreators;

class FallLanding {
  public:
    FallLanding() = default;
    // A copy (a cloned state's) starts with no plan: a plan names the tiles of its own board.
    FallLanding(const FallLanding&) {}
    FallLanding& operator=(const FallLanding&) { return *this; }

    static constexpr int kRefused = -1;

    // Plans the falls of the regions that walk this pass: answers how many passes the walk would
    // take over them (0 where nothing falls), or kRefused where they cannot land at once.
    int Plan(IPlayGameController& controller, const DropRegions& regions);
    // Carries the plan out: moves and makes the pieces, marks the tiles as the passes would, and
    // tells `regions` of each drop.
    void Land(IPlayGameController& controller, DropRegions& regions);

    // A passage lets pieces through without keeping one; a plan carried out leaves it a stop.
    enum class Kind : std::uint8_t { Open, Piece, Stop, Passage };
    // A tile of a chain: its place in the walk and what it holds.
    struct Step {
        Tile* tile;
        std::uint32_t place;
        Kind kind;
    };
    // A planned chain: its region, and the steps of its resting foot (DropRegions::RestingFoot),
    // which the plan takes as they stand and lists no further, each a piece that can move with no
    // count and no source; `footTop` is the foot's last tile (null for none).
    struct Chain {
        std::uint32_t end;  // where its steps above the foot end in chains_
        std::uint32_t region;
        std::uint32_t foot;
        const Tile* footTop;
    };
    // Calls `each` with every planned chain and its tiles above its foot, bottom up, each as it
    // holds once the plan is carried out (or, with nothing to fall, as it stands).
    template <class Each>
    void ForEachRestedChain(Each&& each) const {
        std::uint32_t first = 0;
        for (const Chain& chain : plannedChains_) {
            each(chain, std::span<const Step>(chains_).subspan(first, chain.end - first));
            first = chain.end;
        }
    }

  private:
    // A stretch of a chain between two stops, whose pieces fall.
    struct Stretch {
        std::uint32_t bottom = 0;     // its first tile in chains_
        std::uint32_t count = 0;      // its tiles, bottom up
        std::uint32_t pieces = 0;     // the pieces in it
        std::uint32_t open = 0;       // its open tiles
        std::uint32_t received = 0;   // from its bottom: the first tile a piece comes to
        std::uint32_t reached = 0;    // from its bottom: the tile after the last a piece comes to
        Tile* creator = nullptr;      // the tile over it whose creator fills it, if any
        std::uint32_t passages = 0;   // its passages: such a stretch is planned pass by pass
        std::uint32_t firstMove = 0;  // with passages: its pieces' moves in passMoves_
        std::uint32_t moves = 0;
    };
    // A new piece the passes would make: on which pass, at which step of the walk, for which stretch.
    struct Spawn {
        int pass = 0;
        std::uint32_t step = 0;
        std::uint32_t stretch = 0;
        std::uint32_t at = 0;  // the step in chains_ where it comes to rest
    };
    struct Move {
        std::uint32_t from;  // steps in chains_
        std::uint32_t to;
    };

    std::uint32_t TopStep(const Stretch& stretch) const {
        return chains_[stretch.bottom + stretch.count - 1].place;
    }
    // Sorts a chain's tiles (its places in the walk, bottom up) into kinds and stretches; false
    // where it cannot land.
    bool PlanChain(LandingCreators& creators, const DropRegions& regions, std::size_t region,
                   std::span<const std::uint32_t> chain, int& passes);
    // Ends a stretch at its `top` tile: fed by the creator on `above` (the chain's next tile, if
    // any) where one reaches it; kept where something falls. False where the creator cannot land.
    bool CloseStretch(LandingCreators& creators, Stretch stretch, std::uint32_t longestFall, Tile* above,
                      const Tile& top, int& passes);
    // The same for a stretch with a passage, played pass by pass by the walk's counts.
    bool PlanPassing(LandingCreators& creators, Stretch& stretch, Tile* above, const Tile& top, int& passes);
    // Whether the tile holds one plain piece alone, in sight and unlocked: a piece of its stretch.
    static bool PlainPiece(const Tile& tile);
    // `top`: the tile is its chain's last, which nothing feeds.
    static bool Classify(const Tile& tile, bool top, Kind& kind);
    // The same for a tile's entities, its locks aside.
    static bool ClassifyUnlocked(const Tile& tile, bool top, Kind& kind);

    std::vector<Step> chains_;              // the walking chains' tiles, chain by chain, bottom up,
                                            // up to the last chain's end (beyond it an older plan's)
    std::vector<Chain> plannedChains_;      // each chain, where it ends in chains_
    std::vector<Stretch> stretches_;        // the stretches where something falls
    std::vector<std::uint32_t> fed_;        // the fed stretches in the order of their tops in the walk
    std::uint32_t rounds_ = 0;              // the passes on which the fed stretches take new pieces
    std::vector<Spawn> spawns_;             // or, with a passing stretch, every new piece, in the
                                            // order the passes make them
    std::vector<Move> passMoves_;           // the moves of the stretches with passages, bottom up
    std::vector<std::uint32_t> occupants_;  // a passing stretch's tiles as its plan plays it
    std::uint32_t chainFirst_ = 0;          // where the chain being planned starts in chains_
};

}  // namespace kestrova
