#pragma once
// Level themes: every screen that shows a level dresses in the theme of its difficulty. A Theme
// is a packaged data asset ("data/themes/Normal", "Hard", "VeryHard") naming one difficulty's
// sprites and its star glow colour; ThemeHelper loads the three once and picks a level's theme
// from the level's difficulty.
//
// The difficulty table belongs to the level play; it is reached through ThemeHooks, and with
// none set every level is NORMAL.

#include <array>
#include <functional>
#include <glm/vec4.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace host::render {
struct Sprite;
}

namespace ui {

// The level difficulty, value for value.
enum class Difficulty { NORMAL = 0, HARD = 1, VERY_HARD = 2 };

enum class ThemeType { Normal = 0, Hard = 1, VeryHard = 2 };
inline constexpr std::array<ThemeType, 3> kThemeTypes{ThemeType::Normal, ThemeType::Hard,
                                                      ThemeType::VeryHard};
const char* ThemeTypeName(ThemeType type);

struct Theme {
    Difficulty difficulty = Difficulty::NORMAL;
    const host::render::Sprite* popupBG = nullptr;
    const host::render::Sprite* popupInnerBG = nullptr;
    const host::render::Sprite* popupInnerBG01 = nullptr;
    const host::render::Sprite* popupInnerBG02 = nullptr;
    const host::render::Sprite* popupInnerDeco = nullptr;
    const host::render::Sprite* popupTitleBG = nullptr;
    const host::render::Sprite* popupBadge = nullptr;
    const host::render::Sprite* popupStarBG = nullptr;
    const host::render::Sprite* popupContinueInner = nullptr;
    const host::render::Sprite* playMoveleftBG = nullptr;
    const host::render::Sprite* playMissionBG = nullptr;
    const host::render::Sprite* playButton = nullptr;
    const host::render::Sprite* closeButton = nullptr;
    glm::vec4 popupStarGlowColor{1, 1, 1, 1};

    // The sprite fields by their names in the asset, in order.
    template <class V>
    void Sprites(V& v) {
        v("popupBG", popupBG);
        v("popupInnerBG", popupInnerBG);
        v("popupInnerBG01", popupInnerBG01);
        v("popupInnerBG02", popupInnerBG02);
        v("popupInnerDeco", popupInnerDeco);
        v("popupTitleBG", popupTitleBG);
        v("popupBadge", popupBadge);
        v("popupStarBG", popupStarBG);
        v("popupContinueInner", popupContinueInner);
        v("playMoveleftBG", playMoveleftBG);
        v("playMissionBG", playMissionBG);
        v("playButton", playButton);
        v("closeButton", closeButton);
    }

    // Reads the asset's JSON text; sprites are found by name in the app's atlases. False, with
    // the reason, on unreadable text, an unknown difficulty or a sprite that no atlas has.
    static std::optional<Theme> Parse(std::string_view text, std::string* error);
};

// Calls from the themes to the level play. An empty member is switched off.
struct ThemeHooks {
    // The difficulty value of the one-based level number (0 NORMAL, 1 HARD, 2 VERY_HARD).
    std::function<int(int levelNumber)> levelDifficulty;
    // The player's attempt record (highest attempted and cleared level, first-try clears).
    std::function<void(int levelIndex, bool isClear, bool updateKey)> updateFirstTryLevel;
    static ThemeHooks& Get();
};

class ThemeHelper {
  public:
    static constexpr std::string_view kResourceFolder = "data/themes/";

    // Every theme type with its asset, loaded on first use (a missing asset stores none).
    static const std::map<ThemeType, std::optional<Theme>>& Themes();
    // The theme of the level with this zero-based index; null when its asset is missing. A
    // difficulty outside the three is refused with std::out_of_range.
    static const Theme* GetTheme(int levelIndex);
    static const Theme* GetTheme(ThemeType type);
};

// Seasonal questions of the screens: no season is on, and the level pages play the main music.
struct SeasonHelper {
    static constexpr bool IsChristmasSeason = false;
    static constexpr bool IsHalloweenSeason = false;
    static std::string GetLevelPageBgmName() { return "bgm_main"; }
};

}  // namespace ui
