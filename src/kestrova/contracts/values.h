#pragma once
// Small value objects passed between the engine's controllers, entities, rules and views.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"

namespace kestrova {

class Entity;
class Tile;

// The colour of a piece: a non-negative index into the initializer's colour names, or one of the
// negative sentinels. Compared by value. An absent colour is std::optional<ColorIndex>{}.
class ColorIndex {
  public:
    constexpr explicit ColorIndex(std::int32_t value) noexcept : value_(value) {}
    constexpr std::int32_t Value() const noexcept { return value_; }
    constexpr bool IsReal() const noexcept { return value_ >= 0; }
    constexpr bool operator==(const ColorIndex&) const noexcept = default;
    std::string ToString() const { return std::to_string(value_); }

    static const ColorIndex NONE;
    static const ColorIndex ALL;
    static const ColorIndex RANDOM;
    static const ColorIndex NO_COLOR;

  private:
    std::int32_t value_;
};
inline constexpr ColorIndex ColorIndex::NONE{kIntNone};
inline constexpr ColorIndex ColorIndex::ALL{-3};
inline constexpr ColorIndex ColorIndex::RANDOM{-2};
inline constexpr ColorIndex ColorIndex::NO_COLOR{-1};

// Difficulty of one play: 1, 2 or 3.
class DynamicDifficulty {
  public:
    constexpr explicit DynamicDifficulty(std::int32_t value) noexcept : value_(value) {}
    // The clamping conversion: below 1 gives 1, above 3 gives 3.
    static constexpr DynamicDifficulty FromInt(std::int32_t value) noexcept {
        return DynamicDifficulty(value < 1 ? 1 : value > 3 ? 3 : value);
    }
    // A decimal number, clamped; anything else is refused.
    static std::optional<DynamicDifficulty> Parse(std::string_view text);

    constexpr std::int32_t Value() const noexcept { return value_; }
    constexpr explicit operator std::int32_t() const noexcept { return value_; }
    constexpr bool operator==(const DynamicDifficulty&) const noexcept = default;
    constexpr auto operator<=>(const DynamicDifficulty&) const noexcept = default;
    std::string ToString() const;  // "[DynamicDifficulty: 2]"

    static const DynamicDifficulty MIN, CENTER, MAX, EASY, NORMAL, HARD;

  private:
    std::int32_t value_;
};
inline constexpr DynamicDifficulty DynamicDifficulty::MIN{1};
inline constexpr DynamicDifficulty DynamicDifficulty::CENTER{2};
inline constexpr DynamicDifficulty DynamicDifficulty::MAX{3};
inline constexpr DynamicDifficulty DynamicDifficulty::EASY{1};
inline constexpr DynamicDifficulty DynamicDifficulty::NORMAL{2};
inline constexpr DynamicDifficulty DynamicDifficulty::HARD{3};

// The reason attached to one kind of view notification. Each reason is its own type, so a swap
// reason never equals a shuffle reason of the same number.
template <class Tag>
class Reason {
  public:
    constexpr explicit Reason(std::int32_t value) noexcept : value_(value) {}
    constexpr std::int32_t Value() const noexcept { return value_; }
    constexpr bool operator==(const Reason&) const noexcept = default;
    static const Reason NONE;

