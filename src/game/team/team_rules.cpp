/*
 * Answers the team controller's questions from the player's progress, inbox and coins, and applies
 * the economy side of what the controller has done. The Before checks only read and fill
 * failMessage, while the After hooks change the wallet or the inbox and log the change. The price
 * of a team is therefore checked in one call and taken in a later one. The remaining methods build
 * the chat's system lines and the member metadata from their arguments alone.
 */
#include "game/team/team_rules.h"

#include "foundation/storage/player_prefs.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/logs/common_log.h"

namespace game::team {

namespace {

using common_log::OmbrickLogger;
using common_log::OmbrickStatus;

constexpr const char* kWhere = "team";

// The wallet already holds the coins when this runs, so the overlay's automatic update is held off
// during the flight and turned back on once it has ended.
host::Task<> CountUpSendHeartReward() {
    StatusOverlay::DisableAutoUpdate();
    co_await StatusOverlay::AnimateRewardGain(RewardInfo::Coin(BandCustom::kSendHeartReward));
    StatusOverlay::EnableAutoUpdate();
}

}  // namespace

std::string BandCustom::MyUserNameCached() {
    return foundation::StoredPreferences().GetString(kUserNameKey, "");
}

void BandCustom::SetMyUserNameCached(const std::string& name) {
    foundation::StoredPreferences().SetString(kUserNameKey, name);
}

int BandCustom::ReachedLevel() {
    // One step turns the index into a level number and the other moves on to the next level: index
    // 22 gives 24.
    return PlayerInfo::HighestClearedLevelIndex() + 2;
}

bool BandCustom::IsOpen() const {
    return PlayerInfo::HighestClearedLevelIndex() > UnlockLevel - 1;
}

bool BandCustom::EnableHeartSystem() const {
    return InboxSystem::MailCount() < kMaxInboxLives;
}

bool BandCustom::BeforeRequestHeart(std::string& failMessage) {
    // Cleared first so that text from an earlier refusal does not survive a success. With 9 mails
    // the request passes, with 10 it is refused.
    failMessage.clear();
    const int mails = InboxSystem::MailCount();
    if (mails >= kMaxInboxLives) failMessage = "Your inbox is full!\nYou already have\nmore than 10 lives!";
    return mails < kMaxInboxLives;
}

// Exactly 100 coins is enough and 99 is not. Nothing is taken or reserved here; AfterCreateMyTeam
// does the spending.
bool BandCustom::BeforeCreateMyTeam(std::string& failMessage) {
    failMessage.clear();
    const int coins = Wallet::GetItemCount(std::string(item::kCoin));
    if (coins < TeamCreatePrice) failMessage = "Your coin is low!\nYou need more coin to create team!";
    return coins >= TeamCreatePrice;
}

void BandCustom::AfterCreateMyTeam(const platform::band::Team&) {
    Wallet::Use(std::string(item::kCoin), TeamCreatePrice, kWhere);
    Wallet::Save();
    OmbrickLogger::InventoryLog(OmbrickStatus::USE, "teamscene_create", std::string(item::kCoin),
                                TeamCreatePrice);
}

void BandCustom::AfterReceiveHeart(const std::string& senderName) {
    // The life arrives as a mail in the same inbox whose count EnableHeartSystem and
    // BeforeRequestHeart check.
    InboxSystem::AddHeartMail(1, senderName);
    OmbrickLogger::InventoryLog(OmbrickStatus::EARN, "teamscene_chat", std::string(item::kHeart), 1);
}

void BandCustom::AfterSendHeart() {
    Wallet::Gain(std::string(item::kCoin), kSendHeartReward, kWhere);
    Wallet::Save();
    OmbrickLogger::InventoryLog(OmbrickStatus::EARN, "teamscene_chat", std::string(item::kCoin),
                                kSendHeartReward);
    // Started last, after the coins are granted and saved, so a flight that is cut short costs the
    // player nothing. The task runs in the overlay's scope, not in one owned by this object.
    StatusOverlay::Tasks().Start(CountUpSendHeartReward());
}

std::string BandCustom::GetMemberJoinedSystemMessage(const std::string& userName) const {
    return userName + " joined the guild!";
}

std::string BandCustom::GetMemberLeftSystemMessage(const std::string& userName) const {
    return userName + " has left the guild!";
}

std::string BandCustom::GetJoinRequestSystemMessage(const std::string& userName) const {
    return userName + " wants to join the guild!";
}

std::string BandCustom::GetHeartRequestSystemMessage(const std::string& userName) const {
    return userName + " asking for lives!";
}

std::string BandCustom::GetMemberAcceptedSystemMessage(const std::string& userName,
                                                       const std::string& allowUserName) const {
    return userName + " was accepted to the guild by " + allowUserName + "!";
}

std::string BandCustom::GetMemberKickedOutSystemMessage(const std::string& userName,
                                                        const std::string& kickerUserName) const {
    return userName + " has been kicked out by " + kickerUserName + "!";
}

platform::band::StringMap BandCustom::GetTeamMemberMetaData(const std::string& helpCount) const {
    return {{"helpCount", helpCount}};
}

}  // namespace game::team
