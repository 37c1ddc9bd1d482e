/*
 * Rearranges the shufflable entities of a board until the layout is playable. The search runs on a
 * clone: the tiles' contents are passed round in one cycle, the result is tested, and a rejected
 * layout is wiped by copying the real tiles back. An accepted one is replayed on the real board
 * from its ShuffleHistory list, whose order matters because the first and last moves close the
 * cycle. The view then animates the moves while the tiles are locked. ShuffleTries serves the two
 * rules, and ShuffleAbility::Run has a similar search of its own.
 */
#include "kestrova/abilities/shuffle.h"

#include <algorithm>
#include <list>
#include <utility>

#include "kestrova/contracts/events.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/random.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/collections.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_conditions.h"

namespace kestrova {

namespace {

constexpr int kShuffleTries = 100;
// Tries 0 to 49 only move pieces; tries 50 to 99 also give them new colours, for boards where no
// mere rearrangement will do.
constexpr int kTriesWithoutRecolouring = 50;

bool AnyCanShuffle(const TileList& tiles) {
    for (const auto& tile : tiles)
        if (tile && tile->CanShuffle()) return true;
    return false;
}

// Draws once for each coloured entity, so two on the same tile may get different colours; entities
// without colour use up no draw.
void Recolour(const EntityList& entities, const BaseShuffleRule::ColorPick& pick) {
    for (const auto& entity : entities)
        if (auto* colored = dynamic_cast<IColor*>(entity.Get())) colored->SetColor(pick());
}

// The whole board as an area.
BoardArea WholeBoard(const IPlayGameController& controller) {
    // The bounds are inclusive: a board 9 wide spans 0 to 8.
    return BoardArea{0, controller.Width() - 1, 0, controller.Height() - 1};
}

// The tries of both rules. With `inject`, the area is fixed before the tries and a rejected try
// may still be accepted by planting a pattern on it.
host::Task<StepResult> ShuffleTries(host::Ref<IPlayGameController> controller, ShuffleReason reason,
                                    bool isUnstable, bool inject) {
    ShuffleRuleBasic rule;
    // Without a single shufflable tile no try could change anything, so the shuffle fails before a
    // clone is made.
    if (!AnyCanShuffle(controller->PlayingTiles())) {
        if (controller->Services().logger.ErrorEnabled())
            EditorLogger::LogError("Cannot Shuffle: CanShuffle Count is ZERO.");
        co_return StepResult::GAME_OVER;
    }
    // The tries change only this clone; the real board stays as it is until a layout is accepted.
    host::Ref<IPlayGameController> trial = controller->Clone();
    std::optional<BoardArea> fixedArea;
    std::vector<host::Ref<MatchCondition>> conditions;
    if (inject) {
        fixedArea = controller->CreateCurrentCameraBoardArea();
        if (!fixedArea) fixedArea = WholeBoard(*controller);
        conditions = trial->Initializer().MatchConditions();
    }
    for (int attempt = 0;; ++attempt) {
        if (attempt >= kShuffleTries) {
            if (controller->Services().logger.ErrorEnabled())
                EditorLogger::LogError("Cannot Found Proper Shuffle Combination");
            co_return StepResult::GAME_OVER;
        }
        IPlayGameController& copy = *trial;
        // The colour draws come from the clone as well, so they follow the layout being tried.
        auto histories = rule.ShufflePosition(
            copy.PlayingTiles(), copy.Random(), [&copy] { return copy.CalculateRandomColor(); },
            attempt >= kTriesWithoutRecolouring);
        const std::optional<BoardArea> area = inject ? fixedArea : copy.CreateCurrentCameraBoardArea();
        IInteractionStrategy* strategy = copy.Initializer().InteractionStrategy();
        // A board without an interaction strategy counts as stable.
        const bool unstable = strategy && strategy->IsUnstable(copy, area);
        // isUnstable names the state that is wanted, not one that is tolerated: with true, a
        // stable layout is rejected. In both cases the player must be left with a possible
        // interaction.
        bool accepted = unstable == isUnstable && InteractionHelper::IsInteractable(copy, area);
        // Planting a pattern repaints tiles of the clone and marks the moves concerned in
        // `histories`, which is why the replay below reads the same list.
        if (!accepted && inject && histories)
            accepted =
                ShuffleRuleMatch3InjectCondition::InjectCondition(copy, *fixedArea, *histories, conditions);
        if (accepted) {
            std::vector<ShuffleHistory> real = rule.CopyEntitiesFromCloned(
                histories ? *histories : std::vector<ShuffleHistory>{}, *controller);
            // The real board is already changed at this point; without a view there is nothing to
            // wait for.
            IPlayGameView* view = controller->View();
            if (!view) co_return StepResult::FINISHED;
            // Held while the view animates, and released on every way out of the wait.
            std::list<ScopedTileLock> locks;
            // In a cycle each tile is once the source and once the destination, so it takes two
            // locks and gives both back when the list goes. The list builds the locks in place and
            // does not move them.
            for (const auto& history : real) {
                locks.emplace_back(*history.from, ScopedTileLock::Kind::General);
                locks.emplace_back(*history.to, ScopedTileLock::Kind::General);
            }
            co_await view->OnShuffle(std::move(real), reason);
            co_return StepResult::FINISHED;
        }
        // Undoes positions and colours of the rejected try, so that the next one starts from the
        // real board again.
        copy.CloneTilesFrom(*controller);
    }
}

host::Task<StepResult> RunShuffle(host::Ref<IPlayGameController> controller, ShuffleReason reason,
                                  bool isUnstable) {
    IShuffleRule* rule = controller->Initializer().ShuffleRule();  // the initializer outlives every board
    // Declared here so that it lives in the frame for as long as the awaited shuffle may use it.
    ShuffleRuleBasic fallback;
    const StepResult result = co_await (rule ? *rule : fallback).Shuffle(*controller, reason, isUnstable);
    // Listeners hear of a failure only; a finished shuffle is reported through the result alone.
    if (result == StepResult::GAME_OVER)
        for (IShuffleEvent* listener : controller->SubjectManager().GetSubject<IShuffleEvent>())
            listener->OnShuffleFailed();
    co_return result;
}

// General locks on the rotation's tiles, each released once: when the view reports the tile, when
// the first part of the showing ends, or when the holder goes.
class ShuffleHeldTiles final : public host::Counted {
  public:
    // Locks on construction. The destructor below releases what is left, which covers an animation
    // that is dropped halfway.
    explicit ShuffleHeldTiles(TileList tiles) : tiles_(std::move(tiles)) {
        for (const auto& tile : tiles_)
            tile->Lock();
    }
    ~ShuffleHeldTiles() override {
        for (auto& tile : tiles_)
            tile->Unlock();
    }
    // A second report of the same tile finds no entry and is ignored, so the lock count stays
    // balanced.
    void Free(Tile& tile) {
        const auto found =
            std::find_if(tiles_.begin(), tiles_.end(), [&](const auto& t) { return t.Get() == &tile; });
        if (found == tiles_.end()) return;
        // Moved out before the erase, so the tile outlives its list entry until it is unlocked.
        host::Ref<Tile> keep = std::move(*found);
        tiles_.erase(found);
        keep->Unlock();
    }
    // Free erases the front entry on each pass, which ends the loop.
    void FreeAll() {
        while (!tiles_.empty())
            Free(*tiles_.front());
    }

