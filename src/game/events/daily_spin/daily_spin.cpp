/*
 * Runs a prize wheel whose first spin of the day is free and whose later spins cost coins. Today's
 * stored spin count drives it: the wheel shown, the price, the prize table, the sector widths and
 * the button's look all follow from it. A tap picks the prize, starts the wheel toward that
 * prize's sector, and stores price, prize and count before the wheel lands. Then the reward popup
 * opens, the rewards fly, and Setup prepares the next spin from the raised count. Table rows,
 * sector widths and reward drawers share one index, so their orders must agree.
 */
#include "game/events/daily_spin/daily_spin.h"

#include <fmt/format.h>

#include <any>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "foundation/scene/screen_lock.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "foundation/utility/random.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/events/daily_spin/daily_spin_tutorial.h"
#include "game/events/event_parts.h"
#include "game/logs/common_log.h"
#include "game/logs/log_helper.h"
#include "game/seams/main_page.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/analytics/analytics.h"
#include "platform/startup/director.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using event_parts::CountersHeld;
using event_parts::ShowPart;

using foundation::DatePlayerPrefsHelper;

// The unlimited heart is the one entry whose count is a length of time; the others are amounts.
// "jackpot" is only a marker, which Spin replaces with the real list of rewards.
std::shared_ptr<RewardAndProbInfo> Entry(std::string_view id, int count, int weight) {
    const RewardType type = id == item::kInfiniteHeart ? RewardType::TIME : RewardType::COUNT;
    return std::make_shared<RewardAndProbInfo>(type, std::string(id), count, weight);
}

// Takes the spins already made today, so 0 means the free wheel. Setup shows a wheel by the same
// test, and both must agree or the wheel stops on a picture that is not the prize.
const std::array<float, 8>& AnglesOf(int spinCount) {
    return spinCount > 0 ? DailySpinRules::angles_bonus : DailySpinRules::angles_free;
}

float OffsetOf(int spinCount) {
    return spinCount > 0 ? DailySpinRules::BONUS_SPIN_OFFSET : DailySpinRules::FREE_SPIN_OFFSET;
}

std::shared_ptr<foundation::CountdownTimer> EndTimer() {
    return std::make_shared<foundation::CountdownTimer>(DailySpinManager::EndTime(), true);
}

}  // namespace

// ---- DailySpinManager

DailySpinManager& DailySpinManager::Instance() {
    return host::App::Get().Service<DailySpinManager>();
}

int DailySpinManager::GetSpinCountToday() const {
    return DatePlayerPrefsHelper::GetCountToday(kCountKey);
}

void DailySpinManager::AddSpinCountToday(int value) {
    DatePlayerPrefsHelper::AddCountToday(kCountKey, value);
    // Saved at once, so the count does not depend on some later save.
    SaveStoredPreferences();
}

void DailySpinManager::LockToday() {
    DatePlayerPrefsHelper::SetDidToday(kLockKey, true);
    SaveStoredPreferences();
}

bool DailySpinManager::IsLockToday() {
    return DatePlayerPrefsHelper::GetDidToday(kLockKey, true);
}

bool DailySpinManager::IsAbailable() {
    // The daily gift comes first: the wheel stays unavailable while a gift is left to collect, and
    // also on a day that LockToday has closed.
    return !DailyGiftManager::HasLeftGift() && !IsLockToday();
}

bool DailySpinManager::IsOpen() const {
    return ui::BasePopupHandler::HaveEverSeen(kOpenPopup);
}

host::DateTime DailySpinManager::EndTime() {
    // Midnight after the helper's current date: at 18:00 on the 4th this is 00:00 on the 5th.
    return DatePlayerPrefsHelper::GetStandardTime().Date().AddDays(1);
}

// ---- DailySpinRules

int DailySpinRules::SpinCost(int spinCount) {
    // The argument is the number of spins already made, not the number of the coming one: the
    // second spin of the day is asked for with 1 and costs 300, the fourth and later ones cost
    // 500.
    if (spinCount <= 0) return 0;
    if (spinCount == 1) return 300;
    if (spinCount == 2) return 400;
    return 500;
}

