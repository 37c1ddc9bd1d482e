/*
 * Holds the data of entities and missions as plain records that can be stored and read back. A
 * FieldVisitor passed to Fields gets the members by reference, so one list serves both for
 * writing, where the visitor looks at them, and for reading, where it sets them. The Abstract
 * records carry shared members and declare no stored name; concrete records join on through
 * ParameterKind, naming themselves first and their base, if any, second. A record that adds
 * members to another's calls the base's Fields before listing its own. The colour list and creator
 * records also have hooks for storing and loading.
 */
#pragma once
// The parameter records of entities and missions. Each record's Fields lists its stored members
// in stored order under their stored names, inherited members first. A new record holds zeros,
// false and absent values; entity kinds and templates give the real starting values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/parameters/parameter.h"
#include "kestrova/model/tile.h"

namespace kestrova {

// Has no members and so leaves Fields to its base; the stored name is all that tells it from other
// records.
struct ZeroParameter final : ParameterKind<ZeroParameter> {
    static constexpr std::string_view kTypeName = "ZeroParameter";
};

// The goal of a mission: a count to reach, or one computed from the board when the level starts.
struct GoalParameter : ParameterKind<GoalParameter>, IGoal {
    static constexpr std::string_view kTypeName = "GoalParameter";
    bool autoCalculated = false;
    // Serves as the running count too: a mission that declared CountsDestroysDown takes one off at
    // each counted destroy, so a goal of 3 reads 2 after the first and stays at 0 once there.
    // Mission keeps the starting count apart, in initialGoalCount.
    std::int32_t goal = 0;

    // The four IGoal methods let code treat this record and ColorAndGoalParameter alike, though
    // neither derives from the other.
    bool AutoCalculated() const override { return autoCalculated; }
    void SetAutoCalculated(bool value) override { autoCalculated = value; }
    std::int32_t Goal() const override { return goal; }
    void SetGoal(std::int32_t value) override { goal = value; }
    void Fields(FieldVisitor& v) override {
        // The strings are the names used in the level files, and their case is not uniform among
        // the records: Goal here, timeCount in TimeBombParameter. Tidying the spelling would break
        // the match with stored levels.
        v.Field("AutoCalculated", autoCalculated);
        v.Field("Goal", goal);
    }
};

// A goal with a second entity: the special piece to merge with.
struct EntityAndGoalParameter final : ParameterKind<EntityAndGoalParameter, GoalParameter> {
    static constexpr std::string_view kTypeName = "EntityAndGoalParameter";
    host::Ref<Entity> entity;

    void Fields(FieldVisitor& v) override {
        // The base's members go first, which gives the order AutoCalculated, Goal, Entity. Without
        // this call the goal would be neither written nor read back.
        GoalParameter::Fields(v);
        v.Field("Entity", entity);
    }
};

// Implements IGoal itself; extending GoalParameter would put AutoCalculated and Goal ahead of
// Color in the stored order. Mission::CountsDestroysDown takes the owner of a GoalParameter, so a
// mission cannot declare that way of counting for this record.
struct ColorAndGoalParameter final : ParameterKind<ColorAndGoalParameter>, IGoal {
    static constexpr std::string_view kTypeName = "ColorAndGoalParameter";
    // An empty optional means that no colour is given, which is not the same as the first
    // ColorIndex value; test for presence before reading it.
    std::optional<ColorIndex> color;
    bool autoCalculated = false;
    std::int32_t goal = 0;

    bool AutoCalculated() const override { return autoCalculated; }
    void SetAutoCalculated(bool value) override { autoCalculated = value; }
    std::int32_t Goal() const override { return goal; }
    void SetGoal(std::int32_t value) override { goal = value; }
    // "(ColorAndGoalParameter: color, True|False, goal)"
    std::string ToString() const override;
    void Fields(FieldVisitor& v) override {
        v.Field("Color", color);
        v.Field("AutoCalculated", autoCalculated);
        v.Field("Goal", goal);
    }
};

// Not final, because TimeBombParameter extends it: a member added to Fields here also enters that
// record, ahead of timeCount.
struct ColorParameter : ParameterKind<ColorParameter> {
    static constexpr std::string_view kTypeName = "ColorParameter";
    std::optional<ColorIndex> color;

    void Fields(FieldVisitor& v) override { v.Field("Color", color); }
};

struct TimeBombParameter final : ParameterKind<TimeBombParameter, ColorParameter> {
    static constexpr std::string_view kTypeName = "TimeBombParameter";
    std::int32_t timeCount = 0;  // turns left before the bomb goes off

