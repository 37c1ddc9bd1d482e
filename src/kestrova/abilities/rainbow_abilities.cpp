/*
 * Picks one colour, gathers the playing tiles that hold it, and hits those tiles or turns them
 * into specials that are then fired. Each ability's Run collects its tiles first and then waits on
 * the view, whose reports decide when a tile is hit, so effects land in step with the animation.
 * The converting abilities get two lists from a strategy, tiles to convert and tiles to hit, and
 * keep them as members that the run consumes as reports arrive. Callbacks hold counted references
 * to the ability and the board, because the view may call them long after Run has suspended. The
 * usability checks share the selection code with Run, random draws included.
 */
#include "kestrova/abilities/rainbow_abilities.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "kestrova/abilities/board_abilities.h"
#include "kestrova/abilities/paced_by_view.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/collections.h"
#include "kestrova/model/util/editor_logger.h"

namespace kestrova {

namespace {

// Gives nullopt both for a null entity and for one without a colour, so callers may pass Piece()
// unchecked. Compared with a plain ColorIndex, an empty result is simply unequal, which drops
// colourless pieces from the filters below.
std::optional<ColorIndex> ColourOf(const Entity* entity) {
    if (const IColor* colored = entity ? entity->AsColor() : nullptr) return colored->GetColor();
    return std::nullopt;
}

// A null tile, a missing piece, a piece without colour and a colour value below 0 all give false.
bool HasColourAtLeastZero(const Tile* tile) {
    const auto colour = tile ? ColourOf(tile->Piece()) : std::nullopt;
    return colour && colour->Value() >= 0;
}

// Compares by address, so a cloned tile with the same index does not count as contained.
bool Contains(const TileList& tiles, const Tile& tile) {
    return std::any_of(tiles.begin(), tiles.end(), [&](const auto& t) { return t.Get() == &tile; });
}

// Removes one entry and tells whether there was one. ConvertRun depends on that answer to tell the
// first report of a tile from the second, and a late one from both.
bool Take(TileList& tiles, const Tile& tile) {
    const auto found =
        std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.Get() == &tile; });
    if (found == tiles.end()) return false;
    tiles.erase(found);
    return true;
}

void WarnNoTiles() {
    if (EditorLogger::EnableLogWarning())
        EditorLogger::LogWarning("<color=yellow>Cannot found valid tiles</color>");
}

// One converting run paced by the view: convert tiles wait for two reports, hit tiles for one.
class ConvertRun final : public host::Counted {
  public:
    // Expects tiles that are already locked; it takes over the duty to unlock them but locks
    // nothing itself. A tile to convert sits both in locked_ and in the ability's convert list, a
    // tile to hit in locked_ alone.
    ConvertRun(host::Ref<RainbowConvertAbility> ability, host::Ref<IPlayGameController> controller,
               ColorIndex color, TileList locked)
        : ability_(std::move(ability)),
          controller_(std::move(controller)),
          color_(color),
          locked_(std::move(locked)) {}

    // The two lists act as the state of a tile. For a convert tile the first report takes it from
    // the convert list and converts it, the second takes it from locked_ and fires it, and a third
    // finds it in neither list and does nothing. A hit tile is fired on its first report.
    void Report(Tile& tile) {
        if (Take(ability_->affectedTilesForConvert, tile)) {
            Convert(*controller_, *ability_, tile, color_);  // stays locked until it is fired
            return;
        }
        if (!Take(locked_, tile)) return;  // already landed
        // The entry in locked_ is already gone, so this reference keeps the tile alive through the
        // unlock and the hit.
        host::Ref<Tile> keep = host::RefOf(&tile);
        // Unlocked before firing, so that the hit does not meet this run's own lock.
        keep->Unlock();
        Fire(*controller_, *ability_, *keep);
    }
    // What the view did not report: converted (if need be) and fired now.
    void LandRest() {
        // Each pass removes the front entry, which ends the loop. With locked_ = {A, B}, where A
        // is still to be converted and B is to be hit, A's first Report converts it and leaves it
        // in front, so the second Report fires it; B needs one Report only. A tile that was
        // converted but not yet fired also needs just one.
        while (!locked_.empty()) {
            // A copy, because Report erases the entry while the comparison after it still needs
            // the tile.
            host::Ref<Tile> next = locked_.front();
            Report(*next);
            if (!locked_.empty() && locked_.front() == next) Report(*next);
        }
    }
    // Gives the locks back without converting or firing anything. It serves the case where the
    // waiting coroutine is destroyed before the view has finished.
    void ReleaseLocks() {
        auto rest = std::move(locked_);
        for (auto& tile : rest)
            tile->Unlock();
    }