RewardProbTable DailySpinRules::LuckyTable() {
    // Row order is sector order, as Draw and Spin both use the row index. The weights add up to
    // 100, and each id may appear only once because Spin finds the sector by id.
    return RewardProbTable({Entry(item::kInfiniteHeart, 30, 18), Entry(item::kRocket, 1, 14),
                            Entry(item::kThunderBolt, 1, 6), Entry(item::kSpellBook, 1, 10),
                            Entry(item::kCoin, 300, 16), Entry(item::kFireBall, 1, 8),
                            Entry(item::kBomb, 1, 12), Entry(item::kTornado, 1, 16)});
}

RewardProbTable DailySpinRules::BonusTable(int cost) {
    // The weights again add up to 100, with 3 for the jackpot. The coin row pays back exactly the
    // price of the spin, so its picture changes as the price rises.
    return RewardProbTable({Entry(item::kInfiniteHeart, 60, 20), Entry(item::kRocket, 2, 16),
                            Entry("jackpot", 1, 3), Entry(item::kSpellBook, 2, 12),
                            Entry(item::kCoin, cost, 8), Entry(item::kFireBall, 2, 10),
                            Entry(item::kBomb, 2, 14), Entry(item::kTornado, 2, 17)});
}

RewardList DailySpinRules::JackpotRewards(int cost) {
    // The price comes back along with four boosters: a jackpot on the third spin of the day
    // returns its 400 coins.
    return {RewardInfo::Coin(cost), RewardInfo::FireBall(1), RewardInfo::IceArrow(1),
            RewardInfo::Thunderbolt(1), RewardInfo::Tornado(1)};
}

float DailySpinRules::StopAngle(int spinCount, int sector, float r) {
    // Adds the widths up to and including the chosen sector, steps back by r from that far edge,
    // and adds five full turns (1800 degrees). If the first two widths were 45, sector 1 with r 10
    // would give 90 - 10 = 80, plus the offset and 1800. The sector must be 0 to 7, and r must lie
    // within its width to stay inside it.
    const auto& angles = AnglesOf(spinCount);
    float sum = 0;
    for (int i = 0; i <= sector; ++i)
        sum += angles[static_cast<std::size_t>(i)];
    return sum - r + OffsetOf(spinCount) + 1800;
}

int DailySpinRules::SectorAt(int spinCount, float degrees) {
    // Sector i spans, clockwise from the pin, the sum of the widths before it plus the offset to
    // that plus its own width.
    const auto& angles = AnglesOf(spinCount);
    // Undoes StopAngle: the offset is taken off and whole turns vanish in the remainder. The
    // remainder keeps the sign of its input, so -10 needs the step below to become 350.
    float at = std::fmod(degrees - OffsetOf(spinCount), 360.0f);
    if (at < 0) at += 360;
    float edge = 0;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        edge += angles[i];
        // An angle exactly on an edge belongs to the next sector.
        if (at < edge) return static_cast<int>(i);
    }
    // Reached when the widths add up to a little less than the angle, as rounding can cause; the
    // last sector then takes the remaining sliver.
    return static_cast<int>(angles.size()) - 1;
}

// ---- DailySpinWheelHandler

void DailySpinWheelHandler::Start() {
    // Draw calls this too, since it may run before the component's own start; the check keeps the
    // drawers from being collected twice.
    if (!drawers.empty()) return;
    for (RewardDrawer* drawer : GetNode().GetComponentsInChildren<RewardDrawer>(true))
        drawers.emplace_back(drawer);
}

void DailySpinWheelHandler::Draw(const RewardProbTable& table) {
    Start();
    for (std::size_t i = 0; i < drawers.size() && i < table.rewards.size(); ++i) {
        // The jackpot has no single item to draw, so its sector keeps whatever it already shows.
        if (!drawers[i] || !table.rewards[i] || table.rewards[i]->itemId == "jackpot") continue;
        drawers[i]->DrawReward(*table.rewards[i]);
    }
}

// ---- DailySpinDotHandler

