#include "kestrova/entities/pieces/special_piece_panel.h"

#include "host/core/log.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"

namespace kestrova {

CreateSpecialPiecePanel::CreateSpecialPiecePanel(IGameInitializer& initializer)
    : EntityWithParameter(EntityIndex::CREATE_SPECIAL_PIECE_PANEL) {
    layer_ = Layer::PANEL;
    auto& entries = MakeParameter().generatableEntities;
    for (const auto& detail : initializer.SpecialPieceEntities())
        entries.emplace_back(detail.entity, 0);
}

void CreateSpecialPiecePanel::OnCreateAfterLoad(IGameController& controller, Tile& tile) {
    auto& entries = Required().generatableEntities;
    const auto& pieces = controller.Initializer().SpecialPieceEntities();
    inert_ = entries.empty() || entries.size() > pieces.size();
    for (std::size_t i = 0; !inert_ && i < entries.size(); ++i) {
        entries[i].SetEntity(pieces[i].entity);
        inert_ = !pieces[i].entity;
    }
    if (inert_)
        host::LogError("kestrova", "special-piece panel at ({}, {}): {} stored weights for {} special pieces",
                       tile.x, tile.y, entries.size(), pieces.size());
}

void CreateSpecialPiecePanel::InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) {
    if (!tile.HasLayer(Layer::PIECE)) CreatePiece(controller, tile);
}

host::Ref<Entity> CreateSpecialPiecePanel::Pick(IPlayGameController& controller, const MysteryParameter& mp) {
    const auto& entries = mp.generatableEntities;
    if (entries.empty()) return {};
    int sum = 0;
    for (const auto& entry : entries)
        sum += entry.probability;
    const int r = controller.Random().Next(0, sum);
    int running = 0;
    for (const auto& entry : entries) {
        running += entry.probability;
        if (running > r) return entry.GetEntity();
    }
    const int index = controller.Random().Next(0, static_cast<int>(entries.size()));
    return entries[static_cast<std::size_t>(index)].GetEntity();
}

void CreateSpecialPiecePanel::CreatePiece(IPlayGameController& controller, Tile& tile) {
    if (inert_ || !GetParameter()) return;
    host::Ref<Entity> picked = Pick(controller, *GetParameter());
    if (!picked) return;
    host::Ref<Entity> piece = picked->Clone();
    piece->OnCreateInGame(controller, tile);
    if (auto create = released::CreateEntity(piece)) RunDetached(controller, create, tile);
}

}  // namespace kestrova
