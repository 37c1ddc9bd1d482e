#include "kestrova/rules/game_states.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>

#include "host/core/log.h"
#include "kestrova/contracts/events.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova/rules/match_conditions.h"

namespace kestrova {

host::Ref<AbilityInteraction> AbilityInteraction::Get(host::Ref<Ability> ability, TileList tiles) {
    auto interaction = host::MakeRef<AbilityInteraction>();
    interaction->Initialize(std::move(ability), std::move(tiles));
    return interaction;
}

void AbilityInteraction::Initialize(host::Ref<Ability> ability, TileList tiles) {
    SelectedAbility = std::move(ability);
    Tiles = std::move(tiles);
}

void AbilityInteraction::Execute(IPlayGameController& controller, int combo) {
    if (controller.Services().logger.LogEnabled())
        EditorLogger::Log(fmt::format("ExecuteAbility: {}", ToString()));
    if (!SelectedAbility) return;
    controller.Tasks().Start(SelectedAbility->Run(controller, Tiles));
}

std::string AbilityInteraction::ToString() const {
    std::string tiles;
    for (const auto& tile : Tiles) {
        if (!tiles.empty()) tiles += ",";
        tiles += tile ? tile->ToString() : "null";
    }
    return fmt::format("[{}, {}]", SelectedAbility ? SelectedAbility->ToString() : "null", tiles);
}

host::Ref<SingleTouchInteraction> SingleTouchInteraction::Get(IPlayGameController& controller, Tile& tile) {
    auto interaction = host::MakeRef<SingleTouchInteraction>();
    interaction->priority = 0;
    for (const auto& condition : controller.MatchConditions()) {
        if (auto* noColor = dynamic_cast<NoColorMatchCondition*>(condition.Get())) {
            interaction->priority = noColor->GetHintPriority();
            break;
        }
    }
    interaction->tile = host::RefOf(tile);
    interaction->inputTiles = {interaction->tile};
    return interaction;
}

void SingleTouchInteraction::Execute(IPlayGameController& controller, int combo) {
    if (!tile) return;
    controller.Tasks().Start(play_tile::HitAsync(*tile, controller, HitType::SINGLE_TOUCH_ACTIVATION, nullptr,
                                                 tile->CanInfectSpread()));
}

void ReadyGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    Initialize(controller);
}

void ReadyGameState::Initialize(IPlayGameController& controller) {
    if (TileChanges* record = controller.WholeBoardChanges()) {
        // Only the tiles that a move's abilities hit resist any, and the board lists them in board
        // order. They let go in that order, as a sweep of the board did, leaving the list as it is
        // until the walk is over; then it is emptied at once. What an ability that goes with its
        // last tile lets go of on the way hits nothing, so no tile comes to resist meanwhile.
        assert(ResistingTilesListed(controller.Tiles(), *record));
        const TileList& tiles = controller.Tiles();
        for (const std::uint32_t place : record->Resisting())
            tiles[place].Get()->LetGoOfListedResistance();  // a listed place holds a tile
        record->ClearResisting();
        assert(ResistingTilesListed(controller.Tiles(), *record));
    } else {
        for (const auto& tile : controller.PlayingTiles())
            tile.Get()->ClearAbilityResistance();
    }
    useAbility = false;
    lastCombo = 0;
    ++initializations_;
}

void ReadyGameState::HandleUserInput(IPlayGameController& controller, const TileList& tiles) {
    controller.Tasks().Start(Interact(controller, tiles));
}

host::Task<> ReadyGameState::Interact(IPlayGameController& controller, TileList tiles) {
    if (onSwapOfMerge) co_return;
    // Cleared on every exit, also when the strategy fails, so that later taps are not dropped.
    struct Guard {
        ReadyGameState& state;
        ~Guard() { state.onSwapOfMerge = false; }
    } guard{*this};
    onSwapOfMerge = true;
    auto interactions = co_await controller.Interact(tiles);
    InteractionsParam param(std::move(interactions));
    controller.PushState(GameStateIndex::PLAY, &param);
}

