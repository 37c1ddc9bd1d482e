/*
 * Ready-booster buttons show and change a selection that lives in BoosterData, so several buttons
 * of one kind agree once redrawn. A tap toggles a usable booster, opens the store for one that has
 * run out, or names the opening level of a locked one. UpdateBoosterStatus reduces the booster's
 * state to one DRAW_TYPE and switches the countdown to match. The countdown uses two task scopes,
 * one for the delayed switch and one for the ticking loop, and the loop asks for a redraw when its
 * timer ends.
 */
#include "game/play/booster/ready_booster_handler.h"

#include <fmt/format.h>

#include "foundation/time/countdown_timers.h"
#include "foundation/utility/random.h"
#include "game/economy/booster/infinite_boosters.h"
#include "game/economy/progress/user_level_data.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/toast/toast.h"

namespace game {
namespace {

// Kept as an app service, so the flag outlives the popups and their buttons; nothing here sets it
// back.
struct FreeBoosterState {
    bool given = false;  // a free ready booster was given in this run of the app
};

void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

void ShowToast(const std::string& text) {
    if (auto* toast = ui::ToastMessageSystem::Instance()) toast->ShowMessage(text, 0);
}

}  // namespace

// ---- the free ready booster

BoosterType ReadyBoosterHandler::PickFreeBooster(float r) {
    float sum = 0;
    for (const auto& info : BoosterData::FreeBoosterInfos()) {
        sum += info.probability;
        if (sum >= r) return info.boosterType;
    }
    // The weights add up to 1, so only rounding lands here.
    return BoosterData::FreeBoosterInfos().back().boosterType;
}

// Does not ask CanGiveFreeBooster, so the caller has to do so first.
void ReadyBoosterHandler::GiveRandomFreeBooster(const std::string& where) {
    host::App::Get().Service<FreeBoosterState>().given = true;
    // Both ends possible: Next() spans [0, 2147483646].
    const float r = static_cast<float>(foundation::SharedRandom().Next() / 2147483646.0);
    BoosterData::ListUpFreeBooster(PickFreeBooster(r), where);
}

bool ReadyBoosterHandler::CanGiveFreeBooster(int levelIndex) {
    // Holds from level index 21 on, with at least two straight fails stored under the index plus
    // one: index 21 reads the count of 22.
    return !DidGetFreeBoosterThisSession() && levelIndex > 20 && StraightFailCount::Get(levelIndex + 1) > 1;
}

bool ReadyBoosterHandler::DidGetFreeBoosterThisSession() {
    return host::App::Get().Service<FreeBoosterState>().given;
}

// ---- the button

void ReadyBoosterHandler::InitBooster(int level, Zone where) {
    // Comes first because the checks below read the member levelIndex and not the parameter.
    BoosterHandler::InitBooster(level, where);
    // An unlimited booster is selected without a tap. The last test matters because
    // ToggleReadyBooster flips the state, and a second InitBooster would otherwise switch it off.
    if (InfiniteBoosters::IsInfiniteBooster(boosterType) &&
        BoosterData::IsBoosterUnlocked(boosterType, levelIndex) &&
        !BoosterData::IsReadyBoosterSelected(boosterType)) {
        BoosterData::ToggleReadyBooster(boosterType);
        UpdateBoosterSelection();
    }
}

void ReadyBoosterHandler::UpdateBoosterStatus() {
    const int count = Count();
    if (countText) countText->SetText(fmt::to_string(count));
    if (GetNode().IsExpired()) return;
    const bool usable = BoosterData::IsBoosterUsable(boosterType, levelIndex);
    const bool unlocked = BoosterData::IsBoosterUnlocked(boosterType, levelIndex);
    const bool infinite = InfiniteBoosters::IsInfiniteBooster(boosterType);
    const bool selected = BoosterData::IsReadyBoosterSelected(boosterType);
    // Unlimited use wins over the rest, and a selection wins over the count: an unlocked booster
    // with 3 in stock draws SELECTED when chosen and AVAILABLE_COUNT when not.
    if (infinite)
        Status = DRAW_TYPE::INFINITE;
    else if (unlocked)
        Status = selected ? DRAW_TYPE::SELECTED
                 : usable ? DRAW_TYPE::AVAILABLE_COUNT
                          : DRAW_TYPE::AVAILABLE_PLUS;
    else
        Status = DRAW_TYPE::LOCKED;
    SetActive(availableRoot, false);
    SetActive(unavailableRoot, false);
    SetActive(infiniteRoot, false);
    SetActive(selectedRoot, false);
    if (lockSprite) lockSprite->GetNode().SetActive(false);
    SetActive(recommendedLabel, false);
    switch (Status) {
        case DRAW_TYPE::AVAILABLE_COUNT:
            SetActive(availableRoot, true);
            break;
        case DRAW_TYPE::AVAILABLE_PLUS:
        case DRAW_TYPE::LOCKED:
            SetActive(unavailableRoot, true);
            if (Status == DRAW_TYPE::LOCKED && lockSprite) lockSprite->GetNode().SetActive(true);
            // The plus offers a purchase, which a locked booster does not take.
            SetActive(unavailablePlus, Status == DRAW_TYPE::AVAILABLE_PLUS && count < 1);
            // A locked booster can still hold stock: with 2 it shows the number beside the lock,
            // and with 0 the lock alone.
            SetActive(unavailableCountBackground, count >= 1);
            if (unavailableCountText) unavailableCountText->SetText(fmt::to_string(count));
            break;
        case DRAW_TYPE::SELECTED:
            SetActive(selectedRoot, true);
            break;
        case DRAW_TYPE::INFINITE:
            SetActive(infiniteRoot, true);
            break;
        case DRAW_TYPE::NONE:
            break;
    }
    // Runs on every full redraw; the counting_ flag keeps repeated calls from starting a second
    // countdown.
    ToggleInfiniteTimer(Status == DRAW_TYPE::INFINITE);
}

void ReadyBoosterHandler::UpdateBoosterSelection() {
    const bool selected = IsBoosterSelected();
    const bool infinite = InfiniteBoosters::IsInfiniteBooster(boosterType);
    // InitBooster selects unlimited boosters too, but they show their own root in place of the
    // selected frame.
    SetActive(selectedRoot, selected && !infinite);
    if (!buttonBackground) return;
    const bool unlocked = BoosterData::IsBoosterUnlocked(boosterType, levelIndex);
    // The lock is tested first, so a locked booster never gets the selected background.
    const auto* sprite = !unlocked  ? readyLockedBackground
                         : selected ? readySelectedBackground
                                    : readyNormalBackground;
    if (sprite) buttonBackground->sprite = sprite;
}

bool ReadyBoosterHandler::IsBoosterSelected() const {
    return BoosterData::IsReadyBoosterSelected(boosterType);
}

void ReadyBoosterHandler::OnClickBooster() {
    if (boosterItemId.empty()) return;
    // Refused before the toggle, so a tap cannot deselect an unlimited booster.
    if (InfiniteBoosters::IsInfiniteBooster(boosterType)) {
        ShowToast("Boosters are placed at the start of a level,\nyou have for an unlimited amount of time!");
        return;
    }
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    if (BoosterData::IsBoosterUnlocked(boosterType, levelIndex)) {
        host::Handle<ReadyBoosterHandler> self(this);
        ClickReadyBooster(boosterType, levelIndex, [self](bool) {
            if (self) self->UpdateBooster();
        });
    } else if (!IsBoosterSelected()) {
        ToggleUnlockInfo(true);
    }
    // Redraws at once; if the store was opened, the callback redraws again after a purchase.
    UpdateBooster();
}

// The callback gets the new selection state, not whether a purchase was made. After a purchase the
// function calls itself, and the booster, if now usable, takes the toggle branch. When the store
// closes without one, the callback is not called.
void ReadyBoosterHandler::ClickReadyBooster(BoosterType type, int level, std::function<void(bool)> callback) {
    if (BoosterData::IsBoosterUsable(type, level)) {
        const bool selected = BoosterData::ToggleReadyBooster(type);
        if (callback) callback(selected);
        return;
    }
    host::Handle<ReadyBoosterHandler> self(this);
    OpenBoosterStorePopup(type, false, [self, type, level, callback](bool bought) {
        if (bought && self) self->ClickReadyBooster(type, level, callback);
    });
}

// Passing false does nothing.
void ReadyBoosterHandler::ToggleUnlockInfo(bool active) {
    if (!active) return;
    // Just below the booster row, over the play button: above it stand the level's goals.
    constexpr float kBelowTheRow = -120;
    if (auto* toast = ui::ToastMessageSystem::Instance())
        toast->ShowMessageAt(
            fmt::format("It will open at Level {}", BoosterData::GetBoosterMinLevel(boosterType)), GetNode(),
            kBelowTheRow);
}

// ---- the countdown

void ReadyBoosterHandler::ToggleInfiniteTimer(bool active) {
    timers_.Start(ToggleInfiniteTimerLater(active));
}

// The short delay moves the switch out of the caller's stack. A redraw may come from inside
// CoInfiniteTimer, and closing countdown_ right there would destroy the coroutine that is still
// running.
host::Task<> ReadyBoosterHandler::ToggleInfiniteTimerLater(bool active) {
    co_await host::Delay(0.001);
    if (!active && counting_) {
        countdown_.Close();
        counting_ = false;
    } else if (active && !counting_) {
        // Set before the start, because the loop may find its timer done straight away and clear
        // the flag; set afterwards, it would stay true with no loop running.
        counting_ = true;
        countdown_.Start(CoInfiniteTimer());
    }
}

host::Task<> ReadyBoosterHandler::CoInfiniteTimer() {
    while (true) {
        // Looked up each second: a timer deleted meanwhile (the clock set back) is gone.
        auto* timer = InfiniteBoosters::GetInfiniteBoosterTimer(boosterType);
        if (!timer || timer->IsDone()) {
            // Cleared before the redraw, so that a booster that is unlimited again by then can
            // start a new countdown.
            counting_ = false;
            UpdateBooster();
            co_return;
        }
        if (infiniteTimerText) infiniteTimerText->SetText(timer->Display());
        co_await host::Delay(1.0);
    }
}

}  // namespace game