    // Static, so that Run can use it without a view and without a ConvertRun. The conversion is
    // started as a task of the board and not awaited here.
    static void Convert(IPlayGameController& controller, RainbowConvertAbility& ability, Tile& tile,
                        ColorIndex color) {
        host::Ref<Entity> special = ability.CreateEntity(controller, color);
        // Without a special the tile keeps its piece; it still sits in locked_ and is fired later
        // like the others.
        if (!special) return;
        special->OnCreateInGame(controller);
        controller.Tasks().Start(
            play_tile::Convert(tile, controller, special, color != ColorIndex::NO_COLOR));
    }
    // Takes the spread flag from the ability at the time of firing, so Run has to merge the spread
    // of its targets before the first report can come.
    static void Fire(IPlayGameController& controller, RainbowConvertAbility& ability, Tile& tile) {
        play_tile::HitWithValidator(tile, controller, HitType::RAINBOW_CONVERT, &ability, ability.hasSpread,
                                    host::MakeRef<DestroyPieceHitValidator>());
    }

  private:
    host::Ref<RainbowConvertAbility> ability_;
    host::Ref<IPlayGameController> controller_;
    ColorIndex color_;
    TileList locked_;
};

// The parameters are taken by value so that the coroutine frame owns them: ability, board and
// lists have to outlive the suspension at the view.
host::Task<> ConvertWithView(host::Ref<RainbowConvertAbility> ability,
                             host::Ref<IPlayGameController> controller, TileList targets, TileList all,
                             ColorIndex color) {
    for (const auto& tile : all)
        tile->Lock();
    // Gets a copy of the list, since `all` itself is moved into the view call below. The callback
    // shares ownership of the run, so a view that keeps the callback keeps the run too.
    auto run = host::MakeRef<ConvertRun>(ability, controller, color, all);
    // Covers the one exit that neither the handler nor the code after the wait sees: the frame
    // being destroyed while suspended. The tiles are then only unlocked, as no more hits should
    // start from a destructor.
    struct ReleaseOnDrop {
        ConvertRun* run;
        bool landed = false;
        ~ReleaseOnDrop() {
            if (!landed) run->ReleaseLocks();
        }
    } guard{run.Get()};
    try {
        co_await controller->View()->OnPrepareAbility(*ability, std::move(targets), std::move(all),
                                                      [run](Tile& tile) { run->Report(tile); });
    } catch (...) {
        // A failing animation must not swallow the effect, so the remaining tiles land before the
        // exception goes on. This works inside a handler because LandRest is an ordinary function;
        // a co_await would not be allowed here.
        guard.landed = true;
        run->LandRest();
        throw;
    }
    guard.landed = true;
    run->LandRest();
}

}  // namespace

// Strategies.

bool DefaultRainbowConvertStrategy::HasConvertTargetEntity(const Tile& tile) {
    // Looks at the kind only; colour and lock state are tested by the callers.
    return tile.HasEntity(EntityIndex::NORMAL_PIECE) || tile.HasEntity(EntityIndex::CHAMELEON_PIECE);
}

std::optional<TileList> DefaultRainbowConvertStrategy::GetAffectedTilesForConvert(
    IPlayGameController& controller, ColorIndex color) {
    // Nullopt and an empty list mean different things to AnyColourHasTiles: nullopt ends its
    // search, while an empty list sends it on to the next colour.
    if (color.Value() < 0) return std::nullopt;
    TileList tiles;
    for (const auto& tile : controller.PlayingTiles())
        if (HasConvertTargetEntity(*tile) && !tile->PreventMatch() && tile->FlyAwayCount() == 0 &&
            ColourOf(tile->Piece()) == color)
            tiles.push_back(tile);
    return tiles;
}

