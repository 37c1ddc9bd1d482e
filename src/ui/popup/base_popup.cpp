/*
 * Carries a popup from opening to closing: entering prepares the panel for taps and sorts the
 * canvas by stack depth, having entered writes the seen stamps, and leaving may offer an
 * interstitial. The back key and curtain taps both pass through CanEscape before the PopupManager
 * is asked to close the top popup, while the close button goes by class name. ClassName therefore
 * ties together the stamps, the ad zone and the close button, and an override changes all three.
 * Hooks and the extra sorting order live in app services, the stamps in stored preferences.
 */
#include "ui/popup/base_popup.h"

#include "foundation/config/game_constants.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/scene/singleton_component.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace ui {
namespace {

// Shared by every popup for the run; an app service so that a relaunch starts again at 0.
struct SortingState {
    int additionalSortingOrder = 0;
};
SortingState& Sorting() {
    return host::App::Get().Service<SortingState>();
}

}  // namespace

// ---- hooks

PopupHooks& PopupHooks::Instance() {
    return host::App::Get().Service<PopupHooks>();
}

void PopupHooks::PlayButtonFeedback() const {
    // An installed hook replaces both the click sound and the haptic; it is not played on top of
    // them.
    if (playButtonFeedback) {
        playButtonFeedback();
        return;
    }
    SimpleSound::Instance().Play("btn_click");
    HapticHelper::PlayButton();
}

// ---- BasePopupHandler

int BasePopupHandler::AdditionalSortingOrder() {
    return Sorting().additionalSortingOrder;
}

// Replaces the value, it does not add to it. Popups already open keep the order they got in
// OnWillEnter, and nothing here resets it, so a caller that raises it for a while has to put the
// old value back.
void BasePopupHandler::SetAdditionalSortingOrder(int order) {
    Sorting().additionalSortingOrder = order;
}

