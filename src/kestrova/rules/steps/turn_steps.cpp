/*
 * Recolours pieces, spreads and strengthens growing pieces, and puts hidden moles back on the
 * board, all as after-match steps that do nothing while time is paused. The growth and mole steps
 * work in two phases: board events during the move leave a flag or a list of tile indices, and the
 * next unpaused Activate consumes it. The recolouring steps keep no state and read the board as
 * they find it. Model changes come before the view is told, and a missing view skips just the
 * animation.
 */
#include "kestrova/rules/steps/turn_steps.h"

#include <algorithm>

#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/model/random.h"
#include "kestrova/rules/steps/step_utility.h"

namespace kestrova {

host::Task<StepResult> CheckChameleonStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (timePaused) co_return StepResult::FINISHED;
    std::vector<host::Task<>> tasks;
    // The loop walks its own copy of the list, so a change to the controller's list cannot upset
    // the iteration.
    for (const auto& tile : TileList(controller.PlayingTiles())) {
        if (!tile->HasEntity(EntityIndex::CHAMELEON_PIECE)) continue;
        auto* piece = dynamic_cast<IColor*>(tile->Piece());
        if (!piece) continue;
        piece->SetColor(controller.CalculateRandomColor());
        tile->SetChecked(true);
        if (auto* view = controller.View()) tasks.push_back(view->OnChangeColor(*tile, *tile->Piece()));
    }
    // The colours are already set in the model by now; this waits for the animations, which run
    // side by side. Without a view the list is empty and there is nothing to wait for.
    co_await host::WhenAll(std::move(tasks));
    co_return StepResult::FINISHED;
}

host::Task<StepResult> CheckChangeColorStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (timePaused) co_return StepResult::FINISHED;
    std::vector<host::Task<>> tasks;
    // Unlike the chameleon step this walks the whole board, not just the playing tiles, and the
    // list may hold null entries.
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile) continue;
        const auto* panel = dynamic_cast<const IColor*>(tile->GetEntity(EntityIndex::CHANGE_COLOR_PANEL));
        if (!panel) continue;
        auto* piece = dynamic_cast<IColor*>(tile->Piece());
        if (!piece || piece->GetColor() == ColorIndex::NO_COLOR) continue;
        // A panel of colour ALL draws a fresh colour for its piece, so two such panels can give
        // different colours; another panel hands on its own colour.
        piece->SetColor(panel->GetColor() == ColorIndex::ALL ? controller.CalculateRandomColor()
                                                             : panel->GetColor());
        tile->SetChecked(true);
        if (auto* view = controller.View()) tasks.push_back(view->OnChangeColor(*tile, *tile->Piece()));
    }
    co_await host::WhenAll(std::move(tasks));
    co_return StepResult::FINISHED;
}

bool CheckGrowStep::HasEntity(const Tile& tile, EntityIndex index) const {
    const Entity* entity = tile.GetEntity(index);
    return entity && entity->displayType == displayType;
}

// A MAKE_GROW_PIECE entity makes the tile count for this step, although CanCreateGrowPiece does
// not take it as a place to grow from.
bool CheckGrowStep::IsValidForStep(const Tile& tile) const {
    return HasEntity(tile, EntityIndex::GROW_PIECE) || HasEntity(tile, EntityIndex::GENERATE_GROW_PIECE) ||
           HasEntity(tile, EntityIndex::MAKE_GROW_PIECE);
}

bool CheckGrowStep::IsGrowEntity(const Entity& entity) const {
    return entity.Index() == EntityIndex::GROW_PIECE && entity.displayType == displayType;
}

bool CheckGrowStep::CanFortify(const Tile& tile) const {
    if (!HasEntity(tile, EntityIndex::GROW_PIECE)) return false;
    const auto* grow = dynamic_cast<const GrowPiece*>(tile.Piece());
    return grow && grow->Durability() < grow->MaxDurability();
}

