#include "kestrova/rules/fall_landing.h"

#include <algorithm>
#include <cassert>

#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// Whether the tile's piece is the only entity there that moves, and only falls.
bool OnlyFallingPiece(const Tile& tile) {
    const Entity* piece = tile.Piece();
    for (const Entity* entity : tile.Entities().Sorted())
        if (entity != piece && entity->CanMove()) return false;
    return piece->FallsOnly();
}

// Whether the tile's piece moves and is the only entity there that does, where what moves by its
// state keeps its answer until hit: the blocker that switches with every hit. No hit lands until
// a landed fall is over, so such a piece falls as one that only falls (a follower moves only while
// its step runs, which wakes on every frame). A kind that switches otherwise is not listed.
bool OnlyPieceHoldingItsMobility(const Tile& tile) {
    const Entity* piece = tile.Piece();
    for (const Entity* entity : tile.Entities().Sorted()) {
        if (entity->Has(EntityTrait::MobilityChanges) &&
            !dynamic_cast<const HitReactionMobilityChangeableBlockerPiece*>(entity))
            return false;
        if (entity != piece && entity->CanMove()) return false;
    }
    return piece->CanMove() && !piece->Has(EntityTrait::ValidatesItself) && !piece->AsRect();
}

// A creator tile that makes only landing pieces, and nothing else on it that would leave with them.
bool MakesLandingPieces(LandingCreators& creators, const Tile& tile) {
    const auto held = tile.Entities().Sorted();
    return held.size() == 1 && held.front()->IsCreator() && creators.MakeLandingPieces(*held.front());
}

}  // namespace

[[gnu::always_inline]] inline bool FallLanding::PlainPiece(const Tile& tile) {
    // Most of a chain's tiles hold one piece alone, in sight, under no lock: the piece blocks the
    // tile and moves as it does, and nothing else there acts.
    const EntityListWithCache& held = tile.Entities();
    if (held.HoldsOnlyFallingPiece() && tile.IsVisible() && tile.IsUnlocked()) {
        assert(!tile.CanPassThrough() && !tile.CanPlacePiece() && tile.CanMove() &&
               held.Piece()->FallsOnly());
        return true;
    }
    return false;
}

[[gnu::always_inline]] inline bool FallLanding::Classify(const Tile& tile, bool top, Kind& kind) {
    if (PlainPiece(tile)) {
        kind = Kind::Piece;
        return true;
    }
    const EntityListWithCache& held = tile.Entities();
    // Most of the rest are the tiles a match emptied, which take the next piece that comes.
    if (held.Empty() && tile.IsVisible() && !tile.HidesEntities() && tile.IsUnlocked()) {
        assert(!tile.CanPassThrough() && tile.CanPlacePiece() && !tile.CanMove());
        kind = Kind::Open;
        return true;
    }
    if (!tile.IsUnlocked()) {
        // A locked tile neither gives nor takes a piece, as one that stops the fall does. Where the
        // locks are splashes' holds, let go at the next tick with nothing else done, the tile is
        // the same stop after them if it stops the fall for what it holds.
        return tile.LockedOnlyBySplashHolds() && ClassifyUnlocked(tile, top, kind) && kind == Kind::Stop;
    }
    return ClassifyUnlocked(tile, top, kind);
}

[[gnu::always_inline]] inline bool FallLanding::ClassifyUnlocked(const Tile& tile, bool top, Kind& kind) {
    const auto& held = tile.Entities();
    const bool moves = tile.CanMove();
    if (tile.CanPassThrough()) {
        // Nothing ever comes to a passage at the top of its chain: it stops the fall like any
        // tile that neither moves nor takes a piece. Below the top, an empty passage lets pieces
        // through to where they are wanted.
        kind = top ? Kind::Stop : Kind::Passage;
        return !moves;
    }
    if (tile.CanPlacePiece()) {
        kind = Kind::Open;
        // A piece passing by would take the place of a piece that lets others onto its tile.
        return !moves && !held.AnyCreator() && !held.Piece();
    }
    if (!moves) {
        kind = Kind::Stop;
        return true;
    }
    kind = Kind::Piece;
    // The kept answers first: no creator, nothing that covers several tiles.
    if (held.AnyCreator() || held.AnyRect() || !held.Piece()) return false;
    // A kind that moves by its state lands only where nothing but what acts on it changes that.
    if (held.AnyMobilityChanges()) [[unlikely]]
        return OnlyPieceHoldingItsMobility(tile);
    // Most tiles hold their piece alone, which moves as its tile does; nothing on the board
    // validates itself (the state asks before it plans).
    if (held.Sorted().size() == 1) {
        assert(held.Piece()->FallsOnly());
        return true;
    }
    return OnlyFallingPiece(tile);
}