// The same filter as for converting, but with the kind test negated, so a tile cannot be in both
// lists. A class that overrides HasConvertTargetEntity moves tiles from one list to the other
// without touching either method.
std::optional<TileList> DefaultRainbowConvertStrategy::GetAffectedTilesForHit(IPlayGameController& controller,
                                                                              ColorIndex color) {
    if (color.Value() < 0) return std::nullopt;
    TileList tiles;
    for (const auto& tile : controller.PlayingTiles())
        if (!HasConvertTargetEntity(*tile) && !tile->PreventMatch() && tile->FlyAwayCount() == 0 &&
            tile->Piece() && ColourOf(tile->Piece()) == color)
            tiles.push_back(tile);
    return tiles;
}

ColorIndex DefaultRainbowConvertStrategy::PickColor(IPlayGameController& controller,
                                                    const std::vector<ColorIndex>* excludeColors) {
    return controller.CalculateRandomColor(excludeColors);
}

ColorIndex PickMostColorRainbowConvertStrategy::PickColor(IPlayGameController& controller,
                                                          const std::vector<ColorIndex>* excludeColors) {
    // A small list instead of a map, because the order of first appearance decides ties.
    std::vector<std::pair<ColorIndex, int>> counts;  // in order of first appearance
    for (const auto& tile : controller.PlayingTiles()) {
        // The ColourOf test also proves that Piece() is not null, which the next line relies on.
        if (!HasConvertTargetEntity(*tile) || tile->PreventMatch() || !ColourOf(tile->Piece())) continue;
        const ColorIndex color = tile->Piece()->GetColor();
        if (color == ColorIndex::NONE || color == ColorIndex::NO_COLOR) continue;
        if (excludeColors &&
            std::find(excludeColors->begin(), excludeColors->end(), color) != excludeColors->end())
            continue;
        auto found =
            std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == color; });
        if (found == counts.end())
            counts.emplace_back(color, 1);
        else
            ++found->second;
    }
    // The qualified name calls the base version directly; an unqualified call would dispatch back
    // to this override and recurse without end.
    if (counts.empty()) return DefaultRainbowConvertStrategy::PickColor(controller, excludeColors);
    // Stable, so equal counts keep their board order and the result is repeatable. With counts of
    // 4, 7 and 7 in order of appearance, the second colour wins over the third.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts.front().first;
}

// The rainbow lock test is what lets the sweep below come to an end: a tile that was handed out
// and then locked is passed over next time.
bool DefaultRainbowConvertStrategy::CanAffectTile(const Tile& tile, ColorIndex) {
    if (!tile.IsVisible() || tile.Entities().Empty() || tile.FlyAwayCount() != 0 || tile.IsLockedRainbow())
        return false;
    // One blocking entity on any layer rules the tile out, not just a blocking piece.
    for (const auto& entity : tile.Entities())
        if (entity->PreventMatch()) return false;
    const Entity* piece = tile.Piece();
    return piece && ColourOf(piece) && piece->GetMatchState() != MatchState::DESTROYED;
}