    void Fields(FieldVisitor& v) override {
        ColorParameter::Fields(v);
        v.Field("timeCount", timeCount);
    }
};

// Holds a colour of its own and is not a ColorParameter, so a cast to ColorParameter finds a
// TimeBombParameter but not this record.
struct ColorAndLineDirectionParameter final : ParameterKind<ColorAndLineDirectionParameter> {
    static constexpr std::string_view kTypeName = "ColorAndLineDirectionParameter";
    std::optional<ColorIndex> color;
    LineDirection lineDirection = LineDirection::HORIZONTAL;

    void Fields(FieldVisitor& v) override {
        v.Field("Color", color);
        // The visitor's enum template copies the value into a 32-bit integer, passes that to Enum
        // and casts the result back. The stored form is the enumerator's number, so renumbering
        // LineDirection would change what existing levels mean.
        v.Field("LineDirection", lineDirection);
    }
};

struct LineDirectionParameter final : ParameterKind<LineDirectionParameter> {
    static constexpr std::string_view kTypeName = "LineDirectionParameter";
    LineDirection lineDirection = LineDirection::HORIZONTAL;

    void Fields(FieldVisitor& v) override { v.Field("LineDirection", lineDirection); }
};

struct DirectionParameter : ParameterKind<DirectionParameter> {
    static constexpr std::string_view kTypeName = "DirectionParameter";
    Direction direction = Direction::DOWN;

    // The key is lower case here, while DirectionClearParameter stores its direction as Direction.
    void Fields(FieldVisitor& v) override { v.Field("direction", direction); }
};

struct PortalParameter final : ParameterKind<PortalParameter, DirectionParameter> {
    static constexpr std::string_view kTypeName = "PortalParameter";
    std::int32_t targetIndex = 0;  // an entrance and its exit carry the same number

    void Fields(FieldVisitor& v) override {
        DirectionParameter::Fields(v);
        v.Field("targetIndex", targetIndex);
    }
};

// Base of the records with hits left. Two of them order by durability.
struct AbstractDurabilityParameter : Parameter {
    std::int32_t durability = 0;

    // -1 against null or a record without durability, else the difference of the durabilities.
    int CompareTo(const Parameter* other) const override;
    // Derived records with members of their own call this first, so Durability leads and count or
    // isFixed follows. DurabilityParameter adds nothing and uses it as it is.
    void Fields(FieldVisitor& v) override { v.Field("Durability", durability); }
};

struct DurabilityParameter final : ParameterKind<DurabilityParameter, AbstractDurabilityParameter> {
    static constexpr std::string_view kTypeName = "DurabilityParameter";
};

struct CountAndDurabilityParameter final
    : ParameterKind<CountAndDurabilityParameter, AbstractDurabilityParameter> {
    static constexpr std::string_view kTypeName = "CountAndDurabilityParameter";
    std::int32_t count = 0;

    // The type's name puts the count first, but the stored order is Durability, then count, since
    // inherited members lead.
    void Fields(FieldVisitor& v) override {
        AbstractDurabilityParameter::Fields(v);
        v.Field("count", count);
    }
};

struct CoverParameter final : ParameterKind<CoverParameter, AbstractDurabilityParameter> {
    static constexpr std::string_view kTypeName = "CoverParameter";
    // Plays no part in the inherited ordering: two covers with durability 2 differ by 0 and
    // compare as equal, even if just one of them is fixed.
    bool isFixed = false;

    void Fields(FieldVisitor& v) override {
        AbstractDurabilityParameter::Fields(v);
        v.Field("isFixed", isFixed);
    }
};

// Declares durability itself and is not an AbstractDurabilityParameter, so it does not inherit the
// ordering by durability. The same holds for the colour, group and move records that follow.
struct DurabilityAndActiveParameter final : ParameterKind<DurabilityAndActiveParameter> {
    static constexpr std::string_view kTypeName = "DurabilityAndActiveParameter";
    std::int32_t durability = 0;
    bool isActive = false;

    void Fields(FieldVisitor& v) override {
        v.Field("Durability", durability);
        v.Field("IsActive", isActive);
    }
};

struct DurabilityAndColorParameter final : ParameterKind<DurabilityAndColorParameter> {
    static constexpr std::string_view kTypeName = "DurabilityAndColorParameter";
    std::int32_t durability = 0;
    std::optional<ColorIndex> color;