// Not a pure query: it uses up justCreated, so a new piece sits out one call and can spread from
// the next. Call it once per tile in a Grow pass, as a second call would already answer true. A
// locked tile returns first and keeps its flag.
bool CheckGrowStep::CanCreateGrowPiece(Tile& tile) {
    if (tile.HasLock()) return false;
    if (HasEntity(tile, EntityIndex::GENERATE_GROW_PIECE)) return true;
    auto* grow = dynamic_cast<GrowPiece*>(tile.GetEntity(EntityIndex::GROW_PIECE, displayType));
    if (!grow) return false;
    if (grow->justCreated) {
        grow->justCreated = false;
        return false;
    }
    return true;
}

bool CheckGrowStep::CanGrow(IPlayGameController& controller, const Tile& origin, const Tile* adjacent) const {
    return adjacent && controller.IsInsideCurrentCamera(*adjacent) && adjacent->CanGrow() &&
           !HasWall(origin, *adjacent);
}

host::Ref<GrowPiece> CheckGrowStep::CreateGrowPiece(IPlayGameController& controller) {
    auto grow = controller.CreateEntity<GrowPiece>(EntityIndex::GROW_PIECE);
    if (!grow) return grow;
    grow->displayType = displayType;
    grow->SetDurability(1);
    return grow;
}

// Destroying something else on a tile that holds a grow piece of this display type also counts as
// damage, not just losing the piece itself.
void CheckGrowStep::OnDestroyEntity(Tile& tile, Entity& entity) {
    if (HasEntity(tile, EntityIndex::GROW_PIECE) || IsGrowEntity(entity)) isDamaged = true;
}

void CheckGrowStep::OnHitEntity(Entity& entity) {
    if (IsGrowEntity(entity)) isDamaged = true;
}

host::Task<StepResult> CheckGrowStep::Activate(IPlayGameController& controller, bool timePaused) {
    co_await ActivateForGrow(controller, timePaused, 1);
    co_return StepResult::FINISHED;
}

host::Task<> CheckGrowStep::ActivateForGrow(IPlayGameController& controller, bool timePaused, int growCount) {
    if (timePaused) co_return;
    // Reads and clears the flag together, so damage costs one activation: hurt in move 1 means no
    // growth then, unhurt in move 2 means growth again. The pause check comes first, so damage
    // noted before a paused activation is kept for the next unpaused one.
    const bool damaged = std::exchange(isDamaged, false);
    if (damaged) co_return;

    Tile* fortified = nullptr;
    // Starting below the lowest draw lets a draw of 0 win. The strict comparison keeps the earlier
    // tile on a tie: draws of 40, 700 and 700 pick the second tile.
    int best = -1;
    for (const auto& tile : controller.PlayingTiles()) {
        if (!CanFortify(*tile)) continue;
        const int draw = controller.Random().Next(0, 10000);
        if (draw > best) {
            best = draw;
            fortified = tile.Get();
        }
    }
    if (fortified) {
        // The cast is used unchecked because CanFortify has already made it; an override of
        // CanFortify must accept only tiles whose piece is a GrowPiece.
        auto* grow = dynamic_cast<GrowPiece*>(fortified->Piece());
        grow->SetDurability(grow->Durability() + 1);
        if (auto* view = controller.View()) view->OnUpdateEntity(*fortified, *grow);
    }
    // Growth comes after strengthening, so a piece grown in this turn is not strengthened in the
    // same turn.
    co_await Grow(controller, growCount);
}