// Returns a generator that yields one tile a call. It holds a counted reference to the board but
// only a plain pointer to this strategy, so the strategy has to outlive it. Without a convertPiece
// it yields convertible tiles alone.
AffectedTileSource DefaultRainbowConvertStrategy::EnumerateAffectedTiles(IPlayGameController& controller,
                                                                         host::Ref<Entity> convertPiece,
                                                                         ColorIndex searchColor) {
    struct Sweep {
        host::Ref<IPlayGameController> controller;
        host::Ref<Entity> convertPiece;
        ColorIndex color;
        // Index of the next tile to look at. An index rather than an iterator, since the board may
        // change between two calls.
        std::size_t next = 0;
        // Tiles yielded in the current sweep, not in total.
        int found = 0;
        bool started = false;
    };
    // Shared state, so copies of the returned std::function advance one common sweep instead of
    // each starting over.
    auto sweep = std::make_shared<Sweep>(
        Sweep{host::Ref<IPlayGameController>(&controller), std::move(convertPiece), searchColor});
    return [this, sweep]() -> std::optional<std::pair<host::Ref<Tile>, bool>> {
        // The check waits for the first call instead of running at creation. As `started` stays
        // false after a throw, a further call throws again.
        if (!sweep->started) {
            if (sweep->color.Value() < 0)
                throw std::out_of_range("searchColor=" + std::to_string(sweep->color.Value()));
            sweep->started = true;
        }
        for (;;) {
            // Fetched anew for each sweep and each call, because the consumer changes the board in
            // between.
            const TileList& tiles = sweep->controller->PlayingTiles();
            while (sweep->next < tiles.size()) {
                host::Ref<Tile> tile = tiles[sweep->next++];
                if (!CanAffectTile(*tile, sweep->color)) continue;
                // Dereferenced unchecked: CanAffectTile has just made sure of a coloured piece. An
                // override of it has to keep that promise.
                const ColorIndex colour = *ColourOf(tile->Piece());
                if (HasConvertTargetEntity(*tile)) {
                    // A convertible tile of another colour ends here and is not considered for the
                    // second case.
                    if (colour != sweep->color) continue;
                    ++sweep->found;
                    return std::pair{tile, true};
                }
                // The tile already holds the kind of special that the others are turned into, so
                // it is yielded with false: to be fired, not converted. A colourless one joins
                // whatever the search colour is.
                if (sweep->convertPiece && tile->Piece()->Index() == sweep->convertPiece->Index() &&
                    (colour == ColorIndex::NO_COLOR || colour == sweep->color)) {
                    ++sweep->found;
                    return std::pair{tile, false};
                }
            }
            // If the first sweep yields three tiles and the second none, the fourth call restarts
            // at index 0, finds nothing and returns nullopt. Restarting picks up tiles that became
            // eligible meanwhile; a consumer that does not lock its tiles would get the same ones
            // again and again.
            if (sweep->found == 0) return std::nullopt;
            sweep->found = 0;
            sweep->next = 0;
        }
    };
}

// Rainbow on its own colour.

std::optional<TileList> RainbowHitAbility::GetAffectedTiles(IPlayGameController& controller,
                                                            const TileList& targets) const {
    // Nullopt says that the first target cannot start this ability; a present list holds the
    // matching tiles, which may include the target itself.
    if (targets.empty() || !targets[0]) return std::nullopt;
    const Entity* piece = targets[0]->Piece();
    const auto color = ColourOf(piece);
    if (!piece || !piece->CanMatch() || !color || color->Value() < 0) return std::nullopt;
    // Both sides of the comparison below are optionals, and two empty ones are equal. It is the
    // check above, which guarantees a colour, that keeps empty tiles and colourless pieces out.
    TileList tiles;
    for (const auto& tile : controller.PlayingTiles())
        if (!tile->PreventMatch() && ColourOf(tile->Piece()) == color) tiles.push_back(tile);
    return tiles;
}

// Unlike GetAffectedTiles, this also wants the target inside the current camera and at least one
// tile to hit.
bool RainbowHitAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    if (targets.empty() || !targets[0] || !controller.IsInsideCurrentCamera(*targets[0])) return false;
    if (!HasColourAtLeastZero(targets[0].Get())) return false;
    const auto affected = GetAffectedTiles(controller, targets);
    return affected && !affected->empty();
}

host::Task<> RainbowHitAbility::Run(IPlayGameController& controller, TileList targets) {
    // at() throws on an empty list, so the unchecked accesses that follow have a first element.
    tileOnActivated = targets.at(0).Get();
    // Stored in the ability because the callback reads it later, when the hits may already have
    // changed the target.
    spreads = targets[0]->CanInfectSpread();
    std::optional<TileList> affected = GetAffectedTiles(controller, targets);
    if (!affected || affected->empty()) co_return;
    // Lives in the coroutine frame: it holds until the paced wait is over, and is released as well
    // if the frame is destroyed.
    const ScopedTileLock first(*targets[0], ScopedTileLock::Kind::General);
    host::Ref<RainbowHitAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    co_await PaceByViewAndWait(controller, *this, &targets, std::move(*affected), [self, board](Tile& tile) {
        play_tile::Hit(tile, *board, HitType::RAINBOW, self.Get(), self->spreads);
    });
}