    // Durability comes before Color here, the reverse of CollectColorLockParameter and
    // BossParameter. Each order is part of that record's stored form, so do not align them.
    void Fields(FieldVisitor& v) override {
        v.Field("Durability", durability);
        v.Field("Color", color);
    }
};

struct DurabilityAndGroupParameter final : ParameterKind<DurabilityAndGroupParameter> {
    static constexpr std::string_view kTypeName = "DurabilityAndGroupParameter";
    std::int32_t durability = 0;
    // A new record holds 0, so group 0 cannot be told from a group that was never set.
    std::int32_t group = 0;

    void Fields(FieldVisitor& v) override {
        v.Field("Durability", durability);
        v.Field("Group", group);
    }
};

struct DurabilityAndMoveParameter final : ParameterKind<DurabilityAndMoveParameter> {
    static constexpr std::string_view kTypeName = "DurabilityAndMoveParameter";
    std::int32_t durability = 0;
    std::int32_t move = 0;

    void Fields(FieldVisitor& v) override {
        v.Field("Durability", durability);
        v.Field("Move", move);
    }
};

struct GroupParameter final : ParameterKind<GroupParameter> {
    static constexpr std::string_view kTypeName = "GroupParameter";
    std::int32_t group = 0;

    void Fields(FieldVisitor& v) override { v.Field("Group", group); }
};

struct OrderParameter final : ParameterKind<OrderParameter> {
    static constexpr std::string_view kTypeName = "OrderParameter";
    std::int32_t order = 0;

    void Fields(FieldVisitor& v) override { v.Field("Order", order); }
};

// Repeats group and order, as GroupParameter and OrderParameter are both final. A check for either
// of those types does not match this record.
struct GroupAndOrderParameter final : ParameterKind<GroupAndOrderParameter> {
    static constexpr std::string_view kTypeName = "GroupAndOrderParameter";
    std::int32_t group = 0;
    std::int32_t order = 0;

    void Fields(FieldVisitor& v) override {
        v.Field("Group", group);
        v.Field("Order", order);
    }
};

struct EntityParameter final : ParameterKind<EntityParameter> {
    static constexpr std::string_view kTypeName = "EntityParameter";
    host::Ref<Entity> entity;  // a prototype, never placed on a tile

    void Fields(FieldVisitor& v) override { v.Field("entity", entity); }
};

struct EntityListParameter final : ParameterKind<EntityListParameter> {
    static constexpr std::string_view kTypeName = "EntityListParameter";
    // Has no absent form: a list without a stored value reads back empty, so the two cases look
    // the same after loading.
    EntityList entities;

    void Fields(FieldVisitor& v) override { v.Field("Entities", entities); }
};

// Base of the multi-tile records: the anchor (lower-left) tile and the size in tiles.
struct AbstractRectParameter : Parameter {
    // For example, x 2, y 3, width 2 and height 1 cover the tiles (2, 3) and (3, 3). A new record
    // has width and height 0 and covers none.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // These four lead the stored form of the multi-tile records, whose own Fields reach this one
    // directly or through their base. Reordering them here would change all of those records at
    // once.
    void Fields(FieldVisitor& v) override {
        v.Field("x", x);
        v.Field("y", y);
        v.Field("width", width);
        v.Field("height", height);
    }
};

// Gives the abstract rectangle a stored name and adds no member, so its stored form is x, y, width
// and height alone.
struct RectParameter final : ParameterKind<RectParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "RectParameter";
};

struct ColorAndRectParameter final : ParameterKind<ColorAndRectParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "ColorAndRectParameter";
    std::optional<ColorIndex> color;

    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        v.Field("color", color);
    }
};

struct DurabilityAndRectParameter : ParameterKind<DurabilityAndRectParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "DurabilityAndRectParameter";
    std::int32_t durability = 0;

    // "(DurabilityAndRectParameter, x, y, width, height, durability)"
    std::string ToString() const override;
    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        v.Field("durability", durability);
    }
};

struct ColorAndRectAndDurabilityParameter final
    : ParameterKind<ColorAndRectAndDurabilityParameter, DurabilityAndRectParameter> {
    static constexpr std::string_view kTypeName = "ColorAndRectAndDurabilityParameter";
    std::optional<ColorIndex> color;

    void Fields(FieldVisitor& v) override {
        // Runs through two levels of base, giving x, y, width, height, durability and then color.
        // The colour is stored last although the type's name has it first.
        DurabilityAndRectParameter::Fields(v);
        v.Field("color", color);
    }
};

