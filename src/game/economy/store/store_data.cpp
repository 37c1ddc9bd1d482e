/*
 * Builds the fixed rows of the shop and answers lookups over them by id. The rows live in one
 * app-wide StoreTables; the list getters work without Initialize, while FindInfo and FindShopItem
 * return null until it has filled the two maps. Whether a bundle or custom row is available is not
 * stored but asked of ShopHooks at each call. The paying-player flag takes a separate path through
 * the stored preferences, with Ombrick answering while nothing is stored.
 */
#include "game/economy/store/store_data.h"

#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/ombrick.h"
#include "host/core/app.h"

namespace game {
namespace {

// The nullopt fills the custom model name, which the StoreBundleInfo constructor discards.
std::shared_ptr<StoreItemInfo> Bundle(std::string id, BundleBackgroundSprite background,
                                      std::optional<std::string> treasure, BundleBadgeSprite badge,
                                      std::optional<std::string> title, int bonus, bool onlyOneChance) {
    return std::make_shared<StoreBundleInfo>(std::move(id), background, std::nullopt, std::move(treasure),
                                             badge, std::move(title), bonus, onlyOneChance);
}

// A plain bundle: default background, its own treasure, no title picture, no bonus.
std::shared_ptr<StoreItemInfo> Plain(const std::string& id, BundleBadgeSprite badge) {
    return Bundle(id, BundleBackgroundSprite::DEFAULT, id, badge, std::nullopt, 0, false);
}

// The id doubles as the treasure name, so it needs an entry in StoreItemBundle::TreasureSprite;
// without one the cell shows the fallback picture.
std::shared_ptr<StoreItemInfo> Special(const std::string& id, BundleBackgroundSprite background,
                                       std::optional<std::string> title, int bonus, bool onlyOneChance) {
    return Bundle(id, background, id, BundleBadgeSprite::NONE, std::move(title), bonus, onlyOneChance);
}

// With no treasure name, StoreItemBundle::InitStoreItem leaves the cell's treasure picture as it
// is.
std::shared_ptr<StoreItemInfo> Conditional(const std::string& id, BundleBackgroundSprite background,
                                           int bonus) {
    return Bundle(id, background, std::nullopt, BundleBadgeSprite::NONE, std::nullopt, bonus, false);
}

struct StoreTables {
    StoreItemInfoList coins;
    StoreItemInfoList bundles;
    StoreItemInfoList specials;
    StoreItemInfoList conditionals;
    StoreItemInfoList customs;
    // Shares ownership of the rows with the lists above, so a change made to a row through either
    // is seen through both.
    std::map<std::string, std::shared_ptr<StoreItemInfo>> infos;
    // Borrowed pointers into the catalogue's own items: they hold only while those items stay
    // where they are in memory.
    std::map<std::string, ShopItem*> shopItems;

    StoreTables() {
        using B = BundleBackgroundSprite;
        for (const char* id : {"coin1000", "coin5000", "coin10000", "coin25000", "coin50000", "coin100000"})
            coins.push_back(std::make_shared<StoreCoinInfo>(id));
        bundles = {Plain("dizurivevbundle", BundleBadgeSprite::NONE),
                   Plain("mysteriousbundle", BundleBadgeSprite::NONE),
                   Plain("advancedbundle", BundleBadgeSprite::MOST_POPULAR),
                   Plain("expertbundle", BundleBadgeSprite::NONE),
                   Plain("proficientbundle", BundleBadgeSprite::NONE),
                   Plain("masterbundle", BundleBadgeSprite::BEST_VALUE)};
        // The number is the bonus percent: 60 makes the weekend cell read "60%" above "OFF!".
        specials = {Special("weekendbundle", B::WEEKEND, "ui_shop_title_weekend", 60, false),
                    Special("beginnerbundle", B::BEGINNER, std::nullopt, 80, true),
                    Special("luckybundle", B::LUCKY, std::nullopt, 85, true)};
        conditionals = {Conditional("dontgiveup1", B::DONTGIVE1, 70),
                        Conditional("dontgiveup2", B::DONTGIVE2, 60),
                        Conditional("hardlevel", B::HARDLEVEL, 70),
                        Conditional("superhardlevel", B::SUPER_HARDLEVEL, 70)};
        customs = {std::make_shared<StoreCustomItemInfo>("glimmerpass", "StoreItemGlimmerpass")};
    }

