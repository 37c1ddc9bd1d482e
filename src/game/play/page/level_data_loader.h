#pragma once
// Where a level's file is found and how many levels the game offers. The settings come from the
// master data set; a level that the current data set lacks is taken from the master set.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"

namespace kestrova {
class IGameController;
}

namespace game {

using LevelBytes = std::vector<std::uint8_t>;

struct LevelDataLoader {
    static constexpr const char* kMasterSet = "MASTER";
    static constexpr const char* kSettingsResource = "data/MASTER/LevelDataLoader";

    bool willLimitLevelCount = false;
    int limitLevel = 300;
    int currentSetLastLevel = 0;

    template <class V>
    void Fields(V& v) {
        v("WillLimitLevelCount", willLimitLevelCount);
        v("LimitLevel", limitLevel);
        v("CurrentSetLastLevel", currentSetLastLevel);
    }

    // The settings, loaded on first use; null, with a warning, while there are none (the next
    // call tries again).
    static const LevelDataLoader* DataInSO();
    // The number of levels the game offers; 0 without settings.
    static int MaxLevel();

    // The level file of a zero-based index, from the main page, the play page or no page only:
    // from anywhere else it is refused with an assertion.
    static std::optional<LevelBytes> LoadLevel(int index, bool solver, const std::string& dataPrefix = {});
    // The level file of the data set (the current one when empty), else the master set's.
    static std::optional<LevelBytes> LoadBinaryAsset(int index, const std::string& dataPrefix = {});
    // A level loaded into a controller with no view, so that popups can read its goals and
    // difficulty before it is entered; null when there is no such level.
    static host::Ref<kestrova::IGameController> GetLevelData(int levelIndex,
                                                             const std::string& dataPrefix = {});
};

}  // namespace game
