/*
 * Drives popups that point the player at a button or play a sequence of pictures. For the first
 * kind, StepOnHomeTab prepares the main page and then runs a step, and ShowHighlight lifts a
 * target and hooks its click. What these add is kept in lists and a flag, which OnDisable uses to
 * undo it. The second kind awaits one tween sequence under a screen lock. Targets register by type
 * in an app-wide map that Find reads.
 */
#include "game/play/tutorial/feature_tutorial.h"

#include <map>

#include "foundation/scene/screen_lock.h"
#include "game/seams/main_page_tabs.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "ui/page/page_manager.h"

namespace game {

namespace {

// The name is taken by value so that the coroutine owns it across the wait; a reference could
// outlive its string.
host::Task<> CloseWhenSettled(std::string name) {
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    ui::PopupManager::Instance().CloseByName(name);
}

}  // namespace

// ---- BaseTutorialPopup

void BaseTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    ShowCurtain();
    ShowHand(false);
}

void BaseTutorialPopup::SetFrontLayer(host::Node& node) {
    auto& canvas = node.AddComponent<host::render::Canvas>();
    canvas.overrideSorting = true;
    canvas.sortingLayer = host::render::SortingLayer::Front;
    canvas.sortingOrder = kFrontSortingOrder;
    canvases_.emplace_back(&canvas);
}

void BaseTutorialPopup::SetFrontLayerWithRaycaster(host::Node& node) {
    SetFrontLayer(node);
    graphicRaycasters_.emplace_back(&node.AddComponent<host::render::Raycaster>());
}

void BaseTutorialPopup::ResetAllLayer() {
    // Switched off at once (a destroy waits for the frame's end) so the object draws in its own
    // place from this frame on.
    for (auto& raycaster : graphicRaycasters_)
        if (raycaster) {
            raycaster->SetEnabled(false);
            raycaster->Destroy();
        }
    for (auto& canvas : canvases_)
        if (canvas) {
            canvas->SetEnabled(false);
            canvas->Destroy();
        }
    graphicRaycasters_.clear();
    canvases_.clear();
}

void BaseTutorialPopup::ShowCurtain() {
    if (curtain) curtain->SetColour({0, 0, 0, kCurtainAlpha});
}

void BaseTutorialPopup::HideCurtain() {
    if (curtain) curtain->SetColour({0, 0, 0, 0});
}

void BaseTutorialPopup::SetMainTabSwiperEnabled(bool enabled) {
    if (IMainPageView* page = IMainPageView::Current()) page->SetTabsEnabled(enabled);
}

host::Task<> BaseTutorialPopup::StepOnHomeTab(std::function<void()> step) {
    if (IMainPageView* page = IMainPageView::Current()) {
        if (page->CurrentTab() != MainPageTabType::Home && page->GoToTab(MainPageTabType::Home))
            co_await host::Delay(kHomeTabSwitchSeconds);
        // The page may have gone during the wait.
        if (IMainPageView* still = IMainPageView::Current(); still && still->SetTabsEnabled(false))
            holdsSwiper_ = true;
    }
    // Runs even when no main page is current, in which case no swiper is held.
    step();
}

void BaseTutorialPopup::ReleaseSwiper() {
    // Switches the swiper on only if this popup switched it off, and once per hold, as the flag is
    // cleared first.
    if (!holdsSwiper_) return;
    holdsSwiper_ = false;
    SetMainTabSwiperEnabled(true);
}

void BaseTutorialPopup::ShowHighlight(Highlight highlight) {
    if (highlight.target) SetFrontLayerWithRaycaster(*highlight.target);
    if (highlight.button && highlight.onClick) ConnectStep(*highlight.button, std::move(highlight.onClick));
    ShowHand(true);
    if (animatorRoot) {
        animatorRoot->Play(highlight.handState);
        animatorRoot->GetNode().SetWorldPosition(highlight.handPosition);
        // A Y scale of -1 turns the hand upside down; writing 1 otherwise undoes the flip of an
        // earlier step.
        animatorRoot->GetNode().SetLocalScale({1, highlight.handAbove ? -1.0f : 1.0f, 1});
    }
    if (highlight.panelY && popupRoot) popupRoot->EnsureRect().anchoredPosition = {0, *highlight.panelY};
    ShowPanel(true);
}

void BaseTutorialPopup::ConnectStep(host::controls::Button& button, std::function<void()> handler) {
    // The handler finds its subscription by index, since steps_ may reallocate as more steps join.
    // With two entries already there, the new one gets slot 2.
    auto slot = std::make_shared<std::size_t>(steps_.size());
    steps_.push_back(button.onClick.Connect([this, slot, handler = std::move(handler)] {
        // One tap: the handler leaves the button before it runs, so whatever it does (closing
        // this popup included) cannot bring it back.
        if (*slot < steps_.size()) steps_[*slot].Reset();
        handler();
    }));
}

