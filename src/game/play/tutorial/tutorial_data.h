#pragma once
// The level tutorials: short scripted steps over the board of particular levels. Each step dims
// the screen, cuts out the tiles, boosters or goal panel that matter, shows a text and a pointing
// hand, and waits for a tap, a booster or the player's go-ahead.
//
// The scripts are data, one JSON table per level data set ("TutorialData" + postfix, falling back
// to "TutorialDataMaster"), read once and kept by TutorialManager:
//
//   if (game::TutorialManager::CanShowTutorial(levelIndex, game::Tutorial::Type::PLAY, false))
//       co_await ui::PopupManager::Instance().ShowAsync("TutorialPopup",
//           game::TutorialPopupParameter{levelIndex, game::Tutorial::Type::PLAY});
//
// Level arguments are the play page's indexes from 0; the files and the stored keys carry level
// numbers from 1.

#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/scene/point.h"
#include "ui/screen/mask_handler.h"

namespace game {

using ui::BoosterType;

enum class MaskType { None = 0, Interactable = 1, NotInteractable = 2 };
enum class TextPos { MIDDLE = 0, TOP_FAR, TOP_MIDDLE, TOP_CLOSE, BOTTOM_FAR, BOTTOM_MIDDLE, BOTTOM_CLOSE };
enum class TutorialTrigger { CLICK_CONTINUE = 0, SWAP, USE_BOOSTER, CLICK_BOOSTER, SWITCH_READY, CLICK_SKIP };
enum class TutoAnimType {
    HandMoveUp = 0,
    HandMoveDown,
    HandMoveLeft,
    HandMoveRight,
    HandClick,
    ArrowMoveUp,
    ArrowMoveDown,
    None
};

// ---- the file's records

struct TutorialCell {
    int x = 0;
    int y = 0;
    template <class V>
    void Fields(V& v) {
        v("x", x), v("y", y);
    }
};

struct TutorialInfoData {
    struct BoosterMask {
        int maskType = 0;
        int boosterType = 0;
        template <class V>
        void Fields(V& v) {
            v("maskType", maskType), v("boosterType", boosterType);
        }
    };
    std::string description;
    int textPos = 0;
    int continueTrigger = 0;
    int animType = 0;
    TutorialCell animPosition;
    int animBoosterType = 0;
    int boardMaskType = 0;
    std::vector<TutorialCell> boardMaskCoordinates;
    std::vector<BoosterMask> boosterMasks;
    bool isOnMissionMask = false;
    template <class V>
    void Fields(V& v) {
        v("description", description), v("textPos", textPos), v("continueTrigger", continueTrigger);
        v("animType", animType), v("animPosition", animPosition), v("animBoosterType", animBoosterType);
        v("boardMaskType", boardMaskType), v("boardMaskCoordinates", boardMaskCoordinates);
        v("boosterMasks", boosterMasks), v("isOnMissionMask", isOnMissionMask);
    }
};

struct TutorialData {
    int levelIndex = 0;  // from 1
    int type = 0;
    std::vector<TutorialInfoData> infoList;
    template <class V>
    void Fields(V& v) {
        v("levelIndex", levelIndex), v("type", type), v("infoList", infoList);
    }
};

struct TutorialDataStorage {
    std::vector<std::string> boosterNames;  // for the authoring tool only
    std::vector<TutorialData> tutorialDataList;
    template <class V>
    void Fields(V& v) {
        v("boosterNames", boosterNames), v("tutorialDataList", tutorialDataList);
    }
};

// ---- the records in memory

struct MaskInfo {
    virtual ~MaskInfo() = default;
};
struct BoardMaskInfo : MaskInfo {
    std::vector<foundation::Point> maskedTileCoords;  // x the column, y the row
};
// Cut out, and the player may tap them.
struct TileMaskInteractableInfo : BoardMaskInfo {};
// Cut out only.
struct TileMaskNotInteractableInfo : BoardMaskInfo {};
// Cut out, shifted half a tile towards a side.
struct TileSideMaskInfo : BoardMaskInfo {
    enum class Side { Up = 0, Right, Down, Left };
    Side side = Side::Up;
};
struct BoosterMaskInfo : MaskInfo {
    BoosterType boosterType = BoosterType::NONE;
};
// Cut out; picking the in-level booster closes the tutorial.
struct BoosterActiveMaskInfo : BoosterMaskInfo {};
struct BoosterNotActiveMaskInfo : BoosterMaskInfo {};
struct MissionMaskInfo : MaskInfo {};

// Where the hand points: at a position, a board cell, or a booster's button.
struct TutorialAnimInfo {
    TutoAnimType animType = TutoAnimType::HandClick;
    glm::vec3 animRootPos{0, 0, 0};
    std::optional<foundation::Point> cell;
    BoosterType boosterType = BoosterType::NONE;
};

struct TutorialInfo {
    std::string description;
    MaskType maskType = MaskType::None;
    std::vector<std::shared_ptr<MaskInfo>> maskInfos;
    TextPos textPos = TextPos::MIDDLE;
    std::optional<TutorialAnimInfo> tutorialAnimInfo;
    TutorialTrigger continueTrigger = TutorialTrigger::CLICK_CONTINUE;
    std::function<void()> onPhaseEnter;
    std::function<void()> onPhaseExit;
};

struct Tutorial {
    enum class Type { READY = 0, PLAY = 1, COUNT = 2 };
    int levelIndex = 0;  // from 1
    Type type = Type::PLAY;
    std::vector<TutorialInfo> tutorialInfos;
};

// What the tutorial popup opens with.
struct TutorialPopupParameter {
    int levelIndex = 0;  // from 0
    Tutorial::Type type = Tutorial::Type::PLAY;
};

bool IsIngameBooster(BoosterType type);

class TutorialManager {
  public:
    static constexpr const char* kDefaultResource = "TutorialDataMaster";
    static constexpr const char* kClearedKeyPrefix = "LAST_CLEARED_TUTORIAL_INDEX";

    static std::string TutorialFileName(const std::string& dataPrefix) { return "TutorialData" + dataPrefix; }
    // One data set's tutorials, read once.
    static std::vector<Tutorial>& LoadTutorials(const std::string& dataPrefix);
    static void ClearTutorialCacheData();
    static TutorialInfo ConvertData2Info(const TutorialInfoData& data);
    static std::vector<Tutorial>& GetTutorialList();
    static Tutorial* GetTutorial(int levelIndex, Tutorial::Type type);
    static bool IsTutorialLevel(int levelIndex);
    // Whether the play page opens the tutorial: the plain check before the start, or the booster
    // check once the start boosters are on the board.
    static bool CanShowTutorial(int levelIndex, Tutorial::Type type, bool isBoosterTutorial);
    // What the running step lets the player tap or pick; nothing without a running step.
    static bool CanClickTile(foundation::Point cell);
    static bool CanClickBooster(BoosterType boosterType);
    static int GetTutorialId(const Tutorial& tutorial);
    static std::string GetTutorialKey(const Tutorial& tutorial);
    static void SetTutorialCleared(const Tutorial& tutorial);
    static bool DidTutorialCleared(const Tutorial& tutorial);
    static void DeleteTutorialClearData(int levelIndex);
    // The tutorial popup is on top and no popup change is under way.
    static bool IsShowing();
};

}  // namespace game
