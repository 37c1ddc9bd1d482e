#pragma once
// What a feature pays, as one record per entry: an item id, a kind and an amount. RewardManager
// routes each entry to where it belongs: lives to the inbox, periods of unlimited ready boosters
// and double score to their timers, the raised life cap to the lives rules, the rest to the
// wallet. Lists are granted in order, never merged.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/economy/store/catalog.h"

namespace game {

enum class RewardType : std::int32_t { COUNT = 0, TIME = 1, INBOX = 2, TEST = 3 };

class RewardInfo {
  public:
    RewardInfo(RewardType type, std::string itemId, int count)
        : itemId(std::move(itemId)), type(type), count(count) {}
    virtual ~RewardInfo() = default;

    std::string itemId;
    RewardType type;
    int count;

    // The three boosters chosen before a level; the only ones with periods of unlimited use.
    static constexpr std::array<std::string_view, 3> ReadyBoosters = {item::kRocket, item::kBomb,
                                                                      item::kSpellBook};

    bool IsTimeBooster() const;
    // "infinite_" + id for a period of a ready booster; the name logs use.
    std::string GetDisplayName() const;

    static std::shared_ptr<RewardInfo> Coin(int count);
    static std::shared_ptr<RewardInfo> Heart(int count);
    static std::shared_ptr<RewardInfo> HeartInbox(int count);
    static std::shared_ptr<RewardInfo> BonusMaxHeart(int minutes);
    static std::shared_ptr<RewardInfo> Rocket(int count);
    static std::shared_ptr<RewardInfo> Bomb(int count);
    static std::shared_ptr<RewardInfo> SpellBook(int count);
    static std::shared_ptr<RewardInfo> FireBall(int count);
    static std::shared_ptr<RewardInfo> Thunderbolt(int count);
    static std::shared_ptr<RewardInfo> IceArrow(int count);
    static std::shared_ptr<RewardInfo> Tornado(int count);
    static std::shared_ptr<RewardInfo> InfiniteHeart(int minutes);
    static std::shared_ptr<RewardInfo> InfiniteRocket(int minutes);
    static std::shared_ptr<RewardInfo> InfiniteBomb(int minutes);
    static std::shared_ptr<RewardInfo> InfiniteSpellBook(int minutes);
    static std::shared_ptr<RewardInfo> DoubleScore(int minutes);
    // A uniform draw from minValue (inclusive) to maxValue (exclusive), on the app's shared
    // random.
    static std::shared_ptr<RewardInfo> RandomCoin(int minValue, int maxValue);
    static std::shared_ptr<RewardInfo> RandomInfiniteReadyBooster(int minutes);
    // Rocket, bomb, spell book, fire ball, ice arrow, thunderbolt, tornado.
    static std::vector<std::shared_ptr<RewardInfo>> AllBoosters(int count);
};

using RewardList = std::vector<std::shared_ptr<RewardInfo>>;

struct RewardManager {
    // Items the displays after a purchase can show and fly to their counters.
    static constexpr std::array<std::string_view, 9> CanAnimateItemId = {
        item::kCoin,    item::kInfiniteHeart, item::kFireBall, item::kThunderBolt, item::kIceArrow,
        item::kTornado, item::kSpellBook,     item::kBomb,     item::kRocket};
    static constexpr std::array<std::string_view, 3> timerItemId = {item::kRocketTimer, item::kBombTimer,
                                                                    item::kSpellBookTimer};

    // Grants every entry by its rule, then saves the wallet.
    static void GainRewards(const RewardList& infos, const std::string& where);
    // Into the wallet whatever the kind, then saves it.
    static void WalletGainRewardFrom(const RewardInfo& info, const std::string& where);
    // The packages of a bought shop item: periods of ready boosters to their timers, the rest
    // (lives too) to the wallet; then saves it.
    static void WalletGainAllRewardFrom(const ShopItem& shopItem, const std::string& whereName);
    static RewardList ShopItemToRewardInfos(const ShopItem& shopItem);
    // Only the packages that can be shown, periods of ready boosters under the booster's id.
    static RewardList CreateRewardInfosFromShopItemRewards(
        const std::vector<ShopItem::Package>& shopItemRewards);
};

}  // namespace game