void ReadyGameState::UseAbility(IPlayGameController& controller, Ability& ability, const TileList& tiles) {
    useAbility = true;
    InteractionList interactions{AbilityInteraction::Get(host::RefOf(ability), tiles)};
    InteractionsParam param(std::move(interactions));
    controller.PushState(GameStateIndex::PLAY, &param);
}

void ReadyGameState::ShowCombo(IPlayGameController& controller, int combo) {
    lastCombo = 0;
    ComboParam shown(combo);
    controller.PushState(GameStateIndex::SHOW_COMBO, &shown);
}

void ReadyGameState::SendStartNewTurn(IPlayGameController& controller) {
    // The board walks its subscribers in place: a spawn setting whose interval has run out leaves.
    controller.TellStartNewTurn();
}

namespace {

// The after-play pass has not yet popped: it is still on the stack, under whatever it pushed.
bool AfterPlayPending(IPlayGameController& controller) {
    return controller.IsCurrentState(GameStateIndex::AFTER_PLAY);
}

// Whether the missions are completed, as a pass that popped with its answer found them.
bool MissionsCompleted(IPlayGameController& controller, const StateParam* param) {
    if (const auto* after = dynamic_cast<const AfterPlayResult*>(param)) {
        assert(after->missionsCompleted == controller.IsMissionCompleted());
        return after->missionsCompleted;
    }
    return controller.IsMissionCompleted();
}

}  // namespace

void ReadyGameState::OnRestoreState(IPlayGameController& controller, GameStateIndex previousStateIndex,
                                    StateParam* param) {
    if (previousStateIndex == GameStateIndex::PLAY) {
        auto* result = dynamic_cast<PlayGameStateResult*>(param);
        if (!result) throw std::logic_error("the play state must pop with its result");
        if (useAbility) {
            AfterPlayParam paused(true);
            controller.PushState(GameStateIndex::AFTER_PLAY, &paused);
        } else if (result->stateChanged) {
            lastCombo = result->combo;
            const std::uint64_t initialized = initializations_;
            controller.PushState(GameStateIndex::AFTER_PLAY, nullptr);
            // The after-play pass usually ends in a later frame, perhaps with the play pass that
            // settles one of its steps on top of it; the combo it is to decide on is kept for it.
            // One that ended inside the push has already used it.
            if (AfterPlayPending(controller)) {
                const int recorded = lastCombo;
                Initialize(controller);
                lastCombo = recorded;
                return;
            }
            // A pass that popped inside the push restored this state, whose restore ends with the
            // reset below, and nothing ran since: it is not made again (a pass that ended the level
            // by a state pushed over it restored nothing).
            if (initializations_ != initialized) return;
        }
    } else if (MissionsCompleted(controller, param)) {
        controller.PushState(GameStateIndex::SUCCESS, nullptr);
    } else if (controller.AllowedMove() > 0) {
        // A combo of 0 is never shown, also when the game's threshold is 0 or less: the display
        // would otherwise follow itself for ever. Most moves make none, so the threshold is asked
        // only of a combo.
        if (lastCombo < 1 || lastCombo < controller.Initializer().ShowComboCount())
            SendStartNewTurn(controller);
        else
            ShowCombo(controller, lastCombo);
    } else {
        controller.PushState(GameStateIndex::FAIL, nullptr);
    }
    Initialize(controller);
}

void EndGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    const auto* forced = dynamic_cast<ForcedParam*>(param);
    controller.OnGameEnd(isWin, forced && forced->forced);
}

void ShowComboGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    const auto* combo = dynamic_cast<ComboParam*>(param);
    controller.Tasks().Start(Show(controller, combo ? combo->combo : 0));
}

host::Task<> ShowComboGameState::Show(IPlayGameController& controller, int combo) {
    if (auto* view = controller.View()) co_await view->OnShowCombo(combo);
    controller.PopState(nullptr);
}

}  // namespace kestrova
