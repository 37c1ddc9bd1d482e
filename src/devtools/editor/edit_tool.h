#pragma once
// The level editor's palette: one sample of every entity the configuration offers for placement,
// seven to a row as the configuration groups them. A click on a sample makes it the brush (the
// board paints it with the left button and erases its layer with the right); a click on the
// brush again puts it down, and so do a right click on a sample and Escape. Listeners hear of
// each click's choice; the range selection works only while no brush is chosen. The wheel over
// the palette scrolls its rows.

#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {
class IGameInitializer;
}
namespace kestrova::view {
class EntityView;
}

namespace devtools {

class EditTool : public host::Component {
  public:
    // The palette's rectangle on the page, the world node the samples stand under and the marker
    // of the chosen sample.
    host::Handle<host::Node> area;
    host::Handle<host::Node> content;
    host::Handle<host::Node> selectObj;
    float cellSize = 84;  // sample spacing, in the content's units

    void Initialize(kestrova::IGameInitializer& initializer);
    void CreateForPlacementEntities(kestrova::IGameInitializer& initializer);
    void ToggleEntity(kestrova::view::EntityView& sample);
    void SelectEntity(kestrova::view::EntityView& sample);
    void UnSelectEntity();
    kestrova::view::EntityView* GetCurrentEntityView() const { return current_.Get(); }
    bool IsSelectedEntity() const { return static_cast<bool>(current_); }
    // The sample under a screen pixel, or null.
    kestrova::view::EntityView* SampleAt(glm::vec2 pixel) const;
    const std::vector<host::Handle<kestrova::view::EntityView>>& Tools() const { return tools_; }
    // While a key combination is held the wheel belongs to the board, not to the rows.
    void SetScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    int FirstRow() const noexcept { return firstRow_; }
    void ScrollRows(int rows);

    // A click's choice: true with the chosen entity, false with none.
    host::Signal<bool, kestrova::Entity*> onSelectEntity;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    // Places the samples of the visible rows inside the area and hides the rest.
    void Layout();

    std::vector<host::Handle<kestrova::view::EntityView>> tools_;
    std::vector<int> slots_;  // each sample's place in the configuration's list
    host::Handle<kestrova::view::EntityView> current_;
    int firstRow_ = 0;
    bool scrollEnabled_ = true;
};

}  // namespace devtools
