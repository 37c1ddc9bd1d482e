#pragma once
// The cells of the store: each shows one shop row (a coin pack, a bundle with its badges, bonus,
// treasure, contents and timer, or a cell of its own template such as the season pass) with its
// price, and reports a tap on its buy button to its listener. The shop table, the bundle popups
// and the banners fill them.

#include <optional>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/handle.h"
#include "host/render/image.h"
#include "host/scene/component.h"

namespace host {
class Node;
}
namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
struct Sprite;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

class ShopItem;
class StoreItemInfo;

class IStoreItemListener {
  public:
    virtual ~IStoreItemListener() = default;
    virtual void Buy(ShopItem& shopItem) = 0;
};

// A sprite of the shop by name from the loaded atlases, or null.
const host::render::Sprite* ShopSprite(const std::string& name);

class StoreItem : public host::Component {
  public:
    host::Handle<host::controls::Button> buyButton;
    host::Handle<host::text::Label> priceText;
    ShopItem* shopItem = nullptr;
    IStoreItemListener* storeItemListener = nullptr;

    // Keeps the item and listener and shows the price. A cell that needs another kind of row
    // throws std::invalid_argument ("StoreItemInfo Type Error!!") and keeps nothing.
    virtual void InitStoreItem(ShopItem& item, StoreItemInfo& info, IStoreItemListener* listener);
    void OnClickBuy();
};

class StoreItemCoin : public StoreItem {
  public:
    host::Handle<host::text::Label> coinCountText;
    host::Handle<host::render::UiImage> iconImage;  // the pack's picture, named by its catalogue icon
    void InitStoreItem(ShopItem& item, StoreItemInfo& info, IStoreItemListener* listener) override;
};

enum class StoreItemCountType {
    COIN = 0,
    INFINITEHEART = 1,
    RAINBOW = 2,
    BOMB = 3,
    LINE = 4,
    FIREBALL = 5,
    ICEARROW = 6,
    THUNDERBOLT = 7,
    TORNADO = 8,
    INFINITELINE = 9,
    INFINITEBOMB = 10,
    INFINITERAINBOW = 11,
};

// One content line of a bundle cell.
class StoreItemCount : public host::Component {
  public:
    StoreItemCountType type = StoreItemCountType::COIN;
    host::Handle<host::text::Label> countText;

    // The wallet id of the type's item; empty for none.
    std::string ItemID() const;
    // Periods of unlimited use, counted in minutes and shown in hours.
    bool IsInfiniteType() const;
    void UpdateCountText(int count);
    // The outline the line's text is drawn with.
    void UpdateFontMaterial(host::render::Rgba outline);
};

class StoreItemBundle : public StoreItem {
  public:
    host::Handle<host::render::UiImage> bundleTitleImage;
    host::Handle<host::Node> bundleTitleTextBG;
    host::Handle<host::text::Label> bundleTitleText;
    host::Handle<host::Node> itemCounts;  // holds the content lines, one StoreItemCount each
    host::Handle<host::render::UiImage> backgroundImage;
    host::Handle<host::render::UiImage> bundleBadgeImage;
    host::Handle<host::text::Label> bundleBadgeText;
    host::Handle<host::Node> bonusBadgeRoot;
    host::Handle<host::text::Label> bonusBadgeText;
    host::Handle<host::render::UiImage> treasureImage;
    bool setNativeSize = true;
    host::Handle<host::Node> onlyOneChance;
    host::Handle<host::Node> timerHolder;
    host::Handle<host::render::UiImage> timerBG;
    host::Handle<host::render::UiImage> timerIcon;
    host::Handle<host::text::Label> timerText;
    // The text outlines of the content lines (the purple and the green look); both or neither.
    std::optional<host::render::Rgba> purpleFontMaterial;
    std::optional<host::render::Rgba> greenFontMaterial;

    void InitStoreItem(ShopItem& item, StoreItemInfo& info, IStoreItemListener* listener) override;
    // Shows the time left until `endTime`; none hides the timer.
    void SetTimer(std::optional<host::DateTime> endTime);

    // The treasure picture of a treasure name (the first plain bundle's for an unknown name).
    static std::string TreasureSprite(const std::string& treasure);

    // The content lines under `itemCounts`.
    std::vector<StoreItemCount*> ItemCountLines() const;

  protected:
    void Update() override;

  private:
    void ShowTimeLeft();
    std::optional<host::DateTime> timerEnd_;
};

// A cell of a template of its own; it only binds the offer's timer.
class StoreItemCustom : public StoreItem {
  public:
    host::Handle<host::Node> timerHolder;
    host::Handle<host::text::Label> timerText;

    void InitStoreItem(ShopItem& item, StoreItemInfo& info, IStoreItemListener* listener) override;
};

// "{0}h" of minutes, as a decimal number without trailing zeros: 90 gives "1.5h".
std::string HoursText(int minutes);
// The time left to show on an offer's timer: "2d 4h", "3h 05m", "12m 30s".
std::string TimeLeftText(host::TimeSpan left);

}  // namespace game
