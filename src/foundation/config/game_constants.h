/*
 * Decides whether test mode is on and whether a level may be opened, and holds the numbers and id
 * texts that other code compares or records. The two functions ending in Internal work from their
 * arguments alone. IsTesting and CanOpenLevel are defined out of line and call them with the build
 * switches and the profile's cheat state, so this header does not need the profile's. The rest is
 * compile-time constants and small text builders, which keep no state and need no set-up.
 */
#pragma once
// The game's fixed values: build switches, the level-opening rule, booster unlock levels, the
// starting inventory, store catalogue ids and the reasons recorded with inventory changes.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace foundation {

// With kIsDeploy true, the test-mode rule comes down to the profile's cheat state. Setting it to
// false would turn test mode on for every player and so open all levels.
struct Define {
    // The desktop plays as the phone game does.
    static constexpr bool kIsStandAlone = false;
    static constexpr bool kIsEditor = false;
    static constexpr bool kIsAndroid = false;
    static constexpr bool kIsIos = false;
    // Every build plays as the released game; developer mode comes from the profile alone.
    static constexpr bool kIsDeploy = true;

    // Developer test mode: the profile's developer flag, read each time.
    static bool IsTesting();
    // Reaches the profile service on each call, so a change of cheat state counts from the next
    // call.
    static bool CanOpenLevel(int levelIndex, int highestClearedLevelIndex);

    // Takes every input as an argument, so the rule can be worked out without a profile. The
    // isEditor value has no influence on the result.
    static bool CanOpenLevelInternal(int levelIndex, int highestClearedLevelIndex, bool isEditor,
                                     bool isDeploy, bool isEnableCheat) {
        (void)isEditor;
        // The level after the highest cleared one is open, as are all those below it. With 9
        // cleared, level 10 passes (9 >= 9) and level 11 does not (9 >= 10) unless test mode is
        // on. With 0 cleared, level 1 is open. There is no upper bound here, so a caller must know
        // for itself that the level exists.
        return highestClearedLevelIndex >= levelIndex - 1 || IsTestingInternal(isDeploy, isEnableCheat);
    }
    static constexpr bool IsTestingInternal(bool isDeploy, bool isEnableCheat) {
        // A build that is not a deploy build is in test mode whatever the cheat state; a deploy
        // build needs cheats enabled.
        return !isDeploy || isEnableCheat;
    }

    // The number goes in without padding: level 12 gives "level12_enter".
    static std::string EnterLevelLog(int level) { return fmt::format("level{}_enter", level); }
    static std::string EndLevelLog(int level) { return fmt::format("level{}_cleared", level); }
    static std::string EndTutorialLog(int level) { return fmt::format("level{}_tutorial_end", level); }
};

// The unlock level for all boosters comes to 16, taken from kTornado. The list it is computed from
// is written out by hand, so a new booster counts only once it is added there.
struct BoosterUnlockLevel {
    static constexpr int kFireball = 6;
    static constexpr int kHorizontal = 11;
    static constexpr int kVertical = 13;
    static constexpr int kTornado = 16;
    static constexpr int kLine = 4;
    static constexpr int kBomb = 4;
    static constexpr int kSpellbook = 4;
    // Counting the dragon's levels as well would raise the common maximum from 16 to 50.
    static constexpr int kDragon = 7;
    static constexpr int kDragonRocket = 20;
    static constexpr int kDragonBomb = 50;
    // The dragon's levels do not count.
    static constexpr int kAllUnlockLevel =
        std::max({kFireball, kHorizontal, kVertical, kTornado, kLine, kBomb, kSpellbook});
};

// The two booster counts are equal but independent; changing one leaves the other as it is.
struct InventoryInitialInfo {
    static constexpr int kCoin = 2000;
    static constexpr int kHeart = 5;
    static constexpr int kReadyBooster = 3;
    static constexpr int kIngameBooster = 3;
};