  private:
    TileList tiles_;
};

host::Task<> RunShuffleAbility(host::Ref<ShuffleAbility> ability, host::Ref<IPlayGameController> controller,
                               TileList targets) {
    // The sources of all moves; as the moves form a cycle, these are all tiles that took part,
    // once each.
    const TileList moved = [&] {
        TileList tiles;
        if (ability->ShuffleHistories())
            for (const auto& history : *ability->ShuffleHistories())
                tiles.push_back(history.from);
        return tiles;
    }();
    IPlayGameView* playView = controller->View();
    // No accepted layout means no moves, so a failed search ends here without any animation.
    if (moved.empty() || !ability->view || !playView) co_return;
    auto held = host::MakeRef<ShuffleHeldTiles>(moved);
    // The callback shares ownership of the holder, so a report that comes late still finds a live
    // object.
    co_await ability->view->OnPrepareAbility(*playView, *ability, targets, moved,
                                             [held](Tile& tile) { held->Free(tile); });
    held->FreeAll();  // whatever the animation did not report, even if the view keeps its callback
    // The last two stages run with these locks released.
    co_await ability->view->OnRun(*playView, *ability, targets, moved);
    co_await ability->view->OnAfterRun(*playView, *ability, targets, moved);
}

}  // namespace

std::optional<std::vector<ShuffleHistory>> ShuffleAbility::ShufflePosition(IPlayGameController& clonedManager,
                                                                           bool changeColor) {
    return ShuffleRuleBasic().ShufflePosition(
        clonedManager.PlayingTiles(), clonedManager.Random(),
        [&clonedManager] { return clonedManager.CalculateRandomColor(); }, changeColor);
}

host::Task<> ShuffleAbility::Run(IPlayGameController& controller, TileList targets) {
    // Cleared first, so a search that fails does not animate the moves of an earlier run.
    shuffleHistories.reset();
    host::Ref<IPlayGameController> trial;
    // Run is no coroutine itself: the search and the change to the real board happen during the
    // call, and only the animation is in the returned task. The clone is made once and then
    // refilled for each further try.
    for (int attempt = 0; attempt < kShuffleTries; ++attempt) {
        if (trial)
            trial->CloneTilesFrom(controller);
        else
            trial = controller.Clone();
        auto histories = ShufflePosition(*trial, attempt >= kTriesWithoutRecolouring);
        if (!histories) break;  // nothing on the board can shuffle
        const std::optional<BoardArea> area = trial->CreateCurrentCameraBoardArea();
        IInteractionStrategy* strategy = trial->Initializer().InteractionStrategy();
        // Wants a stable layout that leaves an interaction possible. After 100 rejected tries the
        // histories stay empty and the real board is unchanged.
        if ((strategy && strategy->IsUnstable(*trial, area)) ||
            !InteractionHelper::IsInteractable(*trial, area))
            continue;
        shuffleHistories = ShuffleRuleBasic().CopyEntitiesFromCloned(*histories, controller);
        break;
    }
    return RunShuffleAbility(host::Ref<ShuffleAbility>(this), host::Ref<IPlayGameController>(&controller),
                             std::move(targets));
}

std::optional<std::vector<ShuffleHistory>> BaseShuffleRule::ShufflePosition(const TileList& playingTiles,
                                                                            KestrovaRandom& random,
                                                                            const ColorPick& pick,
                                                                            bool changeColor) {
    TileList shuffling;
    for (const auto& tile : playingTiles)
        if (tile && tile->CanShuffle()) shuffling.push_back(tile);
    // A random order of the tiles defines the cycle. For the order A, B, C the moves are B to A, C
    // to B and A to C, so with two or more tiles none gets its own contents back. A single tile is
    // moved onto itself.
    const TileList order = kestrova::Shuffle(shuffling, random).ToVector();
    if (order.empty()) return std::nullopt;

    const std::size_t n = order.size();
    // Set aside at once, because the first step overwrites this tile and the last step still needs
    // what it held.
    const EntityList kept = order[0]->DetachShuffleEntities();
    std::vector<ShuffleHistory> histories;
    histories.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        EntityList moved;
        if (i + 1 < n) {
            // Each tile is emptied one step before it is filled, so old and new contents do not
            // mix.
            moved = order[i + 1]->DetachShuffleEntities();
            histories.emplace_back(order[i + 1], order[i], moved, changeColor);
        } else {
            moved = kept;
            histories.emplace_back(order[0], order[n - 1], moved, changeColor);
        }
        // Recoloured after the move is recorded; the history refers to the same entities and so
        // shows the new colours.
        if (changeColor) Recolour(moved, pick);
        order[i]->AddOrUpdateEntities(moved);
    }
    return histories;
}