  private:
    std::int32_t value_;
};
template <class Tag>
inline constexpr Reason<Tag> Reason<Tag>::NONE{kIntNone};

struct MakeEntityReasonTag;
struct SwapReasonTag;
struct ShuffleReasonTag;
struct HideReasonTag;
struct CreateBoosterReasonTag;

struct MakeEntityReason : Reason<MakeEntityReasonTag> {
    using Reason::Reason;
    constexpr MakeEntityReason(Reason r) noexcept : Reason(r) {}
    static const MakeEntityReason SPREAD, MATCH, GROW, PROPAGATE, CLIMBER, MAKE_COVER,
        SPECIAL_PIECE_CREATOR_PANEL, CREATE;
};
inline constexpr MakeEntityReason MakeEntityReason::SPREAD{1};
inline constexpr MakeEntityReason MakeEntityReason::MATCH{2};
inline constexpr MakeEntityReason MakeEntityReason::GROW{3};
inline constexpr MakeEntityReason MakeEntityReason::PROPAGATE{4};
inline constexpr MakeEntityReason MakeEntityReason::CLIMBER{5};
inline constexpr MakeEntityReason MakeEntityReason::MAKE_COVER{6};
inline constexpr MakeEntityReason MakeEntityReason::SPECIAL_PIECE_CREATOR_PANEL{7};
inline constexpr MakeEntityReason MakeEntityReason::CREATE{8};

struct SwapReason : Reason<SwapReasonTag> {
    using Reason::Reason;
    constexpr SwapReason(Reason r) noexcept : Reason(r) {}
    static const SwapReason USER_INPUT, ROLLBACK, CLIMBER, FOLLOWER, MERGE;
};
inline constexpr SwapReason SwapReason::USER_INPUT{1};
inline constexpr SwapReason SwapReason::ROLLBACK{2};
inline constexpr SwapReason SwapReason::CLIMBER{3};
inline constexpr SwapReason SwapReason::FOLLOWER{4};
inline constexpr SwapReason SwapReason::MERGE{5};

struct ShuffleReason : Reason<ShuffleReasonTag> {
    using Reason::Reason;
    constexpr ShuffleReason(Reason r) noexcept : Reason(r) {}
    static const ShuffleReason NO_MATCH, ABILITY;
};
inline constexpr ShuffleReason ShuffleReason::NO_MATCH{1};
inline constexpr ShuffleReason ShuffleReason::ABILITY{2};

struct HideReason : Reason<HideReasonTag> {
    using Reason::Reason;
    constexpr HideReason(Reason r) noexcept : Reason(r) {}
    static const HideReason BOSS_MOVE;
};
inline constexpr HideReason HideReason::BOSS_MOVE{1};

struct CreateBoosterReason : Reason<CreateBoosterReasonTag> {
    using Reason::Reason;
    constexpr CreateBoosterReason(Reason r) noexcept : Reason(r) {}
    static const CreateBoosterReason BOOSTER_STEP, BONUS_TIME;
};
inline constexpr CreateBoosterReason CreateBoosterReason::BOOSTER_STEP{1};
inline constexpr CreateBoosterReason CreateBoosterReason::BONUS_TIME{2};

// An entity's answer to a hit or a splash.
struct HitResult {
    bool changed = false;
    bool destroyed = false;
    bool preventHit = false;  // the hit stops here: lower layers of the tile are not hit

    constexpr bool operator==(const HitResult&) const noexcept = default;
    std::string ToString() const;  // "Changed True | Destroyed False | PreventHit False"

    static const HitResult NONE;
    static const HitResult PREVENT;
};
inline constexpr HitResult HitResult::NONE{false, false, false};
inline constexpr HitResult HitResult::PREVENT{false, false, true};

// An inclusive rectangle of tile coordinates: the camera's view of a large board.
struct BoardArea {
    std::int32_t minX = 0;
    std::int32_t maxX = 0;
    std::int32_t minY = 0;
    std::int32_t maxY = 0;

    constexpr bool IsInside(std::int32_t x, std::int32_t y) const noexcept {
        return minX <= x && x <= maxX && minY <= y && y <= maxY;
    }
    bool IsInside(const Tile& tile) const noexcept;
    constexpr bool operator==(const BoardArea&) const noexcept = default;
    std::int32_t Hash() const noexcept;
};
// The same four bounds, for code that copies areas by value.
using BoardAreaStruct = BoardArea;

// A template row of the game initializer for creators, spreaders, special pieces and boss attacks.
struct CreatorDetail {
    std::string name;
    host::Ref<Entity> entity;
    std::int32_t priority = 0;
    std::string spriteName;
};

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Rgba&) const noexcept = default;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::ColorIndex> {
    std::size_t operator()(const kestrova::ColorIndex& color) const noexcept {
        return std::hash<std::int32_t>()(color.Value());
    }
};
template <>
struct std::hash<kestrova::BoardArea> {
    std::size_t operator()(const kestrova::BoardArea& area) const noexcept {
        return std::hash<std::int32_t>()(area.Hash());
    }
};
