#pragma once
// Board input: turns the polled pointer into selections of scene objects. A press on an object
// released without being dragged onto another selects it (a tap); a press dragged onto a second
// object selects the pair (a swipe). The owner polls Update once a frame; a finished gesture is
// answered with the touch's id and its objects, which the owner maps back to tiles (a tile view
// is named by its tile number and lies on the collider layer "TileView").
//
// The selection of a touch id stays until the owner calls RemoveTouchInfo, also after a report:
// the engine re-uses finger ids, so an owner that never removes a list starts the next gesture of
// that finger with the old selection. A list of more than two objects is never reported. A
// cancelled touch (its press was spent on the interface) takes its selection with it.

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/scene/node.h"
#include "kestrova_view/input/pointer_input.h"

namespace kestrova::view {

// Every collider layer a ray reaches unless told otherwise.
inline constexpr int kDefaultRaycastLayers = ~0;

struct RaycastHit2D {
    host::Handle<host::Node> node;  // the object of the collider hit; empty for no hit
    glm::vec2 point{0, 0};          // world
    explicit operator bool() const noexcept { return static_cast<bool>(node); }
};

struct TouchData {
    TouchData(std::string id, std::vector<host::Handle<host::Node>> objects)
        : TouchId(std::move(id)), SelectedObjects(std::move(objects)) {}
    std::string TouchId;
    std::vector<host::Handle<host::Node>> SelectedObjects;  // a copy, in selection order
};

// The topmost active collider on the given layers under a world point, in the loaded scenes.
RaycastHit2D RaycastWorld(glm::vec2 world, int layerMask);
// A screen pixel (y down) in world space, through the main camera of the current screen.
glm::vec2 ScreenToWorldPoint(glm::vec2 screen);

class InputHandler {
  public:
    // Reads the app's pointer frame.
    InputHandler();
    explicit InputHandler(const IPointerInput& input) : input_(&input) {}
    virtual ~InputHandler() = default;

    virtual std::optional<TouchData> Update() = 0;

    // The level editor's popup; while it answers true every handler does nothing. Empty: there
    // is no editor.
    std::function<bool()> isEditorPopupOpen;

    RaycastHit2D Raycast(glm::vec3 screenPosition) const;
    void AddObject(const std::string& touchId, const host::Handle<host::Node>& go);
    void RemoveObject(const std::string& touchId, const host::Handle<host::Node>& go);
    bool HasObject(const std::string& touchId, const host::Handle<host::Node>& go) const;
    int GetSelectedObjectCount(const std::string& touchId) const;
    void RemoveSelectObject(const std::string& touchId, int i);
    void RemoveTouchInfo(const std::string& touchId);
    void SaveLastTouchId(const std::string& touchId) { savedTouchId = touchId; }

  protected:
    bool EditorPopupOpen() const { return isEditorPopupOpen && isEditorPopupOpen(); }
    // Adds the hit object to the id's list, or takes it out when it is there already.
    void Toggle(const std::string& touchId, const RaycastHit2D& hit);
    // The saved id when there is one, else `own`; the saved id is used up.
    std::string TakeTouchId(const std::string& own);
    std::optional<TouchData> ReportWhen(const std::string& touchId, int count) const;
    const IPointerInput& Input() const { return *input_; }

    std::map<std::string, std::vector<host::Handle<host::Node>>> touchInfos;
    std::string savedTouchId;

  private:
    const IPointerInput* input_;
};

// The first touch only.
class SingleTouch : public InputHandler {
  public:
    using InputHandler::InputHandler;
    std::optional<TouchData> Update() override;
};

// Every touch, each with its own selection.
class MultiTouch : public InputHandler {
  public:
    using InputHandler::InputHandler;
    std::optional<TouchData> Update() override;
};

// The mouse's left button, under one fixed id.
class EditorTouch : public InputHandler {
  public:
    static constexpr const char* TOUCH_ID = "editor_touch_1";
    using InputHandler::InputHandler;
    std::optional<TouchData> Update() override;
};

// The level editor's pointer test: the object under the pointer on one collider layer, or no
// value when the pointer lies outside the rectangle of `worldCorners` (lower left at [0], upper
// right at [2]; the edges count as inside).
struct RaycastUtility {
    static std::optional<RaycastHit2D> GetRaycastHit(const IPointerInput& input,
                                                     const std::vector<glm::vec3>* worldCorners, int layer);
};

}  // namespace kestrova::view
