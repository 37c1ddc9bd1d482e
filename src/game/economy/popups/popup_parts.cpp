/*
 * Wraps the shared UI services in short calls for the popups. The setters check their handle
 * first, so a popup can call them for parts its scene lacks. CloseOwnPopup waits on the popup
 * manager and then asks IsPopupStacked before it closes anything. The two status functions form a
 * pair, called as a popup comes and goes.
 */
#include "game/economy/popups/popup_parts.h"

#include <stdexcept>

#include "game/economy/status/status_overlay.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/text/label.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/theme/theme.h"
#include "ui/toast/toast.h"

namespace game {

void ButtonFeedback() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
}

void PlaySound(const std::string& name) {
    ui::SimpleSound::Instance().Play(name, false, 0.02f, 1, 1);
}

const host::render::Sprite* FindSprite(const std::string& name) {
    if (name.empty()) return nullptr;
    return host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites().Find(name);
}

void SetSprite(const host::Handle<host::render::UiImage>& image, const host::render::Sprite* sprite) {
    // A null sprite keeps the current picture, so a name that FindSprite does not find leaves the
    // image as it was.
    if (image && sprite) image->sprite = sprite;
}

void SetText(const host::Handle<host::text::Label>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

void SetShown(const host::Handle<host::Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}

bool IsShown(const host::Handle<host::Node>& node) {
    return node && node->IsActiveSelf();
}

void PopupThemeImages::Apply(const ui::Theme* theme) const {
    if (!theme) return;
    SetSprite(popupBG, theme->popupBG);
    SetSprite(popupInnerBG01, theme->popupInnerBG01);
    SetSprite(popupInnerBG02, theme->popupInnerBG02);
    SetSprite(closeButton, theme->closeButton);
}

void ShowToast(const std::string& message) {
    if (auto* toast = ui::ToastMessageSystem::Instance()) toast->ShowMessage(message, 0);
}

void ShowStatusOverPopup() {
    StatusOverlay::ShowUpOnPopup(true, true);
}

void HideStatusUnderPopup() {
    StatusOverlay::ShowDownUnderPopup(false);
    auto* page = ui::PageManager::Instance().CurrentPage();
    // There may be no current page, or one without a node, so both are checked before the name is
    // read.
    if (page && page->HasNode() && page->GetNode().name == "PlayPage") {
        try {
            ui::OverlayManager::Instance().Close(StatusOverlay::kName);
        } catch (const std::out_of_range&) {
            // This scene has no status overlay.
        }
    }
}

bool IsPopupStacked(const std::string& popupName) {
    for (const auto& item : ui::PopupManager::Instance().Stack()) {
        // The alive check comes first, so that Popup() is not asked of an entry whose popup is
        // gone.
        if (item->IsPopupAlive() && item->Popup().GetName() == popupName) return true;
    }
    return false;
}

// Both parameters are taken by value because the coroutine may suspend, and references to the
// caller's temporaries would not outlive that.
host::Task<> CloseOwnPopup(std::string popupName, ui::HandlerParam param) {
    auto& manager = ui::PopupManager::Instance();
    if (manager.IsChanging()) co_await host::WaitUntil([&manager] { return !manager.IsChanging(); });
    // Checked after the wait, since the popup may have been closed in the meantime.
    if (IsPopupStacked(popupName)) manager.CloseByName(popupName, std::move(param), true);
}

}  // namespace game
