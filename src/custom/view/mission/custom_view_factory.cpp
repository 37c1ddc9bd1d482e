/*
 * Builds goal views for use outside the board, hands them back to their pool, and finds the sprite
 * for a goal that merges two special pieces. Creation goes through the engine's factory and then
 * adapts the icon to the interface; the reset walks a parent node and releases what it finds. The
 * sprite lookup is separate from both: it derives a name from the goal's two pieces and asks the
 * app's sprite library for it.
 */
#include "custom/view/mission/custom_view_factory.h"

#include <vector>

#include "custom/view/mission/custom_mission_view.h"
#include "host/core/app.h"
#include "host/render/sprite.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/rules/coloured_rainbow.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova_view/board/game_view.h"

namespace custom::view {

namespace {

// The goal views in use on the node or below it, in the order found.
void CollectMissionViews(host::Node& node, std::vector<kestrova::view::MissionView*>& found) {
    // A node switched off is skipped with everything below it. A view that is found does not end
    // the walk, so views nested under it are collected too.
    if (!node.IsActiveSelf()) return;
    if (auto* view = node.GetComponent<kestrova::view::MissionView>(); view && view->IsAlive())
        found.push_back(view);
    for (const auto& child : node.Children())
        CollectMissionViews(*child, found);
}

template <class T>
bool Is(const kestrova::Entity* entity) {
    // The cast of a null pointer is null, so a goal without a second piece fails each test instead
    // of needing a check of its own.
    return dynamic_cast<const T*>(entity) != nullptr;
}

// The engine has a plain rainbow piece and a coloured one, which this game's rainbow derives from.
struct AnyRainbow {};
// AnyRainbow is a mere tag that no piece derives from, so the general cast would never match; this
// version tests the two engine classes instead.
template <>
bool Is<AnyRainbow>(const kestrova::Entity* entity) {
    return Is<kestrova::RainbowPiece>(entity) || Is<kestrova::ColoredRainbowPiece>(entity);
}

}  // namespace

CustomMissionView* CustomViewFactory::CreateMissionViewForUI(kestrova::IGameController* controller,
                                                             kestrova::Mission& mission, host::Node* parent) {
    kestrova::view::MissionView* view =
        kestrova::view::ViewFactory::CreateMissionView(controller, mission, parent);
    if (!view) return nullptr;
    auto* custom = dynamic_cast<CustomMissionView*>(view);
    if (!custom) {
        // A view of another class is of no use to the caller, but it is already taken from the
        // pool and has to be given back before null is returned.
        view->DestroySelf();
        return nullptr;
    }
    if (kestrova::view::EntityView* icon = custom->GetEntityView()) {
        icon->ResetRenderers("Default", "MaskSprite0");
        CustomMissionView::ScaleIconSize(*icon);
    }
    return custom;
}

void CustomViewFactory::ResetMissionsParent(host::Node& missionsParent) {
    // The views are gathered first and released afterwards, so the walk over the children is over
    // before DestroySelf can change the tree.
    std::vector<kestrova::view::MissionView*> views;
    CollectMissionViews(missionsParent, views);
    for (auto* view : views)
        view->DestroySelf();
}

std::string CustomViewFactory::GoalSpriteName(const kestrova::Mission& mission) {
    const auto* merge = dynamic_cast<const kestrova::MergeSpecialPieceMission*>(&mission);
    const kestrova::Entity* a = mission.missionEntity.Get();
    if (!merge || !a) return {};
    const auto* parameter = dynamic_cast<const kestrova::EntityAndGoalParameter*>(mission.GetParameter());
    const kestrova::Entity* b = parameter ? parameter->entity.Get() : nullptr;
    using kestrova::BombPiece;
    using kestrova::CrossPiece;
    using kestrova::LinePiece;
    using RainbowPiece = AnyRainbow;
    // Each rule that matches replaces the name, in this order.
    std::string name;
    // The pair is ordered: a line piece with a bomb gives "icon_goal_dia_l", while a bomb with a
    // line piece matches no row and leaves the name empty. A piece that passes more than one test
    // gets the name of the last matching row, so moving rows can change the result.
    if (Is<LinePiece>(a) && Is<LinePiece>(b)) name = "icon_goal_l2";
    if (Is<LinePiece>(a) && Is<BombPiece>(b)) name = "icon_goal_dia_l";
    if (Is<LinePiece>(a) && Is<RainbowPiece>(b)) name = "icon_goal_l_rb";
    if (Is<BombPiece>(a) && Is<BombPiece>(b)) name = "icon_goal_dia2";
    if (Is<BombPiece>(a) && Is<RainbowPiece>(b)) name = "icon_goal_dia_rb";
    if (Is<RainbowPiece>(a) && Is<RainbowPiece>(b)) name = "icon_goal_rb_rb";
    if (Is<LinePiece>(a) && Is<CrossPiece>(b)) name = "icon_goal_l_x";
    if (Is<BombPiece>(a) && Is<CrossPiece>(b)) name = "icon_goal_dia_x";
    if (Is<RainbowPiece>(a) && Is<CrossPiece>(b)) name = "icon_goal_x_rb";
    if (Is<CrossPiece>(a) && Is<CrossPiece>(b)) name = "icon_goal_x2";
    return name;
}

const host::render::Sprite* CustomViewFactory::GetGoalSprite(const kestrova::Mission& mission) {
    const std::string name = GoalSpriteName(mission);
    // Tested before the library is touched: a goal without a name has nothing to find, and without
    // a running app there is no service to ask.
    if (name.empty() || !host::App::Exists()) return nullptr;
    return host::App::Get().Service<host::render::SpriteLibrary>().Find(name);
}

}  // namespace custom::view
