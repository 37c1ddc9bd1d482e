#pragma once
// The game's two global settings of its own: when creators drop a treasure (a sinker) and which
// kind, and the normal-piece setting under the game's name.

#include "kestrova/model/settings/global_settings.h"

namespace custom {

// Treasure falls only while some treasure mission still needs more than the board holds. Then the
// count rules of the spawn setting apply, without its rate limit and without a random draw, and the
// creator drops a copy of the kind the neediest treasure mission asks for.
class CustomTreasureSpawnGlobalSetting : public kestrova::SpawnPieceGlobalSetting {
  public:
    CustomTreasureSpawnGlobalSetting(kestrova::IGameInitializer& initializer,
                                     host::Ref<kestrova::Entity> treasure)
        : SpawnPieceGlobalSetting(initializer, std::move(treasure)) {}

    bool Exclusive() const override { return false; }
    host::Ref<kestrova::GlobalSetting> Clone() const override { return CopyOf(*this); }
    bool CanSpawn(kestrova::IPlayGameController& controller) override;
    host::Ref<kestrova::Entity> Spawn(kestrova::IPlayGameController& controller) override;
    // What Spawn makes is a treasure mission's entity: a big sinker where a mission asks for one.
    bool MaySpawnMultiTilePieces(kestrova::IPlayGameController& controller) const override;

    // The entities on the board equal to `entity` (same kind and display type), each multi-tile
    // one once. Unlike the spawn setting's count it tells a small sinker from a big one.
    static int CountOnBoard(kestrova::IGameController& controller, const kestrova::Entity& entity);
};

class CustomNormalPieceGlobalSetting : public kestrova::NormalPieceGlobalSetting {
  public:
    using NormalPieceGlobalSetting::NormalPieceGlobalSetting;
    host::Ref<kestrova::GlobalSetting> Clone() const override { return CopyOf(*this); }
};

}  // namespace custom