std::vector<ShuffleHistory> BaseShuffleRule::CopyEntitiesFromCloned(
    const std::vector<ShuffleHistory>& clonedHistory, IPlayGameController& playGameController) {
    // Replays the moves on the real board. They must come in the order in which ShufflePosition
    // made them, as the first destination is also the last source.
    std::vector<ShuffleHistory> real;
    if (clonedHistory.empty()) return real;
    auto realTile = [&](const host::Ref<Tile>& cloned) {
        // Tiles of the clone are other objects, so the real ones are looked up by index.
        return host::RefOf(playGameController.GetTile(cloned->Index()));
    };
    const EntityList keptAside = realTile(clonedHistory.front().to)->DetachShuffleEntities();
    for (std::size_t k = 0; k < clonedHistory.size(); ++k) {
        const ShuffleHistory& history = clonedHistory[k];
        host::Ref<Tile> from = realTile(history.from);
        host::Ref<Tile> to = realTile(history.to);
        // By the last move its source has long been refilled by the first one, so the contents set
        // aside are used. For B to A, C to B, A to C, detaching A at the end would take what came
        // from B.
        EntityList source = k + 1 == clonedHistory.size() ? keptAside : from->DetachShuffleEntities();
        // The colours were settled on the clone and are copied, not drawn again. Entities are
        // paired by layer, and the first real entity on that layer decides, whether it takes a
        // colour or not.
        if (history.colorChanged) {
            for (const auto& trialEntity : history.shuffleEntities) {
                const auto* trialColor = dynamic_cast<const IColor*>(trialEntity.Get());
                if (!trialColor) continue;
                for (const auto& entity : source) {
                    if (entity->GetLayer() != trialEntity->GetLayer()) continue;
                    if (auto* colored = dynamic_cast<IColor*>(entity.Get()))
                        colored->SetColor(trialColor->GetColor());
                    break;
                }
            }
        }
        to->AddOrUpdateEntities(source);
        // The list is moved into the history only after the tile has received the entities.
        real.emplace_back(from, to, std::move(source), history.colorChanged);
    }
    return real;
}

host::Task<StepResult> ShuffleRuleBasic::Shuffle(IPlayGameController& controller, ShuffleReason shuffleReason,
                                                 bool isUnstable) {
    return ShuffleTries(host::Ref<IPlayGameController>(&controller), shuffleReason, isUnstable, false);
}

