#pragma once
// The game's side of the gifts the services hold for the player. The start-up's gift flow
// (`platform::wendrow::WendrowHelper::ShowDefaultReceiveItemsPopup`, after the sign-in and its
// sync) grants each received gift by `Grant`: a few ids are game effects ("levelcontrol" raises
// the highest cleared level, the "_timer" ids give minutes of an unlimited booster, "piggybank"
// pays a full piggy bank's coins and empties the bank); any other
// gift goes into the wallet as the gift module grants it, and a shop item's unlimited-booster
// lines are then granted once each. `Install` plugs the rule in and takes the flow's lock
// without the curtain.

#include <string>

namespace platform::wendrow {
struct ItemInfo;
}

namespace game {

class CustomWendrowHelper {
  public:
    static constexpr const char* kWhere = "wendrow";
    static constexpr const char* kLevelControl = "levelcontrol";

    static void Install();
    static void Grant(const platform::wendrow::ItemInfo& item);
    // Minutes of the unlimited rocket, bomb or spell book for their "_timer" ids; any other id
    // grants nothing.
    static void GetTimerItem(const std::string& itemId, int itemCount);
    // The unlimited-booster lines of the shop item named by the gift, each for its own minutes.
    static void GetTimerItemInShopItem(const platform::wendrow::ItemInfo& info);
};

}  // namespace game