void DailySpinDotHandler::Update() {
    const double now = host::App::Get().GetScheduler().Time().time;
    // Limits how often one dot can report, as it may stay within the ten-degree window for several
    // frames. A negative lastTime_ means it has not reported yet and need not wait.
    if (lastTime_ >= 0 && now - lastTime_ < INTERVAL_SEC) return;
    // Dots turn about the screen's axis only.
    const glm::quat q = GetNode().WorldRotation();
    // Twice the arctangent of z over w is the full angle only for a turn purely about z. A
    // quaternion and its negative are the same rotation but come out 360 degrees apart, so 5 may
    // appear as -355; the remainder and the added 360 bring both to 5.
    float z = std::fmod(glm::degrees(2.0f * std::atan2(q.z, q.w)), 360.0f);
    if (z < 0) z += 360;
    if (z > 0 && z < 10) {
        if (onSendEvent) onSendEvent(index);
        lastTime_ = now;
    }
}

// ---- DailySpinPopup

void DailySpinPopup::Start() {
    BasePopupHandler::Start();
    if (host::Node* turning = wheel.Get()) {
        // The dots hold a handle instead of a bare pointer, so a report that comes after the popup
        // is gone is ignored.
        host::Handle<DailySpinPopup> self(this);
        for (DailySpinDotHandler* dot : turning->GetComponentsInChildren<DailySpinDotHandler>(true))
            dot->onSendEvent = [self](int index) {
                if (self) self->OnRotatePin(index);
            };
    }
    GainItemHelper::AddAsListener(kName, *this);
    registered_ = true;
}

void DailySpinPopup::OnDestroy() {
    // A popup destroyed before it started never registered, and must not release the name.
    if (registered_) GainItemHelper::ReleaseFromListener(kName);
    registered_ = false;
}

void DailySpinPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Both animators stay off until the wheel is back at zero; the tween's end callback in Setup
    // then enables the one in use.
    if (wheelFreeAnimator) wheelFreeAnimator->SetEnabled(false);
    if (wheelBonusAnimator) wheelBonusAnimator->SetEnabled(false);
    Setup();
    StatusOverlay::ShowUpOnPopup(true, true);
}

void DailySpinPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    StatusOverlay::ShowDownUnderPopup(false);
}

void DailySpinPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    if (wheel) host::Tween::KillTarget(*wheel);
    // Closing is logged as a spin not made: the price is that of the next spin and the item is
    // empty. After one spin that is 0, 300, an empty id and 1, followed by the coin balance.
    const int n = DailySpinManager::Instance().GetSpinCountToday();
    LogSpinEvent(false, DailySpinRules::SpinCost(n), "", n);
    LogHelper::RemoveChanceProcessIfExist(kBonusZone);
}

void DailySpinPopup::LogSpinEvent(bool spun, int cost, const std::string& itemId, int count) {
    using platform::analytics::ParamValue;
    auto number = [](int value) { return ParamValue(static_cast<std::int64_t>(value)); };
    const int coins = Wallet::GetItemCount(std::string(item::kCoin));
    // The values go by position, so their order is part of the event's format.
    platform::analytics::AnalyticsHelper::LogEvent(
        "daily_spin", {number(spun ? 1 : 0), number(cost), ParamValue(itemId), number(count), number(coins)});
}

