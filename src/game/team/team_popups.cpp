/*
 * Opens, closes and frees popups by name through the shared popup manager, and gives team popups
 * their sounds and closing gestures. Show and Queue start ShowRoutine as a task that awaits Load
 * first, so the popup need not be up when the call returns; ShowAsync awaits the same Load and
 * hands back the closing value. Close starts CloseRoutine, which waits out a change in the
 * manager, closes the popup it was aimed at and passes its name to Destroy. PopupState links these
 * paths: it counts closes in flight for IsChanging and keeps the time at which the stack was last
 * left empty.
 */
#include "game/team/team_popups.h"

#include "foundation/config/profile.h"
#include "game/seams/main_page_tabs.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "platform/team/team_records.h"
#include "ui/badge/badge.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_module.h"
#include "ui/toast/toast.h"

namespace game::team {

namespace {

constexpr const char* kLog = "Team";

// The popup layer's own state for the run.
struct PopupState {
    // A count, not a flag, because CloseRoutine tasks can overlap: with two pending, the first to
    // finish leaves 1 and IsChanging still holds.
    int closing = 0;  // closes waiting to run
    // Scheduler time written by Destroy; until a Destroy leaves the stack empty it is 0, and the
    // quiet time is measured from there.
    double lastAllClosedTime = 0;
};

PopupState& State() {
    return host::App::Get().Service<PopupState>();
}

double Now() {
    return host::Scheduler::Current().Time().time;
}

ui::PopupManager& Manager() {
    return ui::PopupManager::Instance();
}

}  // namespace

namespace {
struct TeamTaskScope {
    host::TaskScope scope{"Team"};
};
}  // namespace

host::TaskScope& TeamTasks() {
    return host::App::Get().Service<TeamTaskScope>().scope;
}

void PlayTeamClick() {
    ui::QLSoundHelper::Instance().Play("band_button_click");
    ui::HapticHelper::PlayButton();
}

void RedrawTeamBadges() {
    ui::BadgeManager::Instance().UpdateAllBadges();
    if (IMainPageView* page = IMainPageView::Current()) page->RedrawTabBadges();
}

void Toast(std::string_view text, float endPosY) {
    if (auto* toast = ui::ToastMessageSystem::Instance()) toast->ShowMessage(text, endPosY);
}

bool IsDeveloperMode() {
    return foundation::Profile::Instance().IsEnableCheat();
}

std::string_view CodeName(platform::band::DBErrorCode code) {
    return platform::band::ToString(code);
}

void ToastFailure(platform::band::DBErrorCode code) {
    const bool named = IsDeveloperMode() && code != platform::band::DBErrorCode::TransactionFail;
    Toast(named ? CodeName(code) : std::string_view(kNetworkUnstableText));
}

// Success is judged by asking the manager for the name after the await, as the awaited call's own
// result is not used.
host::Task<bool> PopupUtility::Load(std::string popupName) {
    co_await Manager().LoadOrCreatePopup(popupName);
    if (Manager().Contains(popupName)) co_return true;
    host::LogError(kLog, "Load popup: {} failed: no popup of that name could be made", popupName);
    co_return false;
}

// The arguments are taken by value so that the coroutine owns them: the caller's popupName
// reference may be gone when the load completes.
host::Task<> PopupUtility::ShowRoutine(std::string popupName, ui::HandlerParam param,
                                       ui::CloseCallback closeCallback, bool queue) {
    if (!co_await Load(popupName)) {
        // A failed load still answers the callback, with an empty result, so a caller waiting for
        // it is not left hanging.
        if (closeCallback) closeCallback({});
        co_return;
    }
    if (queue) {
        Manager().Queue(popupName, std::move(param), std::move(closeCallback));
    } else {
        Manager().Show(popupName, std::move(param), std::move(closeCallback));
    }
}

void PopupUtility::Show(const std::string& popupName, ui::HandlerParam param,
                        ui::CloseCallback closeCallback) {
    Manager().Tasks().Start(ShowRoutine(popupName, std::move(param), std::move(closeCallback), false));
}

void PopupUtility::Queue(const std::string& popupName, ui::HandlerParam param,
                         ui::CloseCallback closeCallback) {
    Manager().Tasks().Start(ShowRoutine(popupName, std::move(param), std::move(closeCallback), true));
}

host::Task<ui::HandlerParam> PopupUtility::ShowAsync(std::string popupName, ui::HandlerParam param) {
    if (!co_await Load(popupName)) co_return ui::HandlerParam{};
    co_return co_await Manager().ShowAsync(std::move(popupName), std::move(param));
}

void PopupUtility::Destroy(const std::string& popupName) {
    Manager().DestroyPopup(popupName);
    if (Manager().GetPopupStackCount() == 0) State().lastAllClosedTime = Now();
}

host::Task<> PopupUtility::CloseRoutine(ui::HandlerParam param) {
    auto& state = State();
    ++state.closing;
    // Lowers the count on each way out, the early returns and a cancelled task included; a missed
    // decrement would leave IsChanging true for the rest of the run.
    struct Done {
        PopupState& state;
        ~Done() { --state.closing; }
    } const done{state};
    ui::PopupHandler* top = Manager().CurrentPopup();
    if (!top) co_return;
    // The popup can be destroyed during the wait below, so it is kept as a handle that can be
    // tested afterwards. The name is copied now because Destroy needs it once the popup is closed.
    const host::Handle<ui::PopupHandler> target(top);
    const std::string name = top->GetName();
    // The manager refuses a close while it changes a popup: wait for it, then close the popup
    // this was meant for, if it is still on top.
    if (Manager().IsChanging()) co_await host::WaitUntil([] { return !Manager().IsChanging(); });
    // Two closes asked for on one popup during the same change both target it: the first closes
    // it, the second stops here and spares the popup beneath.
    if (!target || Manager().CurrentPopup() != target.Get()) co_return;
    Manager().CloseImmediate(std::move(param));
    Destroy(name);
}

void PopupUtility::Close(ui::HandlerParam param) {
    if (!Manager().CurrentPopup()) return;
    Manager().Tasks().Start(CloseRoutine(std::move(param)));
}

// The names are gathered before the close, while the stack still tells which popups have to be
// freed.
void PopupUtility::CloseAll(ui::HandlerParam param) {
    std::vector<std::string> names;
    for (const auto& item : Manager().Stack())
        if (item->IsPopupAlive()) names.push_back(item->Popup().GetName());
    Manager().CloseAllImmediate(std::move(param), true);
    for (const auto& name : names)
        Destroy(name);
}

bool PopupUtility::IsChanging() {
    return Manager().IsChanging() || State().closing > 0;
}

host::Task<> PopupUtility::WaitStable() {
    if (!IsChanging()) co_return;
    co_await host::WaitUntil([] { return !IsChanging(); });
}

bool PopupUtility::IsAllPopupClosed() {
    return !Manager().CurrentPopup() && !IsChanging();
}

bool PopupUtility::IsAllPopupClosedWithin(double seconds) {
    // The comparison is strict: with the last close at 10.0 and seconds at 0.5, this is false at
    // 10.5 and true just after.
    return IsAllPopupClosed() && Now() - State().lastAllClosedTime > seconds;
}

double PopupUtility::LastAllClosedTime() {
    return State().lastAllClosedTime;
}

void TeamPopupHandler::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    ui::QLSoundHelper::Instance().Play("band_popup");
    // Ends work left over from an earlier showing. An override must start its own tasks after
    // calling this base method, or they are stopped here.
    showing_.Close();
}

void TeamPopupHandler::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    showing_.Close();
}

void TeamPopupHandler::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    ui::QLSoundHelper::Instance().Play("band_popup");
}

void TeamPopupHandler::OnClickCurtain() {
    if (CanEscape()) PopupUtility::Close();
}

void TeamPopupHandler::OnClickClose() {
    // The click plays before the check, so a tap that CanEscape refuses still gets its sound and
    // pulse.
    PlayTeamClick();
    if (CanEscape()) PopupUtility::Close();
}

// Does not ask CanEscape, and closes whichever popup is on top, so call it only while this one is.
void TeamPopupHandler::CloseWith(ui::HandlerParam result) {
    PopupUtility::Close(std::move(result));
}

}  // namespace game::team
