/*
 * Tries colours on a board's RANDOM entities until InteractionHelper finds the board interactable.
 * Calculate first lists those entities, then alternates ChangeRandomColor, which gives them drawn
 * colours, with RollbackRandomColor, which makes them RANDOM again for the next try. The list must
 * be built before the first change, because afterwards their colour no longer marks them.
 */
#include "custom/rules/play/random_colour_calculator.h"

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/interaction_helper.h"

namespace custom {

namespace {

IColor* RandomColored(Entity& entity) {
    auto* colored = dynamic_cast<IColor*>(&entity);
    return colored && colored->GetColor() == ColorIndex::RANDOM ? colored : nullptr;
}

}  // namespace

void CustomRandomColorCalculator::Calculate(IPlayGameController& controller) {
    AddRandomColorEntity(controller);
    for (int attempt = 0; attempt < RANDOM_RETRY_COUNT; ++attempt) {
        ChangeRandomColor(controller);
        // A successful try keeps its colours. The rollback follows every failed try, the last one
        // included, so giving up leaves no colours from a failed draw.
        if (InteractionHelper::IsInteractable(controller, std::nullopt)) return;
        RollbackRandomColor();
    }
    if (controller.Services().logger.WarningEnabled())
        EditorLogger::LogWarning("Cannot Found Matchable Color Combination");
}

void CustomRandomColorCalculator::AddRandomColorEntity(IPlayGameController& controller) {
    randomColoredEntities.clear();
    for (const auto& tile : controller.Tiles())
        for (const auto& entity : tile->Entities())
            if (RandomColored(*entity)) randomColoredEntities.push_back(entity);
}

void CustomRandomColorCalculator::ChangeRandomColor(IPlayGameController& controller) {
    // Each tile's entities are walked on a copy of its list, so a colour change cannot disturb the
    // loop.
    for (const auto& tile : controller.Tiles())
        for (const auto& entity : EntityList(tile->Entities().List()))
            if (IColor* colored = RandomColored(*entity))
                colored->SetColor(ColorCalculator::CalculateRandomColor(controller, nullptr));
}

void CustomRandomColorCalculator::RollbackRandomColor() {
    for (const auto& entity : randomColoredEntities)
        if (auto* colored = dynamic_cast<IColor*>(entity.Get())) colored->SetColor(ColorIndex::RANDOM);
}

}  // namespace custom
