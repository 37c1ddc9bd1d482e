/*
 * Keeps the app's registry of places that gains can fly to, and flies reward icons to them.
 * Targets add themselves under a key, GetDestination turns a reward into one of those keys, and
 * AnimateGainItem moves the icon and tells the target on arrival. The registry holds plain
 * pointers, each with a handle to the component behind it, and that handle decides whether an
 * entry still counts.
 */
#include "game/economy/reward_view/gain_item_helper.h"

#include <algorithm>
#include <array>

#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {
namespace {

struct Target {
    std::string key;
    IGainAnimatable* listener = nullptr;
    host::Handle<host::Counted> life;  // the component that implements it
};

// The registry of the running app.
struct GainTargets {
    std::vector<Target> targets;
    host::Signal<> onRegister;
    host::Signal<> onUnregister;

    // The pointer leads into the vector, so it holds only until an entry is added or erased.
    Target* Find(std::string_view key) {
        auto it = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.key == key; });
        return it == targets.end() ? nullptr : &*it;
    }
};

GainTargets& Targets() {
    return host::App::Get().Service<GainTargets>();
}

// Targets of rewards other than coins and lives, by precedence.
constexpr std::array<const char*, 6> kOtherTargets = {
    "DailySpinPopup", "ContinuePopup", "ContinueWatchADPopup", "HeartStorePopup", "PlayButton", "ShopPopup"};

void PlayArrivalFeedback() {
    ui::SimpleSound::Instance().Play("item_get");
    ui::HapticHelper::Play(0.3f, 0.5f);
}

}  // namespace

void GainItem::SetSprite(const host::render::Sprite* sprite) {
    if (!spriteRenderer) spriteRenderer = GetNode().GetComponent<host::render::SpriteRenderer>();
    if (spriteRenderer) spriteRenderer->sprite = sprite;
}

void GainItemHelper::AddAsListener(const std::string& key, IGainAnimatable& listener) {
    GainTargets& registry = Targets();
    if (Target* existing = registry.Find(key)) {
        // A living target keeps its key, and the newcomer is ignored without a signal.
        if (existing->life || !existing->listener) return;
        // The earlier target went without releasing its key: the new one takes it.
        std::erase_if(registry.targets, [&](const Target& t) { return t.key == key; });
    }
    // The listener has to be a host::Counted as well. Otherwise the handle stays empty, and Find
    // reports the key as having no target.
    auto* counted = dynamic_cast<host::Counted*>(&listener);
    registry.targets.push_back({key, &listener, host::Handle<host::Counted>(counted)});
    registry.onRegister();
}

void GainItemHelper::ReleaseFromListener(const std::string& key) {
    GainTargets& registry = Targets();
    // Goes by the key alone, whoever holds it. The signal below is raised even if nothing was
    // erased.
    std::erase_if(registry.targets, [&](const Target& t) { return t.key == key; });
    registry.onUnregister();
}

IGainAnimatable* GainItemHelper::Find(const std::string& key) {
    Target* target = Targets().Find(key);
    if (!target || !target->life) return nullptr;
    return target->listener;
}

IGainAnimatable* GainItemHelper::GetDestination(const RewardInfo* rewardInfo) {
    if (rewardInfo && rewardInfo->itemId == "coin") return Find(kCoinStatus);
    if (rewardInfo && (rewardInfo->itemId == "heart" || rewardInfo->itemId == "infinite_heart"))
        return Find(kHeartStatus);
    // The first registered key in the list wins: with both "ContinuePopup" and "PlayButton"
    // present, the icon goes to the popup. A null reward also ends up here.
    for (const char* key : kOtherTargets) {
        if (IGainAnimatable* target = Find(key)) return target;
    }
    return nullptr;
}

// `mold` is used again after each wait, so the caller has to keep the node until the task ends. It
// finishes at scale 0, neither deactivated nor destroyed here.
host::Task<> GainItemHelper::AnimateGainItem(host::Node& mold, std::shared_ptr<RewardInfo> rewardInfo) {
    IGainAnimatable* target = GetDestination(rewardInfo.get());
    if (!target) {
        co_await host::Tween::Scale(mold, 0.0f, 0.8).Ease(host::Ease::InBack);
        PlayArrivalFeedback();
        co_return;
    }
    auto* counted = dynamic_cast<host::Counted*>(target);
    host::Handle<host::Counted> targetLife(counted);
    // Asked once, before the icon pops in; a target that moves during the 1.1 s that follow is not
    // chased.
    const glm::vec3 destination = target->GetDestPos(rewardInfo.get());
    mold.SetLocalScale(glm::vec3(0));
    co_await host::Tween::Scale(mold, 0.9f, 0.3).Ease(host::Ease::OutBack);
    host::Sequence flight;
    flight.Append(host::Tween::Move(mold, destination, 0.8).Ease(host::Ease::InBack, 2.5f));
    flight.Join(host::Tween::Scale(mold, 0.75f, 0.8).Ease(host::Ease::InQuad));
    co_await flight;
    mold.SetLocalScale(glm::vec3(0));
    // The target may have gone while the icon flew (its popup closed).
    if (!counted || targetLife) target->OnArrived(rewardInfo.get());
    // Played even when the target has gone, so the player still hears the reward land.
    PlayArrivalFeedback();
}

host::Signal<>& GainItemHelper::OnRegister() {
    return Targets().onRegister;
}

host::Signal<>& GainItemHelper::OnUnregister() {
    return Targets().onUnregister;
}

}  // namespace game
