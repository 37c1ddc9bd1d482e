#pragma once
// A won level's points for a competitive event, between the win and the event's score: kept
// under the event's points key in the win's commit, taken into the score by its next submit in
// one commit with the level's progress that the event's button takes in (under its progress
// key), which the take-in lets go.

#include <algorithm>

#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"

namespace game {

struct WonLevelPoints {
    const char* pointsKey;
    const char* progressKey;

    // The progress a killed run left for the button.
    int StoredProgress() const { return std::max(0, foundation::StoredPreferences().GetInt(progressKey, 0)); }
    bool Waiting() const { return foundation::StoredPreferences().GetInt(pointsKey, 0) > 0; }
    void Keep(int points) const {
        auto& prefs = foundation::StoredPreferences();
        prefs.SetInt(pointsKey, prefs.GetInt(pointsKey, 0) + points);
        SaveStoredPreferences();
    }
    void Forget() const {
        foundation::StoredPreferences().DeleteKey(pointsKey);
        SaveStoredPreferences();
    }
    // The points waiting, read as the score takes them (a submit on its way before took them
    // already), added to `progress`; saved by the caller's commit.
    int Take(int& progress) const {
        auto& prefs = foundation::StoredPreferences();
        const int points = std::max(0, prefs.GetInt(pointsKey, 0));
        prefs.DeleteKey(pointsKey);
        if (points > 0) {
            progress += points;
            prefs.SetInt(progressKey, progress);
        }
        return points;
    }
    void TakenIn(int& progress) const {
        progress = 0;
        if (!foundation::StoredPreferences().HasKey(progressKey)) return;
        foundation::StoredPreferences().DeleteKey(progressKey);
        SaveStoredPreferences();
    }
};

}  // namespace game
