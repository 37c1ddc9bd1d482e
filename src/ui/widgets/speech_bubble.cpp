/*
 * Keeps a list of the active bubbles and one of the active obstacles for the app, and moves a
 * bubble to the first of its places where its full-size box is clear. Enabling adds a component to
 * its list; disabling and destroying both remove it, so the plain pointers do not outlive their
 * components. PlaceClear tests only against what is listed and where it stands at that moment, so
 * the order in which bubbles are placed decides which one gives way.
 */
#include "ui/widgets/speech_bubble.h"

#include <algorithm>
#include <optional>

#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace ui {
namespace {

// The bubbles up in the app and the obstacles active in it, each in the order they came up.
struct ShownSpeechBubbles {
    std::vector<SpeechBubble*> bubbles;
    std::vector<BubbleObstacle*> obstacles;

    static ShownSpeechBubbles& Get() { return host::App::Get().Service<ShownSpeechBubbles>(); }
    // None once the app has let go of it (a bubble that goes with the app).
    static ShownSpeechBubbles* Find() {
        return host::App::Exists() ? host::App::Get().FindService<ShownSpeechBubbles>() : nullptr;
    }
};

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Strict comparisons, so boxes that merely touch do not overlap: 0..10 and 10..20 are clear of
// each other.
bool Overlaps(const host::Rect& a, const host::Rect& b) {
    return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
}

bool Inside(const host::Rect& inner, const host::Rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.Max().x <= outer.Max().x &&
           inner.Max().y <= outer.Max().y;
}

// The world rectangle spanned by `rect` (in the space of `matrix`).
host::Rect Spanned(const glm::mat4& matrix, const host::Rect& rect) {
    const glm::vec4 low = matrix * glm::vec4(rect.min, 0, 1);
    const glm::vec4 high = matrix * glm::vec4(rect.Max(), 0, 1);
    // A negative scale swaps the corners; sorting them keeps the size positive.
    const glm::vec2 min(std::min(low.x, high.x), std::min(low.y, high.y));
    const glm::vec2 max(std::max(low.x, high.x), std::max(low.y, high.y));
    return {min, max - min};
}

// The rectangle of the canvas the bubble is drawn on: the nearest canvas above it.
std::optional<host::Rect> CanvasBox(const host::Node& node) {
    // Starts at the parent, so a canvas on the bubble's own node is not considered.
    for (const host::Node* at = node.Parent(); at; at = at->Parent())
        if (at->rect && at->GetComponent<host::render::Canvas>())
            return Spanned(at->WorldMatrix(), at->LocalRect());
    return std::nullopt;
}

}  // namespace

host::Rect FullSizeWorldBox(const host::Node& node) {
    host::Placement placement = node.LocalPlacement();
    // Only the node's own scale is replaced. A node 100 wide, scaled to 0.2 under a parent scaled
    // to 2, measures 200.
    placement.scale = glm::vec3(1);
    const glm::mat4 parent = node.Parent() ? node.Parent()->WorldMatrix() : glm::mat4(1);
    return Spanned(parent * placement.Matrix(), node.LocalRect());
}

std::vector<SpeechBubble*> SpeechBubble::Shown() {
    // Returns a copy of the list, so bubbles may come and go while a caller walks it.
    const auto* shown = ShownSpeechBubbles::Find();
    return shown ? shown->bubbles : std::vector<SpeechBubble*>();
}

host::Rect SpeechBubble::WorldBox() const {
    return FullSizeWorldBox(GetNode());
}

int SpeechBubble::PlaceClear() {
    host::Node& node = GetNode();
    if (places.empty() || !node.rect) return -1;
    const std::optional<host::Rect> canvas = CanvasBox(node);
    // Measures the node where it stands, so a candidate position must be written to the node
    // before each call. Without a canvas above, the bounds test is left out.
    const auto clear = [&] {
        const host::Rect box = WorldBox();
        if (canvas && !Inside(box, *canvas)) return false;
        const std::vector<SpeechBubble*> shown = Shown();
        const std::vector<BubbleObstacle*> obstacles = BubbleObstacle::Active();
        return std::none_of(shown.begin(), shown.end(),
                            [&](const SpeechBubble* other) {
                                // The bubble itself may already be listed and would otherwise
                                // block each of its places.
                                return other != this && Overlaps(box, other->WorldBox());
                            }) &&
               std::none_of(obstacles.begin(), obstacles.end(), [&](const BubbleObstacle* obstacle) {
                   return Overlaps(box, FullSizeWorldBox(obstacle->GetNode()));
               });
    };
    // Stays 0 when no place is clear. The loop has then left the node at the last place, which is
    // why the position is written again below.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        node.rect->anchoredPosition = places[i].anchoredPosition;
        if (clear()) {
            chosen = i;
            break;
        }
    }
    const Place& place = places[chosen];
    node.rect->anchoredPosition = place.anchoredPosition;
    auto* image = node.GetComponent<host::render::UiImage>();
    // A place without a sprite name, or with one the library does not find, leaves the image as it
    // is.
    if (image && !place.sprite.empty())
        if (const host::render::Sprite* sprite =
                host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites().Find(place.sprite))
            image->sprite = sprite;
    // 0 can mean that the first place was clear or that none was.
    return static_cast<int>(chosen);
}

void SpeechBubble::OnEnable() {
    AddOnce(ShownSpeechBubbles::Get().bubbles, this);
}

void SpeechBubble::OnDisable() {
    // Erasing an absent pointer does nothing, so OnDestroy may repeat this after a disable.
    if (auto* shown = ShownSpeechBubbles::Find()) std::erase(shown->bubbles, this);
}

std::vector<BubbleObstacle*> BubbleObstacle::Active() {
    const auto* shown = ShownSpeechBubbles::Find();
    return shown ? shown->obstacles : std::vector<BubbleObstacle*>();
}

void BubbleObstacle::OnEnable() {
    AddOnce(ShownSpeechBubbles::Get().obstacles, this);
}

void BubbleObstacle::OnDisable() {
    if (auto* shown = ShownSpeechBubbles::Find()) std::erase(shown->obstacles, this);
}

}  // namespace ui