int FallLanding::Plan(IPlayGameController& controller, const DropRegions& regions) {
    plannedChains_.clear();
    stretches_.clear();
    spawns_.clear();
    fed_.clear();
    rounds_ = 0;
    passMoves_.clear();
    int passes = 0;
    bool lands = true;
    LandingCreators creators(controller);
    regions.ForEachWalkingChain([&](std::size_t region, std::span<const std::uint32_t> chain) {
        if (lands) lands = PlanChain(creators, regions, region, chain, passes);
    });
    if (!lands) return kRefused;
    // A fed stretch has its creator make a piece on each of its first passes, at the step of the
    // walk where its top tile takes it; the passes make them pass by pass, each in the walk's order.
    // Each comes to rest above the pieces and the new pieces before it. So the fed stretches are
    // kept in the order of their tops in the walk, and the landing makes a piece for each in turn,
    // pass by pass, while it has open tiles left.
    for (std::uint32_t at = 0; at < stretches_.size(); ++at) {
        const Stretch& stretch = stretches_[at];
        if (!stretch.creator || stretch.passages > 0) continue;
        const std::uint32_t top = TopStep(stretch);
        auto place = fed_.end();
        while (place != fed_.begin() && TopStep(stretches_[*(place - 1)]) > top)
            --place;
        fed_.insert(place, at);
        rounds_ = std::max(rounds_, stretch.open);
    }
    if (spawns_.empty()) return passes;
    // A stretch with a passage planned its own, on passes of their own: all of them take one list,
    // in the passes' order.
    for (const std::uint32_t at : fed_) {
        const Stretch& stretch = stretches_[at];
        for (std::uint32_t pass = 1; pass <= stretch.open; ++pass)
            spawns_.push_back(
                {static_cast<int>(pass), TopStep(stretch), at, stretch.bottom + stretch.pieces + pass - 1});
    }
    fed_.clear();
    rounds_ = 0;
    std::sort(spawns_.begin(), spawns_.end(), [](const Spawn& a, const Spawn& b) {
        return a.pass != b.pass ? a.pass < b.pass : a.step < b.step;
    });
    return passes;
}

[[gnu::always_inline]] inline bool FallLanding::CloseStretch(LandingCreators& creators, Stretch stretch,
                                                             std::uint32_t longestFall, Tile* above,
                                                             const Tile& top, int& passes) {
    if (stretch.passages > 0) [[unlikely]]
        return PlanPassing(creators, stretch, above, top, passes);
    int stretchPasses = static_cast<int>(longestFall);
    if (stretch.open > 0 && above && above->HasCreator() && !HasWall(*above, top)) {
        if (!MakesLandingPieces(creators, *above)) return false;
        stretch.creator = above;
        stretch.reached = stretch.count;
        stretchPasses = static_cast<int>(stretch.open);
    }
    if (stretchPasses == 0) return true;
    passes = std::max(passes, stretchPasses);
    stretches_.push_back(stretch);
    return true;
}

