/*
 * Runs a two-step tutorial over an event: highlight the event's button, wait for the popup it
 * opens, then highlight that popup's how-to-play button. The shared class drives the steps, and
 * the rush and race classes supply the buttons, the delay, the running flag and what the last tap
 * does. The flags live in one app service, so the static IsRunning() can answer without a popup
 * instance. Each button lookup prefers a handle set from elsewhere and falls back to a path in the
 * page or popup.
 */
#include "game/tutorial/event_tutorials.h"

#include "foundation/diagnostics/debugger.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/page/page_manager.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"

namespace game {
namespace {

constexpr float kPanelY = -400;
// The hand sits a little right of and below the how-to-play button, in world units.
constexpr glm::vec3 kHowToPlayHandOffset{0.2f, -0.2f, 0};

struct EventTutorialState {
    bool rushRunning = false;
    bool raceRunning = false;
};

EventTutorialState& State() {
    return host::App::Get().Service<EventTutorialState>();
}

}  // namespace

void EventTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    // The flag goes up before the first step is started, so it already holds while that step waits
    // for the home tab.
    SetRunning(true);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void EventTutorialPopup::Step1() {
    host::controls::Button* button = EventButton();
    // Without a button there is nothing to tap, so the run ends here instead of leaving the
    // tutorial on the stack.
    if (!button) {
        foundation::Debugger::Assert(false, Step1Assertion());
        End();
        return;
    }
    ShowHighlight({.target = &button->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickStep1(); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY});
}

void EventTutorialPopup::OnClickStep1() {
    ResetAllLayer();
    ReleaseSwiper();
    ShowHand(false);
    ShowPanel(false);
    // The button's own tap opens the event's popup meanwhile.
    tasks_.Start(Step2());
}

host::Task<> EventTutorialPopup::Step2() {
    HideCurtain();  // the event's popup is seen opening
    co_await host::Delay(Step2Seconds());
    // Looked up after the delay, because the popup that holds this button opens only once the
    // first tap is made.
    host::controls::Button* button = HowToPlayButton();
    if (!button) {
        foundation::Debugger::Assert(false,
                                     fmt::format("{} :: Step2 : howToPlayButton is null", ClassName()));
        End();
        co_return;
    }
    ShowCurtain();
    ShowHighlight({.target = &button->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickStep2(); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition() + kHowToPlayHandOffset});
    ShowPanel(false);
}

// The flag is lowered before closing. OnDisable lowers it again, which changes nothing after a
// normal end.
void EventTutorialPopup::End() {
    ResetAllLayer();
    ReleaseSwiper();
    SetRunning(false);
    CloseSelf();
}

void EventTutorialPopup::OnDisable() {
    // Closed from outside too, the event's popups take the back key again.
    SetRunning(false);
    BaseTutorialPopup::OnDisable();
}

// ---- rush

bool RushTutorialPopup::IsRunning() {
    return State().rushRunning;
}

void RushTutorialPopup::SetRunning(bool running) {
    State().rushRunning = running;
}

// Unlike the race, this does not call End() yet: the running flag stays up until
// CloseWhenBackOnTop finishes.
void RushTutorialPopup::OnClickStep2() {
    ResetAllLayer();
    ShowHand(false);
    ShowPanel(false);
    tasks_.Start(CloseWhenBackOnTop());
}

host::Task<> RushTutorialPopup::CloseWhenBackOnTop() {
    // Out of sight but on the stack, until the how-to-play popup and the rush's popup beneath it
    // have closed.
    auto* canvas = GetNode().GetComponent<host::render::Canvas>();
    // Only drawing is switched off. The popup keeps its place on the stack, which the wait below
    // compares against.
    if (canvas) canvas->SetEnabled(false);
    // The handle tells whether the popup still exists after the wait. If it is destroyed
    // meanwhile, the condition turns true, the wait ends and no member is touched.
    const host::Handle<RushTutorialPopup> self(this);
    co_await host::WaitUntil(
        [self] { return !self || ui::PopupManager::Instance().CurrentPopup() == self.Get(); });
    if (!self) co_return;
    if (canvas) canvas->SetEnabled(true);
    End();
}

// ---- race

bool RaceTutorialPopup::IsRunning() {
    return State().raceRunning;
}

void RaceTutorialPopup::SetRunning(bool running) {
    State().raceRunning = running;
}

namespace {

// A missing root, a missing node, an inactive node and a node without a Button all give null, so
// callers need a single check.
host::controls::Button* ButtonAt(host::Node* root, const char* path) {
    host::Node* node = root ? root->Find(path) : nullptr;
    return node && node->IsActiveInHierarchy() ? node->GetComponent<host::controls::Button>() : nullptr;
}

}  // namespace

host::controls::Button* RaceTutorialPopup::EventButton() const {
    // A handle that was set wins at once, without the active check that the path lookup makes.
    if (raceButton) return raceButton.Get();
    ui::PageHandler* page = ui::PageManager::Instance().CurrentPage();
    return ButtonAt(page ? &page->GetNode() : nullptr, "Swiper/Tabs/Home/RightUIRoot/Banners/Race/Icon/Bg");
}

host::controls::Button* RushTutorialPopup::EventButton() const {
    if (rushButton) return rushButton.Get();
    ui::PageHandler* page = ui::PageManager::Instance().CurrentPage();
    return ButtonAt(page ? &page->GetNode() : nullptr, "Swiper/Tabs/Home/RightUIRoot/Banners/Rush/Icon/Bg");
}

// The standings' or the opening's, whichever is open.
host::controls::Button* RushTutorialPopup::HowToPlayButton() const {
    if (howToPlayButton) return howToPlayButton.Get();
    // The standings come first. If they are not open, or their button is hidden, the lookup goes
    // on to the opening popup.
    if (ui::PopupHandler* standings = ui::PopupManager::Instance().Find("RushPopup"))
        if (auto* button = ButtonAt(&standings->GetNode(), "Root/Head/HowToPlay")) return button;
    ui::PopupHandler* opening = ui::PopupManager::Instance().Find("RushJoinPopup");
    return ButtonAt(opening ? &opening->GetNode() : nullptr, "Root/HowToPlay");
}

host::controls::Button* RaceTutorialPopup::HowToPlayButton() const {
    if (howToPlayButton) return howToPlayButton.Get();
    ui::PopupHandler* enter = ui::PopupManager::Instance().Find("VardaRaceEnterPopup");
    return ButtonAt(enter ? &enter->GetNode() : nullptr, "Root/HowToPlay");
}

void RaceTutorialPopup::OnClickStep2() {
    // After End() only static members are used, so nothing depends on this popup once it has
    // closed. The raise is added to the current extra order, not set as a fixed value.
    End();
    BasePopupHandler::SetAdditionalSortingOrder(BasePopupHandler::AdditionalSortingOrder() + kSortingRaise);
}

void RegisterEventTutorials(host::prefab::Registry& registry) {
    FeatureTutorialFields(ui::AddPopupType<RushTutorialPopup>(registry, RushTutorialPopup::kName));
    FeatureTutorialFields(ui::AddPopupType<RaceTutorialPopup>(registry, RaceTutorialPopup::kName));
    for (const char* popup : {RushTutorialPopup::kName, RaceTutorialPopup::kName})
        ui::SetPopupPrefabFolder(popup, "tutorial");
}

}  // namespace game
