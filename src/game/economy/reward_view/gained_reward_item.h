#pragma once
// The icon of an arriving reward that the coin and life counters show, with its floating "+N".

#include <vector>

#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host::render {
class SpriteRenderer;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

class GainedRewardItem : public host::Component {
  public:
    host::Handle<host::render::UiImage> itemImage;  // either or both
    host::Handle<host::render::SpriteRenderer> itemSprite;
    host::Handle<host::text::Label> countText;
    host::Handle<host::text::Label> timeText;
    std::vector<host::Handle<host::Node>> ItemObjects;  // the scene's own, left alone here

    // Throws std::out_of_range naming "itemId" for an item this icon cannot show.
    void Setup(const RewardInfo& info);
    // Floats "+count" up out of the count text and fades it.
    void PlayTextAnimation(int count);
};

}  // namespace game
