#pragma once
// A screen of the race or the star rush that its manager redraws (SendRedraw): views register
// while they show and leave before they go, and a redraw walks a snapshot of the list, so a view
// may leave while it is redrawn.

namespace game {

class CompetitiveView {
  public:
    virtual ~CompetitiveView() = default;
    virtual void Redraw() = 0;
};

}  // namespace game