// Rainbow alone.

std::optional<ColorIndex> RainbowRandomAbility::PickColor(const TileList& matchableTiles,
                                                          IPlayGameController& controller) {
    // Taking the first of a shuffled list weights the colours by their tiles: with an even
    // shuffle, a colour on 6 of 9 tiles comes up twice as often as one on 3.
    const TileList order = Shuffle(matchableTiles, controller.Random()).ToVector();
    if (order.empty() || !order.front()->Piece()) return std::nullopt;
    return order.front()->Piece()->GetColor();
}

std::optional<TileList> RainbowRandomAbility::GetAffectedTiles(IPlayGameController& controller,
                                                               const TileList&) {
    // CanUseAbility comes through here too, so a mere usability check advances the board's random,
    // and the colour it saw need not be the one Run draws. An extra call shifts the draws that
    // follow.
    TileList matchable;
    for (const auto& tile : controller.PlayingTiles())
        if (!tile->PreventMatch() && tile->Piece() && tile->Piece()->GetColor().Value() >= 0 &&
            !tile->IsLockedRainbow())
            matchable.push_back(tile);
    if (matchable.empty()) return std::nullopt;
    const std::optional<ColorIndex> color = PickColor(matchable, controller);
    // An override of PickColor may return nullopt; the result is then an empty list, which Run
    // treats like finding no tile.
    TileList tiles;
    for (const auto& tile : matchable)
        if (color && tile->Piece()->GetColor() == *color) tiles.push_back(tile);
    return tiles;
}

// Only asks whether there is a matchable tile at all. With the PickColor above, the colour stems
// from one of those tiles, so a present list has at least one entry.
bool RainbowRandomAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]) &&
           GetAffectedTiles(controller, targets).has_value();
}

// The activation tile is recognised by the address that Run stored, so this depends on Run having
// set tileOnActivated first.
void RainbowRandomAbility::Activate(IPlayGameController& controller, Tile& target) {
    if (splashOnActivated && &target == tileOnActivated)
        play_tile::SendSplashHit(target, controller, HitType::RAINBOW, target.Piece(), this);
    else
        play_tile::Hit(target, controller, HitType::RAINBOW, this, spreads);
}

host::Task<> RainbowRandomAbility::Run(IPlayGameController& controller, TileList targets) {
    tileOnActivated = targets.at(0).Get();
    // The rainbow's own piece goes before the tiles are gathered, so it takes no part in the draw.
    // It is therefore used up even when no tile is found.
    targets[0]->DestroyEntity(Layer::PIECE, false, false);
    spreads = targets[0]->CanInfectSpread();
    std::optional<TileList> affected = GetAffectedTiles(controller, targets);
    if (!affected || affected->empty()) {
        WarnNoTiles();
        co_return;
    }
    const ScopedTileLock first(*targets[0], ScopedTileLock::Kind::Drop);
    host::Ref<RainbowRandomAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    co_await PaceByViewAndWait(
        controller, *this, &targets, std::move(*affected),
        [self, board](Tile& tile) { self->Activate(*board, tile); }, PaceLock::Drop);
}

// Rainbow with a coloured piece.

std::optional<TileList> RainbowByMergeAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                ColorIndex color) {
    if (color.Value() < 0) return std::nullopt;
    TileList tiles;
    for (const auto& tile : controller.PlayingTiles())
        if (!tile->PreventMatch() && ColourOf(tile->Piece()) == color) tiles.push_back(tile);
    return tiles;
}

// Tests the colour of the second target, whereas Run works with color_. The colour therefore has
// to be set through SetColor before Run starts.
bool RainbowByMergeAbility::CanUseAbility(IPlayGameController&, const TileList& targets) {
    return targets.size() > 2 && HasColourAtLeastZero(targets[1].Get());
}