std::vector<host::Node*> BaseTutorialPopup::LiftedNodes() const {
    std::vector<host::Node*> nodes;
    // A lifted object may have been destroyed since, so dead handles are passed over here, though
    // LiftedCount still counts them.
    for (const auto& canvas : canvases_)
        if (canvas && canvas->HasNode()) nodes.push_back(&canvas->GetNode());
    return nodes;
}

std::size_t BaseTutorialPopup::StepHandlerCount() const noexcept {
    // A fired step keeps its slot as a disconnected entry, so steps_.size() could count too many.
    std::size_t count = 0;
    for (const auto& step : steps_)
        count += step.IsConnected();
    return count;
}

void BaseTutorialPopup::DropSteps() {
    steps_.clear();
}

void BaseTutorialPopup::ShowHand(bool shown) {
    if (animatorRoot) animatorRoot->GetNode().SetActive(shown);
}

void BaseTutorialPopup::ShowPanel(bool shown) {
    if (popupRoot) popupRoot->SetActive(shown);
}

void BaseTutorialPopup::CloseSelf() {
    // A step may end the tutorial while it still opens: the close waits for the opening to end.
    if (!ui::PopupManager::Instance().IsChanging())
        return ui::PopupManager::Instance().CloseByName(ClassName());
    // Run in tasks_, so the pending close is dropped if the popup is disabled first.
    tasks_.Start(CloseWhenSettled(ClassName()));
}

// Tasks end first: a step still waiting could otherwise lift a target or hold the swiper after the
// cleanup had run.
void BaseTutorialPopup::OnDisable() {
    // However the popup goes (its last step, a page change, the app closing), nothing it added
    // stays behind: the handlers leave their buttons, the targets return to their layers and the
    // swiper takes swipes again.
    tasks_.Close();
    DropSteps();
    ResetAllLayer();
    ReleaseSwiper();
    BasePopupHandler::OnDisable();
}

void BaseTutorialPopup::OnDropped() {
    tasks_.Close();
    steps_.clear();
    BasePopupHandler::OnDropped();
}

// ---- BaseHowToPlayPopup

void BaseHowToPlayPopup::OnWillEnter(const ui::HandlerParam& param) {
    // Children are listed only when no list is there yet, so a later entry reuses it. Their zero
    // interval and duration select the defaults.
    if (animateTargetInfos.empty() && pictures)
        for (const auto& picture : pictures->Children())
            animateTargetInfos.push_back({.target = picture.Get()});
    BasePopupHandler::OnWillEnter(param);
    for (auto& info : animateTargetInfos)
        if (info.target) info.target->SetLocalScale(glm::vec3(0));
    tasks_.Start(ShowTutorial());
}

host::Task<> BaseHowToPlayPopup::ShowTutorial() {
    // Lives in the coroutine's frame, so the lock lasts until the coroutine finishes or is
    // destroyed.
    const auto lock = foundation::ScreenMultiLock::Hold();
    host::Sequence& sequence = tutorialSequence_.emplace();
    double position = 0;
    for (auto& info : animateTargetInfos) {
        const double duration = info.duration > 0 ? info.duration : defaultDuration;
        if (info.target)
            sequence.Insert(position, host::Tween::Scale(*info.target, 1.0f, duration)
                                          .Ease(info.ease.value_or(defaultEase), defaultOvershoot));
        // Intervals run from start to start, so pop-ins overlap: with the defaults, three pictures
        // start at 0, 0.1 and 0.2 s and the last ends at 0.5 s. A missing target still uses up its
        // interval.
        position += info.interval > 0 ? info.interval : defaultInterval;
    }
    sequence.Target(*this);
    co_await sequence;
}

void BaseHowToPlayPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // Ends the wait above, and with it the screen lock.
    if (tutorialSequence_) tutorialSequence_->Kill();
}

void BaseHowToPlayPopup::OnDropped() {
    if (tutorialSequence_) tutorialSequence_->Kill();
    tasks_.Close();
    BasePopupHandler::OnDropped();
}

// ---- TutorialButtonAssignor

namespace {
// Holds handles, so an assignor that has gone comes out of Find as null rather than as a dangling
// pointer.
struct AssignedButtons {
    std::map<TutorialButtonAssignor::Type, host::Handle<TutorialButtonAssignor>> latest;
};
}  // namespace

TutorialButtonAssignor* TutorialButtonAssignor::Find(Type type) {
    const auto& latest = host::App::Get().Service<AssignedButtons>().latest;
    const auto found = latest.find(type);
    return found == latest.end() ? nullptr : found->second.Get();
}

// Replaces any earlier assignor of the same type; Find does not fall back to that one if this one
// goes.
void TutorialButtonAssignor::Start() {
    host::App::Get().Service<AssignedButtons>().latest[buttonType] =
        host::Handle<TutorialButtonAssignor>(this);
}

}  // namespace game