void DailySpinPopup::Setup() {
    // Runs on entry and again after each landing, and takes everything from the stored count.
    // After the free spin n is 1, so the bonus wheel appears with a price of 300.
    const int n = DailySpinManager::Instance().GetSpinCountToday();
    ShowPart(itemAnimDestPos, false);
    ShowPart(spinButton, true);
    if (n > 0) {
        ShowPart(wheelFree, false);
        ShowPart(wheelBonus, true);
        ShowPart(wheelFreeRayEffect, false);
        if (wheelBonus) wheelBonus->Draw(DailySpinRules::BonusTable(DailySpinRules::SpinCost(n)));
        SetSprite(titleImage, FindSprite("ui_bonusspin_title"));
        // The coin stands between the words, drawn by its own image.
        SetText(spinButtonText, fmt::format("Spin!      {}", DailySpinRules::SpinCost(n)));
        ShowPart(spinButtonCoin, true);
        ShowPart(timerHolder, false);
        if (wheelBonusAnimator) wheelBonusAnimator->Play("idle0");
        LogHelper::CreateChanceLoggerIfNotExist(kBonusZone, common_log::How::ICON_TOUCH);
    } else {
        ShowPart(wheelFree, true);
        ShowPart(wheelBonus, false);
        ShowPart(wheelFreeRayEffect, true);
        if (host::Node* rays = wheelFreeRayEffect.Get()) rays->SetLocalScale(glm::vec3(1));
        if (wheelFree) wheelFree->Draw(DailySpinRules::LuckyTable());
        SetSprite(titleImage, FindSprite("ui_Luckyspin_title"));
        SetText(spinButtonText, "Spin!");
        ShowPart(spinButtonCoin, false);
        ShowPart(timerHolder, true);
        if (timerHolder) timerHolder->SetTimer(EndTimer());
    }
    host::Node* turning = wheel.Get();
    // Leaves before the screen lock is taken, because the lock is released by the callback of a
    // tween that needs this node.
    if (!turning) return;
    // A tween still running on the wheel is ended first, so that two do not pull at the same
    // rotation.
    host::Tween::KillTarget(*turning);
    // Shared ownership lets the callback keep the lock after this method returns. While it is
    // held, OnClickSpin refuses to spin, so no turn can start from a half-reset wheel.
    auto lock = std::make_shared<foundation::ScreenMultiLock::Guard>(foundation::ScreenMultiLock::Hold());
    host::Handle<host::animation::AnimatorComponent> animator =
        n > 0 ? wheelBonusAnimator : wheelFreeAnimator;
    host::Tween::LocalRotate(*turning, glm::quat(1, 0, 0, 0), 0.5)
        .Target(*turning)
        .OnKill([lock, animator, n] {
            lock->Release();
            if (!animator) return;
            // The only place that switches an animator back on; a wheel whose reset never ends
            // would stay without its idle animation.
            animator->SetEnabled(true);
            if (n > 0) animator->Play("idle3");
        });
}

void DailySpinPopup::OnClickSpin() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    if (foundation::ScreenMultiLock::IsLock()) return;  // the wheel still turns
    DailySpinManager& manager = DailySpinManager::Instance();
    const int n = manager.GetSpinCountToday();
    const int cost = DailySpinRules::SpinCost(n);
    if (cost > 0) LogHelper::ChanceClassification(kBonusZone, common_log::Classification::USECOIN, "spin");
    // Nothing has been picked, paid or counted yet, so a player short of coins can buy some and
    // spin at the same price. The free spin has a price of 0 and passes with an empty wallet.
    if (Wallet::GetItemCount(std::string(item::kCoin)) < cost) {
        ui::PopupManager::Instance().Show("ShopPopup");
        LogHelper::EndChanceProcessIfExist(kBonusZone, "lack_of_coin");
        return;
    }
    // Must come before the payment, as it decides what is paid. It only starts the turning, so the
    // batch below is written while the wheel is still moving.
    const RewardList rewards = Spin(n);
    // Turn switches this back on as its last step, after the rewards have flown.
    StatusOverlay::DisableAutoUpdate();
    {
        // The price, the rewards and the spin counted reach the disk together.
        const StoredWriteBatch batch;
        if (cost > 0) Wallet::Use(std::string(item::kCoin), cost);
        RewardManager::GainRewards(rewards, n > 0 ? kBonusZone : "daily_luckyspin");
        manager.AddSpinCountToday(1);
    }
    if (cost > 0) {
        LogHelper::SendUseCoinLog(kBonusZone, cost);
        LogHelper::EndChanceProcessIfExist(kBonusZone, "success");
    }
    // For a jackpot the logged id is the marker itself, not the items it turned into. The count
    // includes this spin, hence n + 1.
    LogSpinEvent(true, cost, spinReward ? spinReward->itemId : std::string(), n + 1);
}

