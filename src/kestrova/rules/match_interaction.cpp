#include "kestrova/rules/match_interaction.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_conditions.h"

namespace kestrova {

// Every match ends one, and most of its lists are empty: each list's release is in line, so an
// empty one costs a compare rather than a call.
MatchInteraction::~MatchInteraction() = default;

constinit const MatchRuns MatchInteraction::kNoRuns{};

MatchRuns& MatchInteraction::WriteRuns() {
    if (!runs_) runs_ = std::make_unique<MatchRuns>();
    return *runs_;
}

host::Ref<MatchInteraction> MatchInteraction::CreateDefault(bool byInput, TileList tiles) {
    // A new record is as a prepared one: no preparation to run.
    auto data = host::MakeRef<MatchInteraction>();
    data->byInput = byInput;
    if (!tiles.empty()) {
        data->SelectedTile = tiles[0];
        data->SelectedPiece = tiles[0] ? host::RefOf(tiles[0]->Piece()) : host::Ref<Entity>();
        data->inputTiles = std::move(tiles);
    }
    return data;
}

host::Ref<MatchInteraction> MatchInteraction::CreateDefault(bool byInput, Tile& tile) {
    auto data = host::MakeRef<MatchInteraction>();
    data->byInput = byInput;
    data->SelectedTile = host::RefOf(tile);
    data->SelectedPiece = host::RefOf(tile.Piece());
    data->inputTiles.push_back(data->SelectedTile);
    return data;
}

InteractionList MatchInteraction::Generate(IPlayGameController& controller, Tile& a, Tile& b, bool isSwap) {
    if (isSwap) InteractionHelper::SwapMovableEntity(a, b);
    auto first = InteractionHelper::CreateMatchData(controller, a, true);
    if (first) first->SetInputTiles({host::RefOf(a), host::RefOf(b)});
    auto second = InteractionHelper::CreateMatchData(controller, b, true);
    if (second) second->SetInputTiles({host::RefOf(b), host::RefOf(a)});
    InteractionList found;
    for (auto& data : {first, second}) {
        if (!data) continue;
        if (data->matchCondition)
            found.push_back(data);
        else
            data->Dispose();
    }
    if (isSwap) InteractionHelper::SwapMovableEntity(a, b);
    return found;
}

void MatchInteraction::ApplyMatchCondition(IPlayGameController& controller) {
    for (const auto& condition : controller.MatchConditions()) {
        if (condition && condition->CanMatch(*this)) {
            matchCondition = condition;
            return;
        }
    }
}

// Out of line, so that the record's own calls (a match reads the list at every step) take the
// answer in line.
[[gnu::noinline]] void MatchInteraction::ReadMatchedTiles() const {
    if (ColorGroup* group = matchCondition->MatchedGroup(*this)) {
        matchedGroup_ = host::RefOf(group);
        matched_ = std::span<Tile* const>(group->tiles).subspan(1);
        assert(std::ranges::equal(matched_, matchCondition->GetMatchedTiles(*this), {}, {},
                                  [](const host::Ref<Tile>& tile) { return tile.Get(); }));
        return;
    }
    matchedTiles = matchCondition->GetMatchedTiles(*this);
    matchedLinks_.clear();
    for (const auto& tile : matchedTiles)
        matchedLinks_.push_back(tile.Get());
    matched_ = matchedLinks_;
}

std::span<Tile* const> MatchInteraction::MatchedLinks() const {
    if (matchCondition && matched_.empty()) [[unlikely]]
        ReadMatchedTiles();
    return matched_;
}

const TileList& MatchInteraction::MatchedTiles() const {
    // A group read in place is counted only once someone asks for the counted list.
    if (const std::span<Tile* const> links = MatchedLinks();
        matchedGroup_ && matchedTiles.size() != links.size()) {
        matchedTiles.clear();
        matchedTiles.reserve(links.size());
        for (Tile* tile : links)
            matchedTiles.push_back(host::RefOf(tile));
    }
    return matchedTiles;
}

void MatchInteraction::ClearMatchedTiles() {
    matched_ = {};
    matchedGroup_.Reset();
    matchedLinks_.clear();
    matchedTiles.clear();
}

int MatchInteraction::Priority() const {
    return (matchCondition ? matchCondition->GetHintPriority() : 0) + static_cast<int>(MatchedLinks().size());
}

bool MatchInteraction::CanInfectSpread() const {
    if (AddSpread) return true;
    if (SelectedTile && SelectedTile->CanInfectSpread()) return true;
    for (const Tile* tile : MatchedLinks())
        if (tile && tile->CanInfectSpread()) return true;
    return false;
}

void MatchInteraction::LockTiles() {
    if (SelectedTile) SelectedTile->Lock();
    for (Tile* tile : MatchedLinks())
        if (tile) tile->Lock();
}

void MatchInteraction::UnlockTiles() {
    if (SelectedTile) SelectedTile->Unlock();
    for (Tile* tile : MatchedLinks())
        if (tile) tile->Unlock();
}

void MatchInteraction::Dispose() {
    if (isDisposed) return;
    OnAbandoned();
}

void MatchInteraction::OnPrepared() {
    isDisposed = false;
    matchCondition.Reset();
    temporary = false;
    SelectedTile.Reset();
    SelectedPiece.Reset();
    inputTiles.clear();
    AddSpread = false;
    if (MatchRuns* runs = runs_.get()) {
        for (TileList* list : {&runs->Up, &runs->Down, &runs->Left, &runs->Right, &runs->DownLeft,
                               &runs->UpLeft, &runs->UpRight, &runs->DownRight})
            list->clear();
    }
    ClearMatchedTiles();
}

void MatchInteraction::OnAbandoned() {
    isDisposed = true;
}

std::string MatchInteraction::ToString() const {
    return fmt::format("(MatchConditionData: {}, tile: {}, {})", matchCondition ? "condition" : "null",
                       SelectedTile ? SelectedTile->ToString() : "null", fmt::ptr(this));
}

void MatchInteraction::Execute(IPlayGameController& controller, int combo) {
    controller.Tasks().Start(Match(controller, combo));
}

host::Task<> MatchInteraction::Match(IPlayGameController& controller, int combo) {
    // Without a view the match is over within the call: a routine waits only for a hit or a view
    // still under way. A failure is the returned task's.
    try {
        if (auto* view = controller.View(); view && SelectedTile)
            view->OnMatch(*SelectedTile, MatchedTiles());
        CalculateScore(controller, *this, combo);
        auto ability = host::MakeRef<MatchAbility>(host::RefOf(*this));
        {
            host::Task<> run = ability->Run(controller, {});
            if (!run.IsDone() || run.IsFaulted()) return DisposeAfter(std::move(run), std::move(ability));
        }  // a finished run lets go of what it held before the record is disposed
        Dispose();
        return host::Task<>::Done();
    } catch (...) {
        return host::Task<>::FromError(std::current_exception());
    }
}

host::Task<> MatchInteraction::DisposeAfter(host::Task<> run, host::Ref<MatchAbility> ability) {
    co_await run;
    Dispose();
}

void MatchInteraction::CalculateScore(IPlayGameController& controller, MatchInteraction& data, int combo) {
    int destroyedScore = 0;
    const EntityScoreManager* scores = controller.Services().EntityScores();
    auto count = [&](const Tile* tile) {
        if (!tile) return;
        if (Entity* piece = tile->Piece()) {
            destroyedScore += piece->DestroyScore(scores);
            piece->didCalculatedScore = true;
        }
    };
    count(data.SelectedTile.Get());
    const std::span<Tile* const> matched = data.MatchedLinks();
    for (const Tile* tile : matched)
        count(tile);
    // Only a view shows where the score came from.
    TileList tiles;
    if (controller.View()) {
        tiles.reserve(matched.size() + 1);
        tiles.assign(data.MatchedTiles().begin(), data.MatchedTiles().end());
        if (data.SelectedTile) tiles.push_back(data.SelectedTile);
    }
    controller.AddMatchScore(static_cast<int>(matched.size()) + 1, combo, destroyedScore, tiles,
                             data.SelectedPiece.Get());
}

namespace {

// Holds one lock on the tile until the hit has ended, however it ends.
host::Task<> ReleaseAfterHit(host::Task<> hit, host::Ref<Tile> tile) {
    struct Release {
        Tile& tile;
        ~Release() { tile.Unlock(); }
    } release{*tile};
    co_await hit;
}

HitType MatchHitTypeOf(const Tile& tile) {
    // Most matched tiles hold one entity, which alone answers for the tile; a normal piece (most of
    // them) never goes off when tapped alone, which its trait tells without asking it.
    if (const auto sorted = tile.Entities().Sorted(); sorted.size() == 1) {
        const Entity& entity = *sorted.front();
        assert(!entity.Has(EntityTrait::NormalPiece) || !entity.HasSingleTouchActivation());
        const bool single = !entity.Has(EntityTrait::NormalPiece) && tile.IsVisible() &&
                            !entity.PreventSingleTouch() && entity.HasSingleTouchActivation();
        assert(single == tile.CanSingleTouchActivation());
        return single ? HitType::SINGLE_ACTIVATION : HitType::MATCH;
    }
    return tile.CanSingleTouchActivation() ? HitType::SINGLE_ACTIVATION : HitType::MATCH;
}

}  // namespace

host::Task<> MatchAbility::StartHit(play_tile::MatchHits& hits, Tile& tile) {
    // The tile is locked by the match; its entities are hit with that lock lifted, then the lock is
    // taken back (the match releases it) and, while the hit goes on, one more is held until it is
    // over.
    tile.LiftLockForHit();
    const HitType hitType = MatchHitTypeOf(tile);
    host::Task<> hit = hits.Hit(tile, hitType);  // a failure is the task's
    tile.RetakeLockAfterHit();
    if (hit.IsDone()) {
        // Nothing to hold the tile for (a board without a view hits at once): it is left as the
        // release of a hold leaves it, checked. A failure is the returned task's, as after a hold.
        tile.SetChecked(true);
        return hit;
    }
    tile.Lock();
    return ReleaseAfterHit(std::move(hit), host::RefOf(tile));
}

host::Task<> MatchAbility::Run(IPlayGameController& controller, TileList targets) {
    // A plain call while every hit ends at once (no view); a routine goes on only after a hit or
    // a view still under way. A failure is the returned task's.
    try {
        if (match->CanInfectSpread()) MergeSpread(true);  // a spread of none changes nothing
        // The match's list stays as it is while it runs (only a new record's preparation clears
        // one), and the ability holds the match. The hits share what they read of the board.
        play_tile::MatchHits hits(controller, *this, /*tilesStayLocked=*/true);
        for (Tile* tile : match->MatchedLinks())
            if (tile) controller.Tasks().Start(StartHit(hits, *tile));
        host::Ref<Tile> selected = match->SelectedTile;
        if (!selected) return host::Task<>::Done();
        {
            host::Task<> hit = StartHit(hits, *selected);
            if (!hit.IsDone() || hit.IsFaulted())
                return MakeEntityAfter(controller, std::move(hit), std::move(selected));
        }  // a finished hit lets go of what it held before the piece is made
        return MakeMatchEntity(controller, selected);
    } catch (...) {
        return host::Task<>::FromError(std::current_exception());
    }
}

host::Task<> MatchAbility::MakeEntityAfter(IPlayGameController& controller, host::Task<> hit,
                                           host::Ref<Tile> selected) {
    co_await hit;
    co_await MakeMatchEntity(controller, selected);
}

host::Task<> MatchAbility::MakeMatchEntity(IPlayGameController& controller, const host::Ref<Tile>& selected) {
    if (!selected->CanMakeEntity() || !match->matchCondition) return host::Task<>::Done();
    host::Ref<Entity> made = match->matchCondition->MakeEntity(controller, *match);
    if (!made) return host::Task<>::Done();
    selected->SetEntity(made, false, false);
    if (!controller.View()) return host::Task<>::Done();
    return ShowMadeEntity(controller, selected, std::move(made));
}

host::Task<> MatchAbility::ShowMadeEntity(IPlayGameController& controller, host::Ref<Tile> selected,
                                          host::Ref<Entity> made) {
    auto* view = controller.View();
    if (!view) co_return;
    selected->Lock();
    struct Release {
        Tile& tile;
        ~Release() { tile.Unlock(); }
    } release{*selected};
    co_await view->OnMakeEntity(*selected, *made, MakeEntityReason::MATCH);
}

}  // namespace kestrova
