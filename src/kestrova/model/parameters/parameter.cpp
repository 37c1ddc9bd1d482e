/*
 * Implements the parameter records' behaviour that goes beyond plain storage, plus the registry
 * that builds them. Records compare themselves, print themselves, tidy up after loading, and
 * supply starting or corrected values for settings. The registry keeps two maps, name to factory
 * and type to name, so a lookup by type passes through the name. RegisterModelParameters has to
 * run on a registry before readers can create these records from it.
 */
#include "kestrova/model/parameters/parameter.h"

#include <fmt/format.h>

#include <stdexcept>

#include "host/core/log.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/setting_parameters.h"

namespace kestrova {

// Field values play no part: two records of one type with different contents still give 0. The
// null test must come first, because typeid on a dereferenced null pointer throws.
int Parameter::CompareTo(const Parameter* other) const {
    return other && typeid(*other) == typeid(*this) ? 0 : -1;
}

// Unlike the base version, this accepts any record that derives from AbstractDurabilityParameter,
// whatever its exact type, and returns the difference: durability 5 against 3 gives 2, and 3
// against 5 gives -2.
int AbstractDurabilityParameter::CompareTo(const Parameter* other) const {
    const auto* durable = dynamic_cast<const AbstractDurabilityParameter*>(other);
    // The cast yields null for a null argument as well as for a record without durability, so both
    // end here.
    if (!durable) return -1;
    // Wrapping, so that extreme stored values cannot overflow.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(durability) -
                                     static_cast<std::uint32_t>(durable->durability));
}

// An absent colour prints as nothing, so a record without one, not auto-calculated and with goal
// 5, reads "(ColorAndGoalParameter: , False, 5)".
std::string ColorAndGoalParameter::ToString() const {
    return fmt::format("(ColorAndGoalParameter: {}, {}, {})", color ? color->ToString() : std::string(),
                       autoCalculated ? "True" : "False", goal);
}

std::string DurabilityAndRectParameter::ToString() const {
    return fmt::format("(DurabilityAndRectParameter, {}, {}, {}, {}, {})", x, y, width, height, durability);
}

// Turns the per-colour flags into a list of the colour numbers that are set, in ascending order:
// flags set only at 0 and 2 give {0, 2}.
void ColorListAndRectParameter::FillColorIndices() {
    // The list is built once. Later changes to colors do not show until colorIndices is reset.
    if (colorIndices) return;
    // Checked before indexing, since the loop reads kColorSlots entries; flags beyond that number
    // are ignored. On a throw colorIndices stays absent.
    if (!colors || colors->size() < kColorSlots)
        throw std::out_of_range(fmt::format("{} needs {} colour flags, has {}", kTypeName, kColorSlots,
                                            colors ? colors->size() : 0));
    std::vector<std::int32_t> indices;
    for (std::size_t i = 0; i < kColorSlots; ++i)
        if ((*colors)[i]) indices.push_back(static_cast<std::int32_t>(i));
    colorIndices = std::move(indices);
}

// The selections are records of their own, so the hook has to be handed on to them.
void CreatorParameter::OnSerialize() {
    for (auto& selection : creatorSelections)
        selection.OnSerialize();
}

void CreatorParameter::OnDeserialize() {
    const auto before = creatorSelections.size();
    // Erased before the loop below, so a selection's own hook runs only when it has an entity to
    // create.
    std::erase_if(creatorSelections, [](const CreatorSelectionParameter& s) { return !s.createdEntity; });
    host::LogVerbose("kestrova", "CreatorParameter.OnDeserialize: Remove null entity: {}",
                     before - creatorSelections.size());
    for (auto& selection : creatorSelections)
        selection.OnDeserialize();
}

// The result has exactly colorCount entries: with four colours, {LOW} becomes LOW, NONE, NONE,
// NONE, while a list of six loses its last two.
std::vector<NormalPieceColorPriority> NormalPieceGlobalSettingParameter::Fitted(
    const std::optional<std::vector<NormalPieceColorPriority>>& stored, std::size_t colorCount) {
    if (!stored) return std::vector<NormalPieceColorPriority>(colorCount, NormalPieceColorPriority::LOW);
    std::vector<NormalPieceColorPriority> fitted = *stored;
    fitted.resize(colorCount, NormalPieceColorPriority::NONE);
    return fitted;
}

// Fields not set here keep their member initialisers, so maxRate and spawnProbability stay 1.
SpawnConditionParameter SpawnConditionParameter::Defaults(host::Ref<Entity> creator) {
    SpawnConditionParameter parameter;
    parameter.maxCount = 100;
    parameter.spawnCountPerTurn = 1;
    parameter.creatorEntity = std::move(creator);
    return parameter;
}

std::int32_t ScoreParameter::GetScore(std::int32_t star) const {
    // The lower bound is tested first, so the cast never sees a negative star. With three scores,
    // star 3 reads entry 2 and star 4 gives 0.
    if (star < 1 || static_cast<std::size_t>(star) > scores.size()) return 0;
    return scores[static_cast<std::size_t>(star) - 1];
}

