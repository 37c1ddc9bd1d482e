/*
 * Runs a list of abilities together on the same targets, and replaces a tile's entity with one
 * drawn by weight from a global setting. MysteryAbility turns the setting's probabilities into
 * running sums, checks with CanSpawnMystery that there is something to draw, and lets
 * GetRandomIndex map one draw to an entry. The sums and the setting's entries share their indices,
 * so the index found in one is valid in the other.
 */
#include "kestrova/abilities/multi_abilities.h"

#include <fmt/format.h>

#include <stdexcept>

#include "host/core/task.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/random.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"

namespace kestrova {

host::Ref<Ability> MultiAbility::Clone() const {
    std::vector<host::Ref<Ability>> copies;
    copies.reserve(abilities.size());
    // A null member stays a null slot, so the copy keeps the same length and order.
    for (const auto& member : abilities)
        copies.push_back(member ? member->Clone() : host::Ref<Ability>());
    return host::MakeRef<MultiAbility>(std::move(copies));
}

host::Task<> MultiAbility::Run(IPlayGameController& controller, TileList targets) {
    std::vector<host::Task<>> runs;
    runs.reserve(abilities.size());
    // Every Run is called before the first wait, so no member is held back until an earlier one
    // finishes.
    for (const auto& member : abilities)
        if (member) runs.push_back(member->Run(controller, targets));
    for (auto& run : runs)
        co_await run;
}

bool MultiAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    // A null member makes the whole bundle unusable, although Run would skip it; an empty bundle
    // counts as usable.
    for (const auto& member : abilities)
        if (!member || !member->CanUseAbility(controller, targets)) return false;
    return true;
}

bool MysteryAbility::CanSpawnMystery(std::int32_t accumulated,
                                     const std::vector<std::int32_t>& accumulatedCounts) {
    // Keeps the draw range [0, accumulated) from being empty.
    return accumulated >= 1 && !accumulatedCounts.empty();
}

std::size_t MysteryAbility::GetRandomIndex(IPlayGameController& controller, std::int32_t accumulated,
                                           const std::vector<std::int32_t>& accumulatedCounts) {
    const std::int32_t draw = controller.Random().Next(0, accumulated);
    // Weights 5, 0, 15 give sums 5, 5, 20: draws 0 to 4 pick index 0 and draws 5 to 19 pick index
    // 2, so a zero weight is never chosen. When the last sum equals accumulated, as in Run, some
    // entry always matches.
    for (std::size_t i = 0; i < accumulatedCounts.size(); ++i)
        if (draw < accumulatedCounts[i]) return i;
    throw std::invalid_argument(fmt::format("GetRandomIndex: INVALID VALUE: accumulated: {}, ({})",
                                            accumulated, fmt::join(accumulatedCounts, ",")));
}

host::Task<> MysteryAbility::Run(IPlayGameController& controller, TileList targets) {
    auto* setting = controller.GetGlobalSetting<MysteryGlobalSetting>(GlobalSettingIndex::MYSTERY);
    if (!setting || targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    if (!setting->parameter) return host::Task<>::Done();
    const auto& entries = setting->parameter->generatableEntities;
    std::vector<std::int32_t> accumulatedCounts;
    std::int32_t accumulated = 0;
    for (const auto& entry : entries) {
        // Adding as unsigned makes an oversized total wrap instead of being undefined signed
        // overflow.
        accumulated = static_cast<std::int32_t>(static_cast<std::uint32_t>(accumulated) +
                                                static_cast<std::uint32_t>(entry.probability));
        accumulatedCounts.push_back(accumulated);
    }
    if (!CanSpawnMystery(accumulated, accumulatedCounts)) return host::Task<>::Done();
    const std::size_t index = GetRandomIndex(controller, accumulated, accumulatedCounts);
    const host::Ref<Entity>& prototype = entries[index].GetEntity();
    if (!prototype) return host::Task<>::Done();  // an entry the setting could not bind
    // The setting keeps its prototype; the tile receives a separate copy, which is initialised for
    // this board before it is placed.
    host::Ref<Entity> entity = prototype->Clone();
    entity->OnCreateInGame(controller);
    targets[0]->SetEntity(entity, false, false);
    return host::Task<>::Done();
}

bool MysteryAbility::CanUseAbility(IPlayGameController& controller, const TileList&) {
    return controller.GetGlobalSetting<MysteryGlobalSetting>(GlobalSettingIndex::MYSTERY) != nullptr;
}

}  // namespace kestrova
