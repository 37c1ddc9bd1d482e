/*
 * Flies a copy of a removed entity, or of the goal itself, to the mission's goal. Animate first
 * has the copy created and leased in entityView_, then returns Fly's task, which places the copy
 * and awaits its own OnAchieveMission. Standard exceptions in either stage are reported rather
 * than passed on, so a failed flight does not break the caller.
 */
#include "custom/view/mission/custom_mission_animator.h"

#include <fmt/format.h>

#include <stdexcept>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/singleton_component.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

using kestrova::Entity;
using kestrova::EntityIndex;
using kestrova::Mission;
using kestrova::view::EntityView;

// Null gives empty text, so Report can be called with a goal or a removed entity that does not
// exist.
std::string IndexOf(const Entity* entity) {
    return entity ? fmt::to_string(static_cast<int>(entity->Index())) : std::string();
}

// "Exception on <what> <goal's kind> (<removed kind>) / <type>: <message> / <trace>"
void Report(const char* what, const Mission* mission, const Entity* removedEntity,
            const std::exception& error) {
    foundation::Debugger::Assert(
        false, fmt::format("Exception on {} {} ({}) / {}: {} / {}", what,
                           IndexOf(mission ? mission->missionEntity.Get() : nullptr), IndexOf(removedEntity),
                           foundation::TypeName(typeid(error)), error.what(), "not recorded"));
}

}  // namespace

EntityView* CustomMissionAnimator::CreateView(kestrova::IPlayGameController& controller, Mission& mission,
                                              Entity* removedEntity) {
    Entity* goal = mission.missionEntity.Get();
    // A NORMAL_PIECE goal is drawn from the goal entity, whatever was removed; any other goal
    // shows the removed entity. If that is null as well, the throw ends up in
    // CreateMissionEntityView's handler.
    Entity* shown = goal && goal->Index() == EntityIndex::NORMAL_PIECE ? goal : removedEntity;
    if (!shown) throw std::invalid_argument("no entity to fly for this goal");
    return kestrova::view::ViewFactory::CreateEntityView(&controller, nullptr, *shown,
                                                         kestrova::DrawMode::MISSION, kVisibleLayers);
}

void CustomMissionAnimator::CreateMissionEntityView(kestrova::IPlayGameController& controller,
                                                    Mission& mission, Entity* removedEntity) {
    EntityView* view = nullptr;
    try {
        view = CreateView(controller, mission, removedEntity);
    } catch (const std::exception& error) {
        Report("Create", &mission, removedEntity, error);
    }
    // After a failure entityView_ is not assigned, and Animate tests the lease before it starts
    // the flight.
    if (!view) return;
    entityView_ = host::Lease<EntityView>(view);
    view->ResetRenderers("MissionEffect", "MaskSprite0");
}

// A plain function, not a coroutine: the copy is made before it returns, and without one the
// caller gets a finished task.
host::Task<> CustomMissionAnimator::Animate(kestrova::view::PlayGameView& view, Mission& mission,
                                            kestrova::Tile* tile, Entity* removedEntity,
                                            glm::vec3 startPosition, glm::vec3 goalPosition) {
    CreateMissionEntityView(*view.Controller(), mission, removedEntity);
    if (!entityView_.Get()) return host::Task<>::Done();
    return Fly(view, mission, tile, removedEntity, startPosition, goalPosition);
}

host::Task<> CustomMissionAnimator::Fly(kestrova::view::PlayGameView& view, Mission& mission,
                                        kestrova::Tile* tile, Entity* removedEntity, glm::vec3 startPosition,
                                        glm::vec3 goalPosition) {
    // The copy goes back to its pool however the flight ends, also when the level is left.
    struct ReturnOnExit {
        CustomMissionAnimator& animator;
        // The guard lives in the coroutine frame outside the try block, so it runs after the
        // handlers below, and also if the frame is destroyed while suspended.
        ~ReturnOnExit() { animator.DestroySelf(); }
    } returnOnExit{*this};
    try {
        EntityView* flying = entityView_.Get();
        if (!flying) co_return;
        host::Node& node = flying->GetNode();
        node.SetParent(&view.GetCameraOffset(), false);
        // Set after the parent, so that the start position holds in world space under the camera
        // offset.
        node.SetWorldPosition(startPosition);
        // The view decides how it travels. CustomFixedChangeableLockView, for one, returns a
        // finished task, so its copy is released at once.
        co_await flying->OnAchieveMission(view, goalPosition, tile, removedEntity);
    } catch (const host::Cancelled&) {
        // The level's token ended the flight: quietly.
    } catch (const std::exception& error) {
        Report("Animate", &mission, removedEntity, error);
    }
}

}  // namespace custom::view
