#pragma once
// Speech bubbles that share a screen keep clear of each other.
//
// - `SpeechBubble` marks a bubble's node. While the node is active the bubble is one of
//   `Shown()`, at its full size whatever its scale, so a bubble still popping in counts as the
//   room it will take.
// - A bubble that may move is given its places in the layout: anchored positions, each with the
//   sprite that turns its tail towards its owner from there. `PlaceClear` puts it at the first
//   of them at which it covers no other shown bubble and no active `BubbleObstacle` and stays
//   inside its canvas (the first place when none does). Its owner calls it as the bubble comes
//   up, before the pop-in; a bubble without places stays where the layout put it.
// - `BubbleObstacle` marks a panel that the movable bubbles keep clear of while it is active (a
//   banner their places reach over), at its full size like a bubble.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace ui {

// The rectangle of `node` in world space at its full size (y up), whatever its own scale.
host::Rect FullSizeWorldBox(const host::Node& node);

class SpeechBubble : public host::Component {
  public:
    struct Place {
        glm::vec2 anchoredPosition{0};
        std::string sprite;  // empty: the image's sprite stays
    };
    std::vector<Place> places;

    // The active bubbles, in the order they came up.
    static std::vector<SpeechBubble*> Shown();
    // The bubble's rectangle in world space at its full size (y up).
    host::Rect WorldBox() const;
    // The index of the place taken, or -1 for a bubble without places.
    int PlaceClear();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { OnDisable(); }
};

class BubbleObstacle : public host::Component {
  public:
    // The active obstacles, in the order they came up.
    static std::vector<BubbleObstacle*> Active();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { OnDisable(); }
};

}  // namespace ui
