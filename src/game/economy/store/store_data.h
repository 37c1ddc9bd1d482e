#pragma once
// The game's rows of the shop: coin packs, bundles, special and conditional bundles and the
// season-pass cell, each with what its cell shows, joined to the catalogue's shop items. The
// tables are fixed; StoreData::Initialize (start-up, once the wallet is valid) fills the two
// lookups by shop item id. Also the game's paying-player flag, which turns off advertising and
// free-video offers.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/date_time.h"

namespace game {

class ShopItem;

enum class BundleBackgroundSprite {
    DEFAULT = 0,
    BEGINNER = 1,
    HARDLEVEL = 2,
    SUPER_HARDLEVEL = 3,
    BIG_GREEN = 4,
    DONTGIVE1 = 5,
    DONTGIVE2 = 6,
    LUCKY = 7,
    LUCKY_POPUP = 8,
    WEEKEND = 9,
};

enum class BundleBadgeSprite { NONE = 0, BEST_VALUE = 1, MOST_POPULAR = 2 };

// What the shop asks of the offer bundles, which decide when a special row is on sale. An empty
// member is that feature switched off: no special row is available, the beginner bundle cannot
// be bought, nothing is counted and no offer runs against a clock.
struct ShopHooks {
    std::function<bool(const std::string& shopItemId)> isBundleAvailable;
    std::function<bool()> isBeginnerBundlePurchasable;
    std::function<void(const std::string& shopItemId)> countUpPurchaseOf;
    // When the running offer of that row ends, or none.
    std::function<std::optional<host::DateTime>(const std::string& shopItemId)> offerEndTime;

    static ShopHooks& Instance();
    bool IsBundleAvailable(const std::string& id) const { return isBundleAvailable && isBundleAvailable(id); }
    bool IsBeginnerBundlePurchasable() const {
        return isBeginnerBundlePurchasable && isBeginnerBundlePurchasable();
    }
    std::optional<host::DateTime> OfferEndTime(const std::string& id) const {
        return offerEndTime ? offerEndTime(id) : std::nullopt;
    }
};

// A row of the shop. The base is never used alone.
class StoreItemInfo {
  public:
    explicit StoreItemInfo(std::string itemId) : itemId(std::move(itemId)), shopItemId(this->itemId) {}
    virtual ~StoreItemInfo() = default;

    const std::string itemId;
    std::string shopItemId;

    virtual bool IsAvailable() const { return true; }
};

class StoreCoinInfo : public StoreItemInfo {
  public:
    using StoreItemInfo::StoreItemInfo;
    int coin = 0;  // the first package's count, set when its cell is shown
};

class StoreBundleInfo : public StoreItemInfo {
  public:
    // The custom template name is accepted for the callers' sake and not kept.
    StoreBundleInfo(std::string itemId, BundleBackgroundSprite background,
                    std::optional<std::string> customModelName, std::optional<std::string> treasure,
                    BundleBadgeSprite badge, std::optional<std::string> customTitle, int bonusPercent,
                    bool isOnlyOneChance);
    // Copies the id from any row, and the bundle's fields too from a bundle row.
    explicit StoreBundleInfo(const StoreItemInfo& source);

    BundleBackgroundSprite background = BundleBackgroundSprite::DEFAULT;
    std::optional<std::string> treasure;  // the treasure picture's name
    BundleBadgeSprite badge = BundleBadgeSprite::NONE;
    int bonusPercent = 0;  // 0: no discount badge
    bool isOnlyOneChance = false;
    std::optional<std::string> customTitle;  // a title picture in place of the text title

    bool IsAvailable() const override;
};

class StoreCustomItemInfo : public StoreItemInfo {
  public:
    StoreCustomItemInfo(std::string itemId, std::string bundleTemplateName)
        : StoreItemInfo(std::move(itemId)), bundleTemplateName(std::move(bundleTemplateName)) {}

    const std::string bundleTemplateName;

    bool IsAvailable() const override;
};

using StoreItemInfoList = std::vector<std::shared_ptr<StoreItemInfo>>;

// The tables and lookups, the app's (a relaunch builds them again).
class StoreData {
  public:
    static constexpr const char* kIsRichKey = "STOREPOPUP_ISRICH_KEY";

    static const StoreItemInfoList& CoinItems();
    static const StoreItemInfoList& BundleItems();
    static const StoreItemInfoList& SpecialBundleItems();
    static const StoreItemInfoList& ConditionalBundleItems();
    static const StoreItemInfoList& CustomBundleItems();

    // Empty until Initialize.
    static const std::map<std::string, std::shared_ptr<StoreItemInfo>>& ShopItemInfos();
    static const std::map<std::string, ShopItem*>& ShopItems();
    // The row of that id, or null.
    static StoreItemInfo* FindInfo(const std::string& shopItemId);
    // The catalogue's shop item of that id, or null.
    static ShopItem* FindShopItem(const std::string& shopItemId);

    // Fills the row lookup from every table in order (a later row of the same id wins), then the
    // shop items from the catalogue.
    static void Initialize();

    // The stored flag; while none is stored, the store module's flag at each call.
    static bool IsRich();
    static void SetIsRich(bool value);
};

}  // namespace game
