/*
 * Lets a developer move the player to a chosen episode and task or add magic power. OnEnable fills
 * both dropdowns from EpisodeManager and connects the controls, and OnDisable disconnects them.
 * Choosing an episode changes the manager at once, while the button also rewrites the progress
 * marks and asks the screens to redraw. Dropdown rows count from 0 and episodes from 1, so each
 * crossing shifts by one.
 */
#include "game/episodes/episode_cheats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>

#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_unlock.h"
#include "host/controls/selectable.h"
#include "host/prefab/prefab.h"
#include "ui/popup/base_popup.h"

namespace game::episode {

void RenovationPageCheatView::OnEnable() {
    auto& episodes = EpisodeManager::Instance();
    if (auto* dropdown = episodeDropdown.Get()) {
        dropdown->options.clear();
        // Starts at 1, so the prologue at index 0 is not offered.
        for (int index = 1; index < EpisodeManager::EpisodeCount(); ++index)
            dropdown->options.push_back(fmt::format("Episode{}", index));
        // Episode 3 selects row 2; the prologue would give -1 and is held at row 0. The handler is
        // connected only afterwards, so this first selection cannot reach ChangeEpisode.
        dropdown->SetValue(std::max(episodes.CurrentEpisodeIndex() - 1, 0), false);
        bound_ += dropdown->onValueChanged.Connect([this](int index) { ChangeEpisode(index); });
    }
    FillTasks(episodes.CurrentTaskIndex());
    if (auto* button = moveEpisodeButton.Get())
        bound_ += button->onClick.Connect([this] { OnClickSelectEpisode(); });
    if (auto* button = gainMagicPowerButton.Get()) bound_ += button->onClick.Connect(&OnClickGainMagicPower);
}

void RenovationPageCheatView::OnDisable() {
    // OnEnable connects anew each time, so connections left here would run every handler twice.
    bound_.Clear();
}

void RenovationPageCheatView::FillTasks(int selected) {
    auto* dropdown = taskDropdown.Get();
    if (!dropdown) return;
    dropdown->options.clear();
    const auto& tasks = EpisodeManager::Instance().CurrentEpisodeData().tasks;
    for (std::size_t task = 0; task < tasks.size(); ++task)
        dropdown->options.push_back(fmt::format("Task{}", task + 1));
    dropdown->SetValue(selected, false);
}

void RenovationPageCheatView::ChangeEpisode(int index) {
    EpisodeManager::Instance().SetCurrentEpisodeIndexValue(index + 1);
    // Must follow the index change, since FillTasks lists the tasks of the manager's current
    // episode.
    FillTasks(0);
}

void RenovationPageCheatView::OnClickSelectEpisode() {
    auto& episodes = EpisodeManager::Instance();
    // A missing dropdown falls back to episode 1 and, below, to the first task.
    const int episode = (episodeDropdown ? episodeDropdown->Value() : 0) + 1;
    const int task = taskDropdown ? taskDropdown->Value() : 0;
    episodes.SetCurrentEpisodeIndexValue(episode);
    episodes.SetCurrentTaskIndexValue(task);
    episodes.SetLastUnlockedEpisodeIndex(episode);
    episodes.SetLastShownEpisodeIndex(episode);
    episodes.SetDidShowCurrentStory(false);
    episodes.SetLastShownRewardProgress(episodes.GetCurrentRewardProgress());
    // The episodes before the chosen one count as already shown complete: a jump to 3 stores 2.
    episodes.SetLastShownCompleteOnEpisodeItem(episode - 1);
    // Starting at the first task makes the loading popup count as unseen again, whichever episode
    // was chosen.
    if (task == 0) ui::BasePopupHandler::SetHaveEverSeen(Episode1LoadingPopup::kName, false);
    episodes.OnRedraw().Emit();
}

void RenovationPageCheatView::OnClickGainMagicPower() {
    auto& episodes = EpisodeManager::Instance();
    episodes.GainMagicPower(kMagicPowerStep);
    episodes.OnRedraw().Emit();
}

void RegisterEpisodeCheatViews(host::prefab::Registry& registry) {
    registry.Add<RenovationPageCheatView>("RenovationPageCheatView")
        .Reference("episodeDropdown", &RenovationPageCheatView::episodeDropdown)
        .Reference("taskDropdown", &RenovationPageCheatView::taskDropdown)
        .Reference("moveEpisodeButton", &RenovationPageCheatView::moveEpisodeButton)
        .Reference("gainMagicPowerButton", &RenovationPageCheatView::gainMagicPowerButton);
}

}  // namespace game::episode