    static StoreTables& Instance() { return host::App::Get().Service<StoreTables>(); }
};

}  // namespace

ShopHooks& ShopHooks::Instance() {
    return host::App::Get().Service<ShopHooks>();
}

StoreBundleInfo::StoreBundleInfo(std::string itemId, BundleBackgroundSprite background,
                                 std::optional<std::string> /*customModelName*/,
                                 std::optional<std::string> treasure, BundleBadgeSprite badge,
                                 std::optional<std::string> customTitle, int bonusPercent,
                                 bool isOnlyOneChance)
    : StoreItemInfo(std::move(itemId)),
      background(background),
      treasure(std::move(treasure)),
      badge(badge),
      bonusPercent(bonusPercent),
      isOnlyOneChance(isOnlyOneChance),
      customTitle(std::move(customTitle)) {}

// The base constructor sets both ids from itemId, which is const and can only be set there. A
// source that is not a bundle leaves the other fields at their defaults.
StoreBundleInfo::StoreBundleInfo(const StoreItemInfo& source) : StoreItemInfo(source.itemId) {
    // Copied separately because shopItemId can be changed after construction and may differ from
    // itemId.
    shopItemId = source.shopItemId;
    if (const auto* bundle = dynamic_cast<const StoreBundleInfo*>(&source)) {
        background = bundle->background;
        treasure = bundle->treasure;
        badge = bundle->badge;
        bonusPercent = bundle->bonusPercent;
        isOnlyOneChance = bundle->isOnlyOneChance;
        customTitle = bundle->customTitle;
    }
}

// Answers false while the hook is unset, for plain bundles as well as special ones, since they
// share this type.
bool StoreBundleInfo::IsAvailable() const {
    return ShopHooks::Instance().IsBundleAvailable(itemId);
}

bool StoreCustomItemInfo::IsAvailable() const {
    return ShopHooks::Instance().IsBundleAvailable(itemId);
}

const StoreItemInfoList& StoreData::CoinItems() {
    return StoreTables::Instance().coins;
}
const StoreItemInfoList& StoreData::BundleItems() {
    return StoreTables::Instance().bundles;
}
const StoreItemInfoList& StoreData::SpecialBundleItems() {
    return StoreTables::Instance().specials;
}
const StoreItemInfoList& StoreData::ConditionalBundleItems() {
    return StoreTables::Instance().conditionals;
}
const StoreItemInfoList& StoreData::CustomBundleItems() {
    return StoreTables::Instance().customs;
}

const std::map<std::string, std::shared_ptr<StoreItemInfo>>& StoreData::ShopItemInfos() {
    return StoreTables::Instance().infos;
}

const std::map<std::string, ShopItem*>& StoreData::ShopItems() {
    return StoreTables::Instance().shopItems;
}

// The row stays owned by the tables; callers must not delete it.
StoreItemInfo* StoreData::FindInfo(const std::string& shopItemId) {
    const auto& infos = ShopItemInfos();
    const auto it = infos.find(shopItemId);
    return it == infos.end() ? nullptr : it->second.get();
}

ShopItem* StoreData::FindShopItem(const std::string& shopItemId) {
    const auto& items = ShopItems();
    const auto it = items.find(shopItemId);
    return it == items.end() ? nullptr : it->second;
}

// Rows are keyed by itemId, not shopItemId. A repeated call overwrites entries with the same id
// but removes none.
void StoreData::Initialize() {
    auto& tables = StoreTables::Instance();
    for (const auto* table :
         {&tables.coins, &tables.bundles, &tables.specials, &tables.conditionals, &tables.customs})
        for (const auto& info : *table)
            tables.infos[info->itemId] = info;
    // Taken by reference so that the stored address is the catalogue's item and not a loop copy.
    // With no catalogue the map is left as it was.
    if (auto* catalogue = OmbrickInstance::Instance())
        for (auto& shopItem : catalogue->shopItems())
            tables.shopItems[shopItem.id] = &shopItem;
}

bool StoreData::IsRich() {
    auto& prefs = foundation::StoredPreferences();
    // Tests for the key first because a stored 0 is an answer too: it gives false even when
    // Ombrick::IsRich() is true.
    if (!prefs.HasKey(kIsRichKey)) return Ombrick::IsRich();
    return prefs.GetInt(kIsRichKey, 0) != 0;
}

// Once this has run, even with false, IsRich stops asking Ombrick, because the key then exists.
void StoreData::SetIsRich(bool value) {
    foundation::StoredPreferences().SetInt(kIsRichKey, value ? 1 : 0);
    SaveStoredPreferences();
}

}  // namespace game
