/*
 * Opens reward bubbles from a pool, holds them until a press, then closes them and returns them.
 * The static ShowAsync clears the parent's former bubble, takes one from the pool, records it
 * under the parent, lays it out and hands the timing to ShowSequence in a shared task scope. The
 * member ShowAsync runs the same sequence on an existing bubble but is awaited by its caller and
 * ends by deactivating the node. The shared list answers which bubble belongs to a parent, while a
 * separate counter follows enabling and disabling.
 */
#include "game/economy/reward_view/reward_bubble.h"

#include <algorithm>

#include "foundation/scene/asset_pool.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "host/animation/tween.h"
#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/window.h"
#include "host/scene/node.h"

namespace game {
namespace {

struct BubbleState {
    // The open bubbles by their parent; looked up by identity only.
    std::vector<std::pair<host::Handle<host::Node>, host::Handle<RewardBubble>>> instances;
    // Counts enabled bubbles, including those reopened through the member ShowAsync, so it need
    // not match the size of the list above.
    int activeBubbleCount = 0;
    host::TaskScope tasks{"RewardBubble"};
};

BubbleState& State() {
    return host::App::Get().Service<BubbleState>();
}

void RegisterBubblePool() {
    if (foundation::Pool::Contains(RewardBubble::kPoolName)) return;
    foundation::Pool::RegisterPool(
        RewardBubble::kPoolName,
        foundation::PoolTemplate{
            RewardBubble::kPoolName, []() -> host::Ref<host::Node> {
                return host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(
                    RewardBubble::kPrefab);
            }});
}

// Entries whose parent no longer exists are dropped along the way, so the list does not collect
// dead ones.
void Forget(const host::Node& parent) {
    std::erase_if(State().instances,
                  [&](const auto& entry) { return !entry.first || entry.first.Get() == &parent; });
}

// Pivot and both anchors get the same point, so the position is the offset between that point of
// the node and the same point of its parent.
void Place(host::Node* node, glm::vec2 pivotAndAnchor, glm::vec2 position) {
    if (!node) return;
    host::RectTransform& rect = node->EnsureRect();
    rect.pivot = pivotAndAnchor;
    rect.anchorMin = rect.anchorMax = pivotAndAnchor;
    rect.anchoredPosition = position;
}

}  // namespace

int RewardBubble::ActiveBubbleCount() {
    return State().activeBubbleCount;
}

RewardBubble* RewardBubble::Of(const host::Node& parent) {
    for (const auto& [owner, bubble] : State().instances) {
        if (owner.Get() == &parent && bubble) return bubble.Get();
    }
    return nullptr;
}

// Abandon removes the entry of a live bubble itself; Forget then clears an entry whose bubble is
// already gone, which Of passes over.
void RewardBubble::AbandonImmediate(const host::Node& parent) {
    if (RewardBubble* bubble = Of(parent)) bubble->Abandon();
    Forget(parent);
}

RewardBubble* RewardBubble::ShowAsync(const RewardList& rewardInfos, glm::vec2 localPosition,
                                      host::Node& parent, float localScale, Constraint constraint,
                                      int fixedRowOrColumn) {
    // This has to come before the new entry is added, or it would take down the new bubble and two
    // entries could share a parent.
    AbandonImmediate(parent);
    RegisterBubblePool();
    auto* bubble = foundation::Pool::GetItem<RewardBubble>(kPoolName, &parent);
    if (!bubble) return nullptr;
    State().instances.emplace_back(host::Handle<host::Node>(&parent), host::Handle<RewardBubble>(bubble));
    bubble->Reset();
    if (bubble->gridLayout) {
        const int count = static_cast<int>(rewardInfos.size());
        // At least 1, as it is the divisor in the fixed-row case.
        const int fixed = std::max(fixedRowOrColumn, 1);
        switch (constraint) {
            case Constraint::Flexible:  // a bubble that fits its content grows sideways: one row
                bubble->gridLayout->columns = std::max(count, 1);
                break;
            case Constraint::FixedColumnCount:
                bubble->gridLayout->columns = fixed;
                break;
            case Constraint::FixedRowCount:
                // Division rounded up: 7 rewards in 3 rows give (7 + 2) / 3 = 3 columns, and an
                // empty list still gives 1.
                bubble->gridLayout->columns = std::max((count + fixed - 1) / fixed, 1);
                break;
        }
    }
    bubble->CenterLayout();
    bubble->Draw(rewardInfos);
    host::Node& node = bubble->GetNode();
    node.EnsureRect().anchoredPosition = localPosition;
    // Reset left the scale at 1 while Draw rebuilt the layout; from here the bubble starts at 0
    // and ShowSequence grows it to targetScale.
    node.SetLocalScale(glm::vec3(0));
    bubble->targetScale = localScale;
    State().tasks.Start(bubble->ShowSequence(EndAction::Abandon));
    return bubble;
}

// Growth goes to the targetScale left from before, as this overload does not set it. The node is
// deactivated at the end and not given back to the pool, so the bubble can be shown again.
host::Task<> RewardBubble::ShowAsync(RewardList rewardInfos, float) {
    host::Node& node = GetNode();
    if (!node.IsActiveSelf()) node.SetActive(true);
    Reset();
    Draw(rewardInfos);
    co_await ShowSequence(EndAction::Deactivate);
}

void RewardBubble::Reset() {
    if (canvasGroup) canvasGroup->alpha = 0;
    host::Tween::KillTarget(*this);
    GetNode().SetLocalScale(glm::vec3(1));
}

void RewardBubble::Draw(const RewardList& rewardInfos) {
    if (rewardDrawerHolder) rewardDrawerHolder->SetDrawers(rewardInfos, 1, RewardDrawer::kOriginFontSize);
    // The rebuild follows SetDrawers so that it measures the new set of drawers.
    if (contentRect) host::controls::RebuildLayout(*contentRect);
}

void RewardBubble::CenterLayout() {
    Place(arrowRect.Get(), {0.5f, 0}, {0, ArrowPointPosY});
    Place(contentRect.Get(), {0.5f, 0}, {0, 0});
    if (rootRect) {
        // Only the horizontal placement changes: the root's height is read before Place overwrites
        // the position.
        const float y = rootRect->EnsureRect().anchoredPosition.y;
        Place(rootRect.Get(), {0.5f, 0}, {0, y});
    }
}

// Meant for a bubble that ShowAsync has returned, since ShowAsync centres the layout itself and
// would undo an earlier call. With a padding of 20 and a grid padding of 10, the arrow goes to x =
// 20 and the content to x = -30.
void RewardBubble::SetPivotLeft(float padding) {
    if (gridLayout) gridLayout->columns = 0;
    const float gridRight = gridLayout ? gridLayout->padding.y : 0;
    Place(arrowRect.Get(), {0, 0}, {padding, ArrowPointPosY});
    Place(contentRect.Get(), {0, 0}, {-padding - gridRight, 0});
    if (rootRect) Place(rootRect.Get(), {0, 0}, {0, rootRect->EnsureRect().anchoredPosition.y});
}

// Mirrors SetPivotLeft with the signs turned and the grid padding's x: 20 and 10 put the arrow at
// -20 and the content at 30.
void RewardBubble::SetPivotRight(float padding) {
    if (gridLayout) gridLayout->columns = 0;
    const float gridLeft = gridLayout ? gridLayout->padding.x : 0;
    Place(arrowRect.Get(), {1, 0}, {-padding, ArrowPointPosY});
    Place(contentRect.Get(), {1, 0}, {gridLeft + padding, 0});
    if (rootRect) Place(rootRect.Get(), {1, 0}, {0, rootRect->EnsureRect().anchoredPosition.y});
}

host::render::Canvas& RewardBubble::SetFrontLayer() {
    // An existing canvas is reused, so repeated calls do not add a second one.
    auto* canvas = GetNode().GetComponent<host::render::Canvas>();
    if (!canvas) canvas = &GetNode().AddComponent<host::render::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingLayer = host::render::SortingLayer::Front;
    canvas->sortingOrder = 30000;
    return *canvas;
}

void RewardBubble::Abandon() {
    host::Node& node = GetNode();
    // The entry goes before the node returns to the pool, so Of no longer finds a bubble that is
    // about to be handed out again.
    std::erase_if(State().instances,
                  [this](const auto& entry) { return !entry.second || entry.second.Get() == this; });
    // The check makes a second call harmless and leaves alone a bubble the pool does not count as
    // taken.
    if (foundation::Pool::IsOccupied(node)) foundation::Pool::AbandonImmediate(node);
}

host::Task<> RewardBubble::ShowSequence(EndAction endAction) {
    host::Handle<RewardBubble> self(this);
    host::Node& node = GetNode();
    host::Sequence in;
    in.Join(host::Tween::Scale(node, targetScale, 0.2));
    if (canvasGroup) {
        host::Handle<host::render::CanvasGroup> group = canvasGroup;
        in.Join(host::Tween::Value(0.0f, 1.0f, 0.2, [group](float alpha) {
            if (group) group->alpha = alpha;
        }));
    }
    in.Target(*this);
    co_await in;
    // The bubble can be destroyed during any wait, so self is tested after each one before node or
    // a member is touched.
    if (!self) co_return;
    // Up until the next press of a key or the pointer, whatever it lands on.
    bool pressed = false;
    // Listening starts only after the opening tween, so the press that opened the bubble does not
    // close it. The handler writes to a local of this coroutine; press is declared after pressed
    // and so is destroyed before it.
    host::Subscription press = host::App::Get().Service<host::input::InputSystem>().onEvent.Connect(
        [&pressed](const host::render::PlatformEvent& event) {
            using Type = host::render::PlatformEvent::Type;
            if (event.type == Type::PointerDown || event.type == Type::KeyDown) pressed = true;
        });
    // The wait also ends when the bubble is gone, or the task would hang until the next press.
    co_await host::WaitUntil([&pressed, self] { return pressed || !self; });
    press = {};
    if (!self) co_return;
    host::Sequence out;
    out.Join(host::Tween::Scale(node, 0.0f, 0.2));
    if (canvasGroup) {
        host::Handle<host::render::CanvasGroup> group = canvasGroup;
        out.Join(host::Tween::Value(1.0f, 0.0f, 0.2, [group](float alpha) {
            if (group) group->alpha = alpha;
        }));
    }
    out.Target(*this);
    co_await out;
    if (!self) co_return;
    if (endAction == EndAction::Abandon) {
        Abandon();
    } else {
        node.SetActive(false);
    }
}

void RewardBubble::OnEnable() {
    // The flag pairs each increment with one decrement, so a repeated enable or disable cannot
    // shift the count.
    if (!counted_) ++State().activeBubbleCount;
    counted_ = true;
}

void RewardBubble::OnDisable() {
    host::Tween::KillTarget(*this);
    if (counted_) --State().activeBubbleCount;
    counted_ = false;
}

}  // namespace game
