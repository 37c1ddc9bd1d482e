#pragma once
// The outline of a board's irregular shape. After the board is built it walks every tile once,
// looks at which of the tile's eight neighbours are shown, and hangs pooled edge and corner
// pieces on the tile's view: outer corners and straight edges on shown tiles at the rim, inner
// corners on hidden tiles in a notch. Redraw replaces the outline; Abandon gives it back.

#include <vector>

#include "foundation/scene/asset_pool.h"
#include "host/core/handle.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"

namespace kestrova {
class IGameController;
}
namespace kestrova::view {
class PlayGameView;
}

namespace custom::view {

class BoardBounds : public host::Component {
  public:
    // The twelve pool items, one per piece.
    static const std::vector<const char*>& PieceNames();

    // The pieces placed by the last Redraw, in the order placed.
    const std::vector<host::Handle<host::render::SpriteRenderer>>& Sprites() const { return sprites_; }

    void Redraw(kestrova::IGameController& controller, kestrova::view::PlayGameView& view);
    // Every placed piece back to the pool (usable again from the next frame).
    void Abandon();

  protected:
    void OnDestroy() override { Abandon(); }

  private:
    void Add(const char* name, host::Node& tileView, glm::vec3 position, glm::vec3 scale);

    std::vector<host::Handle<host::render::SpriteRenderer>> sprites_;
    // The uses the pieces were taken for: a piece given back by someone else is not given back again.
    std::vector<host::Lease<foundation::Recycler>> leases_;
};

}  // namespace custom::view
