#pragma once
// Which tiles a rainbow merged with a line or bomb piece turns into specials: the normal pieces of
// the colour, also those whose matching is prevented (the ability hits those instead), never a
// chameleon and never a tile a flying piece is heading for.

#include "kestrova/abilities/rainbow_abilities.h"

namespace custom {

class CustomRainbowConvertStrategy final : public kestrova::DefaultRainbowConvertStrategy {
  public:
    bool HasConvertTargetEntity(const kestrova::Tile& tile) override;
    // Nullopt for a colour below 0; else the playing tiles in board order.
    std::optional<kestrova::TileList> GetAffectedTilesForConvert(kestrova::IPlayGameController& controller,
                                                                 kestrova::ColorIndex color) override;
};

}  // namespace custom
