#pragma once
// A won level's points for a competitive event, between the win and the event's score: kept
// under the event's points key in the win's commit, with the event they were won in, and taken
// into the score by its next submit in one commit with the level's progress that the event's
// button takes in (under its progress key), which the take-in lets go. Points of another event
// than the one the submit sends to are let go in that same commit.
//
// Stored as the record's JSON text; a bare number (kept before the points carried their event)
// counts for whatever event the player is in when it is sent.

#include <algorithm>
#include <optional>
#include <string>

#include "foundation/data/json_record.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"

namespace game {

// One event as the services name it: the season's ranking unique id and the player's group in
// it (empty where it is not known).
struct WonLevelEvent {
    std::string season;
    std::string group;

    // The same season, and the same group where both are known.
    bool Same(const WonLevelEvent& other) const {
        return season == other.season && (group.empty() || other.group.empty() || group == other.group);
    }
};

struct KeptWonPoints {
    int points = 0;
    std::string season;  // empty: a bare number, for the event the player is in
    std::string group;
    template <class V>
    void Fields(V& v) {
        v("points", points);
        v("season", season);
        v("group", group);
    }

    std::optional<WonLevelEvent> Event() const {
        if (season.empty()) return std::nullopt;
        return WonLevelEvent{season, group};
    }
};

struct WonLevelPoints {
    const char* pointsKey;
    const char* progressKey;

    // The progress a killed run left for the button.
    int StoredProgress() const { return std::max(0, foundation::StoredPreferences().GetInt(progressKey, 0)); }
    bool Waiting() const { return Kept().has_value(); }
    // The points waiting; a text that does not read is none (logged).
    std::optional<KeptWonPoints> Kept() const {
        auto& prefs = foundation::StoredPreferences();
        const auto kind = prefs.KindOf(pointsKey);
        if (!kind) return std::nullopt;
        KeptWonPoints kept;
        if (kind == host::Preferences::Kind::Int) {
            kept.points = prefs.GetInt(pointsKey, 0);
        } else {
            try {
                kept = foundation::FromJson<KeptWonPoints>(prefs.GetString(pointsKey));
            } catch (const foundation::JsonError& error) {
                foundation::LogUnreadable(pointsKey, error.what());
                return std::nullopt;
            }
        }
        if (kept.points <= 0) return std::nullopt;
        return kept;
    }
    // Adds `points` won in `event`; points still waiting from another event are let go, as the
    // player has left it.
    void Keep(int points, const WonLevelEvent& event) const {
        KeptWonPoints kept{0, event.season, event.group};
        if (const std::optional<KeptWonPoints> waiting = Kept()) {
            const std::optional<WonLevelEvent> was = waiting->Event();
            if (!was || was->Same(event)) {
                kept.points = waiting->points;
                if (kept.group.empty() && was) kept.group = was->group;
            }
        }
        kept.points += points;
        foundation::StoredPreferences().SetString(pointsKey, foundation::ToJson(kept));
        SaveStoredPreferences();
    }
    void Forget() const {
        foundation::StoredPreferences().DeleteKey(pointsKey);
        SaveStoredPreferences();
    }
    // The points waiting, read as the score takes them (a submit on its way before took them
    // already), added to `progress` when they were won in `current` (the event the score is
    // sent to) and let go otherwise; saved by the caller's commit.
    int Take(int& progress, const std::optional<WonLevelEvent>& current) const {
        const std::optional<KeptWonPoints> kept = Kept();
        auto& prefs = foundation::StoredPreferences();
        prefs.DeleteKey(pointsKey);
        if (!kept) return 0;
        const std::optional<WonLevelEvent> won = kept->Event();
        if (won && (!current || !won->Same(*current))) return 0;
        progress += kept->points;
        prefs.SetInt(progressKey, progress);
        return kept->points;
    }
    void TakenIn(int& progress) const {
        progress = 0;
        if (!foundation::StoredPreferences().HasKey(progressKey)) return;
        foundation::StoredPreferences().DeleteKey(progressKey);
        SaveStoredPreferences();
    }
};

}  // namespace game