bool FallLanding::PlanPassing(LandingCreators& creators, Stretch& stretch, Tile* above, const Tile& top,
                              int& passes) {
    // The walk's own counts decide what a passage lets through: each tile passes up the count of
    // the tiles below it that still want a piece; an open tile that takes none wants one more, a
    // passage takes a piece only while some tile below wants one, and one that holds a piece on its
    // way asks one less. So the stretch is played pass by pass, bottom up, as the walk would.
    // A stretch over a held tile may be asked for pieces by what waits below that tile, which
    // only a walk of the lower stretch would tell.
    if (stretch.bottom > chainFirst_) {
        const Step& under = chains_[stretch.bottom - 1];
        if (under.kind == Kind::Stop && under.tile->IsLocked() &&
            !HasWall(*chains_[stretch.bottom].tile, *under.tile))
            return false;
    }
    const bool fed = above && above->HasCreator() && !HasWall(*above, top);
    if (fed && !MakesLandingPieces(creators, *above)) return false;
    const std::uint32_t bottom = stretch.bottom;
    const std::uint32_t count = stretch.count;
    const auto index = static_cast<std::uint32_t>(stretches_.size());
    const auto firstSpawn = static_cast<std::uint32_t>(spawns_.size());
    constexpr std::uint32_t kNone = ~std::uint32_t{0};
    constexpr std::uint32_t kMade = 1u << 31;  // a new piece, by its order among the stretch's
    occupants_.assign(count, kNone);
    for (std::uint32_t i = 0; i < count; ++i)
        if (chains_[bottom + i].kind == Kind::Piece) occupants_[i] = bottom + i;
    std::uint32_t lowest = count;  // the tiles a piece comes to
    std::uint32_t highest = 0;
    int lastPass = 0;
    // A piece moves at most once a pass and only down: no plan takes more passes than this.
    const int limit = static_cast<int>(2 * count + 2);
    for (int pass = 1;; ++pass) {
        if (pass > limit) return false;
        bool moved = false;
        int wanted = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const bool passage = chains_[bottom + i].kind == Kind::Passage;
            if (occupants_[i] != kNone) {
                if (passage) --wanted;  // on its way: one piece fewer to come from above
                continue;
            }
            bool took = false;
            if (!passage || wanted >= 1) {
                if (i + 1 < count) {
                    if (occupants_[i + 1] != kNone) {
                        occupants_[i] = std::exchange(occupants_[i + 1], kNone);
                        took = true;
                    }
                } else if (fed) {
                    occupants_[i] = kMade | static_cast<std::uint32_t>(spawns_.size() - firstSpawn);
                    spawns_.push_back({pass, chains_[bottom + i].place, index, 0});
                    took = true;
                }
            }
            if (took) {
                moved = true;
                lowest = std::min(lowest, i);
                highest = std::max(highest, i);
                if (passage) --wanted;
            } else if (!passage) {
                ++wanted;
            }
        }
        if (!moved) break;
        lastPass = pass;
    }
    // What rests: a piece in every tile it came to last, none in a passage, which at rest stops
    // nothing and takes nothing, as a stop does.
    stretch.firstMove = static_cast<std::uint32_t>(passMoves_.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        Step& step = chains_[bottom + i];
        const std::uint32_t held = occupants_[i];
        if (step.kind == Kind::Passage) {
            if (held != kNone) return false;
            step.kind = Kind::Stop;
            continue;
        }
        step.kind = held == kNone ? Kind::Open : Kind::Piece;
        if (held == kNone) continue;
        if ((held & kMade) != 0)
            spawns_[firstSpawn + (held & ~kMade)].at = bottom + i;
        else if (held != bottom + i)
            passMoves_.push_back({held, bottom + i});
    }
    stretch.moves = static_cast<std::uint32_t>(passMoves_.size()) - stretch.firstMove;
    if (lastPass == 0) return true;
    if (fed) stretch.creator = above;
    stretch.received = lowest;
    stretch.reached = highest + 1;
    passes = std::max(passes, lastPass);
    stretches_.push_back(stretch);
    return true;
}

bool FallLanding::PlanChain(LandingCreators& creators, const DropRegions& regions, std::size_t region,
                            std::span<const std::uint32_t> chain, int& passes) {
    // The chain's resting foot (DropRegions::RestingFoot) stands as the last walk or landing left
    // it: pieces that can move, below every open tile, which a pass leaves out of its walk and no
    // fall moves, whatever they are. So the chain is planned from the tile above them.
    const auto foot =
        static_cast<std::uint32_t>(std::min<std::size_t>(regions.RestingFootOf(region), chain.size()));
#ifndef NDEBUG
    for (std::uint32_t i = 0; i < foot; ++i) {
        const Tile& tile = regions.WalkStep(chain[i]);
        assert(!tile.IsLocked() && !tile.IsLockedDrop() && !tile.CanPassThrough() && !tile.CanPlacePiece() &&
               tile.CanMove() && tile.DropCount() == 0 && !tile.HasDropFromTiles() &&
               "a chain's resting foot changed with no mark");
    }
#endif
    const Tile* const footTop = foot > 0 ? &regions.WalkStep(chain[foot - 1]) : nullptr;
    chain = chain.subspan(foot);
    // One walk up the chain sorts its tiles and closes each stretch at the tile above it: a stop,
    // a tile beyond a wall, or the chain's end.
    const std::uint32_t first = plannedChains_.empty() ? 0 : plannedChains_.back().end;
    chainFirst_ = first;
    const auto count = static_cast<std::uint32_t>(chain.size());
    // The steps are written over the last plan's: the list only grows, to the longest plan's.
    if (chains_.size() < first + count) chains_.resize(first + count);
    Step* const steps = chains_.data() + first;
    // The stretch under way is counted in locals and put together only where it closes.
    constexpr std::uint32_t kNone = ~std::uint32_t{0};
    std::uint32_t start = kNone;  // its first tile in the chain, or none under way
    std::uint32_t pieces = 0;
    std::uint32_t open = 0;
    std::uint32_t passages = 0;
    std::uint32_t received = 0;
    std::uint32_t reached = 0;
    std::uint32_t longestFall = 0;  // its highest piece's: the open tiles below it
    const Tile* below = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t place = chain[i];
        Tile& tile = regions.WalkStep(place);
        Kind kind;
        if (!Classify(tile, i + 1 == count, kind)) return false;
        steps[i] = {&tile, place, kind};
        if (start != kNone && (kind == Kind::Stop || HasWall(tile, *below))) {
            const Stretch stretch{.bottom = first + start,
                                  .count = i - start,
                                  .pieces = pieces,
                                  .open = open,
                                  .received = received,
                                  .reached = reached,
                                  .passages = passages};
            if (!CloseStretch(creators, stretch, longestFall, &tile, *below, passes)) return false;
            start = kNone;
        }
        below = &tile;
        if (kind == Kind::Stop) continue;
        if (start == kNone) {
            start = i;
            pieces = open = passages = received = reached = longestFall = 0;
        }
        if (kind == Kind::Piece) {
            ++pieces;
            // The plain pieces straight above it (most of a chain) join the stretch at one look
            // each: only the last of them says how far the stretch falls and where it is reached.
            while (i + 1 < count) {
                const std::uint32_t next = chain[i + 1];
                Tile& upper = regions.WalkStep(next);
                if (!PlainPiece(upper) || HasWall(upper, *below)) break;
                ++i;
                steps[i] = {&upper, next, Kind::Piece};
                ++pieces;
                below = &upper;
            }
            longestFall = open;
            reached = i - start;
        } else if (kind == Kind::Open) {
            if (open++ == 0) received = i - start;
        } else {
            ++passages;
        }
    }
    if (start != kNone) {
        const Stretch stretch{.bottom = first + start,
                              .count = count - start,
                              .pieces = pieces,
                              .open = open,
                              .received = received,
                              .reached = reached,
                              .passages = passages};
        if (!CloseStretch(creators, stretch, longestFall, nullptr, *below, passes)) return false;
    }
    plannedChains_.push_back({first + count, static_cast<std::uint32_t>(region), foot, footTop});
    return true;
}

