/*
 * Draws one goal of the panel and decides what it shows: the count, the tick or the fail mark, and
 * how deep it sorts. Creation clears the marks and starts a delayed task that copies the sorting
 * of the nearest canvas. Each later count passes through DrawGoal, which picks between tick and
 * number before the base class draws. The icon's own sorting orders are overwritten while the view
 * holds it, so they are saved in iconOrders_ and put back on destruction or before the next
 * creation.
 */
#include "custom/view/mission/custom_mission_view.h"

#include "custom/rules/play/missions.h"
#include "host/animation/animator_component.h"
#include "host/core/scheduler.h"
#include "host/text/label.h"
#include "kestrova_view/entity/entity_view.h"

namespace custom::view {

namespace {

void Show(const host::Handle<host::Node>& node, bool shown) {
    if (host::Node* live = node.Get()) live->SetActive(shown);
}

// The first sprite renderer on the node or below it, depth first, among the nodes switched on.
const host::render::SpriteRenderer* FirstSprite(const host::Node& node) {
    // A node switched off hides its whole subtree from the search, so a sprite below it is not
    // found even if its own node is on.
    if (!node.IsActiveSelf()) return nullptr;
    if (const auto* sprite = node.GetComponent<host::render::SpriteRenderer>()) return sprite;
    for (const auto& child : node.Children())
        if (const auto* found = FirstSprite(*child)) return found;
    return nullptr;
}

const host::render::Canvas* NearestCanvas(const host::Node& node) {
    for (const host::Node* at = &node; at; at = at->Parent())
        if (const auto* canvas = at->GetComponent<host::render::Canvas>()) return canvas;
    return nullptr;
}

}  // namespace

void CustomMissionView::OnCreate(kestrova::Mission& mission, kestrova::view::EntityView& icon) {
    // Comes first because a reused view may still hold entries for its last icon; once the base
    // class takes the new icon, the list must hold only orders recorded for that one.
    RestoreIconSorting();
    MissionView::OnCreate(mission, icon);
    UseTasks().Start(UpdateCanvasSortingLayer());
    Show(successIcon, false);
    Show(failIcon, false);
    Show(goalTotalBackground, false);
    ToggleMissionBackground(MissionBackgroundColor::NONE);
    GetNode().SetLocalScale(glm::vec3(1));
    GetNode().SetWorldPosition(glm::vec3(0));
}

void CustomMissionView::DestroySelf() {
    // Runs before the base class lets the icon go, so the icon is back to its own orders when it
    // reaches the pool.
    RestoreIconSorting();
    MissionView::DestroySelf();
}

void CustomMissionView::RestoreIconSorting() {
    // A group destroyed in the meantime yields null and is skipped. Clearing the list afterwards
    // makes a second call do nothing, which matters as both creation and destruction call this.
    for (const auto& [group, order] : iconOrders_)
        if (auto* live = group.Get()) live->sortingOrder = order;
    iconOrders_.clear();
}

void CustomMissionView::DrawGoal(int missionCount) {
    // Zero and negative counts both mean reached. With a count of 0 but a related entity still
    // left, success turns false again and the number stays in place of the tick.
    bool success = missionCount < 1;
    if (const auto* related = dynamic_cast<const EliminateRelatedEntityMission*>(GetMission()))
        success = success && !related->HasRemainRelated();
    ToggleSuccessIcons(success);
    MissionView::DrawGoal(missionCount);
}

void CustomMissionView::ToggleSuccessIcons(bool success) {
    Show(successIcon, success);
    ToggleGoalCount(!success);
    if (success) PlaySuccess();
}

void CustomMissionView::ToggleResultIcons(bool success) {
    Show(successIcon, success);
    Show(failIcon, !success);
    if (success) PlaySuccess();
}

void CustomMissionView::PlaySuccess() {
    host::Node* icon = successIcon.Get();
    if (!icon) return;
    if (auto* animator = icon->GetComponent<host::animation::AnimatorComponent>())
        animator->Play(kSuccessState);
}

void CustomMissionView::ToggleMissionBackground(MissionBackgroundColor backgroundColor) {
    // Both backgrounds go off first, so a change from GREEN to RED leaves one showing and NONE
    // leaves neither.
    Show(backgroundGreen, false);
    Show(backgroundRed, false);
    host::text::Label* total = goalTotalCountText.Get();
    switch (backgroundColor) {
        case MissionBackgroundColor::GREEN:
            Show(backgroundGreen, true);
            if (total) total->Style().colour = goalTotalCountTextColorGreen;
            break;
        case MissionBackgroundColor::RED:
            Show(backgroundRed, true);
            if (total) total->Style().colour = goalTotalCountTextColorRed;
            Show(failIcon, true);
            break;
        case MissionBackgroundColor::NONE:
            break;
    }
}

void CustomMissionView::ScaleIconSize(kestrova::view::EntityView& entityView) {
    const host::render::SpriteRenderer* sprite = FirstSprite(entityView.GetNode());
    // Only the first visible sprite decides; a later one with the prefix does not count. The scale
    // is set, not multiplied, so a second call still gives 1.3.
    if (!sprite || !sprite->sprite || !sprite->sprite->name.starts_with(kLargeIconPrefix)) return;
    entityView.GetNode().SetLocalScale(glm::vec3(kLargeIconScale));
}

host::Task<> CustomMissionView::UpdateCanvasSortingLayer() {
    co_await host::Delay(0.001, host::TimeKind::Scaled);
    const host::render::Canvas* canvas = NearestCanvas(GetNode());
    if (!canvas) co_return;
    host::render::SortingGroup* group = sortingGroup.Get();
    if (group) {
        group->sortingLayer = canvas->sortingLayer;
        // Each layer sits one step above the one before: a canvas at order 10 puts the group at 11
        // and the texts at 12. Without a group the texts take 11.
        group->sortingOrder = canvas->sortingOrder + 1;
    }
    if (host::render::Canvas* texts = goalCanvas.Get()) {
        texts->sortingLayer = canvas->sortingLayer;
        texts->sortingOrder = (group ? group->sortingOrder : canvas->sortingOrder) + 1;
    }
    // A sorting group inside another sorts on its own key here, so the icon's groups take the
    // view's key and draw within it, over the panel rather than behind the canvas. The icon is a
    // board view from the pool: its orders are given back with it.
    if (!group) co_return;
    if (kestrova::view::EntityView* icon = GetEntityView())
        for (auto* inner : icon->GetNode().GetComponentsInChildren<host::render::SortingGroup>()) {
            // The order is recorded before it is overwritten two lines on; the other way round,
            // the restore would hand back the panel's order.
            iconOrders_.emplace_back(host::Handle<host::render::SortingGroup>(inner), inner->sortingOrder);
            inner->sortingLayer = group->sortingLayer;
            inner->sortingOrder = group->sortingOrder;
        }
}

}  // namespace custom::view