host::Task<> CheckGrowStep::Grow(IPlayGameController& controller, int growCount) {
    // Origins are gathered before anything is placed, so a piece grown in this pass cannot spread
    // in it.
    TileList origins;
    for (const auto& tile : controller.PlayingTiles())
        if (CanCreateGrowPiece(*tile)) origins.push_back(tile);
    struct Candidate {
        int key;
        host::Ref<Tile> adjacent;
    };
    std::vector<Candidate> candidates;
    // A tile next to two origins is listed twice and draws two keys, which raises its chance.
    for (const auto& origin : origins)
        for (Tile* adjacent : TileLinks(origin->AdjacentTiles().begin(), origin->AdjacentTiles().end()))
            if (CanGrow(controller, *origin, adjacent)) candidates.push_back({0, host::RefOf(adjacent)});
    for (auto& candidate : candidates) {
        candidate.key = controller.Random().Next(0, 10000);
        // The bonus puts normal pieces ahead of other targets: a normal piece drawing 12 gets
        // 10012 and beats another target's 9000.
        if (candidate.adjacent->HasEntity(EntityIndex::NORMAL_PIECE)) candidate.key += 10000;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key > b.key; });
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge number
    // and take every candidate. A count of 3 with 2 candidates grows 2.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(growCount, 0)), candidates.size());
    for (std::size_t i = 0; i < count; ++i) {
        Tile& tile = *candidates[i].adjacent;
        auto grow = CreateGrowPiece(controller);
        if (!grow) co_return;  // the game has no grow template
        tile.SetEntity(grow, true, true);
        if (auto* view = controller.View(); view && tile.Piece())
            co_await view->OnMakeEntity(tile, *tile.Piece(), MakeEntityReason::GROW);
    }
}

void CheckMovingMoleStep::OnDestroyEntity(Tile& tile, Entity& entity) {
    if (auto* mole = dynamic_cast<MovingMolePiece*>(&entity); mole && !mole->isValidMission)
        hidingMoleTiles.push_back(tile.Index());
}

bool CheckMovingMoleStep::CanPlaceMovingMolePiece(const Tile& tile) const {
    if (tile.HasLock() || !tile.HasEntity(EntityIndex::NORMAL_SHADE)) return false;
    for (Layer layer : tile.GetLayers())
        if (ToInt(layer) > ToInt(Layer::PIECE)) return false;
    return tile.HasEntity(EntityIndex::NORMAL_PIECE);
}

host::Task<StepResult> CheckMovingMoleStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (timePaused || hidingMoleTiles.empty()) co_return StepResult::FINISHED;
    // The list is taken over before the first wait, so moles that vanish while this step runs are
    // kept for the next activation.
    const std::vector<int> hiding = std::move(hidingMoleTiles);
    hidingMoleTiles.clear();
    TileList candidates;
    for (const auto& tile : controller.PlayingTiles())
        if (CanPlaceMovingMolePiece(*tile)) candidates.push_back(tile);
    const std::size_t createCount = std::min(hiding.size(), candidates.size());
    if (!candidates.empty()) {
        // Taking the first tiles of a shuffled list gives random places without using one twice.
        candidates = ShuffleBySeededKeys(std::move(candidates), controller.Random());
        std::vector<host::Task<>> tasks;
        for (std::size_t i = 0; i < createCount; ++i) {
            auto mole = host::MakeRef<MovingMolePiece>();
            candidates[i]->SetEntity(mole, true, true);
            if (auto* view = controller.View())
                tasks.push_back(view->OnMakeEntity(*candidates[i], *mole, MakeEntityReason::NONE));
        }
        co_await host::WhenAll(std::move(tasks));
    }
    // Cannot wrap below zero, since createCount is at most hiding.size(). With 3 moles hiding and
    // 2 free tiles, 2 reappear and 1 is left over.
    const std::size_t remainder = hiding.size() - createCount;
    if (remainder >= 1) {
        // One mole marked as caught serves all the leftovers and must live until the tasks finish.
        // The mark also makes OnDestroyEntity ignore it, so it is not queued as hiding again.
        auto caught = host::MakeRef<MovingMolePiece>();
        caught->isValidMission = true;
        std::vector<host::Task<>> tasks;
        for (std::size_t i = 0; i < remainder; ++i)
            if (Tile* tile = controller.GetTile(hiding[i]))
                tasks.push_back(controller.SendDestroyEntity(*tile, *caught, false, true, HitType::NONE));
        co_await host::WhenAll(std::move(tasks));
    }
    co_return StepResult::FINISHED;
}

}  // namespace kestrova