host::Task<StepResult> ShuffleRuleMatch3InjectCondition::Shuffle(IPlayGameController& controller,
                                                                 ShuffleReason shuffleReason,
                                                                 bool isUnstable) {
    return ShuffleTries(host::Ref<IPlayGameController>(&controller), shuffleReason, isUnstable, true);
}

// Tries the conditions from last to first, and for each one the destination of every move as the
// spot for the pattern. The first pattern that can be placed and coloured wins. Colours painted by
// a failed attempt stay on the clone; the marked moves carry them along if a later attempt
// succeeds, and ShuffleTries wipes them if none does.
bool ShuffleRuleMatch3InjectCondition::InjectCondition(
    IPlayGameController& controller, const BoardArea& area, std::vector<ShuffleHistory>& shuffleHistories,
    const std::vector<host::Ref<MatchCondition>>& conditions) {
    std::vector<int> indices;
    for (auto condition = conditions.rbegin(); condition != conditions.rend(); ++condition) {
        if (!*condition) continue;
        for (std::size_t k = 0; k < shuffleHistories.size(); ++k) {
            // Read before painting may mark the moves.
            const int target = shuffleHistories[k].to->Index();
            if ((*condition)->CanInjectPattern(controller, area, target, shuffleHistories, indices) &&
                ValidateEntitiesColor(controller, area, shuffleHistories, indices))
                return true;
        }
    }
    return false;
}

bool ShuffleRuleMatch3InjectCondition::ValidateEntitiesColor(IPlayGameController& controller,
                                                             const BoardArea& area,
                                                             std::vector<ShuffleHistory>& shuffleHistories,
                                                             const std::vector<int>& injectIndices) {
    const auto* setting =
        controller.GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    if (!setting) return false;  // no colours to paint with
    ProbabilityCounter<ColorIndex> counter(controller);
    ColorCalculator::CalculateProbabilityCounter(controller, *setting, {}, &counter);
    // Marks the move that ends on the painted tile, because the replay copies colours only for
    // marked moves.
    auto paint = [&](Tile& tile, ColorIndex color) {
        for (const auto& entity : tile.Entities())
            if (auto* colored = dynamic_cast<IColor*>(entity.Get())) colored->SetColor(color);
        const int index = tile.Index();
        for (auto& history : shuffleHistories) {
            if (history.to && history.to->Index() == index) {
                history.colorChanged = true;
                break;
            }
        }
    };
    // One colour for the whole pattern, which is what makes it a match.
    const ColorIndex color = controller.CalculateRandomColor();
    std::vector<int> painted;
    for (int index : injectIndices) {
        // Recorded even if the lookup below finds no tile. The second pass leaves out these
        // indices, so it cannot paint over the pattern.
        painted.push_back(index);
        if (Tile* tile = controller.GetTile(index)) paint(*tile, color);
    }
    std::vector<ColorIndex> order;
    // Inside the area, other tiles that form a match are recoloured until they no longer do.
    for (const auto& tile : controller.Tiles()) {
        if (!tile || std::find(painted.begin(), painted.end(), tile->Index()) != painted.end() ||
            !area.IsInside(*tile) || !InteractionHelper::HasMatch(controller, *tile))
            continue;
        counter.GetAllProbabilities(order);
        ColorCalculator::CalculateProbabilityCounter(controller, *setting, {}, &counter);
        std::size_t next = 0;
        // Goes through the colours in the counter's order. With three colours there are at most
        // three paintings; if the tile still matches after the third, the whole pattern is given
        // up.
        do {
            if (next == order.size()) return false;
            paint(*tile, order[next++]);
        } while (InteractionHelper::HasMatch(controller, *tile));
    }
    return true;
}

// Takes a counted reference, so the board outlives the caller's own reference while the shuffle is
// suspended.
host::Task<StepResult> ShuffleImplementation::Shuffle(IPlayGameController& playGameController,
                                                      ShuffleReason shuffleReason, bool isUnstable) {
    return RunShuffle(host::Ref<IPlayGameController>(&playGameController), shuffleReason, isUnstable);
}

// The result is dropped, so a failed shuffle ends the ability normally; the listeners have been
// told by then. canMatch_ goes in as isUnstable and so decides which kind of layout is searched
// for.
host::Task<> ShuffleAllAbility::Run(IPlayGameController& controller, TileList) {
    (void)co_await ShuffleImplementation::Shuffle(controller, ShuffleReason::ABILITY, canMatch_);
}

// One shufflable tile is enough for true, which does not promise that a playable layout will be
// found.
bool ShuffleAllAbility::CanUseAbility(IPlayGameController& controller, const TileList&) {
    return AnyCanShuffle(controller.PlayingTiles());
}

}  // namespace kestrova
