#pragma once
// Fills a new, empty level of a chosen size for the editor: random-colour pieces under a top row
// of hidden creators, 30 moves, a red-piece goal of 100 and the first four colours in play.

#include "kestrova/contracts/interaction.h"

namespace custom {

class CustomLevelInitializer : public kestrova::ILevelInitializer {
  public:
    void LoadDefaultLevel(kestrova::IGameController& controller, int width, int height) override;
    host::Ref<kestrova::Tile> CreateDefaultTileData(kestrova::IGameController& controller, bool makeCreator,
                                                    int x, int y) override;
};

}  // namespace custom
