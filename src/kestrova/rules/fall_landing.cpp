#include "kestrova/rules/fall_landing.h"

#include <algorithm>
#include <cassert>

#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/play_game_controller.h"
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

// A creator tile that makes only landing pieces, and nothing else on it that would leave with them.
bool MakesLandingPieces(IPlayGameController& controller, const Tile& tile) {
    const auto held = tile.Entities().Sorted();
    return held.size() == 1 && held.front()->IsCreator() && held.front()->MakesLandingPieces(controller);
}

}  // namespace

[[gnu::always_inline]] inline bool FallLanding::Classify(const Tile& tile, bool top, Kind& kind) {
    if (tile.IsLocked() || tile.IsLockedDrop() || tile.IsLockedFlyAway()) {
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
        // tile that neither moves nor takes a piece.
        kind = Kind::Stop;
        return top && !moves;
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
    // The kept answers first: no creator, nothing that moves by its state or covers several tiles.
    if (held.AnyCreator() || held.AnyMobilityChanges() || held.AnyRect() || !held.Piece()) return false;
    // Most tiles hold their piece alone, which moves as its tile does; nothing on the board
    // validates itself (the state asks before it plans).
    if (held.Sorted().size() == 1) {
        assert(held.Piece()->FallsOnly());
        return true;
    }
    return OnlyFallingPiece(tile);
}

int FallLanding::Plan(IPlayGameController& controller, const DropRegions& regions) {
    chains_.clear();
    chainEnds_.clear();
    stretches_.clear();
    spawns_.clear();
    int passes = 0;
    bool lands = true;
    regions.ForEachWalkingChain([&](std::span<const std::uint32_t> chain) {
        if (!lands) return;
        const auto first = static_cast<std::uint32_t>(chains_.size());
        for (const std::uint32_t place : chain) {
            Step& step = chains_.emplace_back(Step{&regions.WalkStep(place), place, Kind::Stop});
            if (!Classify(*step.tile, place == chain.back(), step.kind)) {
                lands = false;
                return;
            }
        }
        chainEnds_.push_back(static_cast<std::uint32_t>(chains_.size()));
        lands = PlanChain(controller, first, chainEnds_.back(), passes);
    });
    if (!lands) return kRefused;
    // A fed stretch has its creator make a piece on each of its first passes, at the step of the
    // walk where its top tile takes it; the passes make them pass by pass, each in the walk's order.
    for (std::uint32_t at = 0; at < stretches_.size(); ++at) {
        const Stretch& stretch = stretches_[at];
        if (!stretch.creator) continue;
        const std::uint32_t top = chains_[stretch.bottom + stretch.count - 1].place;
        for (std::uint32_t pass = 1; pass <= stretch.open; ++pass)
            spawns_.push_back({static_cast<int>(pass), top, at});
    }
    std::sort(spawns_.begin(), spawns_.end(), [](const Spawn& a, const Spawn& b) {
        return a.pass != b.pass ? a.pass < b.pass : a.step < b.step;
    });
    return passes;
}

bool FallLanding::PlanChain(IPlayGameController& controller, std::uint32_t first, std::uint32_t last,
                            int& passes) {
    for (std::uint32_t at = first; at < last;) {
        if (chains_[at].kind == Kind::Stop) {
            ++at;
            continue;
        }
        // The stretch from here up to the next stop or wall.
        Stretch stretch;
        stretch.bottom = at;
        while (at + 1 < last && chains_[at + 1].kind != Kind::Stop &&
               !HasWall(*chains_[at + 1].tile, *chains_[at].tile))
            ++at;
        const std::uint32_t top = at++;
        stretch.count = top - stretch.bottom + 1;
        std::uint32_t longestFall = 0;  // the highest piece's: the open tiles below it
        for (std::uint32_t i = 0; i < stretch.count; ++i) {
            if (chains_[stretch.bottom + i].kind == Kind::Open) {
                if (stretch.open++ == 0) stretch.received = i;
                continue;
            }
            ++stretch.pieces;
            longestFall = stretch.open;
            stretch.reached = i;
        }
        int stretchPasses = static_cast<int>(longestFall);
        const bool fed = top + 1 < last && chains_[top + 1].tile->HasCreator() &&
                         !HasWall(*chains_[top + 1].tile, *chains_[top].tile);
        if (fed && stretch.open > 0) {
            if (!MakesLandingPieces(controller, *chains_[top + 1].tile)) return false;
            stretch.creator = chains_[top + 1].tile;
            stretch.reached = stretch.count;
            stretchPasses = static_cast<int>(stretch.open);
        }
        if (stretchPasses == 0) continue;
        passes = std::max(passes, stretchPasses);
        stretches_.push_back(stretch);
    }
    return true;
}

void FallLanding::Land(IPlayGameController& controller, DropRegions& regions) {
    // The pieces keep their order and come to rest from the bottom of their stretch up: below a
    // piece, every tile is open or left by a piece moved before it.
    for (const Stretch& stretch : stretches_) {
        std::uint32_t rest = stretch.bottom;
        for (std::uint32_t at = stretch.bottom; at < stretch.bottom + stretch.count; ++at) {
            if (chains_[at].kind != Kind::Piece) continue;
            if (at != rest) {
                Tile& from = *chains_[at].tile;
                from.MoveEntityTo(host::RefOf(from.Piece()), *chains_[rest].tile);
            }
            ++rest;
        }
    }
    // The new pieces, each asked of its creator (its tile's only entity) for the stretch's top tile
    // as the pass would. Nothing else acts between them, so the colour strategy may hold its draws.
    struct HeldDraws {
        ICreatorColorStrategy* strategy;
        ~HeldDraws() {
            if (strategy) strategy->LetGoOfDraws();
        }
    };
    ICreatorColorStrategy* strategy =
        spawns_.empty() ? nullptr : controller.Initializer().CreatorColorStrategy();
    const HeldDraws held{strategy && strategy->HoldDraws(controller) ? strategy : nullptr};
    for (const Spawn& spawn : spawns_) {
        const Stretch& stretch = stretches_[spawn.stretch];
        Tile& top = *chains_[stretch.bottom + stretch.count - 1].tile;
        Entity& creator = *stretch.creator->Entities().Sorted().front();
        host::Ref<Entity> made = creator.GetOrCreateCanMoveEntity(controller, *stretch.creator, &top, true);
        assert(made && made->FallsOnly() && made->GetLayer() == Layer::PIECE &&
               "a landing creator made other than a piece that only falls");
        chains_[stretch.bottom + stretch.pieces + static_cast<std::uint32_t>(spawn.pass) - 1]
            .tile->AddOrUpdateEntity(std::move(made));
    }
    // Every tile a piece came to on the way, as the view-less fall marks it; the pieces stand at
    // the stretch's bottom, the open tiles above them.
    for (const Stretch& stretch : stretches_) {
        const std::uint32_t filled = stretch.pieces + (stretch.creator ? stretch.open : 0);
        for (std::uint32_t at = 0; at < stretch.count; ++at)
            chains_[stretch.bottom + at].kind = at < filled ? Kind::Piece : Kind::Open;
        for (std::uint32_t at = stretch.bottom + stretch.received; at < stretch.bottom + stretch.reached;
             ++at) {
            Tile& tile = *chains_[at].tile;
            tile.SetLastDropFromTile(chains_[at + 1].tile);
            tile.SetChecked(true);
            regions.NoteDrop(tile);
        }
    }
}

}  // namespace kestrova
