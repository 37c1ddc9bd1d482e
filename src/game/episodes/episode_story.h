#pragma once
// The story of each step of an episode: dialogue scenes, full-screen effects and animations of
// the episode scene's objects. A story belongs to a position "episode/task" (the story under task
// t plays once t tasks of the episode are paid) and plays once: the stored flag
// `EpisodeManager::DidShowCurrentStory` is set only when its last step has ended, so a story cut
// short by a closed app plays again from its start.
//
// Dialogue lines are the data table "EpisodeStoryInfo" (foundation/data/data_tables.h), grouped
// by (episode, line group); a dialogue step names its group as "episode/group".

#include <any>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/data/data_tables.h"
#include "host/core/handle.h"
#include "host/core/task.h"

namespace game::episode {

class RenovationHandler;

struct EpisodeStoryData {
    enum class Type { Dialogue = 0, Effect = 1, Renovation = 2, Renovation_Immediately = 3, Custom = 4 };

    struct Info {
        Type type = Type::Dialogue;
        // Dialogue: the line group; Effect: the effect's resource; a scene step: the state name,
        // absent or empty (the scene decides what those mean).
        std::optional<std::string> path;
        // Effect: its state name (a string); a scene step: the task index (an int); else empty.
        std::any meta;
    };

    // The 98 positions of the catalogue and their steps.
    static const std::map<std::string, std::vector<Info>>& Map();
};

// What the effect popup is opened with.
struct EpisodeStoryEffectParameter {
    std::string path;
    std::string stateName;
};

class EpisodeStoryManager {
  public:
    static constexpr const char* kDialoguePopup = "EpisodeStoryPopup";
    static constexpr const char* kEffectPopup = "EpisodeStoryEffectPopup";

    using LineKey = std::pair<int, int>;  // (episode, line group)
    using LineCache = std::map<LineKey, std::vector<foundation::EpisodeStoryInfo>>;

    // "episode/task" of the current position.
    static std::string CurrentStoryKey();
    static bool TryGetInfos(const std::string& key, std::vector<EpisodeStoryData::Info>& infos);
    // Every line of the table by its group, in table order; built on the first story that plays.
    static const LineCache* EpisodeStoryInfoCache();
    // The lines of a dialogue step's path ("episode/group"), or none.
    static const std::vector<foundation::EpisodeStoryInfo>* Lines(const std::string& dialogueKey);

    // Plays the current position's story once; without a scene (the prologue) its scene steps are
    // skipped. A dialogue or effect popup the game does not have is passed over.
    static host::Task<> ShowStory(host::Handle<RenovationHandler> handler);
};

}  // namespace game::episode
