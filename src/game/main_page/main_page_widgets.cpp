/*
 * Runs small components of the main page's scene that keep no state for one another. Some react to
 * a single call, such as being enabled, a drag or a frame. Two spread their work over time: the
 * event icon runs a countdown task that is stopped when the icon is disabled, and the transit page
 * pauses before it changes pages. The overlay's root lives in an app-wide service, so static calls
 * can reach it without an instance.
 */
#include "game/main_page/main_page_widgets.h"

#include "foundation/time/game_time.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/page/page_utility.h"

namespace game {

namespace {

struct MainPageOverlayState {
    // Kept as a handle, not a pointer, so that after the overlay is destroyed RootTransform gives
    // null instead of a dangling address.
    host::Handle<host::Node> root;
};

MainPageOverlayState& Overlay() {
    return host::App::Get().Service<MainPageOverlayState>();
}

}  // namespace

// ---- MainPageOverlay

host::Node* MainPageOverlay::RootTransform() {
    return Overlay().root.Get();
}

void MainPageOverlay::SetRootTransform(host::Node* root) {
    Overlay().root = root;
}

void MainPageOverlay::OnEnable() {
    // Fields are bound once the whole prefab exists, after the first enabling: the overlay is
    // hidden then, and shown (enabled again) before the page asks for its root.
    SetRootTransform(rootTransform ? rootTransform.Get() : &GetNode());
}

// ---- Badges

std::optional<ui::BadgeType> BadgeTypeImpl::Named(std::string_view name) {
    for (const ui::BadgeType& type : {ui::BadgeType::GreenDot(), ui::BadgeType::RedDot()}) {
        if (type.ToString() == name) return type;
    }
    return std::nullopt;
}

std::optional<ui::BadgeSize> BadgeSizeImpl::Named(std::string_view name) {
    for (const ui::BadgeSize& size : {ui::BadgeSize::Small(), ui::BadgeSize::Medium()}) {
        if (size.ToString() == name) return size;
    }
    return std::nullopt;
}

void BadgeDataAssignor::Start() {
    ui::Badge* badge = GetComponent<ui::Badge>();
    const auto kind = BadgeTypeImpl::Named(type);
    const auto badgeSize = BadgeSizeImpl::Named(size);
    // All three must be there before anything is bound. Otherwise IsBound stays false, and the log
    // shows which part failed, with the names as the prefab wrote them.
    if (!badge || !kind || !badgeSize) {
        host::LogError("BadgeDataAssignor", "{}: no badge bound (badge view {}, type \"{}\", size \"{}\")",
                       GetNode().name, badge ? "present" : "missing", type, size);
        return;
    }
    badge->SetBadgePath(*kind, *badgeSize, isShownCount, paths);
    bound_ = true;
}

void BadgeDataAssignor::OnEnable() {
    ui::BadgeManager::Instance().UpdateAllBadges();
}

// ---- EventIconStatus

void EventIconStatus::InitEventIconStatus(IEventManager& eventManager) {
    eventManager_ = &eventManager;
    StartTimer();
}

void EventIconStatus::StartTimer() {
    // Ends any earlier countdown first, so a second call does not leave two tasks writing to the
    // label. An inactive icon, or an event without a timer, then stays with no countdown running.
    StopTimer();
    if (!eventManager_ || !IsActiveAndEnabled()) return;
    std::optional<foundation::CountdownTimer> timer = eventManager_->GetEventTimer();
    if (!timer) return;
    // Set before the start: a countdown that is already done clears the flag itself, and setting
    // it afterwards could undo that.
    timerRunning_ = true;
    timer_.Start(CoUpdateTimer(*timer));
}

void EventIconStatus::StopTimer() {
    timer_.Close();
    timerRunning_ = false;
}

void EventIconStatus::OnDisable() {
    // This class does not restart the countdown when the icon is enabled again; StartTimer has to
    // be called for that.
    StopTimer();
}

host::Task<> EventIconStatus::CoUpdateTimer(foundation::CountdownTimer eventTimer) {
    const std::string format = foundation::TimeHelper::GetEventTimerFormat(eventTimer.Span());
    while (!eventTimer.IsDone()) {
        if (timerText) timerText->SetText(eventTimer.DisplayByFormat(format));
        co_await host::Delay(kTickSeconds);
    }
    // Cleared before the hook, so an override of OnTimerEnds already sees the timer as stopped.
    timerRunning_ = false;
    OnTimerEnds();
}

void EventIconStatus::OnTimerEnds() {
    GetNode().SetActive(false);
}

// ---- EmptyPage

void EmptyPage::OnDidEnter(const ui::HandlerParam& param) {
    PageHandler::OnDidEnter(param);
    // The name comes as a string or, from a literal, as a character pointer.
    std::string name;
    // Casting through a pointer gives null for another type instead of throwing, so a wrong
    // parameter ends as an empty name and in the error below.
    if (const auto* text = std::any_cast<std::string>(&param)) {
        name = *text;
    } else if (const auto* literal = std::any_cast<const char*>(&param); literal && *literal) {
        name = *literal;
    }
    if (name.empty()) {
        host::LogError(kName, "entered without the name of the page to go on to");
        return;
    }
    // What the features refresh on the way (the player's team state); nothing waits for it.
    for (const TransitStep& step : MainPageSeam::Get().transit.Entries())
        if (step.start) step.start();
    StartRoutine(ChangeOn(std::move(name)));
}

// Takes the name by value, because the routine goes on after OnDidEnter has returned.
host::Task<> EmptyPage::ChangeOn(std::string pageName) {
    co_await host::Delay(kPauseSeconds);
    ui::PageUtility::Change(pageName);
}

// ---- LevelScrollRect

bool LevelScrollRect::IsMultiTouch() {
    return host::App::Get().Service<host::input::InputSystem>().FingerCount() > 1;
}

void LevelScrollRect::OnBeginDrag(host::input::PointerEvent& event) {
    if (!IsMultiTouch()) ScrollView::OnBeginDrag(event);
}

void LevelScrollRect::OnDrag(host::input::PointerEvent& event) {
    if (!IsMultiTouch()) ScrollView::OnDrag(event);
}

void LevelScrollRect::OnEndDrag(host::input::PointerEvent& event) {
    if (!IsMultiTouch()) ScrollView::OnEndDrag(event);
}

// ---- LevelStarHolder

void LevelStarHolder::InitLevelStarHolder(int /*levelIndex*/) {
    for (const host::Handle<host::Node>& star : stars) {
        if (host::Node* node = star.Get()) node->SetActive(false);
    }
}

// ---- BackgroundLoader

void BackgroundLoader::Update() {
    if (const host::Node* root = rootTr.Get()) GetNode().SetWorldPosition(root->WorldPosition());
}

}  // namespace game
