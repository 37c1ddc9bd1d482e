#include "kestrova/rules/steps/conveyor_step.h"

#include <algorithm>

#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

bool CanConveyor(const Tile* tile) {
    return tile && !tile->IsLocked() && tile->CanMoveOnConveyor();
}

bool IsEnd(const Tile& tile) {
    return tile.Conveyor() && tile.Conveyor()->Type() == PathType::END;
}

// Each tile receives what rode on the tile before it; the last BEGIN tile receives what rode on the
// first END tile.
void MoveChain(IGameController& controller, const TileList& chain) {
    const EntityList carried = chain.front()->DetachCanMoveOnConveyorEntities();
    for (std::size_t j = 0; j < chain.size(); ++j) {
        const EntityList incoming =
            j + 1 < chain.size() ? chain[j + 1]->DetachCanMoveOnConveyorEntities() : carried;
        for (const auto& entity : incoming) {
            if (auto* rect = dynamic_cast<IRect*>(entity.Get())) {
                rect->SetX(chain[j]->X());
                rect->SetY(chain[j]->Y());
            }
        }
        chain[j]->AddOrUpdateEntities(incoming);
        chain[j]->Lock();
    }
}

}  // namespace

bool ConveyorStep::IsValidForStep(const Tile& tile) const {
    return tile.Conveyor() != nullptr;
}

host::Task<StepResult> ConveyorStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (timePaused) co_return StepResult::FINISHED;
    TileList ends;
    for (const auto& tile : controller.Tiles())
        if (tile && IsEnd(*tile)) ends.push_back(tile);
    if (ends.empty()) co_return StepResult::FINISHED;

    // Every end tile starts or joins one chain at most, so no belt is skipped and none moves twice.
    std::vector<bool> visited(ends.size(), false);
    const std::size_t walkLimit = controller.Tiles().size();
    std::vector<TileList> moved;
    for (std::size_t position = 0; position < ends.size(); ++position) {
        if (visited[position]) continue;
        visited[position] = true;
        const int target = ends[position]->Conveyor()->TargetIndex();
        Tile* current = ends[position].Get();
        TileList chain;
        bool complete = false;
        while (true) {
            // A missing tile, a tile without a belt, a tile that may not ride and a walk that goes
            // round without a beginning all block the chain.
            if (!CanConveyor(current) || !current->Conveyor() || chain.size() >= walkLimit ||
                std::find(chain.begin(), chain.end(), current) != chain.end())
                break;
            chain.push_back(host::RefOf(current));
            if (current->Conveyor()->Type() != PathType::BEGIN) {
                current = current->PrevConveyorTile();
                continue;
            }
            const int source = current->Conveyor()->TargetIndex();
            if (source == target || source == 0 || target == 0) {
                complete = true;
                break;
            }
            std::size_t feeding = ends.size();
            for (std::size_t k = 0; k < ends.size(); ++k) {
                if (ends[k]->Conveyor()->TargetIndex() == source) {
                    feeding = k;
                    break;
                }
            }
            if (feeding == ends.size()) {
                host::LogError("kestrova", "Conveyor Not Found: {}", source);
                break;
            }
            if (visited[feeding]) break;  // that belt already had its turn
            visited[feeding] = true;
            current = ends[feeding].Get();
        }
        if (!complete || chain.empty()) continue;
        MoveChain(controller, chain);
        moved.push_back(std::move(chain));
    }

    // Released also when the level is torn down during the animation.
    struct Release {
        std::vector<TileList>& chains;
        ~Release() {
            for (const auto& chain : chains)
                for (const auto& tile : chain)
                    tile->Unlock();
        }
    } release{moved};
    if (auto* view = controller.View()) co_await view->OnConveyor(moved);
    co_return StepResult::WAIT_UPDATE;
}

}  // namespace kestrova