void FallLanding::Land(IPlayGameController& controller, DropRegions& regions) {
    // The pieces keep their order and come to rest from the bottom of their stretch up: below a
    // piece, every tile is open or left by a piece moved before it. Each step takes its kind at rest
    // as the walk passes it (a stretch with a passage planned how it rests), and every tile a piece
    // comes to on the way is marked as the view-less fall marks it. A stretch lies in one chain, and
    // so in one region, which hears of its drops once.
    for (const Stretch& stretch : stretches_) {
        Step* const steps = chains_.data() + stretch.bottom;
        const auto markReached = [&](std::uint32_t at) __attribute__((always_inline)) {
            Tile& tile = *steps[at].tile;
            tile.SetLastDropFromTile(steps[at + 1].tile);
            tile.SetChecked(true);
        };
        if (stretch.received < stretch.reached) regions.NoteDrop(*steps[stretch.received].tile);
        if (stretch.passages > 0) [[unlikely]] {
            for (std::uint32_t at = stretch.firstMove; at < stretch.firstMove + stretch.moves; ++at)
                chains_[passMoves_[at].from].tile->MovePieceTo(*chains_[passMoves_[at].to].tile);
            for (std::uint32_t at = stretch.received; at < stretch.reached; ++at)
                markReached(at);
            continue;
        }
        const std::uint32_t filled = stretch.pieces + (stretch.creator ? stretch.open : 0);
        // Below the first open tile the pieces stay where they are, as do their kinds.
        std::uint32_t rest = stretch.received;
        for (std::uint32_t at = stretch.received; at < stretch.count; ++at) {
            if (at < stretch.reached) markReached(at);
            const bool piece = steps[at].kind == Kind::Piece;
            steps[at].kind = at < filled ? Kind::Piece : Kind::Open;
            if (!piece) continue;
            if (at != rest) steps[at].tile->MovePieceTo(*steps[rest].tile);
            ++rest;
        }
    }
    // The new pieces, each made by its creator (its tile's only entity) for the stretch's top tile
    // as the pass would. Nothing else acts between them, so the colour strategy may hold its draws.
    if (!spawns_.empty() || !fed_.empty()) {
        LandingPieceMaker pieces(controller);
        const auto make = [&](const Stretch& stretch, std::uint32_t at) __attribute__((always_inline)) {
            Tile& top = *chains_[stretch.bottom + stretch.count - 1].tile;
            Entity& creator = *stretch.creator->Entities().Sorted().front();
            host::Ref<Entity> made = pieces.Make(creator, *stretch.creator, top);
            assert(made && made->FallsOnly() && made->GetLayer() == Layer::PIECE &&
                   "a landing creator made other than a piece that only falls");
            chains_[at].tile->AddOrUpdateEntity(std::move(made));
        };
        for (std::uint32_t pass = 1; pass <= rounds_; ++pass) {
            for (const std::uint32_t index : fed_) {
                const Stretch& stretch = stretches_[index];
                if (pass <= stretch.open) make(stretch, stretch.bottom + stretch.pieces + pass - 1);
            }
        }
        for (const Spawn& spawn : spawns_)
            make(stretches_[spawn.stretch], spawn.at);
    }
}

}  // namespace kestrova