// Extends the plain rectangle and not DurabilityAndRectParameter, so a cast to the latter does not
// find it, even though durability is its fifth stored member too.
struct RechargeableDurabilityAndRectParameter final
    : ParameterKind<RechargeableDurabilityAndRectParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "RechargeableDurabilityAndRectParameter";
    std::int32_t durability = 0;
    std::int32_t rechargeCount = 0;

    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        v.Field("durability", durability);
        v.Field("rechargeCount", rechargeCount);
    }
};

struct RectAndActiveParameter final : ParameterKind<RectAndActiveParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "RectAndActiveParameter";
    bool isActive = false;

    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        v.Field("IsActive", isActive);
    }
};

// The colours a collector takes: colorIndices, or in older records one flag per colour slot.
struct ColorListAndRectParameter : ParameterKind<ColorListAndRectParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "ColorListAndRectParameter";
    // The number of flags that colors needs when the indices are filled from it: 5 flags are
    // refused, 6 are enough.
    static constexpr std::size_t kColorSlots = 6;
    std::optional<std::vector<bool>> colors;
    // An empty list still counts as present and is kept as it is; only an empty optional makes the
    // hooks turn to colors.
    std::optional<std::vector<std::int32_t>> colorIndices;

    // Both fill an absent colorIndices from the six flags of colors; an existing one is kept.
    // Fewer than six flags is refused with std::out_of_range.
    void OnSerialize() override { FillColorIndices(); }
    // Filling on load lets an older record with flags alone be used through colorIndices. The same
    // step in OnSerialize covers a record built in memory that was never loaded.
    void OnDeserialize() override { FillColorIndices(); }
    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        // Both forms are listed, so the flags remain part of the stored record after the indices
        // have been filled.
        v.Field("colors", colors);
        v.Field("colorIndices", colorIndices);
    }

  private:
    void FillColorIndices();
};

// Inherits both hooks, so its indices are filled the same way. An override added here would have
// to call the base's hook to keep that.
struct ColorListAndRectAndDurabilityParameter final
    : ParameterKind<ColorListAndRectAndDurabilityParameter, ColorListAndRectParameter> {
    static constexpr std::string_view kTypeName = "ColorListAndRectAndDurabilityParameter";
    std::int32_t durability = 0;

    void Fields(FieldVisitor& v) override {
        ColorListAndRectParameter::Fields(v);
        v.Field("durability", durability);
    }
};

struct CollectColorLockParameter final : ParameterKind<CollectColorLockParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "CollectColorLockParameter";
    std::optional<ColorIndex> color;
    std::int32_t durability = 0;
    std::int32_t order = 0;

    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        v.Field("Color", color);
        v.Field("Durability", durability);
        v.Field("Order", order);
    }
};

// Has durability, color and order in common with CollectColorLockParameter, but stores Durability
// ahead of Color and puts Direction before Order. Data read by position for one does not fit the
// other.
struct DirectionClearParameter final : ParameterKind<DirectionClearParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "DirectionClearParameter";
    std::int32_t durability = 0;
    std::optional<ColorIndex> color;
    Direction direction = Direction::DOWN;
    std::int32_t order = 0;

    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        v.Field("Durability", durability);
        v.Field("Color", color);
        v.Field("Direction", direction);
        v.Field("Order", order);
    }
};

// Its durability is a member of its own: neither AbstractDurabilityParameter nor
// DurabilityAndRectParameter is a base, so code written against those types does not reach a boss.
struct BossParameter final : ParameterKind<BossParameter, AbstractRectParameter> {
    static constexpr std::string_view kTypeName = "BossParameter";
    std::optional<ColorIndex> color;
    std::int32_t durability = 0;
    Direction direction = Direction::DOWN;

    void Fields(FieldVisitor& v) override {
        AbstractRectParameter::Fields(v);
        v.Field("color", color);
        v.Field("durability", durability);
        v.Field("direction", direction);
    }
};

// Base of roads, conveyors and carpets: the cell's place on its path and its two open sides.
struct AbstractPathParameter : Parameter {
    PathType type = PathType::BEGIN;
    // Input and output both start as DOWN, so a new cell enters and leaves by the same side until
    // real values are set.
    Direction input = Direction::DOWN;
    Direction output = Direction::DOWN;

    void Fields(FieldVisitor& v) override {
        v.Field("type", type);
        v.Field("input", input);
        v.Field("output", output);
    }
};

struct PathParameter final : ParameterKind<PathParameter, AbstractPathParameter> {
    static constexpr std::string_view kTypeName = "PathParameter";
};