RewardList DailySpinPopup::Spin(int spinCount) {
    ShowPart(spinButton, false);
    const int cost = DailySpinRules::SpinCost(spinCount);
    const RewardProbTable table =
        spinCount > 0 ? DailySpinRules::BonusTable(cost) : DailySpinRules::LuckyTable();
    const auto& angles = AnglesOf(spinCount);
    // The prize is settled here; the wheel is then turned to match it and has no say in the
    // result.
    spinReward = table.Pick();
    int sector = 0;
    for (std::size_t i = 0; i < table.rewards.size(); ++i) {
        // The row found here doubles as the sector number, and the first match wins.
        if (table.rewards[i]->itemId == spinReward->itemId) {
            sector = static_cast<int>(i);
            break;
        }
    }
    RewardList rewards;
    if (spinReward->itemId == "jackpot")
        rewards = DailySpinRules::JackpotRewards(cost);
    else
        rewards.push_back(
            std::make_shared<RewardInfo>(spinReward->type, spinReward->itemId, spinReward->count));
    const float width = angles[static_cast<std::size_t>(sector)];
    // Keeps the stop at least 3 degrees away from both edges, so the pin does not point at a
    // border. A sector 45 wide gives r between 3 and 42; a width has to be above 6 for this to
    // hold.
    const float r = 3 + static_cast<float>(foundation::SharedRandom().NextDouble()) * (width - 6);
    // The routine gets its own copy of the list, because it goes on long after this method has
    // returned.
    StartRoutine(Turn(DailySpinRules::StopAngle(spinCount, sector, r), rewards));
    return rewards;
}

host::Task<> DailySpinPopup::Turn(float degrees, RewardList rewards) {
    ui::SimpleSound::Instance().Play("daily_wheel");
    // Asks which wheel is on screen, not the stored count, since OnClickSpin raises that count
    // while this routine is under way.
    const bool bonus = wheelBonus && wheelBonus->GetNode().IsActiveInHierarchy();
    if (bonus && wheelBonusAnimator) wheelBonusAnimator->Play("spin");
    if (!bonus) {
        if (wheelFreeAnimator) wheelFreeAnimator->SetEnabled(false);
        if (host::Node* rays = wheelFreeRayEffect.Get()) rays->SetLocalScale(glm::vec3(0));
    }
    host::Node* turning = wheel.Get();
    if (turning) {
        host::Tween::KillTarget(*turning);
        // StopAngle counts from zero, so any leftover rotation is cleared before the turn.
        turning->SetLocalRotation(glm::quat(1, 0, 0, 0));
        // Held for the turn only. It has to be gone before the wait further down, which does not
        // end while any screen lock is held.
        const auto lock = foundation::ScreenMultiLock::Hold();
        co_await host::Tween::LocalRotateEuler(*turning, glm::vec3(0, 0, degrees), kTurnSeconds)
            .Ease(host::Ease::OutCubic)
            .Target(*turning);
    }
    // The landing: the reward's popup, the flight of what it showed, then the wheel for the next spin.
    co_await ui::PopupManager::Instance().ShowAsync(kRewardPopup, rewards);
    // Setup hid the target on entry; it is visible just for the flight, and the Setup call below
    // hides it again.
    ShowPart(itemAnimDestPos, true);
    co_await host::WaitUntil([] {
        if (foundation::ScreenMultiLock::IsLock()) return false;
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        // The flight runs in a popup of its own, started when the reward popup leaves, so the
        // wheel waits until that one is no longer on top. No popup at all also counts as finished.
        return !top || top->GetName() != IapRewardPopup::kName;
    });
    Setup();
    // Makes the registered views follow the new count, so the main page's button changes from free
    // to bonus after the first spin.
    DailySpinManager::Instance().SendRedraw();
    StatusOverlay::EnableAutoUpdate();
}