host::Task<> RainbowByMergeAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.size() <= 2) co_return;
    host::Ref<Tile> rainbow;
    // The rainbow is searched for, as either merged tile may hold it.
    for (const auto& tile : targets)
        if (tile && tile->HasEntity(EntityIndex::RAINBOW_PIECE)) {
            rainbow = tile;
            break;
        }
    if (!rainbow) co_return;
    host::Ref<Tile> partner;
    // Starts at 1, since index 0 is the activation tile and may repeat one of the others. For
    // targets {A, A, B} with the rainbow on B the partner is A; with the rainbow on A, the second
    // entry is skipped and the partner is B.
    for (std::size_t i = 1; i < targets.size(); ++i)
        if (targets[i] && targets[i] != rainbow) {
            partner = targets[i];
            break;
        }
    // Removed before the gathering, so the rainbow is spent even if the colour has no tiles.
    rainbow->DestroyEntity(Layer::PIECE, false, false);
    std::optional<TileList> affected = GetAffectedTiles(controller, color_);
    if (!affected || affected->empty()) {
        WarnNoTiles();
        co_return;
    }
    tileOnActivated = targets[0].Get();
    // Either merged piece can bring the spread. The partner may be null here, as the search above
    // can end without one.
    spreads = rainbow->CanInfectSpread() || (partner && partner->CanInfectSpread());
    const ScopedTileLock rainbowLock(*rainbow, ScopedTileLock::Kind::General);
    // Passed by address, which works because it stays in the coroutine frame until the wait has
    // ended.
    const TileList three{targets[0], rainbow, partner};
    host::Ref<RainbowByMergeAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    co_await PaceByViewAndWait(controller, *this, &three, std::move(*affected), [self, board](Tile& tile) {
        play_tile::Hit(tile, *board, HitType::RAINBOW, self.Get(), self->spreads);
    });
}

// Rainbow with a special.

IRainbowConvertStrategy& RainbowConvertAbility::GetStrategy(IPlayGameController& controller,
                                                            DefaultRainbowConvertStrategy& fallback) {
    // May return the caller's `fallback` by reference, so that object has to live as long as the
    // strategy is in use.
    IRainbowConvertStrategy* configured = controller.Initializer().RainbowConvertStrategy();
    return configured ? *configured : fallback;
}

ColorIndex RainbowConvertAbility::GetTargetColor(IPlayGameController& controller, Tile* target,
                                                 const std::vector<ColorIndex>* excludeColors,
                                                 DefaultRainbowConvertStrategy& fallback) {
    // The partner's own colour wins even if it is in excludeColors; AnyColourHasTiles notices the
    // repetition and stops.
    if (HasColourAtLeastZero(target)) return *ColourOf(target->Piece());
    return GetStrategy(controller, fallback).PickColor(controller, excludeColors);
}

bool RainbowConvertAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return CanUseAbility(controller, targets, {});
}

bool RainbowConvertAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets,
                                          std::vector<ColorIndex> excludeColors) {
    if (targets.size() < 2) return false;
    return AnyColourHasTiles(controller, targets[1].Get(), std::move(excludeColors));
}

bool RainbowConvertAbility::AnyColourHasTiles(IPlayGameController& controller, Tile* partner,
                                              std::vector<ColorIndex> excludeColors) {
    // With a colourless partner, colour 0 may have no tiles and be excluded, then colour 1 has
    // some and the answer is true. With a partner of colour 2 and no such tiles, the second round
    // yields 2 again and the answer is false. The excluded list grows by a new colour each round,
    // so the loop ends.
    DefaultRainbowConvertStrategy fallback;
    IRainbowConvertStrategy& strategy = GetStrategy(controller, fallback);
    for (;;) {
        const ColorIndex color = GetTargetColor(controller, partner, &excludeColors, fallback);
        // The colour source answers a tried colour again once nothing else is left.
        if (std::find(excludeColors.begin(), excludeColors.end(), color) != excludeColors.end()) return false;
        const auto convert = strategy.GetAffectedTilesForConvert(controller, color);
        const auto hit = strategy.GetAffectedTilesForHit(controller, color);
        // A colour below 0 gives nullopt, meaning that there is no real colour left to try.
        if (!convert || !hit) return false;
        if (!convert->empty() || !hit->empty()) return true;
        excludeColors.push_back(color);
    }
}

