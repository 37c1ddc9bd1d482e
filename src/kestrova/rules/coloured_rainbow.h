#pragma once
// The rainbow piece of tap-a-group play: it carries the colour of the group that made it, matches
// alone when tapped, and its effect hits the pieces of that colour.

#include "kestrova/abilities/rainbow_abilities.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

class ColoredRainbowPiece : public Coloured<SpecialPiece<ColorParameter>> {
  public:
    explicit ColoredRainbowPiece(ColorIndex color) : Coloured(EntityIndex::RAINBOW_PIECE, color) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

// A rainbow aimed at one colour instead of a drawn one.
class RainbowTargetColorAbility final : public RainbowRandomAbility {
  public:
    RainbowTargetColorAbility(ColorIndex colorIndex, bool splashOnActivatedTile)
        : RainbowRandomAbility(splashOnActivatedTile), colorIndex(colorIndex) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<ColorIndex> PickColor(const TileList&, IPlayGameController&) override { return colorIndex; }

    const ColorIndex colorIndex;
};

}  // namespace kestrova
