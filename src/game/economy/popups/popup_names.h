#pragma once
// The popups around a level, by name, and whether the game has each one yet: the page opens
// only the popups that exist and treats a missing one as answered by its close button.

#include <string>

namespace game {

inline constexpr const char* kLevelCompletePopup = "LevelCompletePopup";
inline constexpr const char* kClearPopup = "ClearPopup";
inline constexpr const char* kContinuePopup = "ContinuePopup";
inline constexpr const char* kFailPopup = "FailPopup";
inline constexpr const char* kContinueWatchADPopup = "ContinueWatchADPopup";
inline constexpr const char* kContinueWatchADRewardPopup = "ContinueWatchADRewardPopup";
inline constexpr const char* kBoosterStoreUnlockPopup = "BoosterStoreUnlockPopup";
inline constexpr const char* kQuitPopup = "QuitPopup";  // leaving a level from its settings
inline constexpr const char* kMainPage = "MainPage";
inline constexpr const char* kEditPage = "EditPage";

// Registered with the popup manager, or its prefab can be loaded.
bool PopupAvailable(const std::string& popupName);
// Registered with the page manager, or its prefab can be loaded.
bool PageAvailable(const std::string& pageName);

}  // namespace game