host::Task<> RainbowConvertAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.size() < 3 || !targets[0] || !targets[1] || !targets[2]) co_return;
    DefaultRainbowConvertStrategy fallback;
    // Colour, single-touch flag and spread are all read before the pieces are touched, because the
    // steps below destroy the rainbow's piece and change the one on the activation tile.
    ColorIndex color = GetTargetColor(controller, targets[1].Get(), nullptr, fallback);
    const bool singleTouch = targets[1]->CanSingleTouchActivation();
    tileOnActivated = targets[0].Get();
    MergeSpread(targets[1]->CanInfectSpread() || targets[2]->CanInfectSpread());
    targets[2]->DestroyEntity(Layer::PIECE, false, false);
    // Skipped when the partner already is the activation tile.
    if (targets[0] != targets[1]) play_tile::ChangeEntity(*targets[0], controller, *targets[1], Layer::PIECE);

    IRainbowConvertStrategy& strategy = GetStrategy(controller, fallback);
    auto convert = strategy.GetAffectedTilesForConvert(controller, color);
    if (!convert) co_return;
    auto hit = strategy.GetAffectedTilesForHit(controller, color);
    if (!hit) co_return;
    // Stored only once both lists exist, so an early return leaves the members as they were.
    affectedTilesForConvert = std::move(*convert);
    affectedTilesForHit = std::move(*hit);
    // The activation tile itself fires along with the hit tiles. The colour is replaced only now,
    // after the lists were gathered with the real one; from here on it just decides what colour
    // the new specials get.
    if (singleTouch) {
        affectedTilesForHit.push_back(targets[0]);
        color = ColorIndex::NO_COLOR;
    }

    // Both locks stay in the frame until the view has finished and the remaining tiles have
    // landed.
    const ScopedTileLock partnerLock(*targets[1], ScopedTileLock::Kind::Drop);
    const ScopedTileLock rainbowLock(*targets[2], ScopedTileLock::Kind::Drop);
    // Convert tiles come first and duplicates are dropped, so each tile is locked once and fired
    // once. The activation tile, added above, may already be in one of the lists.
    TileList all = affectedTilesForConvert;
    for (const auto& tile : affectedTilesForHit)
        if (!Contains(all, *tile)) all.push_back(tile);

    if (!controller.View()) {
        // Iterates over the separate list, so Take may shrink affectedTilesForConvert during the
        // loop.
        for (const auto& tile : all) {
            if (Take(affectedTilesForConvert, *tile))
                ConvertRun::Convert(controller, *this, *tile, color);
            else
                ConvertRun::Fire(controller, *this, *tile);
        }
        co_return;
    }
    co_await ConvertWithView(host::Ref<RainbowConvertAbility>(this),
                             host::Ref<IPlayGameController>(&controller), targets, std::move(all), color);
}

// A null entity is passed on as null, and an entity without colour is returned as created;
// ConvertRun::Convert handles the null.
host::Ref<Entity> MakeColouredSpecial(IPlayGameController& controller, EntityIndex index, ColorIndex color) {
    host::Ref<Entity> entity = controller.CreateEntity(index);
    if (IColor* colored = entity ? entity->AsColor() : nullptr) colored->SetColor(color);
    return entity;
}

host::Ref<Entity> MakeRandomLine(IPlayGameController& controller, ColorIndex color) {
    // The direction is drawn before the piece is made, as the draw order is part of a replay.
    const std::int32_t axis = controller.Random().Next(0, 2);
    host::Ref<Entity> entity = MakeColouredSpecial(controller, EntityIndex::LINE_PIECE, color);
    // If no line piece came out, the direction is dropped although it was drawn, so a call uses
    // one direction draw whatever the outcome.
    if (auto* line = dynamic_cast<LinePiece*>(entity.Get()))
        line->SetLineDirection(axis == 0 ? LineDirection::HORIZONTAL : LineDirection::VERTICAL);
    return entity;
}

// Called once for each converted tile, so directions differ from tile to tile and follow the order
// of the conversions.
host::Ref<Entity> RainbowLineAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeRandomLine(controller, color);
}

host::Ref<Entity> RainbowBombAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::BOMB_PIECE, color);
}

host::Ref<Entity> RainbowCrossAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::CROSS_PIECE, color);
}

host::Ref<Entity> RainbowFlyAwayAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::FLY_AWAY_PIECE, color);
}

}  // namespace kestrova
