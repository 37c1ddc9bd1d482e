/*
 * Turns a level index into the bytes of its file, and for popups into a loaded controller.
 * LoadLevel checks the current page and then hands over to LoadBinaryAsset, which does the search
 * through the data sets. GetLevelData calls LoadBinaryAsset directly, so the page check does not
 * apply to it. The settings behind MaxLevel are read separately and kept in an app service.
 */
#include "game/play/page/level_data_loader.h"

#include <fmt/format.h>

#include <memory>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/data/data_sets.h"
#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "game/economy/progress/data_helpers.h"
#include "game/logs/log_helper.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "kestrova/serializer/binary_serializer.h"
#include "ui/page/page_manager.h"

namespace game {

namespace {

// Empty until a read succeeds; after that DataInSO hands out pointers into it, so the value must
// stay in place.
struct LoadedSettings {
    std::optional<LevelDataLoader> settings;
};

// Level n (counted from 1) of a data set, from the data set's bundle.
std::optional<LevelBytes> LoadLevelFile(const std::string& prefix, int number) {
    auto asset = LevelDownloadHelper::LoadLevelTextAsset(prefix, number);
    if (!asset) return std::nullopt;
    return std::move(asset->bytes);
}

// The initializer is a base before the controller, so that it is made first and freed last.
struct OwnedInitializer {
    std::unique_ptr<custom::CustomGameInitializer> initializer =
        std::make_unique<custom::CustomGameInitializer>();
};

// A controller that owns its initializer.
class HeadlessLevel : private OwnedInitializer, public custom::CustomPlayGameController {
  public:
    HeadlessLevel() : CustomPlayGameController(*initializer, nullptr) {}
};

}  // namespace

const LevelDataLoader* LevelDataLoader::DataInSO() {
    auto& loaded = host::App::Get().Service<LoadedSettings>();
    if (!loaded.settings) {
        if (auto text = host::App::Get().Service<host::Resources>().LoadText(kSettingsResource)) {
            try {
                loaded.settings = foundation::FromJson<LevelDataLoader>(*text);
            } catch (const std::exception& error) {
                // Unreadable text ends here as a warning and leaves the settings empty, so the
                // branch for missing settings below runs too.
                foundation::Debugger::Warning(fmt::format("LevelDataLoader: {}", error.what()));
            }
        }
    }
    if (!loaded.settings) {
        foundation::Debugger::Warning("LevelDataLoader SO 파일이 없습니다.");
        return nullptr;
    }
    return &*loaded.settings;
}

int LevelDataLoader::MaxLevel() {
    const LevelDataLoader* data = DataInSO();
    if (!data) return 0;
    // The limit replaces the last level and is not the smaller of the two: a limit of 300 over a
    // last level of 250 gives 300.
    return data->willLimitLevelCount ? data->limitLevel : data->currentSetLastLevel;
}

std::optional<LevelBytes> LevelDataLoader::LoadLevel(int index, bool /*solver*/,
                                                     const std::string& dataPrefix) {
    const ui::PageHandler* page = ui::PageManager::Instance().CurrentPage();
    const std::string name = page ? page->GetName() : std::string();
    // Having no current page passes the test, and the renovation page is accepted as well.
    if (page && name != "MainPage" && name != "PlayPage" && name != "RenovationPage") {
        foundation::Debugger::Assert(false, name + " is not valid !!");
        return std::nullopt;
    }
    return LoadBinaryAsset(index, dataPrefix);
}

std::optional<LevelBytes> LevelDataLoader::LoadBinaryAsset(int index, const std::string& dataPrefix) {
    const std::string prefix =
        dataPrefix.empty() ? foundation::DataSetManager::Instance().GetPostfix() : dataPrefix;
    // Files are numbered from 1, so index 0 reads level 1. The set's own file wins over the
    // master's.
    if (auto bytes = LoadLevelFile(prefix, index + 1)) return bytes;
    // The master set has just been searched, so there is nothing to fall back on.
    if (prefix == kMasterSet) return std::nullopt;
    return LoadLevelFile(kMasterSet, index + 1);
}

host::Ref<kestrova::IGameController> LevelDataLoader::GetLevelData(int levelIndex,
                                                                   const std::string& dataPrefix) {
    // Lives to the end of the method, so the scope covers both the file search and the load.
    const ANRLoggingTimeTracker::Scope slow("LevelDataLoader.GetLevelData");
    auto level = host::MakeRef<HeadlessLevel>();
    const auto bytes = LoadBinaryAsset(levelIndex, dataPrefix);
    // The controller made above is let go here together with its initializer.
    if (!bytes) return nullptr;
    // The play page keeps the same order: the dynamic difficulty is worked out before the level's
    // bytes are loaded into the controller.
    level->CalculateDynamicDifficulty(false);
    kestrova::binary_level::Load(*level, *bytes);
    return level;
}

}  // namespace game