BossGlobalSettingParameter BossGlobalSettingParameter::Defaults() {
    BossGlobalSettingParameter parameter;
    parameter.health = 10;
    parameter.spawnDirection = Direction::LEFT;
    parameter.abilityInterval = 3;
    parameter.abilityTargetTileCount = 3;
    parameter.attackEntityIndex = 4;
    parameter.maxAttackEntityOnScreen = 10;
    parameter.moveTiles = 3;
    parameter.moveInterval = 0;
    parameter.directionChangeProbability = 50;
    return parameter;
}

// Only the listed directions are kept, so a Direction value added later also turns into LEFT
// unless it gets a case here.
void BossGlobalSettingParameter::NormalizeSpawnDirection() {
    switch (spawnDirection) {
        case Direction::DOWN:
        case Direction::LEFT:
        case Direction::UP:
        case Direction::RIGHT:
            return;
        default:
            spawnDirection = Direction::LEFT;
    }
}

bool SameBoosterIndex(const std::optional<BoosterGlobalSettingIndex>& a,
                      const std::optional<BoosterGlobalSettingIndex>& b) {
    if (!a && !b) {
        host::LogError("kestrova", "Both BoosterGlobalSettingIndexes are null!");
        return true;
    }
    // At least one index is present here; if the other is absent the result is false and neither
    // is dereferenced.
    return a && b && *a == *b;
}

void ParameterRegistry::Add(std::string_view name, const std::type_info& type, Factory factory) {
    std::string key(name);
    // Adding a name again replaces its factory but keeps its first place in Names(), without a
    // duplicate.
    if (!byName_.contains(key)) names_.push_back(key);
    byName_[key] = std::move(factory);
    // The key is moved from last, after both other uses of it.
    nameOfType_[std::type_index(type)] = std::move(key);
}

std::unique_ptr<Parameter> ParameterRegistry::Create(std::string_view name) const {
    const auto found = byName_.find(std::string(name));
    return found == byName_.end() ? nullptr : found->second();
}

// Goes through the stored name, so if two types were added under one name, either type gets the
// factory added last.
std::unique_ptr<Parameter> ParameterRegistry::Create(const std::type_info& type) const {
    const auto found = nameOfType_.find(std::type_index(type));
    return found == nameOfType_.end() ? nullptr : Create(found->second);
}

// The view points into the registry's own string, so it must not outlive the registry.
std::string_view ParameterRegistry::NameOf(const std::type_info& type) const {
    const auto found = nameOfType_.find(std::type_index(type));
    return found == nameOfType_.end() ? std::string_view() : std::string_view(found->second);
}

// A record kind left out of this list cannot be created by name or type from the registry. The
// order of the calls is the order Names() reports.
void RegisterModelParameters(ParameterRegistry& registry) {
    registry.Add<ZeroParameter>();
    registry.Add<GoalParameter>();
    registry.Add<EntityAndGoalParameter>();
    registry.Add<ColorAndGoalParameter>();
    registry.Add<ColorParameter>();
    registry.Add<TimeBombParameter>();
    registry.Add<ColorAndLineDirectionParameter>();
    registry.Add<LineDirectionParameter>();
    registry.Add<DirectionParameter>();
    registry.Add<PortalParameter>();
    registry.Add<DurabilityParameter>();
    registry.Add<CountAndDurabilityParameter>();
    registry.Add<CoverParameter>();
    registry.Add<DurabilityAndActiveParameter>();
    registry.Add<DurabilityAndColorParameter>();
    registry.Add<DurabilityAndGroupParameter>();
    registry.Add<DurabilityAndMoveParameter>();
    registry.Add<GroupParameter>();
    registry.Add<OrderParameter>();
    registry.Add<GroupAndOrderParameter>();
    registry.Add<EntityParameter>();
    registry.Add<EntityListParameter>();
    registry.Add<RectParameter>();
    registry.Add<ColorAndRectParameter>();
    registry.Add<DurabilityAndRectParameter>();
    registry.Add<ColorAndRectAndDurabilityParameter>();
    registry.Add<RechargeableDurabilityAndRectParameter>();
    registry.Add<RectAndActiveParameter>();
    registry.Add<ColorListAndRectParameter>();
    registry.Add<ColorListAndRectAndDurabilityParameter>();
    registry.Add<CollectColorLockParameter>();
    registry.Add<DirectionClearParameter>();
    registry.Add<BossParameter>();
    registry.Add<PathParameter>();
    registry.Add<ConveyorParameter>();
    registry.Add<RollUpParameter>();
    registry.Add<CreatorSelectionParameter>();
    registry.Add<CreatorParameter>();
    registry.Add<MysteryParameter>();
    registry.Add<PhaseAndHpAndAttackParameter>();

    // Global-setting records start here. MinMax and CascadingOption are not added, as they derive
    // from Record and a factory must return a Parameter.
    registry.Add<NormalPieceGlobalSettingParameter>();
    registry.Add<SpawnConditionParameter>();
    registry.Add<ScoreParameter>();
    registry.Add<CameraDetailParameter>();
    registry.Add<CameraParameter>();
    registry.Add<CascadingOptionParameter>();
    registry.Add<TimeBombGlobalSettingParameter>();
    registry.Add<DifficultyParameter>();
    registry.Add<BossGlobalSettingParameter>();
    registry.Add<ReverseGravityGlobalSettingParameter>();
    registry.Add<BoosterGlobalSettingParameter>();
}

}  // namespace kestrova