// Store catalogue ids, bundle ids and the places and reasons recorded with inventory changes
// ("{}" takes the continue count or the episode).
namespace catalog {
// Each view points at a string literal, so it stays valid for the whole run and can be kept
// without copying.
inline constexpr std::string_view kLevelControlId = "levelcontrol";
inline constexpr std::string_view kCoinItemId = "coin";
inline constexpr std::string_view kCoinItemName = "Coin";
inline constexpr std::string_view kMagicPowerId = "magicpower";
inline constexpr std::string_view kFireballItemId = "fire_ball";
inline constexpr std::string_view kFireballItemName = "FireBall";
// The constant names and the texts differ here: horizontal is "ice_arrow" and vertical is
// "thunder_bolt". Look for the text, not the constant's name, when tracing an id through data.
inline constexpr std::string_view kHorizontalItemId = "ice_arrow";
inline constexpr std::string_view kHorizontalItemName = "IceArrow";
inline constexpr std::string_view kVerticalItemId = "thunder_bolt";
inline constexpr std::string_view kVerticalItemName = "ThunderBolt";
inline constexpr std::string_view kTornadoItemId = "tornado";
inline constexpr std::string_view kTornadoItemName = "Tornado";
inline constexpr std::string_view kSpellbookItemId = "spell_book";
inline constexpr std::string_view kSpellbookItemName = "SpellBook";
// The timer ids begin with the full id of the plain item, so ids have to be compared whole. A
// prefix test for "spell_book" would match this one too.
inline constexpr std::string_view kSpellbookTimerItemId = "spell_book_timer";
inline constexpr std::string_view kBombItemId = "bomb";
inline constexpr std::string_view kBombItemName = "Bomb";
inline constexpr std::string_view kBombTimerItemId = "bomb_timer";
inline constexpr std::string_view kRocketItemId = "rocket";
inline constexpr std::string_view kRocketItemName = "Rocket";
inline constexpr std::string_view kRocketTimerItemId = "rocket_timer";
inline constexpr std::string_view kHeartItemId = "heart";
inline constexpr std::string_view kInfiniteHeartItemId = "infinite_heart";
inline constexpr std::string_view kDoubleScoreItemId = "double_timer";
// The inventory id and the shop id are the same text, so the text alone does not tell which of the
// two is meant.
inline constexpr std::string_view kGlimmerPassInventoryId = "glimmerpass";
inline constexpr std::string_view kGlimmerPassShopItemId = "glimmerpass";
inline constexpr std::string_view kGoldTicketItemId = "gold_ticket";
inline constexpr std::string_view kBonusMaxHeart = "bonus_max_heart";
inline constexpr std::string_view kPiggybankMax500ItemId = "piggybank_max_500";
// These ids also start with kCoinItemId's text, "coin", which is another reason to compare whole
// ids.
inline constexpr std::string_view kCoins1000Id = "coin1000";
inline constexpr std::string_view kCoins5000Id = "coin5000";
inline constexpr std::string_view kCoins10000Id = "coin10000";
inline constexpr std::string_view kCoins25000Id = "coin25000";
inline constexpr std::string_view kCoins50000Id = "coin50000";
inline constexpr std::string_view kCoins100000Id = "coin100000";

inline constexpr std::string_view kDontGiveUp1BundleId = "dontgiveup1";
inline constexpr std::string_view kDontGiveUp2BundleId = "dontgiveup2";
inline constexpr std::string_view kHardLevelBundleId = "hardlevel";
inline constexpr std::string_view kSuperHardLevelBundleId = "superhardlevel";
inline constexpr std::string_view kLuckyBundleId = "luckybundle";
inline constexpr std::string_view kBeginnerBundleId = "beginnerbundle";
inline constexpr std::string_view kDizurivevBundleId = "dizurivevbundle";
inline constexpr std::string_view kMysteriousBundleId = "mysteriousbundle";
inline constexpr std::string_view kAdvancedBundleId = "advancedbundle";
inline constexpr std::string_view kExpertBundleId = "expertbundle";
inline constexpr std::string_view kProficientBundleId = "proficientbundle";
inline constexpr std::string_view kMasterBundleId = "masterbundle";
inline constexpr std::string_view kWeekendBundleId = "weekendbundle";
inline constexpr std::string_view kDailySpinId = "dailyspin";
inline constexpr std::string_view kProtectCrownId = "protectscrown";

inline constexpr std::string_view kBoosterShop = "shop_booster";
// Needs formatting before it is recorded: a count of 2 gives "continue_2" here and "continue_2_ad"
// for the next one. Used as it stands, the braces would end up in the record.
inline constexpr std::string_view kContinueRetry = "continue_{}";
inline constexpr std::string_view kContinueRetryAd = "continue_{}_ad";
inline constexpr std::string_view kDailyGift = "daily_gift";
inline constexpr std::string_view kDailyLuckySpin = "daily_luckyspin";
inline constexpr std::string_view kDailyBonusSpin = "daily_bonusspin";
inline constexpr std::string_view kEventRirivuvez = "event_ririvuvez";
inline constexpr std::string_view kEventMagicPotion = "event_magicpotion";
inline constexpr std::string_view kEventStarRush = "event_starrush";
inline constexpr std::string_view kEventEpisode = "event_episode_{}";
inline constexpr std::string_view kHeartStore = "life";
inline constexpr std::string_view kInitialItem = "initial";
inline constexpr std::string_view kMainScene = "mainscene";
inline constexpr std::string_view kPiggybank = "bank";
inline constexpr std::string_view kPlayScene = "playscene";
inline constexpr std::string_view kSeasonPassFree = "seasonpass_free";
inline constexpr std::string_view kSeasonPassPremium = "seasonpass_premium";
inline constexpr std::string_view kStarReward = "star_reward";
inline constexpr std::string_view kTeamSceneChat = "teamscene_chat";
inline constexpr std::string_view kTeamSceneCreate = "teamscene_create";
inline constexpr std::string_view kWhereShop = "shop_scene";
}  // namespace catalog

}  // namespace foundation
