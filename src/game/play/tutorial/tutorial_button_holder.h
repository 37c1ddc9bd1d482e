#pragma once
// A target that the main page's tutorial can point at: it registers with
// MainPageTutorialHelper while it is active (page_tutorial.h).

#include <functional>
#include <string>

namespace host {
class Node;
}

namespace game {

// What a tutorial mask points at.
class ITutorialButtonHolder {
  public:
    enum class T_Page { NONE = 0, MAIN = 1 };
    virtual ~ITutorialButtonHolder() = default;
    virtual T_Page PageType() const = 0;
    virtual std::string typeName() const = 0;
    // The rectangle to highlight.
    virtual host::Node* ButtonTransform() = 0;
    // The target's own click, or none.
    virtual std::function<void()> OnClickTutorialButton() = 0;
};

}  // namespace game
