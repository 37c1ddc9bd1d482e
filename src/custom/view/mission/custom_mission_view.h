#pragma once
// One goal in the goal panel: the goal's icon, the count still to reach, and a tick once the goal
// is reached. Its texts sit on a canvas of their own that sorts just above the icon.
//
// Pooled as "Mission" and re-created every level; creation resets the marks, the backgrounds, the
// scale and the position, and one frame later the view takes its sorting from the canvas that
// holds it.

#include <utility>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/graphics.h"
#include "kestrova_view/mission/mission_view.h"

namespace host::text {
class Label;
}

namespace custom::view {

enum class MissionBackgroundColor { NONE = 0, GREEN = 1, RED = 2 };

class CustomMissionView : public kestrova::view::MissionView {
  public:
    // The icon's first sprite starting with this is drawn larger in the panel.
    static constexpr const char* kLargeIconPrefix = "icon_";
    static constexpr float kLargeIconScale = 1.3f;
    // The success mark's animator state.
    static constexpr const char* kSuccessState = "play";

    host::Handle<host::Node> successIcon;
    host::Handle<host::Node> failIcon;
    host::Handle<host::Node> goalTotalBackground;
    host::Handle<host::Node> backgroundGreen;
    host::Handle<host::Node> backgroundRed;
    host::Handle<host::render::Canvas> goalCanvas;
    host::Handle<host::text::Label> goalTotalCountText;
    host::render::Rgba goalTotalCountTextColorGreen{120, 230, 80, 255};
    host::render::Rgba goalTotalCountTextColorRed{240, 70, 80, 255};
    host::Handle<host::render::SortingGroup> sortingGroup;

    void OnCreate(kestrova::Mission& mission, kestrova::view::EntityView& icon) override;
    // The icon goes back to its pool with the sorting it came with.
    void DestroySelf() override;
    // The count, or the tick once nothing is left (a related-entity goal waits for its last
    // related entity too).
    void DrawGoal(int missionCount) override;
    using MissionView::DrawGoal;

    void ToggleSuccessIcons(bool success);
    void ToggleResultIcons(bool success);
    void ToggleMissionBackground(MissionBackgroundColor backgroundColor);
    // Goal icons drawn from an "icon_" sprite are shown 1.3 times larger.
    static void ScaleIconSize(kestrova::view::EntityView& entityView);
    // Fire and forget: one frame later, sort with the nearest canvas above the view.
    host::Task<> UpdateCanvasSortingLayer();

  private:
    void PlaySuccess();
    void RestoreIconSorting();

    // The icon's sorting groups and the orders they had before the view sorted them.
    std::vector<std::pair<host::Handle<host::render::SortingGroup>, int>> iconOrders_;
};

}  // namespace custom::view
