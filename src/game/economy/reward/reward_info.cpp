/*
 * Builds reward entries, turns shop packages into them, and pays them out. GainRewards picks a
 * destination mainly by item id; the entry's type matters just for the ready boosters, where the
 * same id means either pieces or minutes. Shop packages mark such periods with timer ids instead,
 * which are cut back to the booster's id before they reach a timer or a purchase display. Paying a
 * list runs inside a StoredWriteBatch, so its grants are written out together.
 */
#include "game/economy/reward/reward_info.h"

#include <algorithm>

#include "foundation/utility/random.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/booster/infinite_boosters.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/logs/common_log.h"
#include "game/seams/cloud_save.h"
#include "platform/cloud_save/plessary_helper.h"

namespace game {
namespace {

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& set, std::string_view id) {
    // Compares whole ids, so "rocket_timer" does not match "rocket".
    return std::find(set.begin(), set.end(), id) != set.end();
}

std::shared_ptr<RewardInfo> Make(RewardType type, std::string_view id, int count) {
    return std::make_shared<RewardInfo>(type, std::string(id), count);
}

// "rocket_timer" -> "rocket".
std::string WithoutTimerSuffix(const std::string& id) {
    constexpr std::string_view suffix = "_timer";
    // The suffix has 6 characters, so the 12 of "rocket_timer" are cut to the first 6; an id
    // without it comes back unchanged.
    return id.ends_with(suffix) ? id.substr(0, id.size() - suffix.size()) : id;
}

}  // namespace

bool RewardInfo::IsTimeBooster() const {
    // Both halves are needed: a COUNT rocket is a piece for the wallet, and an unlimited heart is
    // TIME but no ready booster.
    return type == RewardType::TIME && Contains(ReadyBoosters, itemId);
}

std::string RewardInfo::GetDisplayName() const {
    return IsTimeBooster() ? "infinite_" + itemId : itemId;
}

std::shared_ptr<RewardInfo> RewardInfo::Coin(int count) {
    return Make(RewardType::COUNT, item::kCoin, count);
}
std::shared_ptr<RewardInfo> RewardInfo::Heart(int count) {
    return Make(RewardType::COUNT, item::kHeart, count);
}
std::shared_ptr<RewardInfo> RewardInfo::HeartInbox(int count) {
    // GainRewards checks the heart id before anything else, so this entry and one from Heart()
    // both end in the inbox there.
    return Make(RewardType::INBOX, item::kHeart, count);
}
std::shared_ptr<RewardInfo> RewardInfo::BonusMaxHeart(int minutes) {
    // For TIME entries `count` carries minutes, not pieces.
    return Make(RewardType::TIME, item::kBonusMaxHeart, minutes);
}
std::shared_ptr<RewardInfo> RewardInfo::Rocket(int count) {
    return Make(RewardType::COUNT, item::kRocket, count);
}
std::shared_ptr<RewardInfo> RewardInfo::Bomb(int count) {
    return Make(RewardType::COUNT, item::kBomb, count);
}
std::shared_ptr<RewardInfo> RewardInfo::SpellBook(int count) {
    return Make(RewardType::COUNT, item::kSpellBook, count);
}
std::shared_ptr<RewardInfo> RewardInfo::FireBall(int count) {
    return Make(RewardType::COUNT, item::kFireBall, count);
}
std::shared_ptr<RewardInfo> RewardInfo::Thunderbolt(int count) {
    return Make(RewardType::COUNT, item::kThunderBolt, count);
}
std::shared_ptr<RewardInfo> RewardInfo::IceArrow(int count) {
    return Make(RewardType::COUNT, item::kIceArrow, count);
}
std::shared_ptr<RewardInfo> RewardInfo::Tornado(int count) {
    return Make(RewardType::COUNT, item::kTornado, count);
}
std::shared_ptr<RewardInfo> RewardInfo::InfiniteHeart(int minutes) {
    return Make(RewardType::TIME, item::kInfiniteHeart, minutes);
}
std::shared_ptr<RewardInfo> RewardInfo::InfiniteRocket(int minutes) {
    // Same id as Rocket(), so the type alone tells 30 minutes from 30 rockets; losing it on the
    // way would pay pieces.
    return Make(RewardType::TIME, item::kRocket, minutes);
}
std::shared_ptr<RewardInfo> RewardInfo::InfiniteBomb(int minutes) {
    return Make(RewardType::TIME, item::kBomb, minutes);
}
std::shared_ptr<RewardInfo> RewardInfo::InfiniteSpellBook(int minutes) {
    return Make(RewardType::TIME, item::kSpellBook, minutes);
}
std::shared_ptr<RewardInfo> RewardInfo::DoubleScore(int minutes) {
    return Make(RewardType::TIME, item::kDoubleScore, minutes);
}

std::shared_ptr<RewardInfo> RewardInfo::RandomCoin(int minValue, int maxValue) {
    // RandomCoin(10, 20) gives 10 to 19.
    return Make(RewardType::COUNT, item::kCoin, foundation::SharedRandom().Next(minValue, maxValue));
}

