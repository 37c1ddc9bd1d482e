#pragma once
// Selecting tiles on the editor's board and copying their whole contents elsewhere, while no
// palette brush is chosen. A click makes a tile the cursor (red); Shift with a click or the
// arrows selects the rectangle from the cursor; Control with a click adds or takes out single
// tiles (yellow). Control + C copies the selection (its borders blink) and makes the cursor the
// paste target; a click or the arrows move the target; Control + V pastes, as one undoable step,
// every copied tile's entities onto the tile at the same offset from the target, replacing all
// it held. Escape drops the copy, and then the selection.

#include <any>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/views.h"
#include "kestrova_view/board/tile_debug_view.h"

namespace devtools {

class EditGameView;

class EditGameViewCopyAndPasteHandler : public host::Component {
  public:
    struct CopiedTile {
        glm::ivec2 offset{0, 0};  // from the cursor
        kestrova::EntityList entities;
    };
    using Copied = std::vector<CopiedTile>;

    static constexpr glm::vec4 kCursorColour{1, 0, 0, 1};
    static constexpr glm::vec4 kSelectedColour{1, 0.92156863f, 0.015686275f, 1};

    kestrova::Tile* Cursor() const { return cursor_.Get(); }
    kestrova::Tile* TempCursor() const { return tempCursor_.Get(); }
    const kestrova::TileList& Selected() const { return selected_; }
    bool AnySelected() const { return static_cast<bool>(cursor_); }

    // The copy and paste steps that the clipboard runs.
    std::any Copy();
    void Paste(const std::any& copied);

    void SetTileAsCursor(kestrova::Tile& tile);
    void UnsetCursor();
    void SetTileAsTempCursor(kestrova::Tile& tile);
    void UnsetTempCursor();
    void SelectTileRangeFromCursor(kestrova::Tile& tile);
    kestrova::TileList GetTilesRange(const kestrova::Tile& tile) const;
    void UnSelectAll();
    void OnSelectEntity(bool isSelect, kestrova::Entity* entity);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    EditGameView* View() const;
    kestrova::view::ITileDebugView* DebugOf(const kestrova::Tile& tile) const;
    void Mark(const kestrova::Tile& tile, bool cursor);
    void ResetMark(const kestrova::Tile& tile);
    void Click(kestrova::Tile& tile);
    void SetBlinking(bool blinking);
    bool Copying() const;

    host::Ref<kestrova::Tile> cursor_;
    host::Ref<kestrova::Tile> tempCursor_;
    kestrova::TileList selected_;
    host::Subscription toolEvents_;
};

}  // namespace devtools
