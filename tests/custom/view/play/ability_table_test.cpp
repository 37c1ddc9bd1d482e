// The play view's handler table: each ability class the game and the engine release is shown by
// its own handler, looked up by the exact class.

#include <gtest/gtest.h>

#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/view/effects/blocker_effect_handlers.h"
#include "custom/view/effects/bomb_effect_handlers.h"
#include "custom/view/effects/diagonal_effect_handlers.h"
#include "custom/view/effects/hit_same_color_handler.h"
#include "custom/view/effects/line_booster_handler.h"
#include "custom/view/effects/line_effect_handlers.h"
#include "custom/view/effects/rainbow_convert_handler.h"
#include "custom/view/effects/rainbow_hit_animator.h"
#include "custom/view/play/ability_handler.h"
#include "custom/view/play/hit_all_ability_handler.h"
#include "foundation/scene/asset_pool.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/board_abilities.h"
#include "kestrova/abilities/rainbow_abilities.h"

namespace {

using namespace custom;
using namespace custom::view;
using kestrova::ColorIndex;
using kestrova::Direction;
using kestrova::LineDirection;

// The result is typed as the base class so that abilities of different classes fit in one array,
// while the object behind it keeps its exact class, which is what the table looks up.
template <class T, class... Args>
host::Ref<kestrova::Ability> Make(Args&&... args) {
    return host::MakeRef<T>(std::forward<Args>(args)...);
}

// Gives the class expected of a handler, to be compared with typeid of a dereferenced handler,
// which yields the object's own class and not AbilityHandler.
template <class T>
std::type_index Handler() {
    return std::type_index(typeid(T));
}

TEST(AbilityHandlerTable, EachAbilityClassIsShownByItsOwnHandler) {
    // Row order matters: the checks after the loop pick handlers by position, so a row put in
    // above the rainbow conversions would shift indices 5, 6, 13 and 14. New rows belong at the
    // end.
    const std::pair<host::Ref<kestrova::Ability>, std::type_index> rows[] = {
        {Make<CustomRemoveLineAbility>(LineDirection::HORIZONTAL, ColorIndex(0), true),
         Handler<RemoveLineWithSpreadAbilityHandler>()},
        {Make<CustomRemoveSquareBombAbility>(1), Handler<RemoveSquareBombAbilityHandler>()},
        {Make<CustomRainbowTargetColorAbility>(ColorIndex(0)), Handler<RainbowTargetColorAbilityHandler>()},
        {Make<CustomRemoveCrossAbility>(true, 0), Handler<RemoveCrossWithSpreadAbilityHandler>()},
        {Make<CustomRemoveWideCrossAbility>(), Handler<RemoveWideCrossWithSpreadAbilityHandler>()},
        {Make<CustomRainbowLineAbility>(), Handler<RainbowConvertAbilityHandler>()},
        {Make<CustomRainbowBombAbility>(), Handler<RainbowConvertAbilityHandler>()},
        {Make<CustomHitSameColorAbility>(ColorIndex(0), CustomHitSameColorAbility::TYPE::JAMJAR),
         Handler<HitSameColorAbilityHandler>()},
        {Make<CustomHitAllAbility>(CustomHitAllAbility::Type::HIT_ALL),
         Handler<CustomHitAllAbilityHandler>()},
        {Make<kestrova::RemoveLineAbility>(LineDirection::VERTICAL),
         Handler<RemoveLineBoosterAbilityHandler>()},
        {Make<kestrova::RemoveDiagonalCrossAbility>(ColorIndex(0)),
         Handler<RemoveDiagonalCrossWithColorAbilityHandler>()},
        {Make<kestrova::RemoveLineAndDiagonalCrossAbility>(ColorIndex(0), kestrova::FlagLineDirection::ALL),
         Handler<RemoveLineAndDiagonalCrossWithColorAbilityHandler>()},
        {Make<kestrova::RemoveWideDiagonalCrossAbility>(ColorIndex(0)),
         Handler<RemoveWideDiagonalCrossWithColorAbilityHandler>()},
        {Make<CustomRainbowCrossAbility>(), Handler<RainbowConvertAbilityHandler>()},
        {Make<kestrova::RainbowFlyAwayAbility>(), Handler<RainbowConvertAbilityHandler>()},
        {Make<kestrova::DirectionClearAbility>(Direction::LEFT), Handler<DirectionClearAbilityHandler>()},
    };
    std::vector<const AbilityHandler*> handlers;
    for (const auto& [ability, expected] : rows) {
        const AbilityHandler* handler = AbilityHandlers().Find(*ability);
        // Through a reference to the base, typeid still reports the dynamic class, so a failure
        // message names the ability at fault.
        const kestrova::Ability& shown = *ability;
        // A missing handler ends the test here, before it is dereferenced and before `handlers`
        // could fall out of step with `rows`.
        ASSERT_NE(handler, nullptr) << typeid(shown).name();
        EXPECT_EQ(std::type_index(typeid(*handler)), expected) << typeid(shown).name();
        handlers.push_back(handler);
    }
    // The loop proves that each row is in the table; equal sizes prove that the table holds
    // nothing more. Registering a handler for a further ability class therefore needs a row here
    // too.
    EXPECT_EQ(AbilityHandlers().Size(), std::size(rows));
    // The four conversions share a class but not an instance.
    EXPECT_NE(handlers[5], handlers[6]);
    // Rows 13 and 14 are the rainbow cross and the fly-away conversion; rows 5 and 6 above are the
    // rainbow line and the rainbow bomb.
    EXPECT_NE(handlers[13], handlers[14]);
}

TEST(AbilityHandlerTable, ASubclassOfAListedClassHasNoHandler) {
    // The coloured diagonal cross derives from the listed diagonal cross.
    const auto coloured = Make<kestrova::RemoveDiagonalCrossWithColorAbility>(ColorIndex(0));
    EXPECT_EQ(AbilityHandlers().Find(*coloured), nullptr);
    // The other direction: this class is the base of the listed CustomHitAllAbility, and it is not
    // found either. The temporary lives until the end of the statement, so the reference passed to
    // Find stays valid.
    EXPECT_EQ(AbilityHandlers().Find(*Make<kestrova::HitAllAbility>()), nullptr);
}

}  // namespace
