#pragma once
// A bubble that lists rewards beside an anchor (a chest, a gift) until the next press anywhere.
// Bubbles are pooled ("RewardBubble"); one parent holds at most one: opening a second under the
// same parent replaces the first at once.
//
//   game::RewardBubble::ShowAsync(rewards, {0, 90}, chestNode);

#include <glm/vec2.hpp>

#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::controls {
class GridLayout;
}
namespace host::render {
class Canvas;
class CanvasGroup;
}  // namespace host::render

namespace game {

class RewardDrawerHolder;

class RewardBubble : public host::Component {
  public:
    static constexpr const char* kPoolName = "RewardBubble";
    static constexpr const char* kPrefab = "economy/reward_bubble";
    static constexpr float ArrowPointPosY = -23;

    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    host::Handle<RewardDrawerHolder> rewardDrawerHolder;
    host::Handle<host::controls::GridLayout> gridLayout;
    host::Handle<host::Node> rootRect;
    host::Handle<host::Node> contentRect;
    host::Handle<host::Node> arrowRect;
    host::Handle<host::render::CanvasGroup> canvasGroup;
    float targetScale = 1;

    // Opens a bubble under `parent` at `localPosition` and returns it; null when none could be
    // taken from the pool.
    static RewardBubble* ShowAsync(const RewardList& rewardInfos, glm::vec2 localPosition, host::Node& parent,
                                   float localScale = 1, Constraint constraint = Constraint::Flexible,
                                   int fixedRowOrColumn = 1);
    // Shows this bubble again with other rewards; ends when it has hidden again.
    host::Task<> ShowAsync(RewardList rewardInfos, float duration);
    static int ActiveBubbleCount();
    // The open bubble of a parent, or null.
    static RewardBubble* Of(const host::Node& parent);
    // Returns the parent's bubble to the pool at once.
    static void AbandonImmediate(const host::Node& parent);

    void SetPivotLeft(float padding);
    void SetPivotRight(float padding);
    host::render::Canvas& SetFrontLayer();
    void Abandon();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    enum class EndAction { Abandon, Deactivate };
    void Reset();
    void Draw(const RewardList& rewardInfos);
    void CenterLayout();
    host::Task<> ShowSequence(EndAction endAction);
    bool counted_ = false;
};

}  // namespace game