void DailySpinPopup::OnRotatePin(int index) {
    // One dot reporting twice in a row flicks the pin once; it takes a different dot to flick it
    // again.
    if (index == prevRotatePinIndex_) return;
    prevRotatePinIndex_ = index;
    host::Node* needle = pin.Get();
    if (!needle) return;
    host::Tween::KillTarget(*needle);
    // The pin is knocked to somewhere between -50 and -60 degrees, then springs back to zero. A
    // new flick replaces one still playing.
    const float a = -50.0f - static_cast<float>(foundation::SharedRandom().NextDouble()) * 10.0f;
    host::Sequence flick;
    flick.Append(host::Tween::LocalRotateEuler(*needle, glm::vec3(0, 0, a), 0.1));
    flick.Append(host::Tween::LocalRotate(*needle, glm::quat(1, 0, 0, 0), 0.2).Ease(host::Ease::OutBack));
    flick.Target(*needle);
}

void DailySpinPopup::OnArrived(const RewardInfo*) {
    if (buttonFlare) buttonFlare->Play();
    host::Node* dest = itemAnimDestPos.Get();
    if (!dest) return;
    // A bounce still playing is brought to its end first, so rewards landing close together each
    // start from the resting scale.
    host::Tween::CompleteTarget(*dest);
    host::Sequence bounce;
    bounce.Append(host::Tween::Scale(*dest, 0.95f, 0.1).Ease(host::Ease::Linear));
    bounce.Append(host::Tween::Scale(*dest, 1.02f, 0.1).Ease(host::Ease::OutQuad));
    bounce.Append(host::Tween::Scale(*dest, 1.0f, 0.1).Ease(host::Ease::Linear));
    bounce.Target(*dest);
}

glm::vec3 DailySpinPopup::GetDestPos(const RewardInfo*) {
    // Without a target node the rewards fly to the popup's own position.
    return itemAnimDestPos ? itemAnimDestPos->WorldPosition() : GetNode().WorldPosition();
}

glm::vec3 DailySpinPopup::GetDestScale() {
    return itemAnimDestPos ? itemAnimDestPos->LocalScale() : glm::vec3(1);
}

// ---- DailySpinRewardPopup

void DailySpinRewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The pointer form of any_cast gives null instead of throwing when the parameter holds another
    // type. The list is then emptied, so nothing from an earlier opening is left to fly.
    const auto* rewards = std::any_cast<RewardList>(&param);
    rewards_ = rewards ? *rewards : RewardList{};
    if (rewards) StartRoutine(Present(*rewards));
}

host::Task<> DailySpinRewardPopup::Present(RewardList rewards) {
    ShowPart(rewardNormal, false);
    ShowPart(rewardChest, false);
    // More than one reward means a jackpot, shown as a chest. The claim button stays hidden on
    // this path, which OnClickClose allows for.
    if (rewards.size() > 1) {
        ShowPart(claimButton, false);
        if (rewardChest) {
            rewardChest->parentPopupHandler = this;
            rewardChest->GetNode().SetActive(true);
            const auto lock = foundation::ScreenMultiLock::Hold();
            co_await rewardChest->OpenRewardAsync(rewards);
        }
        co_return;
    }
    ShowPart(claimButton, false);
    ShowPart(rewardNormal, true);
    if (rewardDrawr && !rewards.empty() && rewards.front()) rewardDrawr->DrawReward(*rewards.front());
    if (host::Node* normal = rewardNormal.Get()) {
        normal->SetLocalScale(glm::vec3(0));
        co_await host::Tween::Scale(*normal, 1.0f, 0.3).Ease(host::Ease::OutBack).Target(*normal);
    }
    // Shown only after the reward has grown to full size; until then OnClickClose takes the hidden
    // button as a sign that it is too early to close.
    ShowPart(claimButton, true);
}

void DailySpinRewardPopup::OnClickClose() {
    // The size check keeps the chest closable: its five rewards never bring up the claim button,
    // so the button alone would block closing for good.
    if (claimButton && !claimButton->IsActiveInHierarchy() && rewards_.size() <= 1) return;
    BasePopupHandler::OnClickClose();
}

void DailySpinRewardPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    // Started on the popup manager's tasks, not as this popup's routine, because the flight has to
    // go on after the popup has left.
    if (!rewards_.empty()) ui::PopupManager::Instance().Tasks().Start(FlyRewards(rewards_));
}

