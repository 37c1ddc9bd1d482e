/*
 * Loads the tutorial table of the active data set, keeps it for the run and answers questions
 * about it. The table's JSON is turned into Tutorial objects by ConvertData2Info and stored in one
 * shared cache, and the pointers and references handed out lead into that cache. Lookups by level
 * go through GetTutorial. The questions about taps depend on the step TutorialPopup currently
 * shows, while cleared flags live in the stored preferences under a key built from type and level.
 */
#include <fmt/format.h>

#include <unordered_map>

#include "foundation/config/game_constants.h"
#include "foundation/data/data_sets.h"
#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/utility/text.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/progress/player_info.h"
#include "game/play/page/play_page.h"
#include "game/play/tutorial/tutorial_data.h"
#include "game/play/tutorial/tutorial_popup.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/resources.h"
#include "host/scene/scene.h"
#include "ui/popup/popup_manager.h"
#include "ui/widgets/small_widgets.h"

namespace game {
namespace {

constexpr const char* kCategory = "TutorialManager";
constexpr const char* kFolder = "data/tutorial/";

// Tutorials by data-set postfix, for the whole run.
struct TutorialCache {
    // The key is the requested postfix, even when the master file supplied the content. Adding
    // another set leaves references to existing entries valid, as an unordered_map does not move
    // its elements.
    std::unordered_map<std::string, std::vector<Tutorial>> tutorialsCache;
};

TutorialCache& Cache() {
    return host::App::Get().Service<TutorialCache>();
}

std::vector<foundation::Point> Cells(const std::vector<TutorialCell>& cells) {
    std::vector<foundation::Point> points;
    points.reserve(cells.size());
    for (const TutorialCell& cell : cells)
        points.emplace_back(cell.x, cell.y);
    return points;
}

// Part of the stored preference key, so a changed spelling would orphan the cleared flags already
// saved. Any value other than READY gives PLAY.
const char* TypeName(Tutorial::Type type) {
    return type == Tutorial::Type::READY ? "READY" : "PLAY";
}

}  // namespace

// The popup uses this to place the pointing hand and to choose which booster buttons get a dashed
// outline.
bool IsIngameBooster(BoosterType type) {
    return type == BoosterType::FIREBALL || type == BoosterType::VERTICAL ||
           type == BoosterType::HORIZONTAL || type == BoosterType::TORNADO;
}

// An entry that is present but empty does not count as a hit, so a set that gave no tutorials is
// read again on the next call. The returned reference belongs to the cache.
std::vector<Tutorial>& TutorialManager::LoadTutorials(const std::string& dataPrefix) {
    auto& cache = Cache().tutorialsCache;
    if (auto found = cache.find(dataPrefix); found != cache.end() && !found->second.empty())
        return found->second;

    auto& resources = host::App::Get().Service<host::Resources>();
    std::string name = TutorialFileName(dataPrefix);
    std::optional<std::string> text = resources.LoadText(std::string(kFolder) + name);
    if (!text) {
        // The master set's own name differs from the master file's only in case: its file is the
        // master file, and nothing is missing.
        if (foundation::Define::IsTesting() && !foundation::EqualsIgnoringCase(name, kDefaultResource))
            host::LogError(kCategory, "{} 튜토리얼을 찾을 수 없어 마스터로 대체됩니다!", name);
        name = kDefaultResource;
        text = resources.LoadText(std::string(kFolder) + name);
    }
    std::vector<Tutorial> tutorials;
    if (text) {
        try {
            const auto storage = foundation::FromJson<TutorialDataStorage>(*text);
            for (const TutorialData& data : storage.tutorialDataList) {
                Tutorial tutorial;
                tutorial.levelIndex = data.levelIndex;
                // The table's number is cast unchanged, so renumbering Tutorial::Type would change
                // the meaning of existing tables.
                tutorial.type = static_cast<Tutorial::Type>(data.type);
                for (const TutorialInfoData& step : data.infoList)
                    tutorial.tutorialInfos.push_back(ConvertData2Info(step));
                tutorials.push_back(std::move(tutorial));
            }
        } catch (const std::exception& error) {
            // A broken table shows no tutorial rather than half of one.
            host::LogError(kCategory, "{} cannot be read: {}", name, error.what());
            tutorials.clear();
        }
    }
    return cache[dataPrefix] = std::move(tutorials);
}

// Destroys the cached Tutorial objects. Pointers from GetTutorial, such as the one in the popup's
// run state, must not be used past this call.
void TutorialManager::ClearTutorialCacheData() {
    Cache().tutorialsCache.clear();
}

// Masks are added in a fixed order: board tiles, then boosters in table order, then the mission
// panel. Others rely on it: CanShowTutorial takes the last booster mask, and
// TutorialPopup::CanClickContinue decides by the first mask it recognises.
TutorialInfo TutorialManager::ConvertData2Info(const TutorialInfoData& data) {
    TutorialInfo info;
    // A board mask with no coordinates is still added; the popup fills it with the board's special
    // pieces when the step is shown.
    if (data.boardMaskType == static_cast<int>(MaskType::Interactable)) {
        auto mask = std::make_shared<TileMaskInteractableInfo>();
        mask->maskedTileCoords = Cells(data.boardMaskCoordinates);
        info.maskInfos.push_back(std::move(mask));
    } else if (data.boardMaskType == static_cast<int>(MaskType::NotInteractable)) {
        auto mask = std::make_shared<TileMaskNotInteractableInfo>();
        mask->maskedTileCoords = Cells(data.boardMaskCoordinates);
        info.maskInfos.push_back(std::move(mask));
    }
    for (const auto& booster : data.boosterMasks) {
        std::shared_ptr<BoosterMaskInfo> mask;
        if (booster.maskType == static_cast<int>(MaskType::Interactable))
            mask = std::make_shared<BoosterActiveMaskInfo>();
        else if (booster.maskType == static_cast<int>(MaskType::NotInteractable))
            mask = std::make_shared<BoosterNotActiveMaskInfo>();
        // An entry with any other mask type is dropped, so no null pointer gets into the list.
        if (!mask) continue;
        mask->boosterType = static_cast<BoosterType>(booster.boosterType);
        info.maskInfos.push_back(std::move(mask));
    }
    if (data.isOnMissionMask) info.maskInfos.push_back(std::make_shared<MissionMaskInfo>());
    if (data.animType != static_cast<int>(TutoAnimType::None)) {
        TutorialAnimInfo anim;
        anim.animType = static_cast<TutoAnimType>(data.animType);
        // The hand has one target: booster number 0 means a board cell, any other number a
        // booster's button.
        if (data.animBoosterType != 0)
            anim.boosterType = static_cast<BoosterType>(data.animBoosterType);
        else
            anim.cell = foundation::Point(data.animPosition.x, data.animPosition.y);
        info.tutorialAnimInfo = anim;
    }
    info.description = data.description;
    info.continueTrigger = static_cast<TutorialTrigger>(data.continueTrigger);
    info.textPos = static_cast<TextPos>(data.textPos);
    // Kept beside the mask objects because the popup's UpdateBoardMask reads it to decide whether
    // an empty tile list is to be filled.
    info.maskType = static_cast<MaskType>(data.boardMaskType);
    return info;
}

std::vector<Tutorial>& TutorialManager::GetTutorialList() {
    return LoadTutorials(foundation::DataSetManager::Instance().GetPostfix());
}

// Callers count levels from 0 and the table from 1, so levelIndex 4 finds the entry numbered 5. If
// the table repeats a level and type, the first entry wins.
Tutorial* TutorialManager::GetTutorial(int levelIndex, Tutorial::Type type) {
    for (Tutorial& tutorial : GetTutorialList())
        if (tutorial.levelIndex == levelIndex + 1 && tutorial.type == type) return &tutorial;
    return nullptr;
}

bool TutorialManager::IsTutorialLevel(int levelIndex) {
    return GetTutorial(levelIndex, Tutorial::Type::PLAY) != nullptr;
}

// An ordinary request is refused as soon as one step waits for USE_BOOSTER. A booster request
// needs at least one booster mask and is decided by the last of them.
bool TutorialManager::CanShowTutorial(int levelIndex, Tutorial::Type type, bool isBoosterTutorial) {
    const Tutorial* tutorial = GetTutorial(levelIndex, type);
    if (!tutorial) return false;
    if (PlayPage::IsProcessingSolver()) return false;
    // The developer's switch that plays levels without their tutorials.
    if (PlayerInfo::AlwaysDisableTutorial()) return false;
    if (!isBoosterTutorial) {
        for (const TutorialInfo& step : tutorial->tutorialInfos)
            if (step.continueTrigger == TutorialTrigger::USE_BOOSTER) return false;
        return true;
    }
    // Later masks overwrite earlier ones: steps naming FIREBALL and then TORNADO are judged as
    // TORNADO, which must be unlocked at this level.
    const BoosterMaskInfo* last = nullptr;
    for (const TutorialInfo& step : tutorial->tutorialInfos)
        for (const auto& mask : step.maskInfos)
            if (const auto* booster = dynamic_cast<const BoosterMaskInfo*>(mask.get())) last = booster;
    if (!last) return false;
    switch (last->boosterType) {
        case BoosterType::FIREBALL:
        case BoosterType::VERTICAL:
        case BoosterType::HORIZONTAL:
            return true;
        case BoosterType::TORNADO:
            return BoosterData::IsBoosterUnlocked(BoosterType::TORNADO, levelIndex);
        default:
            return false;
    }
}

// Refuses every tile when no step is on show or when the step has no interactable tile mask.
bool TutorialManager::CanClickTile(foundation::Point cell) {
    const TutorialInfo* step = TutorialPopup::GetCurrentTutorialInfo();
    if (!step) return false;
    for (const auto& mask : step->maskInfos)
        if (const auto* tiles = dynamic_cast<const TileMaskInteractableInfo*>(mask.get()))
            for (const foundation::Point& listed : tiles->maskedTileCoords)
                if (listed == cell) return true;
    return false;
}

bool TutorialManager::CanClickBooster(BoosterType boosterType) {
    const TutorialInfo* step = TutorialPopup::GetCurrentTutorialInfo();
    if (!step) return false;
    for (const auto& mask : step->maskInfos)
        if (const auto* booster = dynamic_cast<const BoosterMaskInfo*>(mask.get());
            booster && booster->boosterType == boosterType)
            return true;
    return false;
}

// Compares addresses, not contents: the argument must be the cached object itself, and a copy
// gives -1.
int TutorialManager::GetTutorialId(const Tutorial& tutorial) {
    const auto& list = GetTutorialList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (&list[i] == &tutorial) return static_cast<int>(i);
    return -1;
}

// Uses the table's own level number: the play tutorial for level index 4 has a key ending in
// "@PLAY@5". The data set is not in the key, so sets share their flags.
std::string TutorialManager::GetTutorialKey(const Tutorial& tutorial) {
    return fmt::format("{0}@{1}@{2}", kClearedKeyPrefix, TypeName(tutorial.type), tutorial.levelIndex);
}

void TutorialManager::SetTutorialCleared(const Tutorial& tutorial) {
    foundation::StoredPreferences().SetInt(GetTutorialKey(tutorial), 1);
    SaveStoredPreferences();
}

// The cheat overrides a stored flag without deleting it. A key that was never written reads as 0,
// which means not cleared.
bool TutorialManager::DidTutorialCleared(const Tutorial& tutorial) {
    if (auto* scenes = host::SceneManager::Current())
        if (const auto* cheats = scenes->FindComponent<ui::CheatParametersManager>();
            cheats && cheats->alwaysShowTutorial)
            return false;
    return foundation::StoredPreferences().GetInt(GetTutorialKey(tutorial), 0) == 1;
}

// Takes a level counted from 0, like GetTutorial. The key is built from the tutorial found, so a
// type without one in the active set is passed over.
void TutorialManager::DeleteTutorialClearData(int levelIndex) {
    if (GetTutorialList().empty()) return;
    auto& prefs = foundation::StoredPreferences();
    for (Tutorial::Type type : {Tutorial::Type::READY, Tutorial::Type::PLAY})
        if (const Tutorial* tutorial = GetTutorial(levelIndex, type))
            if (const std::string key = GetTutorialKey(*tutorial); prefs.HasKey(key)) prefs.DeleteKey(key);
}

// False while popups are changing, and false when another popup stands above the tutorial.
bool TutorialManager::IsShowing() {
    auto& popups = ui::PopupManager::Instance();
    if (popups.IsChanging()) return false;
    const ui::PopupHandler* top = popups.CurrentPopup();
    return top && top->GetName() == TutorialPopup::kName;
}

}  // namespace game
