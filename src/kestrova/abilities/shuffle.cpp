#include "kestrova/abilities/shuffle.h"

#include <list>
#include <utility>

#include "kestrova/contracts/events.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/collections.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova/rules/interaction_helper.h"

namespace kestrova {

namespace {

constexpr int kShuffleTries = 100;
constexpr int kTriesWithoutRecolouring = 50;

bool AnyCanShuffle(const TileList& tiles) {
    for (const auto& tile : tiles)
        if (tile && tile->CanShuffle()) return true;
    return false;
}

void Recolour(const EntityList& entities, const BaseShuffleRule::ColorPick& pick) {
    for (const auto& entity : entities)
        if (auto* colored = dynamic_cast<IColor*>(entity.Get())) colored->SetColor(pick());
}

host::Task<StepResult> ShuffleBasic(host::Ref<IPlayGameController> controller, ShuffleReason reason,
                                    bool isUnstable) {
    ShuffleRuleBasic rule;
    if (!AnyCanShuffle(controller->PlayingTiles())) {
        if (EditorLogger::EnableLogError())
            EditorLogger::LogError("Cannot Shuffle: CanShuffle Count is ZERO.");
        co_return StepResult::GAME_OVER;
    }
    host::Ref<IPlayGameController> trial = controller->Clone();
    for (int attempt = 0;; ++attempt) {
        if (attempt >= kShuffleTries) {
            if (EditorLogger::EnableLogError())
                EditorLogger::LogError("Cannot Found Proper Shuffle Combination");
            co_return StepResult::GAME_OVER;
        }
        IPlayGameController& copy = *trial;
        auto histories = rule.ShufflePosition(
            copy.PlayingTiles(), copy.Random(), [&copy] { return copy.CalculateRandomColor(); },
            attempt >= kTriesWithoutRecolouring);
        const std::optional<BoardArea> area = copy.CreateCurrentCameraBoardArea();
        IInteractionStrategy* strategy = copy.Initializer().InteractionStrategy();
        const bool unstable = strategy && strategy->IsUnstable(copy, area);
        if (unstable == isUnstable && InteractionHelper::IsInteractable(copy, area)) {
            std::vector<ShuffleHistory> real = rule.CopyEntitiesFromCloned(
                histories ? *histories : std::vector<ShuffleHistory>{}, *controller);
            IPlayGameView* view = controller->View();
            if (!view) co_return StepResult::FINISHED;
            // Held while the view animates, and released on every way out of the wait.
            std::list<ScopedTileLock> locks;
            for (const auto& history : real) {
                locks.emplace_back(*history.from, ScopedTileLock::Kind::General);
                locks.emplace_back(*history.to, ScopedTileLock::Kind::General);
            }
            co_await view->OnShuffle(std::move(real), reason);
            co_return StepResult::FINISHED;
        }
        copy.CloneTilesFrom(*controller);
    }
}

host::Task<StepResult> RunShuffle(host::Ref<IPlayGameController> controller, ShuffleReason reason,
                                  bool isUnstable) {
    IShuffleRule* rule = controller->Initializer().ShuffleRule();  // the initializer outlives every board
    ShuffleRuleBasic fallback;
    const StepResult result = co_await (rule ? *rule : fallback).Shuffle(*controller, reason, isUnstable);
    if (result == StepResult::GAME_OVER)
        for (IShuffleEvent* listener : controller->SubjectManager().GetSubject<IShuffleEvent>())
            listener->OnShuffleFailed();
    co_return result;
}

}  // namespace

std::optional<std::vector<ShuffleHistory>> BaseShuffleRule::ShufflePosition(const TileList& playingTiles,
                                                                            KestrovaRandom& random,
                                                                            const ColorPick& pick,
                                                                            bool changeColor) {
    TileList shuffling;
    for (const auto& tile : playingTiles)
        if (tile && tile->CanShuffle()) shuffling.push_back(tile);
    const TileList order = kestrova::Shuffle(shuffling, random).ToVector();
    if (order.empty()) return std::nullopt;

    const std::size_t n = order.size();
    const EntityList kept = order[0]->DetachShuffleEntities();
    std::vector<ShuffleHistory> histories;
    histories.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        EntityList moved;
        if (i + 1 < n) {
            moved = order[i + 1]->DetachShuffleEntities();
            histories.emplace_back(order[i + 1], order[i], moved, changeColor);
        } else {
            moved = kept;
            histories.emplace_back(order[0], order[n - 1], moved, changeColor);
        }
        if (changeColor) Recolour(moved, pick);
        order[i]->AddOrUpdateEntities(moved);
    }
    return histories;
}

std::vector<ShuffleHistory> BaseShuffleRule::CopyEntitiesFromCloned(
    const std::vector<ShuffleHistory>& clonedHistory, IPlayGameController& playGameController) {
    std::vector<ShuffleHistory> real;
    if (clonedHistory.empty()) return real;
    auto realTile = [&](const host::Ref<Tile>& cloned) {
        return host::RefOf(playGameController.GetTile(cloned->Index()));
    };
    const EntityList keptAside = realTile(clonedHistory.front().to)->DetachShuffleEntities();
    for (std::size_t k = 0; k < clonedHistory.size(); ++k) {
        const ShuffleHistory& history = clonedHistory[k];
        host::Ref<Tile> from = realTile(history.from);
        host::Ref<Tile> to = realTile(history.to);
        EntityList source = k + 1 == clonedHistory.size() ? keptAside : from->DetachShuffleEntities();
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
        real.emplace_back(from, to, std::move(source), history.colorChanged);
    }
    return real;
}

host::Task<StepResult> ShuffleRuleBasic::Shuffle(IPlayGameController& controller, ShuffleReason shuffleReason,
                                                 bool isUnstable) {
    return ShuffleBasic(host::Ref<IPlayGameController>(&controller), shuffleReason, isUnstable);
}

host::Task<StepResult> ShuffleImplementation::Shuffle(IPlayGameController& playGameController,
                                                      ShuffleReason shuffleReason, bool isUnstable) {
    return RunShuffle(host::Ref<IPlayGameController>(&playGameController), shuffleReason, isUnstable);
}

host::Task<> ShuffleAllAbility::Run(IPlayGameController& controller, TileList) {
    (void)co_await ShuffleImplementation::Shuffle(controller, ShuffleReason::ABILITY, canMatch_);
}

bool ShuffleAllAbility::CanUseAbility(IPlayGameController& controller, const TileList&) {
    return AnyCanShuffle(controller.PlayingTiles());
}

}  // namespace kestrova
