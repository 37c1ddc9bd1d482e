#include "custom/rules/steps/board_steps.h"

#include <algorithm>
#include <cassert>

#include "custom/rules/entities/spreaders.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_trait_index.h"

namespace custom {

using namespace kestrova;

host::Task<StepResult> CustomCheckGrowStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (!initialized) {
        initialized = true;
        isActive = IsActive(controller);
    }
    // A level without grow pieces makes no routine, and the step hears none of its destroys and hits.
    if (!isActive) {
        controller.Events().Unsubscribe(*this);
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    return GrowLater(controller, timePaused);
}

host::Task<StepResult> CustomCheckGrowStep::GrowLater(IPlayGameController& controller, bool timePaused) {
    co_await host::Delay(waitCheckDestroyed, host::TimeKind::Scaled, controller.CancellationToken());
    co_await ActivateForGrow(controller, timePaused, 1);
    co_return StepResult::FINISHED;
}

void CustomCheckGrowStep::OnDestroyEntity(Tile& tile, Entity& entity) {
    if (entity.Index() == EntityIndex::BLOCKER_LOCK) return;
    if (entity.Index() == EntityIndex::GROW_PIECE || tile.HasEntity(EntityIndex::GROW_PIECE))
        isDamaged = true;
}

void CustomCheckGrowStep::SubscribeTo(BoardEvents& events) {
    initialized = false;
    isActive = false;
    isDamaged = false;
    CheckGrowStep::SubscribeTo(events);
}

bool CustomCheckGrowStep::IsActive(IPlayGameController& controller) const {
    // Every grow piece carries its kind's trait, so the board's index answers at one look.
    const bool holds = controller.TraitIndex().Next(controller, TileTraitIndex::Of(EntityTrait::Grows), 0) !=
                       TileTraitIndex::kNone;
    assert(holds == std::ranges::any_of(controller.Tiles(), [](const host::Ref<Tile>& tile) {
               return tile && tile->HasEntity(EntityIndex::GROW_PIECE);
           }));
    return holds;
}

std::vector<int> CustomCheckChameleonStep::GetColorIndices(IPlayGameController& controller) {
    std::vector<int> colors;
    const auto* setting =
        controller.GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    if (!setting) return colors;
    for (std::size_t i = 0; i < setting->probabilities.size(); ++i)
        if (setting->probabilities[i] > 0) colors.push_back(static_cast<int>(i));
    return colors;
}

int CustomCheckChameleonStep::NextColor(const std::vector<int>& colors, int current) {
    const auto at = std::ranges::find(colors, current);
    if (at != colors.end()) return std::next(at) == colors.end() ? colors.front() : *std::next(at);
    const auto above = std::ranges::upper_bound(colors, current);
    return above == colors.end() ? colors.front() : *above;
}

std::uint16_t CustomCheckChameleonStep::OnlyWithKeys() const {
    return TileTraitIndex::Of(EntityTrait::Chameleon);
}

host::Task<StepResult> CustomCheckChameleonStep::Activate(IPlayGameController& controller, bool timePaused) {
    // Most boards hold no chameleon: the step ends at one look at the board's index.
    if (timePaused || !MayPlayAny(controller, OnlyWithKeys()))
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    return ChangeColors(controller);
}

host::Task<StepResult> CustomCheckChameleonStep::ChangeColors(IPlayGameController& controller) {
    IPlayGameView* view = controller.View();
    std::vector<host::Task<>> shown;
    // Read at the first chameleon: most boards hold none.
    std::vector<int> colors;
    bool colorsRead = false;
    // The board's index walks the tiles holding a chameleon, in board order; a colour change
    // leaves each where it is.
    controller.TraitIndex().ForEachPlaying(
        controller, TileTraitIndex::Of(EntityTrait::Chameleon), [&](Tile& tile) {
            Entity* piece = tile.GetEntity(EntityIndex::CHAMELEON_PIECE);
            IColor* chameleon = piece ? piece->AsColor() : nullptr;
            if (!chameleon) return;
            if (!colorsRead) {
                colors = GetColorIndices(controller);
                colorsRead = true;
            }
            if (colors.empty()) return;
            const int current = chameleon->GetColor().Value();
            if (std::ranges::find(colors, current) == colors.end())
                host::Log(host::LogLevel::Verbose, "custom",
                          fmt::format("chameleon at ({}, {}) had colour {}, not in play", tile.X(), tile.Y(),
                                      current));
            chameleon->SetColor(ColorIndex(NextColor(colors, current)));
            if (view) shown.push_back(view->OnChangeColor(tile, *piece));
        });
    // Without a view nothing is shown, so nothing is awaited.
    if (shown.empty()) return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    return AwaitShown(std::move(shown));
}

host::Task<StepResult> CustomCheckChameleonStep::AwaitShown(std::vector<host::Task<>> shown) {
    co_await host::WhenAll(std::move(shown));
    co_return StepResult::FINISHED;
}

host::Task<StepResult> CustomCheckMissionEntitySpreader::Activate(IPlayGameController& controller, bool) {
    if (!initialized) {
        initialized = true;
        isActive = IsActive(controller);
    }
    if (isActive) StartOnBoard(controller, ActivateAsync(controller));
    return host::Task<StepResult>::FromResult(StepResult::FINISHED);
}

void CustomCheckMissionEntitySpreader::SubscribeTo(BoardEvents& events) {
    initialized = false;
    isActive = false;
    templatesRead_ = {};
    AfterMatchStep::SubscribeTo(events);
}

bool CustomCheckMissionEntitySpreader::IsActive(IPlayGameController& controller) const {
    // Asked once a board. Every spreader carries its kind's trait: the board's index tells whether
    // any tile holds one, and where every tile plays, that is the answer.
    const bool anywhere =
        controller.TraitIndex().Next(controller, TileTraitIndex::Of(EntityTrait::SpreadsGoal), 0) !=
        TileTraitIndex::kNone;
    const auto playingHold = [&] {
        return std::ranges::any_of(controller.PlayingTiles(), [](const host::Ref<Tile>& tile) {
            return tile && tile->HasEntity(EntityIndex::MISSION_ENTITY_SPREADER);
        });
    };
    if (!anywhere || &controller.PlayingTiles() == &controller.Tiles()) {
        assert(anywhere == playingHold());
        return anywhere;
    }
    return playingHold();
}

bool CustomCheckMissionEntitySpreader::CanSpreadable(IPlayGameController& controller) const {
    if (!entity) return false;
    for (const auto& mission : controller.ReadMissions()) {
        if (!mission || !mission->missionEntity || mission->missionEntity->CompareTo(entity.Get()) != 0)
            continue;
        return controller.GetEntityCountOfMission(*mission->missionEntity) <
               mission->GetRemainCount(controller);
    }
    return false;
}

bool CustomCheckMissionEntitySpreader::ChecksWhatFallsKeep(IPlayGameController& controller) const {
    // A view is shown the closing; a camera section's goal counts its own tiles, which a fall
    // moves entities into and out of.
    if (!entity || controller.View() || &controller.PlayingTiles() != &controller.Tiles()) return false;
    // What the templates answer stands for the initializer and the goal: it is read once for them.
    const IGameInitializer& initializer = controller.Initializer();
    if (templatesRead_.initializer != &initializer || templatesRead_.goal != entity.Get()) {
        templatesRead_ = {&initializer, entity.Get(), TemplatesMakeNoGoal(initializer)};
    }
    assert(templatesRead_.makeNoGoal == TemplatesMakeNoGoal(initializer));
    return templatesRead_.makeNoGoal;
}

bool CustomCheckMissionEntitySpreader::TemplatesMakeNoGoal(const IGameInitializer& initializer) const {
    // A fall's new pieces are made from these templates (Creator::MakesLandingPieces), and the
    // creator colours each as it makes it (Creator::SpawnColor): a coloured template's own colour
    // tells nothing, so it may make a piece of any coloured goal.
    const bool colouredGoal = entity->AsColor() != nullptr;
    for (const EntityIndex made : {EntityIndex::NORMAL_PIECE, EntityIndex::DUMMY})
        if (const Entity* prototype = initializer.EntityTemplate(made);
            prototype &&
            ((colouredGoal && prototype->AsColor()) || prototype->IsValidMission(nullptr, *entity)))
            return false;
    return true;
}

host::Task<> CustomCheckMissionEntitySpreader::ActivateAsync(IPlayGameController& controller) {
    // The check settles only the spreaders' closing, its own to decide, and decides it from the
    // goal and the board's count of the goal's entities. Where neither can change by a fall, a
    // fall while it waits may land at once (kestrova/rules/fall_landing.h): the wait is settling.
    if (ChecksWhatFallsKeep(controller))
        co_await host::Delay(host::Settling{}, kCheckDelay, host::TimeKind::Scaled,
                             controller.CancellationToken());
    else
        co_await host::Delay(kCheckDelay, host::TimeKind::Scaled, controller.CancellationToken());
    if (!isActive || CanSpreadable(controller)) co_return;
    IPlayGameView* view = controller.View();
    for (const auto& tile : TileList(controller.PlayingTiles())) {
        auto* spreader =
            dynamic_cast<CustomMissionEntitySpreader*>(tile->GetEntity(EntityIndex::MISSION_ENTITY_SPREADER));
        if (!spreader || !spreader->GetParameter() || !spreader->GetParameter()->entity) continue;
        if (spreader->GetParameter()->entity->CompareTo(entity.Get()) != 0) continue;
        spreader->isClose = true;
        if (view) view->OnUpdateEntity(*tile, *spreader);
    }
    isActive = false;
}

}  // namespace custom
