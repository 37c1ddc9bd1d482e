/*
 * Fills a tile with a special piece chosen by stored weight. The constructor lists the game's
 * special pieces with weight 0; OnCreateAfterLoad then ties stored weights to entities and settles
 * inert_, which CreatePiece consults before drawing. Pick only selects a prototype, and
 * CreatePiece clones it, runs its creation hook and starts a detached creation on the tile.
 */
#include "kestrova/entities/pieces/special_piece_panel.h"

#include <cstdint>
#include <limits>

#include "host/core/log.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// The weights' total, or -1 when a weight is negative or the total does not fit a draw.
std::int64_t TotalWeight(const MysteryParameter& mp) {
    // Summed in 64 bits so the limit can be tested after adding: two weights of 2000000000 make
    // 4000000000, which yields -1 instead of wrapping.
    std::int64_t sum = 0;
    for (const auto& entry : mp.generatableEntities) {
        if (entry.probability < 0) return -1;
        sum += entry.probability;
    }
    return sum <= std::numeric_limits<std::int32_t>::max() ? sum : -1;
}

}  // namespace

CreateSpecialPiecePanel::CreateSpecialPiecePanel(IGameInitializer& initializer)
    : EntityWithParameter(EntityIndex::CREATE_SPECIAL_PIECE_PANEL) {
    rules_.preventMove = true;
    rules_.preventSpread = true;
    rules_.canPlacePiece = false;
    layer_ = Layer::PANEL;
    auto& entries = MakeParameter().generatableEntities;
    for (const auto& detail : initializer.SpecialPieceEntities())
        entries.emplace_back(detail.entity, 0);
}

void CreateSpecialPiecePanel::OnCreateAfterLoad(IGameController& controller, Tile& tile) {
    auto& entries = Required().generatableEntities;
    const auto& pieces = controller.Initializer().SpecialPieceEntities();
    // Fewer weights than pieces is accepted: 3 weights for 5 pieces bind the first three. The size
    // test also keeps pieces[i] in range below.
    inert_ = entries.empty() || entries.size() > pieces.size() || TotalWeight(Required()) < 0;
    for (std::size_t i = 0; !inert_ && i < entries.size(); ++i) {
        entries[i].SetEntity(pieces[i].entity);
        // A missing piece ends the loop, leaving later entries unbound; CreatePiece does not draw
        // from an inert panel.
        inert_ = !pieces[i].entity;
    }
    if (inert_)
        host::LogError("kestrova",
                       "special-piece panel at ({}, {}): {} stored weights for {} special pieces, or a "
                       "weight below 0 or too large",
                       tile.X(), tile.Y(), entries.size(), pieces.size());
}

void CreateSpecialPiecePanel::InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) {
    if (!tile.HasLayer(Layer::PIECE)) CreatePiece(controller, tile);
}

host::Ref<Entity> CreateSpecialPiecePanel::Pick(IPlayGameController& controller, const MysteryParameter& mp) {
    const auto& entries = mp.generatableEntities;
    const std::int64_t sum = TotalWeight(mp);
    if (entries.empty() || sum < 0) return {};
    // Weights 3, 0, 5 sum to 8. A draw of 3 passes the first two entries, whose running total is
    // 3, and takes the third at 8. The strict comparison keeps a zero weight from winning here.
    const int r = controller.Random().Next(0, static_cast<std::int32_t>(sum));
    int running = 0;
    for (const auto& entry : entries) {
        running += entry.probability;
        if (running > r) return entry.GetEntity();
    }
    const int index = controller.Random().Next(0, static_cast<int>(entries.size()));
    return entries[static_cast<std::size_t>(index)].GetEntity();
}

// Does not test whether the tile is free; that is left to the caller.
void CreateSpecialPiecePanel::CreatePiece(IPlayGameController& controller, Tile& tile) {
    if (inert_ || !GetParameter()) return;
    host::Ref<Entity> picked = Pick(controller, *GetParameter());
    if (!picked) return;
    host::Ref<Entity> piece = picked->Clone();
    piece->OnCreateInGame(controller, tile);
    if (auto create = released::CreateEntity(piece)) RunDetached(controller, create, tile);
}

}  // namespace kestrova
