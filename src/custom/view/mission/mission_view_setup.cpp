/*
 * Connects the goal panel and goal view classes to the prefab system by listing which named
 * attribute fills which member, and names the effect that the goal views use. The registration has
 * to be in place before a prefab with these components is built.
 */
#include "custom/view/mission/mission_view_setup.h"

#include "custom/view/mission/custom_mission_view.h"
#include "custom/view/mission/mission_holder.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace custom::view {

// The strings are the names prefabs use, so renaming one here breaks the link to the data, while a
// member can be renamed freely.
void RegisterMissionComponents(host::prefab::Registry& registry) {
    registry.Add<MissionHolder>("MissionHolder")
        .Reference<host::Node>("missionParent", &MissionHolder::missionParent)
        .Reference<host::Node>("bonusCoinParent", &MissionHolder::bonusCoinParent)
        .Reference<host::Node>("bonusCoinRoot", &MissionHolder::bonusCoinRoot)
        .Reference<host::text::Label>("bonusCoinCountText", &MissionHolder::bonusCoinCountText)
        .Reference<host::render::UiImage>("bg", &MissionHolder::bg);
    using V = CustomMissionView;
    // The attribute "goalCountText" fills goalCount, which comes from the base view. The two
    // colours are values rather than references to other objects, so they go through Field with a
    // setter.
    registry.Add<V>("CustomMissionView")
        .Reference<host::text::Label>("goalCountText", &V::goalCount)
        .Reference<host::Node>("successIcon", &V::successIcon)
        .Reference<host::Node>("failIcon", &V::failIcon)
        .Reference<host::Node>("goalTotalBackground", &V::goalTotalBackground)
        .Reference<host::Node>("backgroundGreen", &V::backgroundGreen)
        .Reference<host::Node>("backgroundRed", &V::backgroundRed)
        .Reference<host::render::Canvas>("goalCanvas", &V::goalCanvas)
        .Reference<host::text::Label>("goalTotalCountText", &V::goalTotalCountText)
        .Field(
            "goalTotalCountTextColorGreen",
            [](V& view, const host::prefab::Attribute& a) { view.goalTotalCountTextColorGreen = a.Colour(); })
        .Field(
            "goalTotalCountTextColorRed",
            [](V& view, const host::prefab::Attribute& a) { view.goalTotalCountTextColorRed = a.Colour(); })
        .Reference<host::render::SortingGroup>("sortingGroup", &V::sortingGroup);
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It uses the same constant that the flash passes when it creates its effect, which
// keeps the two names equal.
const std::vector<const char*>& MissionViewEffects() {
    static const std::vector<const char*> names = {MissionGetEffectHandler::kEffect};
    return names;
}

}  // namespace custom::view