std::string BasePopupHandler::ClassName() const {
    std::string name = foundation::TypeName(typeid(*this));
    // Cuts after the last "::", so "ui::NoticePopup" gives "NoticePopup"; a name without "::"
    // stays whole.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

host::render::Canvas* BasePopupHandler::Canvas() {
    // The canvas is searched for only while the handle is empty. A popup without a canvas is
    // therefore searched again on each call.
    if (canvas_) return canvas_.Get();
    if (!HasNode()) return nullptr;
    auto* canvas = GetNode().GetComponent<host::render::Canvas>();
    if (!canvas) canvas = GetNode().GetComponentInChildren<host::render::Canvas>(true);
    canvas_ = canvas;
    return canvas;
}

void BasePopupHandler::HoldPanelTaps() {
    if (panelHeld_ || !PanelHoldsTaps()) return;
    // Set before the search, so the panel is prepared at most once per instance, even when no
    // "Root" is found. A popup that answers false to PanelHoldsTaps leaves the flag clear and is
    // asked again at its next opening.
    panelHeld_ = true;
    host::Node* panel = GetNode().FindChild("Root");
    if (!panel || !panel->rect) return;
    // A root stretched over the popup is no panel: its popup places its own tap areas.
    const host::RectTransform& rect = *panel->rect;
    if (rect.anchorMin == glm::vec2(0) && rect.anchorMax == glm::vec2(1)) return;
    if (auto* graphic = panel->GetComponent<host::render::Graphic>()) {
        graphic->raycastTarget = true;
        return;
    }
    // The panel has no graphic to hit, so it gets an image with alpha 0: invisible, but still
    // there to take the tap.
    auto& catcher = panel->AddComponent<host::render::UiImage>();
    catcher.colour.a = 0;
}

void BasePopupHandler::OnWillEnter(const HandlerParam& param) {
    PopupHandler::OnWillEnter(param);
    HoldPanelTaps();
    // The manager has pushed this popup already, so the count includes it.
    const int depth = PopupManager::Instance().GetPopupStackCount();
    const int additional = AdditionalSortingOrder();
    if (!AutoSetSortingOrder()) return;
    // With an additional order of 100, the second popup on the stack gets 100 + 2000 - 5000 =
    // -2900, and a sorting group on its root gets -2899.
    if (auto* canvas = Canvas()) canvas->sortingOrder = additional + 1000 * depth + kBaseSortingOrder;
    if (auto* group = GetNode().GetComponent<host::render::SortingGroup>())
        group->sortingOrder = 1000 * depth + additional + kBaseSortingOrder + 1;
}

void BasePopupHandler::OnDidEnter(const HandlerParam& param) {
    PopupHandler::OnDidEnter(param);
    const std::string name = ClassName();
    // This one stamp answers both DidShowToday and DidShowThisWeek; the lifetime stamp below has
    // its own key.
    foundation::DatePlayerPrefsHelper::SetDidToday(GetShowCheckKey(name), true);
    SetHaveEverSeen(name, true);
}

void BasePopupHandler::OnWillLeave() {
    PopupHandler::OnWillLeave();
    const auto& hooks = PopupHooks::Instance();
    const bool target = hooks.isInterstitialTarget && hooks.isInterstitialTarget();
    const bool paying = hooks.isPayingPlayer && hooks.isPayingPlayer();
    // The hook is tested here because it is called further down, and calling an empty
    // std::function throws.
    if (!target || paying || !hooks.isPossibleToShowInterstitial) return;
    // The close does not wait for the ad.
    const std::string zone = ClassName();
    if (hooks.isPossibleToShowInterstitial(zone, false) && hooks.showInterstitial)
        hooks.showInterstitial(zone, false);
}

bool BasePopupHandler::CanEscape() const {
    if (foundation::ScreenLock::IsLock() || foundation::ScreenMultiLock::IsLock()) return false;
    // Compares the instance, not the name. Close acts on the top popup, so without this a popup
    // lower in the stack could close the one above it.
    return PopupManager::Instance().CurrentPopup() == this;
}

void BasePopupHandler::OnEscape() {
    if (CanEscape()) PopupManager::Instance().Close(DefaultCloseParam(), true);
}

void BasePopupHandler::OnClickCurtain() {
    if (CanEscape()) PopupManager::Instance().Close(DefaultCloseParam(), true);
}

void BasePopupHandler::OnClickClose() {
    PopupHooks::Instance().PlayButtonFeedback();
    // CanEscape is not asked here: the popup is picked by name, not by its place on the stack, and
    // DefaultCloseParam is not used.
    PopupManager::Instance().CloseByName(ClassName(), {}, true);
}

// ---- seen stamps

std::string BasePopupHandler::GetShowCheckKey(const std::string& popupName) {
    return "DID_SHOW_" + popupName + "_KEY";
}

std::string BasePopupHandler::GetLifetimeShowCheckKey(const std::string& popupName) {
    return "HAVE_EVER_SEEN_" + popupName + "_KEY";
}

bool BasePopupHandler::DidShowToday(const std::string& popupName) {
    return foundation::DatePlayerPrefsHelper::GetDidToday(GetShowCheckKey(popupName), false);
}

bool BasePopupHandler::DidShowThisWeek(const std::string& popupName) {
    return foundation::DatePlayerPrefsHelper::GetDidThisWeek(GetShowCheckKey(popupName));
}

bool BasePopupHandler::HaveEverSeen(const std::string& popupName) {
    // A missing key reads as 0, so a popup never stamped and one reset with SetHaveEverSeen(name,
    // false) give the same answer.
    return foundation::StoredPreferences().GetInt(GetLifetimeShowCheckKey(popupName), 0) == 1;
}

void BasePopupHandler::SetHaveEverSeen(const std::string& popupName, bool value) {
    foundation::StoredPreferences().SetInt(GetLifetimeShowCheckKey(popupName), value ? 1 : 0);
}

void BasePopupHandler::DeleteShowPopupHistory(const std::string& popupName) {
    // Outside testing the call silently does nothing, so callers cannot count on the stamps being
    // gone afterwards.
    if (!foundation::Define::IsTesting()) return;
    foundation::StoredPreferences().DeleteKey(GetShowCheckKey(popupName));
    foundation::StoredPreferences().DeleteKey(GetLifetimeShowCheckKey(popupName));
}

// ---- PopupCurtainHolder

void PopupCurtainHolder::Start() {
    FindListener();
}

void PopupCurtainHolder::FindListener() {
    // Set even when no listener turns up, so the search is made once and a listener added later
    // goes unnoticed.
    found_ = true;
    host::Node* parent = GetNode().Parent();
    if (!parent) return;
    listener_ = parent->GetComponent<ICurtainClickListener>();
    // The nearer node wins: the grandparent is looked at only when the parent has no listener.
    if (!listener_ && parent->Parent()) listener_ = parent->Parent()->GetComponent<ICurtainClickListener>();
}

void PopupCurtainHolder::OnClickCurtain() {
    if (!found_) FindListener();  // a tap in the frame the popup opened, before Start
    if (listener_) {
        listener_->OnClickCurtain();
        return;
    }
    PopupManager::Instance().Close({}, true);
}

}  // namespace ui
