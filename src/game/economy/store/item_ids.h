#pragma once
// The inventory and shop ids that the game's code names. Every one of them is an entry of the
// packaged item catalogue.

#include <string_view>

namespace game::item {

inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kHeart = "heart";
inline constexpr std::string_view kInfiniteHeart = "infinite_heart";
inline constexpr std::string_view kBonusMaxHeart = "bonus_max_heart";
inline constexpr std::string_view kStar = "star";
inline constexpr std::string_view kMagicPower = "magicpower";
inline constexpr std::string_view kGlimmerPass = "glimmerpass";
inline constexpr std::string_view kRewardVideo = "reward_video";
inline constexpr std::string_view kDoubleScore = "double_timer";

// Boosters chosen before a level, and their periods of unlimited use as the shop sells them.
inline constexpr std::string_view kRocket = "rocket";
inline constexpr std::string_view kBomb = "bomb";
inline constexpr std::string_view kSpellBook = "spell_book";
inline constexpr std::string_view kRocketTimer = "rocket_timer";
inline constexpr std::string_view kBombTimer = "bomb_timer";
inline constexpr std::string_view kSpellBookTimer = "spell_book_timer";

// Boosters used inside a level.
inline constexpr std::string_view kFireBall = "fire_ball";
inline constexpr std::string_view kIceArrow = "ice_arrow";
inline constexpr std::string_view kThunderBolt = "thunder_bolt";
inline constexpr std::string_view kTornado = "tornado";

// 2147483647 or any negative count is infinite.
inline constexpr int kInfiniteCount = 2147483647;
inline constexpr int kMaxFiniteCount = 2147483646;
constexpr bool IsInfiniteCount(int count) noexcept {
    return static_cast<unsigned>(count) > static_cast<unsigned>(kMaxFiniteCount);
}

}  // namespace game::item
