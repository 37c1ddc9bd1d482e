/*
 * Shows short messages in two ways. ToastMessageSystem keeps one label and restarts it for a new
 * message: Init finds or builds the nodes, and the ShowMessage calls end in one that resets them
 * and runs a tween sequence. ToastMessageAnim takes a node from a pool, resets it, lets it rise
 * and hands it back. Both reset before they animate, because the nodes still carry the state of
 * the last toast.
 */
#include "ui/toast/toast.h"

#include <algorithm>
#include <array>

#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/label.h"

namespace ui {

namespace {

// Indexed by the value of MessageType, so a new kind needs its text at the same position and a
// larger array size.
constexpr std::array<std::string_view, 11> kTexts = {
    "Your lives are full",
    "It will open at level {0}",
    "Go to the home page and get your reward!",
    "At least 3 characters needed!",
    "Invalid name. Please type another one.",
    "Invalid description. Please type another one.",
    "Network is unstable. Please try after a while.",
    "Name changed successfully",
    "You have to reach level {0} to increase required level limit.",
    "This user already joined another clan.",
    "This clan is full",
};

host::Ref<host::Node> FromPrefab(std::string_view name) {
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node =
        host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(name, nullptr, &errors);
    if (!node) host::LogError("Toast", "The toast \"{}\" does not load", name);
    return node;
}

}  // namespace

std::string_view MessageText(MessageType type) {
    // A negative value turns into a huge index, so the one test below catches it too and gives an
    // empty text.
    const auto index = static_cast<std::size_t>(type);
    return index < kTexts.size() ? kTexts[index] : std::string_view();
}

// ---- the one toast

void ToastMessageSystem::Init() {
    if (!messageText) {
        // No toast was placed in the scene: this one draws from the prefab, as a root canvas.
        if (host::Ref<host::Node> made = FromPrefab(kPrefab)) {
            auto& own = GetNode();
            auto& canvas = own.AddComponent<host::render::Canvas>();
            canvas.sortingOrder = made->GetComponent<host::render::Canvas>()->sortingOrder;
            own.EnsureRect();
            if (host::Node* message = made->Find("Message")) {
                // The message must move out before the instance is destroyed below, or it would go
                // with it.
                message->SetParent(&own, false);
                messageRoot = message;
                messageText = message->GetComponentInChildren<host::text::Label>(true);
            }
            made->DestroyImmediate();
        }
    }
    if (!messageRoot && messageText) messageRoot = &messageText->GetNode();
    // Read before FitToText first changes the height, as this is the least height the backing
    // returns to.
    if (messageRoot) baseHeight_ = messageRoot->EnsureRect().sizeDelta.y;
    // Hidden from the start, not at the first frame, so that a toast asked for at once shows.
    if (messageRoot) messageRoot->SetActive(false);
}

host::render::CanvasGroup& ToastMessageSystem::Group() {
    if (auto* group = messageRoot->GetComponent<host::render::CanvasGroup>()) return *group;
    auto& group = messageRoot->AddComponent<host::render::CanvasGroup>();
    group.blocksRaycasts = false;  // a toast never stands in the way of a tap
    return group;
}

void ToastMessageSystem::ShowMessage(MessageType type, std::string_view subMessage) {
    std::string text(MessageText(type));
    if (!subMessage.empty()) {
        // Replaces the three characters of the marker: level {0} with "12" becomes level 12.
        // Without a sub-message the marker stays in the text.
        if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, subMessage);
    }
    if (ToastMessageSystem* toast = Instance()) toast->ShowMessage(text, 0);
}

void ToastMessageSystem::ShowMessageAt(std::string_view message, const host::Node& anchor, float aboveUnits) {
    // Every screen canvas lays the same reference screen over the window, centred, so a height
    // from the centre of the anchor's outermost canvas is one from the toast's own.
    const host::Node* screen = nullptr;
    // Walks up to the root and keeps the last canvas met, which is the outermost. With none, the
    // height stays 0.
    for (const host::Node* at = &anchor; at; at = at->Parent())
        if (at->GetComponent<host::render::Canvas>()) screen = at;
    float height = 0;
    if (screen) height = screen->InverseTransformPoint(anchor.WorldPosition()).y;
    ShowMessage(message, height + aboveUnits);
}

