/*
 * Replaces randomly picked normal pieces with boosters supplied by a listener, and lets a queue of
 * boosters act as that listener. Create spends one candidate tile per round: it asks for an
 * entity, starts its placement and then reports back, so the listener can advance before it is
 * asked again. CheckBoosterStep offers the front of its queue and drops it only on that report, so
 * a booster refused for one tile is offered again for the next.
 */
#include "kestrova/rules/steps/booster_step.h"

#include <stdexcept>

#include "foundation/utility/collections.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/interaction_helper.h"

namespace kestrova::BoosterCreator {

namespace {

bool CanCreateBooster(const Tile& tile) {
    return !tile.HasLayer(Layer::LOCK) && tile.HasEntity(EntityIndex::NORMAL_PIECE);
}

// A rainbow is placed only where the board still offers a move afterwards.
bool CanMatchAfterCreateBooster(IPlayGameController& controller, const host::Ref<Entity>& entity,
                                const Tile& target) {
    // A null entity passes as well: Create places nothing for it but still reports back, so the
    // listener moves on.
    if (!entity || entity->Index() != EntityIndex::RAINBOW_PIECE) return true;
    // The trial uses a clone of the board and a copy of the entity, so neither the real board nor
    // the booster changes if the tile is refused.
    host::Ref<IPlayGameController> clone = controller.Clone();
    bool interactable = false;
    if (Tile* tile = clone->GetTile(target.X(), target.Y())) {
        tile->SetEntitySilently(entity->Clone(), true, true);
        interactable = InteractionHelper::IsInteractable(*clone, std::nullopt);
    }
    clone->DestroySelf();
    return interactable;
}

}  // namespace

host::Task<> Create(IPlayGameController& controller, Listener held, CreateBoosterReason reason) {
    IBoosterCreatorListener& listener = *held.listener;
    TileList candidates;
    for (const auto& tile : controller.PlayingTiles())
        if (CanCreateBooster(*tile)) candidates.push_back(tile);
    // Shuffled by the shared unseeded random, as the game has always placed its boosters.
    candidates = foundation::Shuffle(candidates);

    std::vector<host::Task<>> placements;
    while (listener.CanCreate(controller) && !candidates.empty()) {
        const int index = controller.Random().Next(0, static_cast<int>(candidates.size()));
        host::Ref<Tile> tile = candidates[static_cast<std::size_t>(index)];
        host::Ref<Entity> entity = listener.GetCreateEntity(controller, *tile);
        const bool accepted = CanMatchAfterCreateBooster(controller, entity, *tile);
        if (accepted && entity)
            placements.push_back(CreateBooster(*tile, controller, entity, listener.GetBonusScore(), reason));
        // The tile leaves the list even when refused, so no tile is picked twice and the loop ends
        // once the candidates run out, whatever the listener still wants.
        candidates.erase(candidates.begin() + index);
        if (accepted) co_await listener.AfterCreateBooster(controller.CancellationToken());
    }
    co_await host::WhenAll(std::move(placements));
}

host::Task<> CreateBooster(Tile& tile, IPlayGameController& controller, host::Ref<Entity> entity,
                           int bonusScore, CreateBoosterReason reason) {
    // Read before the conversion starts, because afterwards the layer may already hold the new
    // entity. The caller must pass a non-null entity.
    host::Ref<Entity> previous = host::RefOf(tile.GetEntity(entity->GetLayer()));
    const auto* colored = dynamic_cast<const IColor*>(entity.Get());
    const bool ignoreMission = colored && colored->GetColor() != ColorIndex::NO_COLOR;
    controller.Tasks().Start(play_tile::Convert(tile, controller, entity, ignoreMission));
    co_await controller.OnCreateBooster(tile, *entity, previous, reason);
    if (!controller.CancellationToken().IsCancellationRequested()) controller.AddScore(bonusScore);
}

}  // namespace kestrova::BoosterCreator

namespace kestrova {

host::Ref<AfterMatchStep> CheckBoosterStep::Clone() const {
    auto copy = CopyOf(*this).As<CheckBoosterStep>();
    // GetCreateEntity recolours the queued object and hands that same object to the board, so
    // sharing it would let one board change the other's booster.
    for (auto& booster : copy->boosterEntities)
        if (booster) booster = booster->Clone();
    return copy;
}

host::Ref<Entity> CheckBoosterStep::GetCreateEntity(IPlayGameController& controller, Tile& tile) {
    host::Ref<Entity> entity = boosterEntities.front();
    // A booster of random colour takes the colour of the piece it replaces, so it depends on the
    // chosen tile and cannot be settled when the booster is queued.
    if (auto* colored = dynamic_cast<IColor*>(entity.Get());
        colored && colored->GetColor() == ColorIndex::RANDOM) {
        if (!tile.Piece()) throw std::runtime_error("Booster Create Only On NormalPiece");
        colored->SetColor(tile.Piece()->GetColor());
    }
    return entity;
}

host::Task<> CheckBoosterStep::AfterCreateBooster(host::CancellationToken) {
    if (!boosterEntities.empty()) boosterEntities.erase(boosterEntities.begin());
    return host::Task<>::Done();
}

host::Task<StepResult> CheckBoosterStep::Activate(IPlayGameController& controller, bool timePaused) {
    // The counted reference keeps this step alive while Create is suspended.
    if (!boosterEntities.empty())
        co_await BoosterCreator::Create(controller, {this, host::RefOf(*this)},
                                        CreateBoosterReason::BOOSTER_STEP);
    co_return StepResult::FINISHED;
}

}  // namespace kestrova
