/*
 * Dresses an arriving reward icon and plays its floating "+N" text. Setup picks the picture and
 * shows a count, a duration or neither, depending on the reward's type; PlayTextAnimation then
 * uses the count label by itself and puts it back when done.
 */
#include "game/economy/reward_view/gained_reward_item.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>
#include <string_view>

#include "game/economy/reward_view/reward_drawer.h"
#include "host/animation/tween.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace game {
namespace {

// The items an arriving icon shows; the raised life cap and double score never fly.
constexpr std::array<std::string_view, 10> kShownItems = {
    "heart",      "infinite_heart", "coin",      "rocket",       "bomb",
    "spell_book", "fire_ball",      "ice_arrow", "thunder_bolt", "tornado"};

}  // namespace

void GainedRewardItem::Setup(const RewardInfo& info) {
    // Checked before anything is changed, so an item outside the list throws and leaves the icon
    // as it was.
    if (std::find(kShownItems.begin(), kShownItems.end(), info.itemId) == kShownItems.end())
        throw std::out_of_range("itemId");
    const host::render::Sprite* sprite = RewardSprite(info.itemId);
    if (itemImage) itemImage->sprite = sprite;
    if (itemSprite) itemSprite->sprite = sprite;
    if (countText) {
        // Three rockets show "3", while a single one shows no number.
        const bool counted =
            (info.type == RewardType::COUNT || info.type == RewardType::INBOX) && info.count >= 2;
        countText->GetNode().SetActive(counted);
        if (counted) countText->SetText(fmt::format("{}", info.count));
    }
    if (timeText) {
        const bool timed = info.type == RewardType::TIME;
        timeText->GetNode().SetActive(timed);
        // For a timed reward `count` is its length of time, not a number of items.
        if (timed) timeText->SetText(RewardDurationText(info.count));
    }
}

void GainedRewardItem::PlayTextAnimation(int count) {
    if (!countText) return;
    host::text::Label& text = *countText;
    host::Node& node = text.GetNode();
    node.EnsureRect();
    const glm::vec2 start = node.rect->anchoredPosition;
    node.SetActive(true);
    node.SetLocalScale(glm::vec3(0));
    // The previous run faded the label to 0, so it has to be made opaque again.
    text.SetAlpha(1);
    text.SetText(fmt::format("+{}", count));
    host::Handle<host::Node> self(&node);
    host::Sequence sequence;
    sequence.Insert(0, host::Tween::Scale(node, 1.0f, 0.3).Ease(host::Ease::OutBack));
    sequence.Insert(0, host::Tween::AnchorMove(node, start + glm::vec2(0, 70), 1.3).Ease(host::Ease::Linear));
    // The fade covers the last 0.3 s of the 1.3 s rise, so both end together.
    sequence.Insert(1.0, host::Tween::Fade(text, 0.0f, 0.3));
    // Returns the label to where it began, or each run would start 70 units higher. The handle is
    // checked because the node may be gone by then.
    sequence.OnComplete([self, start] {
        if (!self) return;
        self->rect->anchoredPosition = start;
        self->SetLocalScale(glm::vec3(0));
    });
}

}  // namespace game
