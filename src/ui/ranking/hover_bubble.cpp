/*
 * Pops a bubble up, fades it out again and keeps a full-screen blocker beneath it meanwhile.
 * Showing runs `Init`, which drops the earlier show's sequence and takes a blocker, then `Appear`,
 * whose sequence ends by calling `Hide`; a press on the blocker or on the bubble's button leads
 * there too. Bubble and blocker are linked through one app-wide map keyed by the target's address,
 * so a target has to give its blocker back before it dies. The button springs further down share
 * none of this.
 */
#include "ui/ranking/hover_bubble.h"

#include <glm/geometric.hpp>
#include <limits>

#include "foundation/scene/asset_pool.h"
#include "host/animation/ease.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/scene/node.h"
#include "ui/ranking/ranking_helpers.h"

namespace ui::ranking {

namespace {

using host::Node;
using host::Sequence;
using host::Tween;
using host::render::Canvas;
using host::render::CanvasGroup;
using host::render::UiImage;

// Which blocker serves which target, and when the last one went, for the app.
struct BlockerRegistry {
    // The key is only compared, never dereferenced. A blocker destroyed elsewhere leaves an empty
    // handle here, which `Find` and `Count` drop when they meet it.
    std::map<const void*, host::Handle<UIBlocker>> instances;
    double lastHideTime = -std::numeric_limits<double>::infinity();

