#pragma once
// What a fly-away flyer's piece view offers the flight that carries it (FlyAwayAnimator): the
// bounce on its start tile, its trail, and hiding its sprite so that only the trail fades out.
// The animator takes the view the factory makes for a FLY_AWAY_PIECE and flies nothing when that
// view does not implement this.

namespace custom::view {

class IFlyAwayPieceView {
  public:
    virtual ~IFlyAwayPieceView() = default;
    // The departure animation, played once as the flyer leaves its tile.
    virtual void AnimateDeparture() = 0;
    virtual void ShowTrail() = 0;
    virtual void HideTrail() = 0;
    // Hides the flyer itself; its trail stays until HideTrail.
    virtual void HideSprite() = 0;
};

}  // namespace custom::view