std::shared_ptr<RewardInfo> RewardInfo::RandomInfiniteReadyBooster(int minutes) {
    // The upper end is exclusive, so with three ready boosters the draw is 0, 1 or 2 and stays
    // inside the array.
    const auto index = foundation::SharedRandom().Next(0, static_cast<std::int32_t>(ReadyBoosters.size()));
    return Make(RewardType::TIME, ReadyBoosters[static_cast<std::size_t>(index)], minutes);
}

RewardList RewardInfo::AllBoosters(int count) {
    return {Rocket(count),   Bomb(count),        SpellBook(count), FireBall(count),
            IceArrow(count), Thunderbolt(count), Tornado(count)};
}

void RewardManager::GainRewards(const RewardList& infos, const std::string& where) {
    // Declared first, so it outlives the grants and the wallet's save below; the store is written
    // when it ends, or when an enclosing batch does.
    const StoredWriteBatch batch;
    for (const auto& info : infos) {
        if (!info) continue;
        // The order of the tests matters: hearts go by id whatever their type, then the type
        // splits ready boosters. A TIME rocket of 30 adds 30 minutes, while a COUNT rocket of 3
        // passes all the tests and reaches Wallet::Gain.
        if (info->itemId == item::kHeart) {
            // Lives from rewards wait in the inbox; they never go straight to the wallet.
            InboxSystem::AddHeartMail(info->count, where);
        } else if (info->IsTimeBooster()) {
            InfiniteBoosters::AddInfiniteBoosterTime(info->itemId, info->count);
        } else if (info->itemId == item::kBonusMaxHeart) {
            HeartManager::Instance().AddBonusMaxHeartTime(info->count);
            HeartManager::Instance().SetMaxHeart("glimmerpass");
        } else if (info->itemId == item::kDoubleScore) {
            DoubleScoreHolder::AddDoubleScoreTime(info->count);
        } else {
            Wallet::Gain(info->itemId, info->count);
        }
        // A period of an unlimited booster is logged under its "infinite_" name.
        common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN, where,
                                                info->GetDisplayName(), info->count);
    }
    // Save and upload come once after the loop, when the whole list has been applied; an empty
    // list still asks for both.
    Wallet::Save();
    platform::cloud_save::PlessaryHelper::Instance().UploadClientData(UserGlobalData::kKey, -1);
}

void RewardManager::WalletGainRewardFrom(const RewardInfo& info, const std::string& where) {
    // The type is not looked at, so a count of 30 goes in as 30 of the item even for a TIME entry.
    // Entries that need a timer or the inbox belong in GainRewards.
    Wallet::Gain(info.itemId, info.count, where);
    Wallet::Save();
    common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN, where, info.itemId, info.count);
}

void RewardManager::WalletGainAllRewardFrom(const ShopItem& shopItem, const std::string& whereName) {
    const StoredWriteBatch batch;
    for (const auto& package : shopItem.rewards) {
        if (Contains(timerItemId, package.itemId)) {
            // The timers are given the booster's own id: a "rocket_timer" package of 30 adds 30 to
            // "rocket".
            InfiniteBoosters::AddInfiniteBoosterTime(WithoutTimerSuffix(package.itemId), package.count);
        } else {
            Wallet::Gain(package.itemId, package.count, whereName);
        }
    }
    Wallet::Save();
}

RewardList RewardManager::ShopItemToRewardInfos(const ShopItem& shopItem) {
    RewardList infos;
    for (const auto& package : shopItem.rewards) {
        // Keeps all packages in order with their ids unchanged, so a timer package stays COUNT
        // under its timer id. Use CreateRewardInfosFromShopItemRewards where it must become a TIME
        // entry.
        const auto type = package.itemId == item::kInfiniteHeart ? RewardType::TIME : RewardType::COUNT;
        infos.push_back(std::make_shared<RewardInfo>(type, package.itemId, package.count));
    }
    return infos;
}

RewardList RewardManager::CreateRewardInfosFromShopItemRewards(
    const std::vector<ShopItem::Package>& shopItemRewards) {
    RewardList infos;
    for (const auto& package : shopItemRewards) {
        // Taken from the package's id before the suffix is cut, since afterwards a period and a
        // piece would both read "rocket".
        const bool timer = Contains(timerItemId, package.itemId);
        const auto type =
            timer || package.itemId == item::kInfiniteHeart ? RewardType::TIME : RewardType::COUNT;
        const auto id = timer ? WithoutTimerSuffix(package.itemId) : package.itemId;
        // Tests the shortened id because the list holds the boosters' own ids; the timer id would
        // not be found and the package would be dropped. Plain hearts are not in the list, so they
        // are left out, and the result may be shorter than the input or empty.
        if (Contains(CanAnimateItemId, id))
            infos.push_back(std::make_shared<RewardInfo>(type, id, package.count));
    }
    return infos;
}

}  // namespace game
