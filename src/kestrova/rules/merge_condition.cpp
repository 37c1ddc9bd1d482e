/*
 * Turns a pair of special pieces into one merge effect. Generate looks up the kinds of the two
 * pieces in the initializer's table, clones the first row that names both, fills the clone's tile
 * lists and prepares its effect. Execute then works on that clone alone: it may clear the pieces,
 * carries a spread across the pair and starts the effect. Table rows serve as shared templates, so
 * whatever belongs to a single merge must be written to the clone. MergeKinds condenses the same
 * table into a set of kinds for quick lookups.
 */
#include "kestrova/rules/merge_condition.h"

#include <fmt/format.h>

#include <cassert>

#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/tile.h"

namespace kestrova {

MergeCondition::MergeCondition(EntityIndex entityIndex1, EntityIndex entityIndex2,
                               host::Ref<Ability> mergeAbility, bool removePiece, bool swapOnMerge,
                               int hintPriority)
    : entityIndex1(entityIndex1),
      entityIndex2(entityIndex2),
      mergeAbility(std::move(mergeAbility)),
      removePiece(removePiece),
      swapOnMerge(swapOnMerge),
      hintPriority(hintPriority) {}

// A generated copy owns its own clone of the effect.
MergeCondition::MergeCondition(const MergeCondition& other)
    : IInteraction(),
      entityIndex1(other.entityIndex1),
      entityIndex2(other.entityIndex2),
      mergeAbility(other.mergeAbility ? other.mergeAbility->Clone() : host::Ref<Ability>()),
      removePiece(other.removePiece),
      swapOnMerge(other.swapOnMerge),
      mergeParameter(other.mergeParameter),
      mergeTiles(other.mergeTiles),
      hintPriority(other.hintPriority),
      inputTiles(other.inputTiles) {}

// The copy constructor is protected, so copies are made through here; a derived row can override
// this to keep its type through Generate.
host::Ref<MergeCondition> MergeCondition::Clone() const {
    return host::Ref<MergeCondition>(new MergeCondition(*this));
}

bool MergeCondition::CanMerge(EntityIndex a, EntityIndex b) const {
    return (a == entityIndex1 && b == entityIndex2) || (a == entityIndex2 && b == entityIndex1);
}

MergeKinds::MergeKinds(IPlayGameController& controller) {
    for (const auto& row : controller.Initializer().MergeConditions()) {
        if (!row) continue;
        for (EntityIndex index : {row->entityIndex1, row->entityIndex2}) {
            // Asked while the set is still being filled, so a kind named by several rows is stored
            // once.
            if (Contains(index)) continue;
            // Kind 5 sets bit 5 of low_ (value 32); kind 64 or a negative one goes to others_.
            if (const int at = ToInt(index); at >= 0 && at < kBits)
                low_ |= std::uint64_t{1} << at;
            else
                others_.push_back(index);
        }
    }
}

Tile* MergeCondition::GetTileByEntityIndex(EntityIndex index, const TileList& tiles) {
    for (const auto& tile : tiles)
        if (tile && tile->HasEntity(index)) return tile.Get();
    return nullptr;
}

host::Ref<MergeCondition> MergeCondition::Generate(IPlayGameController& controller, Tile* a, Tile* b,
                                                   Tile* newTarget) {
    if (!a || !b || !a->Piece() || !b->Piece()) return {};
    const EntityIndex ia = a->Piece()->Index();
    const EntityIndex ib = b->Piece()->Index();
    const MergeCondition* row = nullptr;
    // The pair matches in either order and the first matching row wins, so table order decides
    // between rows that name the same two kinds.
    for (const auto& candidate : controller.Initializer().MergeConditions()) {
        if (!candidate) continue;
        if ((ia == candidate->entityIndex1 && ib == candidate->entityIndex2) ||
            (ib == candidate->entityIndex1 && ia == candidate->entityIndex2)) {
            row = candidate.Get();
            break;
        }
    }
    if (!row) return {};
    host::Ref<MergeCondition> merge = row->Clone();
    // The first of the pair that holds a piece of the kind, as GetTileByEntityIndex finds it.
    const auto holding = [a, b](EntityIndex index) {
        return a->HasEntity(index) ? a : b->HasEntity(index) ? b : nullptr;
    };
    // The target, then the tiles of the row's first and second kinds.
    TileList& parameter = merge->mergeParameter;
    parameter.clear();
    parameter.reserve(3);
    // Without newTarget, when a holds the row's second kind and b its first, the list becomes b,
    // b, a.
    parameter.push_back(host::RefOf(newTarget ? newTarget : b));
    // With equal kinds, holding would return a both times and b would be lost, so the two tiles
    // are named directly.
    if (merge->entityIndex1 == merge->entityIndex2) {
        parameter.push_back(host::RefOf(a));
        parameter.push_back(host::RefOf(b));
    } else {
        parameter.push_back(host::RefOf(holding(merge->entityIndex1)));
        parameter.push_back(host::RefOf(holding(merge->entityIndex2)));
    }
    merge->mergeTiles = {host::RefOf(a), host::RefOf(b)};
    merge->inputTiles = merge->mergeTiles;
    if (merge->mergeAbility) {
        // Called once the tile lists are filled, since the effect receives the whole merge and may
        // read them.
        merge->mergeAbility->OnMerge(controller, *merge);
        IRainbowByMergeAbility* rainbow = merge->mergeAbility->AsRainbowByMerge();
        assert(rainbow == dynamic_cast<IRainbowByMergeAbility*>(merge->mergeAbility.Get()));
        if (rainbow) {
            Tile* first = holding(merge->entityIndex1);
            if (first && first->Piece()) rainbow->SetColor(first->Piece()->GetColor());
        }
    }
    return merge;
}

void MergeCondition::Execute(IPlayGameController& controller, int combo) {
    const TileList tiles = mergeTiles;
    if (removePiece)
        for (const auto& tile : tiles)
            tile->DestroyEntity(Layer::PIECE, false, false);
    // One tile that can infect is enough for both: if a can and b cannot, b still gets a spread,
    // unless it has one already or prevents it.
    bool infect = false;
    for (const auto& tile : tiles)
        infect = infect || tile->CanInfectSpread();
    if (infect) {
        for (const auto& tile : tiles) {
            if (tile->HasSpread() || tile->PreventSpread()) continue;
            host::Ref<Entity> spread = controller.CreateEntity(EntityIndex::SPREAD);
            if (!spread) continue;
            tile->SetEntity(spread, false, false);
            if (auto* view = controller.View())
                controller.Tasks().Start(view->OnMakeEntity(*tile, *spread, MakeEntityReason::SPREAD));
        }
    }
    // Gets mergeParameter, whose first tile is the target, not mergeTiles, which holds just the
    // pair.
    if (mergeAbility) controller.Tasks().Start(mergeAbility->Run(controller, mergeParameter));
}

std::string MergeCondition::ToString() const {
    std::string tiles;
    for (const auto& tile : mergeTiles) {
        if (!tiles.empty()) tiles += ",";
        tiles += tile ? tile->ToString() : "null";
    }
    return fmt::format("[MergeCondition: {}, {}]", mergeAbility ? mergeAbility->ToString() : "null", tiles);
}

}  // namespace kestrova
