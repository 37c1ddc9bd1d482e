/*
 * Answers the board's view interface without drawing anything. Many notifications append a short
 * text entry to one list that tests read directly or search, while others leave no trace. Awaited
 * calls return tasks that are already done, except that hits and destroys can be kept open in a
 * list of completion sources until the test releases them. The flags are read at the moment of a
 * call, so a test has to set them before the engine makes it.
 */
#pragma once
// A board view for tests: it records the calls the engine makes, in order, and can hold the
// awaited hit and destroy presentations open (a view that answers late) or fail them.

#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/completion.h"
#include "kestrova/contracts/views.h"

namespace test {

using namespace kestrova;

class RecordingView : public IPlayGameView {
  public:
    std::vector<std::string> calls;
    // While set, OnHitEntity and OnDestroyEntity wait for Release.
    bool holdPresentations = false;
    // While set, OnHitEntity fails.
    bool failHits = false;

    // Completes the held presentations oldest first. holdPresentations stays as it was, so later
    // hits and destroys are still held while it is set.
    void Release() {
        // The list is moved out before anything completes: a presentation opened by code that runs
        // on completion goes into the emptied member and cannot upset this loop. It then stays
        // held until another release.
        auto pending = std::move(pending_);
        for (auto& source : pending)
            source.TrySetResult();
    }
    // Lets the presentation held last go on; false when none is held.
    bool ReleaseNewest() {
        if (pending_.empty()) return false;
        // Taken out before it completes, so that pop_back cannot remove a newer source added
        // during the completion.
        auto source = std::move(pending_.back());
        pending_.pop_back();
        source.TrySetResult();
        return true;
    }
    // Compares whole entries, so Saw("Combo") does not find "Combo 3".
    bool Saw(const std::string& call) const {
        for (const auto& each : calls)
            if (each == call) return true;
        return false;
    }

    void OnLoadStarted() override { calls.push_back("LoadStarted"); }
    void OnLoadCompleted() override { calls.push_back("LoadCompleted"); }
    // An empty body leaves no entry, so calls cannot show that this or the other silent overrides
    // ran.
    void OnCreateTile(Tile&) override {}
    void OnUpdateTile(Tile&) override { calls.push_back("UpdateTile"); }
    void OnCreateEntity(Tile&, Entity&) override { calls.push_back("CreateEntity"); }
    void OnUpdateEntity(Tile&, Entity&) override {}
    host::Task<> OnDestroyEntity(Tile&, Entity&, bool) override {
        calls.push_back("DestroyEntity");
        return Presentation();
    }
    void OnAddEntity(Tile&, Tile&, Entity&) override {}
    void OnUpdateCamera(GlobalSetting&) override {}
    // Done at once and not recorded: the caller has nothing to wait for here.
    host::Task<> OnSwap(Tile&, Tile&, SwapReason) override { return host::Task<>::Done(); }
    host::Task<> OnMove(Tile&, Tile&) override { return host::Task<>::Done(); }
    host::Task<> OnConveyor(std::vector<TileList>) override { return host::Task<>::Done(); }
    host::Task<> OnConveyorEntity(Tile&, Entity&, TileList) override { return host::Task<>::Done(); }
    void OnCreateMission(Mission&) override { calls.push_back("CreateMission"); }
    host::Task<> OnAchieveMission(Mission&, Tile*, Entity*) override {
        calls.push_back("AchieveMission");
        return host::Task<>::Done();
    }
    void OnChangeMission(Mission&, Tile*, Entity*) override { calls.push_back("ChangeMission"); }
    void OnMatch(Tile&, const TileList&) override {}
    void OnMatchFailed(Tile&) override {}
    host::Task<> OnMakeEntity(Tile&, Entity&, MakeEntityReason) override {
        calls.push_back("MakeEntity");
        return host::Task<>::Done();
    }
    host::Task<> OnHitEntity(Tile&, Entity&, HitType) override {
        calls.push_back("HitEntity");
        // The entry is written before this check, so a failed hit still shows in calls. Failure
        // comes before holding: with both flags set, the task fails at once and nothing is left
        // for Release.
        if (failHits)
            return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("view failed")));
        return Presentation();
    }
    host::Task<> OnPrepareAbility(Ability&, TileList, TileList, TileCallback) override {
        return host::Task<>::Done();
    }
    host::Task<> OnConvert(Tile&, Entity&, host::Ref<Entity>) override { return host::Task<>::Done(); }
    host::Task<> OnCreateBooster(Tile&, Entity&, host::Ref<Entity>, CreateBoosterReason) override {
        return host::Task<>::Done();
    }
    void OnChangeEntity(Tile&, Tile&, Entity&) override {}
    host::Task<> OnShuffle(std::vector<ShuffleHistory>, ShuffleReason) override {
        return host::Task<>::Done();
    }
    host::Task<> OnChangeColor(Tile&, Entity&) override { return host::Task<>::Done(); }
    host::Task<> OnMerge(TileList, Tile&, MergeCondition&) override { return host::Task<>::Done(); }
    host::Task<> OnFlyAway(Tile&, Tile&, ColorIndex, Ability&, int) override { return host::Task<>::Done(); }
    host::Task<> OnSpreadPiece(Tile&, TileList, Entity&, TileCallback) override {
        return host::Task<>::Done();
    }
    host::Task<> OnMoveEntities(Tile&, Tile&, EntityList) override { return host::Task<>::Done(); }
    host::Task<> OnHideEntities(Tile&, HideReason) override { return host::Task<>::Done(); }
    host::Task<> OnRestoreHideEntities(Tile&, HideReason) override { return host::Task<>::Done(); }
    host::Task<> ChangeCameraAsync(BoardArea, bool) override {
        calls.push_back("ChangeCamera");
        return host::Task<>::Done();
    }
    // A score of 120 after gaining 30 gives "Score 120 +30"; the tiles and the entity are left
    // out.
    void OnChangeScore(int score, int added, const TileList*, Entity*) override {
        calls.push_back("Score " + std::to_string(score) + " +" + std::to_string(added));
    }
    // Only isWin reaches the entry, so forced and unforced ends read the same.
    void OnGameEnd(bool isWin, int score, bool isForced) override {
        calls.push_back(std::string("GameEnd ") + (isWin ? "won" : "lost"));
    }
    host::Task<> OnCollectEntity(Tile&, Entity&, Tile&, Entity&, int, int) override {
        return host::Task<>::Done();
    }
    void OnCreateEntityInCreator(Tile&, Entity&) override {}
    void OnMoveFollower(Tile&, Tile&) override {}
    host::Task<> OnBeforeMoveClimber(Tile&, Tile&) override { return host::Task<>::Done(); }
    void OnCombo(int combo) override { calls.push_back("Combo " + std::to_string(combo)); }
    host::Task<> OnShowCombo(int) override { return host::Task<>::Done(); }
    void OnChangeAllowedMove(int moves) override { calls.push_back("Moves " + std::to_string(moves)); }
    void BeforeGameUpdate() override { calls.push_back("Before"); }
    void AfterGameUpdate() override { calls.push_back("After"); }
    IPlayGameController* Controller() const override { return nullptr; }
    ITileView* GetITileView(const Tile&) override { return nullptr; }

  private:
    // Hits and destroys share this, so ReleaseNewest picks the last one opened of either kind.
    host::Task<> Presentation() {
        if (!holdPresentations) return host::Task<>::Done();
        pending_.emplace_back();
        return pending_.back().GetTask();
    }
    // Kept in the order they were opened: Release runs from the front, ReleaseNewest takes from
    // the back.
    std::vector<host::CompletionSource<>> pending_;
};

}  // namespace test