host::Task<> DailySpinRewardPopup::FlyRewards(RewardList rewards) {
    // Waits for this popup's closing to finish before opening the next one. The rewards themselves
    // were already granted in OnClickSpin.
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    co_await IapRewardPopup::Show(rewards, true);
}

// ---- DailySpinButton

bool DailySpinButton::CanShow() const {
    // A player who has not yet seen the opening popup gets the button from the second visit to the
    // main page on.
    return platform::Director::IsNetworkOK() && DailySpinManager::IsAbailable() &&
           (DailySpinManager::Instance().IsOpen() || MainPageVisits::Count() > 1);
}

void DailySpinButton::Start() {
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClickButton(); });
    // Gives the tutorial the button to point at.
    DailySpinTutorialPopup::dailySpinButton = host::Handle<DailySpinButton>(this);
    Redraw();
}

void DailySpinButton::OnEnable() {
    // A new day brings today's count back to zero, which turns the bonus look into the free one
    // without reopening the page.
    dayChanged_ = DayCheckHelper::OnDayChanged().Connect([this] { Redraw(); });
    // The spins counted so far are the server's day's once its time is known.
    serverTimeKnown_ = foundation::ServerTime::Instance().onStateChanged.Connect([this](auto) {
        if (foundation::ServerTime::Instance().IsValidServerTime()) Redraw();
    });
    DailySpinManager::Instance().AddView(*this);
    // Catches up with spins or day changes that happened while the button was disabled and not
    // listening.
    Redraw();
}

void DailySpinButton::OnDisable() {
    // The callbacks hold a bare pointer to this button, so they are dropped here and connected
    // again on the next enable.
    dayChanged_.Reset();
    serverTimeKnown_.Reset();
    DailySpinManager::Instance().RemoveView(*this);
}

void DailySpinButton::OnClickButton() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    ui::PopupManager::Instance().Show(DailySpinPopup::kName);
}

void DailySpinButton::Redraw() {
    if (DailySpinManager::Instance().GetSpinCountToday() > 0)
        DrawBonusSpin();
    else
        DrawFreeSpin();
}

void DailySpinButton::DrawFreeSpin() {
    SetSprite(backgroumd, FindSprite("btn_mainicon_freespin"));
    ShowPart(freeSpin, true);
    ShowPart(bonusSpin, false);
    SetSprite(titleBG, FindSprite("img_iconbar_freespin_bg"));
    SetText(titleText, "Free Spin");
    ShowPart(timerHolder, true);
    // Counts down to the midnight when the free spin runs out; the bonus look hides the timer, as
    // a paid spin does not expire in this way.
    if (timerHolder) timerHolder->SetTimer(EndTimer());
}

void DailySpinButton::DrawBonusSpin() {
    SetSprite(backgroumd, FindSprite("btn_mainicon_bg01"));
    ShowPart(freeSpin, false);
    ShowPart(bonusSpin, true);
    SetSprite(titleBG, FindSprite("img_iconbar_bonusspin_bg"));
    SetText(titleText, "Bonus spin");
    ShowPart(timerHolder, false);
}

// ---- DailySpinOpenCheck

bool DailySpinOpenCheck::CanShow() {
    // Offered until its popup has been seen once, and not on the first visit to the main page.
    // Unlike the button's own test, this one does not look at the network.
    return MainPageVisits::Count() > 1 && DailySpinManager::IsAbailable() &&
           !ui::BasePopupHandler::HaveEverSeen(DailySpinOpenPopup::kName);
}

host::Task<> DailySpinOpenCheck::CloseCallbackAsync(ui::HandlerParam) {
    // The wheel just announced, the tutorial shows where its button is.
    if (ui::BasePopupHandler::HaveEverSeen(DailySpinTutorialPopup::kName) ||
        !PopupAvailable(DailySpinTutorialPopup::kName))
        co_return;
    (void)co_await ui::PopupManager::Instance().ShowAsync(DailySpinTutorialPopup::kName);
}

}  // namespace game