struct ConveyorParameter final : ParameterKind<ConveyorParameter, AbstractPathParameter> {
    static constexpr std::string_view kTypeName = "ConveyorParameter";
    std::int32_t targetIndex = 0;

    void Fields(FieldVisitor& v) override {
        AbstractPathParameter::Fields(v);
        v.Field("targetIndex", targetIndex);
    }
};

// A new record has type BEGIN but isBegin false. Neither is derived from the other here, so code
// that makes the first cell has to set both.
struct RollUpParameter final : ParameterKind<RollUpParameter, AbstractPathParameter> {
    static constexpr std::string_view kTypeName = "RollUpParameter";
    bool isBegin = false;  // the first cell of the carpet

    void Fields(FieldVisitor& v) override {
        AbstractPathParameter::Fields(v);
        v.Field("isBegin", isBegin);
    }
};

// One prototype a creator may spawn, and whether it is switched on.
struct CreatorSelectionParameter final : ParameterKind<CreatorSelectionParameter> {
    static constexpr std::string_view kTypeName = "CreatorSelectionParameter";
    bool selected = false;
    host::Ref<Entity> createdEntity;

    // Required by RecordListOf::Resize: a reader first sizes the vector, which makes elements that
    // are switched off and have no entity, then fills each through its Fields.
    CreatorSelectionParameter() = default;
    CreatorSelectionParameter(host::Ref<Entity> entity, bool isSelected)
        : selected(isSelected), createdEntity(std::move(entity)) {}

    void Fields(FieldVisitor& v) override {
        v.Field("selected", selected);
        v.Field("createdEntity", createdEntity);
    }
};

// A copy holds copies of the selections, which share their prototypes with the source.
struct CreatorParameter final : ParameterKind<CreatorParameter> {
    static constexpr std::string_view kTypeName = "CreatorParameter";
    // Held by value, so switching a selection on in a copy leaves the source alone, while a change
    // to the prototype object behind createdEntity shows in both.
    std::vector<CreatorSelectionParameter> creatorSelections;

    void OnSerialize() override;
    // Drops selections without an entity (logged), then passes the hook on to the rest.
    void OnDeserialize() override;
    // The vector reaches the visitor as a RecordList. If three selections are read and the second
    // has no entity, OnDeserialize leaves two, so a position noted before the hook may not hold
    // after it.
    void Fields(FieldVisitor& v) override { v.Field("creatorSelections", creatorSelections); }
};

// One weight of a mystery. The entity is not stored: its owner binds it again after loading.
class MysteryProbability final : public Record {
  public:
    static constexpr std::string_view kTypeName = "MysteryProbability";
    std::int32_t probability = 0;

    // Loading makes elements this way, with weight 0 and no entity, before the stored weight is
    // filled in.
    MysteryProbability() = default;
    MysteryProbability(host::Ref<Entity> entity, std::int32_t weight)
        : probability(weight), entity_(std::move(entity)) {}

    // Empty after a load until SetEntity has been called. The result refers to the member itself,
    // so a later SetEntity changes what a caller that kept the reference sees.
    const host::Ref<Entity>& GetEntity() const { return entity_; }
    void SetEntity(host::Ref<Entity> entity) { entity_ = std::move(entity); }

    // Written out because this class extends Record directly, without the ParameterKind that the
    // parameter records build on.
    std::string_view TypeName() const override { return kTypeName; }
    void Fields(FieldVisitor& v) override { v.Field("probability", probability); }

  private:
    host::Ref<Entity> entity_;
};

struct MysteryParameter final : ParameterKind<MysteryParameter> {
    static constexpr std::string_view kTypeName = "MysteryParameter";
    std::vector<MysteryProbability> generatableEntities;

    // Weights of 5, 3 and 2 read back as three elements in that order, each with an empty entity,
    // so the owner has to bind all three.
    void Fields(FieldVisitor& v) override { v.Field("generatableEntities", generatableEntities); }
};

struct PhaseAndHpAndAttackParameter final : ParameterKind<PhaseAndHpAndAttackParameter> {
    static constexpr std::string_view kTypeName = "PhaseAndHpAndAttackParameter";
    std::int32_t phase = 0;
    // Both hp and attack are text, and absent is not the same as an empty string. Code that needs
    // numbers must check for presence and then convert; only phase is stored as a number.
    std::optional<std::string> hp;
    std::optional<std::string> attack;

    void Fields(FieldVisitor& v) override {
        v.Field("phase", phase);
        v.Field("hp", hp);
        v.Field("attack", attack);
    }
};

}  // namespace kestrova
