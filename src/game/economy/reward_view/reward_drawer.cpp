/*
 * Turns reward data into icons and short texts, and manages the sets of drawers that show them.
 * DrawReward fills one drawer from the sprite table and the reward type; RewardDrawerHolder
 * borrows as many pooled drawers as the list needs, while RewardPreviewer fills a set of its own
 * and opens or hides it on a click. Pooled drawers keep the state of their last use, so drawing
 * has to set again whatever an earlier reward may have changed. RewardBundleDrawer stands apart
 * and only picks an icon group and a count text.
 */
#include "game/economy/reward_view/reward_drawer.h"

#include <fmt/format.h>

#include <stdexcept>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/asset_pool.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/render/window.h"
#include "host/text/label.h"

namespace game {

// Maps item ids to sprite names and is built once, on the first call. An item without an entry
// here trips the assertion in DrawReward and gets a null from RewardSprite.
const std::map<std::string, std::string, std::less<>>& RewardSpriteNames() {
    static const std::map<std::string, std::string, std::less<>> names = {
        {"bonus_max_heart", "icon_bonusheart"},
        {"heart", "icon_heart_small"},
        {"infinite_heart", "icon_heart_small_infinit"},
        {"coin", "icon_coin"},
        {"rocket", "icon_readybooster01"},
        {"bomb", "icon_readybooster02"},
        {"spell_book", "icon_readybooster03"},
        {"fire_ball", "icon_booster_big_01"},
        {"ice_arrow", "icon_booster_big_02"},
        {"thunder_bolt", "icon_booster_big_03"},
        {"tornado", "icon_booster_big_04"},
        {"double_timer", "icon_collect_tag_x2"},
    };
    return names;
}

const host::render::Sprite* RewardSprite(const std::string& itemId) {
    const auto& names = RewardSpriteNames();
    const auto it = names.find(itemId);
    if (it == names.end()) return nullptr;
    return host::App::Get().Service<host::render::SpriteLibrary>().Find(it->second);
}

// Shows at most two units and drops the rest: 45 gives "45m", 90 gives "1h 30m", 120 gives "2h",
// and 1530 gives "1d 1h" with its 30 minutes left out.
std::string RewardDurationText(int minutes) {
    const int days = minutes / (24 * 60);
    const int hours = minutes / 60 % 24;
    const int mins = minutes % 60;
    if (minutes < 60) return fmt::format("{}m", minutes);
    if (days == 0) return mins == 0 ? fmt::format("{}h", hours) : fmt::format("{}h {}m", hours, mins);
    return hours == 0 ? fmt::format("{}d", days) : fmt::format("{}d {}h", days, hours);
}

// ---- RewardDrawer

void RewardDrawer::DrawReward(const RewardInfo& info) {
    // A reused drawer may still show the centre count of a bonus_max_heart, so it is hidden before
    // anything else.
    if (centerCount) centerCount->GetNode().SetActive(false);
    if (infinite) infinite->SetActive(info.IsTimeBooster());
    if (rewardImage) {
        const auto& names = RewardSpriteNames();
        if (names.find(info.itemId) == names.end()) {
            foundation::Debugger::Assert(false,
                                         fmt::format("RewardDrawer has no sprite for {}", info.itemId));
        } else {
            rewardImage->sprite = RewardSprite(info.itemId);
        }
    }
    // This item shows a fixed number in the centre whatever its count, and returns before the type
    // is looked at.
    if (info.itemId == "bonus_max_heart") {
        if (rewardCount) rewardCount->GetNode().SetActive(false);
        if (centerCount) {
            centerCount->GetNode().SetActive(true);
            centerCount->SetText(fmt::format("{}", kBonusMaxHeartCount));
        }
        return;
    }
    switch (info.type) {
        case RewardType::COUNT:
        case RewardType::INBOX:
            if (rewardCount) {
                // An earlier bonus_max_heart may have switched this label off on the same drawer.
                rewardCount->GetNode().SetActive(true);
                rewardCount->SetText(fmt::format("x{}", info.count));
            }
            break;
        case RewardType::TIME:
            if (rewardCount) {
                rewardCount->GetNode().SetActive(true);
                // For timed rewards the count is a number of minutes.
                rewardCount->SetText(RewardDurationText(info.count));
            }
            break;
        default:
            throw std::out_of_range("RewardDrawer cannot draw a reward of this type");
    }
}

void RewardDrawer::SetFontSize(float targetSize) {
    if (rewardCount) rewardCount->Style().size = targetSize;
}

// Enabling brings back the standard size, so a pooled drawer does not keep the size its last
// holder set, unless it is marked as having its own.
void RewardDrawer::OnEnable() {
    if (!useCustomFontSize) SetFontSize(kOriginFontSize);
}

// ---- RewardDrawerHolder

void RegisterRewardDrawerPool() {
    if (foundation::Pool::Contains(RewardDrawer::kPoolName)) return;
    foundation::Pool::RegisterPool(
        RewardDrawer::kPoolName,
        foundation::PoolTemplate{
            RewardDrawer::kPoolName, []() -> host::Ref<host::Node> {
                return host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(
                    RewardDrawer::kPrefab);
            }});
}

// Matches the number of drawers to the list before drawing: with three drawers, five rewards
// borrow two more and one reward gives two back. Entries of infos must not be null, as each is
// dereferenced.
void RewardDrawerHolder::SetDrawers(const RewardList& infos, float scaleRatio, float fontSize) {
    RegisterRewardDrawerPool();
    // Drawers that went with their node are forgotten first.
    std::erase_if(rewardDrawers, [](const host::Handle<RewardDrawer>& drawer) { return !drawer; });
    while (rewardDrawers.size() < infos.size()) {
        auto* drawer = foundation::Pool::GetItem<RewardDrawer>(RewardDrawer::kPoolName, &GetNode());
        // Leaving here skips the drawing loop, so drawers already held keep their former content
        // and the list stays shorter than infos.
        if (!drawer) return;  // the pool logged why
        rewardDrawers.emplace_back(drawer);
    }
    while (rewardDrawers.size() > infos.size()) {
        host::Handle<RewardDrawer> last = rewardDrawers.back();
        rewardDrawers.pop_back();
        if (last) foundation::Pool::AbandonImmediate(last->GetNode());
    }
    for (std::size_t i = 0; i < infos.size(); ++i) {
        RewardDrawer& drawer = *rewardDrawers[i];
        host::Node& node = drawer.GetNode();
        if (!node.IsActiveSelf()) node.SetActive(true);
        node.SetLocalScale(glm::vec3(scaleRatio));
        drawer.DrawReward(*infos[i]);
        // The size is set after the node is activated, because OnEnable may put the standard size
        // back.
        drawer.SetFontSize(fontSize);
    }
}

// ---- RewardPreviewer

void RewardPreviewer::Start() {
    // A list that is already filled is kept; otherwise the drawers below this node are collected,
    // and Setup needs them in place.
    if (!rewardViewer.empty()) return;
    for (RewardDrawer* drawer : GetNode().GetComponentsInChildren<RewardDrawer>(true))
        rewardViewer.emplace_back(drawer);
}

void RewardPreviewer::Setup(const RewardList& rewards) {
    foundation::Debugger::Assert(rewardViewer.size() >= rewards.size(),
                                 "RewardPreviwer :: Setup : Index Out Of Range RewardViewer)");
    // Every viewer is switched off first, so with four viewers and two rewards the last two stay
    // hidden.
    for (auto& viewer : rewardViewer) {
        if (viewer) viewer->GetNode().SetActive(false);
    }
    for (std::size_t i = 0; i < rewards.size() && i < rewardViewer.size(); ++i) {
        if (!rewardViewer[i]) continue;
        rewardViewer[i]->DrawReward(*rewards[i]);
        rewardViewer[i]->GetNode().SetActive(true);
    }
    // Setup only prepares the content; the previewer stays hidden until Show.
    Hide();
}

void RewardPreviewer::OnClick() {
    if (IsShown()) {
        Hide();
    } else {
        Show();
    }
}

// The node's active state is the only record, so hiding the node by other means counts as well.
bool RewardPreviewer::IsShown() const {
    return GetNode().IsActiveSelf();
}

void RewardPreviewer::Show() {
    host::Node& node = GetNode();
    node.SetActive(true);
    node.SetLocalScale({0.5f, 0.3f, 0});
    host::Tween::Scale(node, 1.0f, 0.25).Ease(host::Ease::OutBack);
    host::Handle<RewardPreviewer> self(this);
    // The subscription lasts only while the previewer is shown, as Hide drops it. Only a pointer
    // press hides it; a key does not.
    pressWatch_ = host::App::Get().Service<host::input::InputSystem>().onEvent.Connect(
        [self](const host::render::PlatformEvent& event) {
            if (self && event.type == host::render::PlatformEvent::Type::PointerDown) self->Hide();
        });
}

void RewardPreviewer::Hide() {
    pressWatch_ = {};
    GetNode().SetActive(false);
}

// ---- RewardBundleDrawer

void RewardBundleDrawer::Init(ItemKind itemKind, int count) {
    // A count of zero or less, or the kind NONE, hides the whole node and leaves its icons and
    // text untouched.
    const bool shown = count > 0 && itemKind != ItemKind::NONE;
    GetNode().SetActive(shown);
    if (!shown) return;
    // At most one of the three groups is on, and a kind outside them turns off all three.
    if (coin) coin->SetActive(itemKind == ItemKind::Coin);
    if (readyBoostersBundle) readyBoostersBundle->SetActive(itemKind == ItemKind::ReadyBooster);
    if (playBoostersBundle) playBoostersBundle->SetActive(itemKind == ItemKind::PlayBooster);
    if (countText)
        countText->SetText(itemKind == ItemKind::Coin ? fmt::format("{}", count) : fmt::format("x{}", count));
}

}  // namespace game
