/*
 * Switches a popup's title block between its normal and hard looks. UpdateLevelTitle runs the
 * whole update, and SetupTheme passes the difficulty on to the fire; themed_ keeps Start from
 * hiding a background that a theme has already shown.
 */
#include "ui/theme/title_holder.h"

#include <fmt/format.h>

#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace ui {

void FireHolder::SetupTheme(Difficulty difficulty) {
    GetNode().SetActive(difficulty != Difficulty::NORMAL);
    // Both flames are set, so the one left from an earlier level goes out.
    if (auto* fire = hardFire.Get()) fire->SetActive(difficulty == Difficulty::HARD);
    if (auto* fire = superHardFire.Get()) fire->SetActive(difficulty == Difficulty::VERY_HARD);
}

void TitleHolder::OnEnable() {
    themed_ = false;
    if (auto* image = hardLevelBG.Get()) image->GetNode().SetActive(false);
}

void TitleHolder::Start() {
    // A theme may be set up between enabling and Start; its background must then stay.
    if (auto* image = hardLevelBG.Get(); image && !themed_) image->GetNode().SetActive(false);
}

void TitleHolder::UpdateLevelTitle(int levelIndex, bool isClear, bool updateKey) {
    UpdateLevelIndexText(levelIndex);
    // The hook is optional and runs before the theme is looked up.
    if (const auto& update = ThemeHooks::Get().updateFirstTryLevel) update(levelIndex, isClear, updateKey);
    SetupTheme(ThemeHelper::GetTheme(levelIndex));
}

void TitleHolder::UpdateLevelIndexText(int levelIndex) {
    SetTitle(fmt::format("Level {0}", levelIndex + 1));
}

void TitleHolder::SetTitle(const std::string& title) {
    if (auto* label = levelIndexText.Get()) label->SetText(title);
}

void TitleHolder::SetupTheme(const Theme* theme) {
    if (!theme) return;
    themed_ = true;
    const bool normal = theme->difficulty == Difficulty::NORMAL;
    if (auto* node = bg.Get()) node->SetActive(normal);
    if (auto* image = hardLevelBG.Get()) {
        image->GetNode().SetActive(!normal);
        image->sprite = theme->popupTitleBG;
    }
    if (auto* fire = fireHolder.Get()) fire->SetupTheme(theme->difficulty);
}

}  // namespace ui