    static BlockerRegistry& Get() { return host::App::Get().Service<BlockerRegistry>(); }
};

double GameTime() {
    return host::App::Get().Time().time;
}

host::Ref<Node> MakeBlocker(const std::string& poolName) {
    host::Ref<Node> node = Node::Create(poolName);
    host::RectTransform& rect = node->EnsureRect();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    auto& canvas = node->AddComponent<Canvas>();
    canvas.overrideSorting = true;
    auto& image = node->AddComponent<UiImage>();
    image.SetColour({0, 0, 0, 0});
    auto& blocker = node->AddComponent<UIBlocker>();
    blocker.canvas = &canvas;
    blocker.image = &image;
    return node;
}

void SetImageAlpha(UiImage& image, float alpha) {
    glm::vec4 colour = image.GetColour();
    colour.a = alpha;
    image.SetColour(colour);
}

}  // namespace

// ---- UIBlocker

UIBlocker* UIBlocker::Setup(const void* target, std::function<void()> onClick,
                            host::render::SortingLayer sortingLayer, int sortingOrder, bool showCurtain,
                            const std::string& poolName) {
    auto& registry = BlockerRegistry::Get();
    UIBlocker* blocker = Find(target);
    if (!blocker) {
        if (!foundation::Pool::Contains(poolName))
            foundation::Pool::RegisterPool(poolName,
                                           {poolName, [poolName] { return MakeBlocker(poolName); }});
        blocker = foundation::Pool::GetItem<UIBlocker>(poolName);
        if (!blocker) return nullptr;
        registry.instances[target] = blocker;
    }
    if (!blocker->canvas) blocker->canvas = blocker->GetComponent<Canvas>();
    if (!blocker->image) blocker->image = blocker->GetComponent<UiImage>();
    blocker->onClick = std::move(onClick);
    if (Canvas* canvas = blocker->canvas.Get()) {
        canvas->overrideSorting = true;
        canvas->sortingLayer = sortingLayer;
        canvas->sortingOrder = sortingOrder;
    }
    if (UiImage* image = blocker->image.Get()) image->SetColour({0, 0, 0, 0});
    if (showCurtain) blocker->ShowCurtain();
    return blocker;
}

void UIBlocker::ShowCurtain() {
    UiImage* curtain = image.Get();
    if (!curtain) return;
    // A curtain that follows another closely (one popup's dimming handing over to the next's)
    // stays dark rather than flashing.
    if (GameTime() - BlockerRegistry::Get().lastHideTime < kQuickCurtainSeconds) {
        // The hide time is shared by all targets: after a hide at 10.0 s, a curtain at 10.3 s goes
        // straight to 0.8, while one at 10.6 s fades in.
        SetImageAlpha(*curtain, kCurtainAlpha);
        return;
    }
    host::Handle<UiImage> handle = curtain;
    (void)Tween::Value(0.0f, kCurtainAlpha, kCurtainSeconds, [handle](float alpha) {
        if (UiImage* live = handle.Get()) SetImageAlpha(*live, alpha);
    }).Target(*this);
}

void UIBlocker::Hide(const void* target) {
    auto& registry = BlockerRegistry::Get();
    auto found = registry.instances.find(target);
    if (found == registry.instances.end()) return;
    host::Handle<UIBlocker> blocker = found->second;
    registry.instances.erase(found);
    if (UIBlocker* live = blocker.Get()) {
        // A fade still running would go on darkening the image after the pool has handed it to
        // another target.
        Tween::KillTarget(*live);
        live->onClick = nullptr;
        foundation::Pool::AbandonImmediate(live->GetNode());
    }
    registry.lastHideTime = GameTime();
}

UIBlocker* UIBlocker::Find(const void* target) {
    auto& instances = BlockerRegistry::Get().instances;
    auto found = instances.find(target);
    if (found == instances.end()) return nullptr;
    if (UIBlocker* live = found->second.Get()) return live;
    instances.erase(found);
    return nullptr;
}

std::size_t UIBlocker::Count() {
    auto& instances = BlockerRegistry::Get().instances;
    std::erase_if(instances, [](const auto& entry) { return !entry.second; });
    return instances.size();
}

void UIBlocker::OnPointerDown(host::input::PointerEvent&) {
    if (onClick) onClick();
}

// ---- HoverBubble

void HoverBubble::ShowWithData(glm::vec3 position, std::any data) {
    Data = std::move(data);
    Show(position);
}

void HoverBubble::Show(glm::vec3 position) {
    // `Init` has to come first: it kills the tweens that target the bubble, which would include
    // the sequence `Appear` starts.
    Init(position);
    Appear();
}

void HoverBubble::Init(glm::vec3 position) {
    Node& node = GetNode();
    if (!button && !bound_) {
        bound_ = true;
        if (auto* found = node.GetComponentInChildren<host::controls::Button>(true)) {
            button = found;
            click_ = found->onClick.Connect([this] { OnClickBubbleInternal(); });
        }
    }
    if (!canvasGroup) canvasGroup = node.GetComponent<CanvasGroup>();
    if (!canvas) canvas = node.GetComponent<Canvas>();
    // Over whatever it points into: the surrounding canvas's layer, a hundred orders up.
    if (Canvas* own = canvas.Get()) {
        // Looked up at each show, as the bubble may have a new parent. With order 20 above, the
        // bubble gets 120 and its blocker 119, so a press on the bubble still reaches it.
        if (Canvas* above = Extensions::GetComponentInParentRecursive<Canvas>(node)) {
            own->overrideSorting = true;
            own->sortingLayer = above->sortingLayer;
            own->sortingOrder = above->sortingOrder + 100;
        } else {
            own->overrideSorting = false;
        }
    }
    // The previous show's sequence ends in `Hide`; left alive, it would close this show before its
    // own stay is over.
    Tween::KillTarget(*this);
    if (CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
    if (Node* root = scaleRoot.Get()) {
        // Zero stands for "no position given", so a point within about 0.00001 of the world origin
        // does not move the bubble.
        if (glm::dot(position, position) >= 1e-10f) root->SetWorldPosition(position);
        // A punch killed midway leaves an odd scale, which the next punch would take as its rest.
        root->SetLocalScale({1, 1, 1});
    }
    const Canvas* own = canvas.Get();
    // The press action holds a handle, as the blocker belongs to the pool and not to the bubble.
    UIBlocker::Setup(
        this,
        [self = host::Handle<HoverBubble>(this)] {
            if (HoverBubble* bubble = self.Get()) bubble->Hide();
        },
        own ? own->sortingLayer : host::render::SortingLayer::Canvas, own ? own->sortingOrder - 1 : -1, false,
        blockerPool);
}

void HoverBubble::Appear() {
    GetNode().SetActive(true);
    // Punch and fade run together for 0.2 s and the stay adds 2 s, so `Hide` comes about 2.2 s
    // after the show. Without a scale root the fade alone opens the sequence.
    Sequence appear;
    if (Node* root = scaleRoot.Get())
        appear.Append(Tween::PunchScale(*root, glm::vec3(0.05f), kAppearSeconds, 1, 1));
    host::Handle<CanvasGroup> group = canvasGroup;
    appear.Join(Tween::Value(0.0f, 1.0f, kAppearSeconds, [group](float alpha) {
        if (CanvasGroup* live = group.Get()) live->alpha = alpha;
    }));
    appear.AppendInterval(kStaySeconds);
    appear.AppendCallback([self = host::Handle<HoverBubble>(this)] {
        if (HoverBubble* bubble = self.Get()) bubble->Hide();
    });
    // This lets `Init`, `Hide` and `OnDestroy` cancel the pending `Hide` by naming the bubble.
    appear.Target(*this);
}

void HoverBubble::Hide() {
    Tween::KillTarget(*this);
    UIBlocker::Hide(this);
    Sequence disappear;
    if (Node* root = scaleRoot.Get())
        disappear.Append(Tween::PunchScale(*root, glm::vec3(0.1f), kHideSeconds, 1, 1));
    host::Handle<CanvasGroup> group = canvasGroup;
    // Fading from the present alpha avoids a jump when the dismissal comes while the bubble is
    // still appearing, say at 0.4.
    const float from = group ? group->alpha : 1.0f;
    disappear.Join(Tween::Value(from, 0.0f, kHideSeconds, [group](float alpha) {
        if (CanvasGroup* live = group.Get()) live->alpha = alpha;
    }));
    disappear.AppendCallback([node = host::Handle<Node>(&GetNode())] {
        if (Node* live = node.Get()) live->SetActive(false);
    });
}

void HoverBubble::OnClickBubbleInternal() {
    Hide();
    if (OnClickBubble.HasListeners()) OnClickBubble.Emit(Data);
    Data.reset();
}

bool HoverBubble::IsShown() const {
    // Turns false as soon as `Hide` runs, though the node stays active for the 0.2 s fade.
    return GetNode().IsActiveSelf() && UIBlocker::Find(this) != nullptr;
}

void HoverBubble::OnDestroy() {
    // `Hide` is not used here because it would start a new sequence on a dying node. The map entry
    // must go, since a later object at the same address would find this blocker as its own.
    Tween::KillTarget(*this);
    UIBlocker::Hide(this);
}

// ---- ButtonTweener

void ButtonTweener::SetUp() {
    // A press or `ChangeScale` may come before `Start`, so each calls this; a second pass would
    // record an already changed scale as the origin.
    if (setUp_) return;
    setUp_ = true;
    originScale = onUpScale = GetNode().LocalScale();
    // A button caught at almost no size, say 0.05, rests at 1 and presses to 0.94 instead of
    // staying tiny.
    if (originScale.x < 0.1f || originScale.y < 0.1f) onUpScale = glm::vec3(1);
    onDownScale = onUpScale * kPressRatio;
    Follow(GetComponent<host::controls::Button>());
}

void ButtonTweener::ChangeScale(float targetScale) {
    SetUp();
    // Taken from the origin, so calls don't add up: 1.2 twice gives 1.2, not 1.44.
    onUpScale = originScale * targetScale;
    GetNode().SetLocalScale(onUpScale);
    onDownScale = onUpScale * kPressRatio;
}

void ButtonTweener::Pressed() {
    SetUp();
    if (tweenDuration < std::numeric_limits<float>::min()) {
        GetNode().SetLocalScale(onDownScale);
        return;
    }
    GetNode().SetLocalScale(onUpScale);
    MoveTo(onDownScale);
}

void ButtonTweener::Released() {
    SetUp();
    if (tweenDuration < std::numeric_limits<float>::min()) {
        GetNode().SetLocalScale(onUpScale);
        return;
    }
    MoveTo(onUpScale);
}

// Buttons of one name share the tag, so pressing one finishes another's spring first.
void ButtonTweener::MoveTo(glm::vec3 target) {
    tweenTargetScale = target;
    if (internalTweenInProgress) Tween::CompleteId(GetNode().name);
    // Raised only after the earlier spring has been completed, because that spring's `OnKill`
    // lowers the same flag.
    internalTweenInProgress = true;
    (void)Tween::Scale(GetNode(), target, tweenDuration)
        .Ease(host::Ease::OutElastic, 1.2f, 0.15f)
        .Id(GetNode().name)
        .OnKill([self = host::Handle<ButtonTweener>(this)] {
            if (ButtonTweener* live = self.Get()) live->internalTweenInProgress = false;
        });
}

void ButtonTweener::OnDisable() {
    PressFollower::OnDisable();
    Tween::KillTarget(GetNode());
    internalTweenInProgress = false;
}

}  // namespace ui::ranking
