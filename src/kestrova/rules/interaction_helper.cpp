/*
 * Asks the controller's interaction strategy whether tiles match or moves remain, and plays swaps
 * and merges on the board. Without a strategy the answer is an empty record or false. Swaps and
 * merges hold locks on their tiles while they await the view, and run straight through when there
 * is no view. A merge reports to the merge missions after the animation and spends its move last,
 * once the locks are released.
 */
#include "kestrova/rules/interaction_helper.h"

#include <fmt/format.h>

#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/match_interaction.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova/rules/missions/missions.h"

namespace kestrova::InteractionHelper {

namespace {

IInteractionStrategy* StrategyOf(IPlayGameController& controller) {
    return controller.Initializer().InteractionStrategy();
}

bool IsClose(const Tile& a, const Tile& b) {
    return a.Neighbour(Direction::UP) == &b || a.Neighbour(Direction::RIGHT) == &b ||
           a.Neighbour(Direction::DOWN) == &b || a.Neighbour(Direction::LEFT) == &b;
}

// The direction is seen from tile towards swappedTile; NONE means that the two share no edge.
Direction GetMatchDirection(const Tile& tile, const Tile& swappedTile) {
    if (tile.Neighbour(Direction::UP) == &swappedTile) return Direction::UP;
    if (tile.Neighbour(Direction::DOWN) == &swappedTile) return Direction::DOWN;
    if (tile.Neighbour(Direction::LEFT) == &swappedTile) return Direction::LEFT;
    if (tile.Neighbour(Direction::RIGHT) == &swappedTile) return Direction::RIGHT;
    return Direction::NONE;
}

// Both tiles stay locked while the view shows the exchange, however the wait ends.
struct LockPair {
    Tile& a;
    Tile& b;
    LockPair(Tile& first, Tile& second) : a(first), b(second) {
        a.Lock();
        b.Lock();
    }
    ~LockPair() {
        a.Unlock();
        b.Unlock();
    }
};

void CheckMergeSpecialPieceMission(IPlayGameController& controller, Tile& a, Tile& b,
                                   MergeCondition& condition) {
    const auto missions = controller.Missions();
    for (const auto& mission : missions) {
        auto* merge = dynamic_cast<MergeSpecialPieceMission*>(mission.Get());
        if (!merge) continue;
        Entity* first = a.GetEntity(condition.entityIndex1);
        Entity* second = b.GetEntity(condition.entityIndex2);
        // The pair may lie the other way round, for instance after a merge that swapped the
        // entities first. Both lookups are then repeated crosswise, so that first still belongs to
        // entityIndex1 and second to entityIndex2.
        if (!first || !second) {
            first = b.GetEntity(condition.entityIndex1);
            second = a.GetEntity(condition.entityIndex2);
        }
        controller.HandleMissionResult(&a, first, merge->OnMergeSpecialPiece(first, second), *merge);
    }
}

}  // namespace

host::Ref<MatchInteraction> CreateMatchData(IPlayGameController& controller, Tile& tile, bool byInput) {
    auto* strategy = StrategyOf(controller);
    if (!strategy) return {};
    return strategy->CreateMatchData(controller, tile, byInput).As<MatchInteraction>();
}

// Asks about the tile as it stands, without a swap. The condition is read before the record is
// disposed, and a record without a condition counts as no match.
bool HasMatch(IPlayGameController& controller, Tile& tile) {
    auto data = CreateMatchData(controller, tile, false);
    if (!data) return false;
    const bool matched = static_cast<bool>(data->matchCondition);
    data->Dispose();
    return matched;
}

bool IsInteractable(IPlayGameController& controller, std::optional<BoardArea> boardArea) {
    auto* strategy = StrategyOf(controller);
    return strategy && strategy->HasInteraction(controller, boardArea);
}

bool CanSwap(IPlayGameController& controller, Tile& a, Tile& b) {
    if (a.IsLocked() || b.IsLocked() || HasWall(a, b) || !IsClose(a, b)) return false;
    const auto stateA = a.GetSwapState();
    const auto stateB = b.GetSwapState();
    if (stateA == Tile::SwapState::Impossible || stateB == Tile::SwapState::Impossible) return false;
    // Neither state is Impossible here. With empty swaps enabled one Possible side is enough, so a
    // piece can move onto a tile that has nothing to give back; otherwise both sides must be
    // Possible.
    if (controller.Initializer().EnableEmptySwap())
        return stateA == Tile::SwapState::Possible || stateB == Tile::SwapState::Possible;
    return stateA == Tile::SwapState::Possible && stateB == Tile::SwapState::Possible;
}

// Both tiles are emptied of their movable entities before either is filled; otherwise the second
// detach would also pick up what had just arrived from the first tile.
void SwapMovableEntity(Tile& first, Tile& second) {
    const EntityList fromFirst = first.DetachCanSwapEntities();
    const EntityList fromSecond = second.DetachCanSwapEntities();
    first.AddOrUpdateEntities(fromSecond);
    second.AddOrUpdateEntities(fromFirst);
    // OnSwapped runs once both tiles hold their new entities, and over a copy of the list, so that
    // a handler may change the tile's entities without breaking the loop. Entities that stayed in
    // place are told as well.
    for (const auto& entity : EntityList(first.Entities().List()))
        entity->OnSwapped(first);
    for (const auto& entity : EntityList(second.Entities().List()))
        entity->OnSwapped(second);
}

host::Task<> SwapAsync(IPlayGameController& controller, Tile& a, Tile& b, SwapReason reason) {
    SwapMovableEntity(a, b);
    LockPair lock(a, b);
    if (auto* view = controller.View()) co_await view->OnSwap(a, b, reason);
}

host::Task<> Merge(IPlayGameController& controller, Tile& a, Tile& b, MergeCondition& mergeCondition) {
    play_tile::OnBeforeDestroy(a, controller);
    play_tile::OnBeforeDestroy(b, controller);
    {
        // The inner scope ends the locks before the move is spent. The mission check stays inside
        // it and follows the optional swap, which is why that check has to accept the pair in
        // either order.
        LockPair lock(a, b);
        if (mergeCondition.swapOnMerge) SwapMovableEntity(a, b);
        if (auto* view = controller.View()) co_await view->OnMerge({host::RefOf(a)}, b, mergeCondition);
        CheckMergeSpecialPieceMission(controller, a, b, mergeCondition);
    }
    controller.DecreaseAllowedMove(true);
}

host::Task<> Merge(IPlayGameController& controller, Tile& pivot, Tile& a, Tile& b,
                   MergeCondition& mergeCondition) {
    // The group is copied because the coroutine can be suspended below; the same tiles must be
    // unlocked afterwards even if mergeCondition.mergeTiles changes meanwhile.
    const TileList tiles = mergeCondition.mergeTiles;
    for (const auto& tile : tiles) {
        play_tile::OnBeforeDestroy(*tile, controller);
        tile->Lock();
    }
    {
        // Released also when the level is torn down during the animation.
        struct Release {
            const TileList& tiles;
            bool done = false;
            ~Release() {
                if (done) return;
                for (const auto& tile : tiles)
                    tile->Unlock();
            }
        } release{tiles};
        if (auto* view = controller.View()) co_await view->OnMerge(tiles, pivot, mergeCondition);
        CheckMergeSpecialPieceMission(controller, a, b, mergeCondition);
        // From here the loop below does the unlocking; without the flag each tile would be
        // unlocked twice.
        release.done = true;
    }
    for (const auto& tile : tiles) {
        tile->Unlock();
        // The deciding pair keeps its pieces. In a group of five that contains a and b, three
        // pieces are destroyed here, each after its own tile was unlocked.
        if (tile.Get() != &a && tile.Get() != &b) tile->DestroyEntity(Layer::PIECE, false, false);
    }
    controller.DecreaseAllowedMove(true);
}

Direction GetInputDirection(const IInteraction& interaction) {
    const auto& tiles = interaction.InputTiles();
    if (tiles.size() < 2 || !tiles[0] || !tiles[1]) return Direction::NONE;
    return GetMatchDirection(*tiles[0], *tiles[1]);
}

// Tiles 4 and 5 give "Tile(1):(4)Tile(2):(5)"; an empty entry shows index -1.
std::string GetInputIndexString(const IInteraction& interaction) {
    std::string text;
    int position = 1;
    for (const auto& tile : interaction.InputTiles())
        text += fmt::format("Tile({}):({})", position++, tile ? tile->Index() : -1);
    return text;
}

std::string ToText(const IInteraction* interaction) {
    if (!interaction) return "null";
    if (auto* match = dynamic_cast<const MatchInteraction*>(interaction)) return match->ToString();
    if (auto* merge = dynamic_cast<const MergeCondition*>(interaction)) return merge->ToString();
    return GetInputIndexString(*interaction);
}

}  // namespace kestrova::InteractionHelper