void ToastMessageSystem::ShowMessage(std::string_view message, float endPosY, double hold) {
    if (!messageRoot || !messageText) {
        host::LogError("Toast", "The toast has no label to show \"{}\"", message);
        return;
    }
    host::Node& root = *messageRoot;
    root.SetActive(true);
    // Must come before the new sequence: the old one would otherwise go on moving the root and
    // hide it at its end, under the new message.
    host::Tween::KillId(kTweenId);  // the toast on screen stops where it is, without its end
    messageText->SetText(std::string(message));
    FitToText();
    // A stopped toast leaves its scale, position and alpha part way, so all are set again here.
    root.SetLocalScale(glm::vec3(0));
    root.EnsureRect().anchoredPosition = {0, endPosY - distance};
    messageText->SetColour({1, 1, 1, 1});
    auto& group = Group();
    group.alpha = 1;

    // The sequence runs on after this call and the nodes may be gone by then, so the callbacks
    // hold handles and test them.
    host::Handle<host::render::CanvasGroup> fading = &group;
    host::Handle<host::Node> shown = &root;
    host::Sequence sequence;
    // The steps follow one another: with the default duration and hold, 0.1 + 1 + 0.2 + 0.5 = 1.8
    // seconds.
    sequence.Append(host::Tween::Scale(root, 1.0f, 0.1).Ease(host::Ease::OutSine))
        .Append(host::Tween::AnchorMove(root, {0, endPosY}, duration).Ease(easeing))
        .AppendInterval(hold)
        .Append(host::Tween::Value(1.0f, 0.0f, 0.5, [fading](float alpha) {
                    if (fading) fading->alpha = alpha;
                }).Ease(host::Ease::Linear));
    // The id is what KillId looks for when the next message comes.
    sequence.Id(std::string(kTweenId)).Target(root).OnComplete([shown] {
        if (shown) shown->SetActive(false);
    });
}

void ToastMessageSystem::FitToText() {
    host::Node& root = *messageRoot;
    host::Node& label = messageText->GetNode();
    // Without a separate backing, or a height to start from, there is nothing to fit.
    if (&label == &root || baseHeight_ <= 0) return;
    // The label's box follows the backing's: laid out in a tall box the text keeps its own size,
    // and the backing takes that height, a little room for the last line's descent and its margin.
    constexpr float kDescent = 12;
    auto& rect = root.EnsureRect();
    const float margin = rect.sizeDelta.y - label.LocalRect().size.y;
    rect.sizeDelta.y = baseHeight_ * 4;
    const float textHeight = messageText->Layout().size.y;
    // With a base height of 60 and a margin of 20, a text 70 high gives 70 + 20 + 12 = 102, while
    // one 24 high gives 56 and stays at 60.
    rect.sizeDelta.y = std::max(baseHeight_, textHeight + margin + kDescent);
}

// ---- the pooled toast

ToastMessageAnim* ToastMessageAnim::Show(std::string_view message, host::Node* parent) {
    // The pool is registered at the first toast; later calls find it there.
    if (!foundation::Pool::Contains(kItemName)) {
        foundation::Pool::RegisterPool(
            kItemName, foundation::PoolTemplate{std::string(kItemName), []() -> host::Ref<host::Node> {
                                                    host::Ref<host::Node> node = FromPrefab(kPrefab);
                                                    if (!node) return node;
                                                    // The component is added and its handles are set
                                                    // when the pool makes a node, so a reused node has
                                                    // them already.
                                                    auto& item = node->AddComponent<ToastMessageAnim>();
                                                    item.scaleRoot = node->Find("ScaleRoot");
                                                    item.messageText =
                                                        node->GetComponentInChildren<host::text::Label>(true);
                                                    return node;
                                                }});
    }
    auto* item = foundation::Pool::GetItem<ToastMessageAnim>(kItemName, parent);
    if (!item) return nullptr;
    item->Initialize(message);
    item->StartRoutine(item->Animate());
    return item;
}

void ToastMessageAnim::Initialize(std::string_view message) {
    auto& node = GetNode();
    node.SetLocalPosition(glm::vec3(0));
    node.SetLocalScale(glm::vec3(1));
    if (messageText) messageText->SetText(std::string(message));
    if (scaleRoot) {
        // The last run left this node raised and at full size.
        scaleRoot->SetLocalScale(glm::vec3(0));
        scaleRoot->SetLocalPosition(glm::vec3(0));
    }
    node.SetActive(true);
}

host::Task<> ToastMessageAnim::Animate() {
    if (scaleRoot) {
        host::Sequence sequence;
        // The move is relative and starts from 0, so it ends 50 up after one second; the joined
        // scale starts with it and is done at 0.2.
        sequence.Append(host::Tween::LocalMove(*scaleRoot, {0, 50, 0}, 1.0).Relative())
            .Join(host::Tween::Scale(*scaleRoot, 1.0f, 0.2));
        sequence.Target(*this);
        co_await sequence;
    }
    // The wait may end after the component has gone or its node was switched off, and then there
    // is nothing to hand back.
    if (!IsExpired() && GetNode().IsActiveInHierarchy()) Abandon();
}

void ToastMessageAnim::Abandon() {
    foundation::Pool::AbandonImmediate(GetNode());
}

void ToastMessageAnim::OnDisable() {
    // Finds the sequence by the target set in Animate, so that it does not go on moving a node
    // that is switched off.
    host::Tween::KillTarget(*this);
}

}  // namespace ui
