/*
 * Checks which parties a play controller tells of creations, hits, scores and destructions, in
 * what order, and how a destroy ends when a listener fails or an ability has to run first. Each
 * test builds a tiny board, attaches missions, states, listeners or a recording view, then sends
 * an event through the controller or hits a tile. Most doubles write short lines into a journal
 * the test owns, so the order between different hearers shows in a single vector. The journal or
 * view is declared before the board that reports into it, and so outlives it.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/play_game_controller.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// Bus listener that remembers which controller each hit came from, so that a test can tell a
// board's own hits from those of its clone.
class HitListener : public foundation::SubjectListener<IPlayGameHitEvent> {
  public:
    void OnHit(IPlayGameController& controller, Tile&, Entity&, HitType, Ability*) override {
        heardFrom.push_back(&controller);
    }
    // Holds one entry per hit heard, duplicates included. The pointers are only compared, so they
    // need not stay valid.
    std::vector<IPlayGameController*> heardFrom;
};

// A piece that notes when a mission it counts for was achieved, in the view's own journal.
class NotingPiece : public test::TestPiece {
  public:
    // The journal is borrowed and must outlive the piece. Passing the recording view's own call
    // list puts the piece's line and the view's lines in one sequence.
    NotingPiece(std::vector<std::string>* journal) : TestPiece(ColorIndex(0)), journal_(journal) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void OnAchieveMission(Mission&) override { journal_->push_back("entity achieved"); }

  private:
    std::vector<std::string>* journal_;
};

// Notes in a shared journal each report it hears, filed under those it is given.
class ReportMission final : public Mission {
  public:
    // The mission index is the same for every instance and does not decide what is heard; the
    // reports list does, through SubscribeTo.
    ReportMission(std::string name, std::vector<MissionEvents::Report> reports,
                  std::vector<std::string>* journal)
        : Mission(MissionIndex::DESTROY_ENTITY),
          name_(std::move(name)),
          reports_(std::move(reports)),
          journal_(journal) {}
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    // Subscribes only to the listed reports, so a handler below that runs without its report being
    // listed would show up as an extra journal line. An empty list leaves the mission deaf.
    void SubscribeTo(MissionEvents& events) override {
        for (auto report : reports_)
            events.Subscribe(*this, report);
    }
    bool IsValid(const Tile*, const Entity&) const override { return false; }
    MissionResult OnCreateEntity(Tile&, Entity&) override { return Note("create"); }
    MissionResult OnHitEntity(Tile&, Entity&) override { return Note("hit"); }
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return Note("destroy"); }
    MissionResult OnScore(int) override { return Note("score"); }
    // Stays at one whatever is reported, so the mission always has something left to count.
    int GetRemainCount(IGameController&) override { return 1; }
    void SetParameter(const Parameter*) override {}
    const Parameter* GetParameter() const override { return nullptr; }
    const std::type_info* GetParameterType() const override { return nullptr; }

  private:
    // Writes the name and the report, as in "a hit", and returns NONE so that hearing a report
    // never counts as progress.
    MissionResult Note(const char* report) {
        journal_->push_back(name_ + " " + report);
        return MissionResult::NONE;
    }
    std::string name_;
    std::vector<MissionEvents::Report> reports_;
    std::vector<std::string>* journal_;
};

// Mission "a" lists Destroy before Hit, yet its hit is expected first: the order comes from the
// events sent, and within one event from the missions' places in the list.
TEST(PlayEvents, MissionsHearOnlyTheReportsTheyCountInTheListsOrderAsTheListStands) {
    using Report = MissionEvents::Report;
    std::vector<std::string> journal;
    auto board = Board::Build({"."});
    auto& c = *board.controller;
    Tile& tile = board.At(0, 0);
    auto loose = host::MakeRef<test::TestPiece>(ColorIndex(0));  // on no tile: told of, nothing else
    Entity& piece = *loose;
    // Sends one of each report in a fixed order: create, hit, score, destroy. The journal is
    // cleared first, so each call returns only its own round, and the destroy must finish at once
    // because this board has no view.
    const auto report = [&] {
        journal.clear();
        c.SendCreateEntity(tile, piece, true, false);
        c.SendHitEntity(tile, piece, HitType::MATCH);
        c.AddScore(10);
        EXPECT_TRUE(c.SendDestroyEntity(tile, piece, false, false, HitType::MATCH).IsDone());
        return journal;
    };
    c.Missions().push_back(
        host::MakeRef<ReportMission>("a", std::vector{Report::Destroy, Report::Hit}, &journal));
    c.Missions().push_back({});  // an empty entry is passed over
    c.Missions().push_back(
        host::MakeRef<ReportMission>("b", std::vector{Report::Score, Report::Destroy}, &journal));
    // Sits in the list without subscribing, so no "deaf" line may appear in either round.
    c.Missions().push_back(host::MakeRef<ReportMission>("deaf", std::vector<Report>{}, &journal));
    EXPECT_EQ(report(), (std::vector<std::string>{"a hit", "b score", "a destroy", "b destroy"}));

    // A list changed during play is heard as it stands at the next report.
    c.Missions().erase(c.Missions().begin());
    // The list is now the empty entry, "b", "deaf" and "c". "c create" still comes first in the
    // journal because the creation is sent before the score and the destroy.
    c.Missions().push_back(host::MakeRef<ReportMission>("c", std::vector{Report::Create}, &journal));
    EXPECT_EQ(report(), (std::vector<std::string>{"c create", "b score", "b destroy"}));
}

TEST(PlayEvents, OnlyAPositiveScoreReachesMissionsAndView) {
    test::RecordingView view;
    auto board = Board::Build({"."}, &view);
    auto& c = *board.controller;
    // Starts with a goal of 100, so the single accepted score of 10 leaves 90. Had the zero or the
    // negative score got through, scoreSeenBefore would not be empty above.
    auto scoring = host::MakeRef<test::TestMission>(nullptr, 100, true);
    c.Missions().push_back(scoring);
    // Building the board may already have called the view; clearing here leaves only what the
    // scores cause.
    view.calls.clear();
    c.AddScore(0);
    c.AddScore(-5);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(scoring->scoreSeenBefore.empty());
    c.AddScore(10);
    EXPECT_EQ(scoring->scoreSeenBefore, (std::vector<int>{10}));
    EXPECT_EQ(scoring->goal, 90);
    EXPECT_EQ(c.Score(), 10);
    // The combo of 2 reaches the view, but no second "Score" line does, as the total does not
    // change.
    c.AddMatchScore(3, 2, 0, {}, nullptr);  // the engine's match formula adds nothing
    EXPECT_EQ(view.calls, (std::vector<std::string>{"Score 10 +10", "Combo 2"}));
}

TEST(PlayEvents, AnAchievedMissionTellsTheEntityBeforeTheView) {
    test::RecordingView view;
    auto board = Board::Build({"."}, &view);
    auto& c = *board.controller;
    Tile& tile = board.At(0, 0);
    // Shares the view's call list, which is what lets the expectation below compare the entity's
    // turn with the view's.
    auto piece = host::MakeRef<NotingPiece>(&view.calls);
    tile.AddEntity(piece);
    // A goal of 1 means that the one destruction below achieves this mission.
    c.Missions().push_back(host::MakeRef<test::TestMission>(piece->Clone(), 1));

    // A camera section's mission counts too, but the view never hears of it.
    CameraDetailParameter section;
    section.x = MinMax(0, 0);
    section.y = MinMax(0, 0);
    // A goal of 5 drops to 4 with the same destruction, which shows that the active camera
    // section's missions are counted along with the board's.
    auto sectionMission = host::MakeRef<test::TestMission>(piece->Clone(), 5);
    section.missions.push_back(sectionMission);
    // Must come before the calls are cleared, so that whatever the camera change tells the view
    // stays out of the expected list.
    c.ChangeCamera(&section);

    view.calls.clear();
    ASSERT_TRUE(tile.DestroyEntity(piece.Get()));
    // The achievement is told during the destroy's own reporting, ahead of the view's
    // "DestroyEntity".
    EXPECT_EQ(view.calls, (std::vector<std::string>{"entity achieved", "AchieveMission", "DestroyEntity"}));
    EXPECT_EQ(sectionMission->goal, 4);
}

TEST(PlayEvents, CreationsIgnoringMissionsStillReachStatesAndView) {
    test::RecordingView view;
    std::vector<std::string> journal;
    auto board = Board::Build(
        [&](test::TestInitializer& init) {
            // Placed in the table while the board is being configured, so the state is there
            // before play starts and before the first report.
            init.states[GameStateIndex::READY] =
                host::MakeRef<test::TestState>(GameStateIndex::READY, &journal);
        },
        {"."}, &view);
    auto& c = *board.controller;
    auto* state = dynamic_cast<test::TestState*>(c.States()[GameStateIndex::READY].Get());
    view.calls.clear();
    auto piece = host::MakeRef<test::TestPiece>(ColorIndex(1));
    board.At(0, 0).AddEntity(piece);
    // Both flags are the reverse of those in the first test's creation, which missions did hear.
    // Adding the entity to the tile tells nobody by itself: the view's one "CreateEntity" comes
    // from this call.
    c.SendCreateEntity(board.At(0, 0), *piece, false, true);
    EXPECT_EQ(state->created, 1);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"CreateEntity"}));
}

TEST(PlayEvents, AStateSetInTheTableDuringPlayHearsInsteadOfTheOneItReplaced) {
    std::vector<std::string> journal;
    auto board = Board::Build(
        [&](test::TestInitializer& init) {
            init.states[GameStateIndex::READY] =
                host::MakeRef<test::TestState>(GameStateIndex::READY, &journal);
        },
        {". ."});
    auto& c = *board.controller;
    // Keeps the replaced state alive after the table drops it, so its count can still be read at
    // the end.
    const host::Ref<GameState> before = c.States().at(GameStateIndex::READY);
    // Puts a new piece on column x and reports it, one column per call, so that the second
    // creation does not land on an occupied tile.
    const auto create = [&](int x) {
        auto piece = host::MakeRef<test::TestPiece>(ColorIndex(1));
        board.At(x, 0).AddEntity(piece);
        c.SendCreateEntity(board.At(x, 0), *piece, false, true);
    };
    create(0);
    auto after = host::MakeRef<test::TestState>(GameStateIndex::READY, &journal);
    // Replaced by plain assignment, with no further call to the controller. The first creation
    // counts for the old state and the second for the new one, so each ends at 1.
    c.States()[GameStateIndex::READY] = after;
    create(1);
    EXPECT_EQ(dynamic_cast<test::TestState&>(*before).created, 1);
    EXPECT_EQ(after->created, 1);
}

TEST(PlayEvents, AnEntityIsScoredForItsDestructionOnce) {
    auto board = Board::Build({"R"});
    Entity& piece = *board.At(0, 0).Piece();
    // The first call marks the piece through didCalculatedScore, and the second finds the mark and
    // yields 0. This keeps an entity reached by two hits from scoring twice.
    board.controller->CalculateScoreByHitType(piece, HitType::MATCH);
    EXPECT_TRUE(piece.didCalculatedScore);
    EXPECT_EQ(board.controller->CalculateScoreByHitType(piece, HitType::MATCH), 0);
}

TEST(PlayEvents, BusListenersHearTheirControllerOnly) {
    auto board = Board::Build({"X3 X3"});
    auto& c = *board.controller;
    HitListener listener;
    c.SubjectManager().SubscribeSubjects(listener);
    play_tile::Hit(board.At(0, 0), c, HitType::ABILITY, nullptr, false);
    EXPECT_EQ(listener.heardFrom, (std::vector<IPlayGameController*>{&c}));

    // The clone is hit on its own second tile. The listener's count staying at 1 shows that
    // subscriptions do not follow a board into its copy.
    host::Ref<IPlayGameController> clone = c.Clone();
    play_tile::Hit(*clone->GetTile(1, 0), *clone, HitType::ABILITY, nullptr, false);
    EXPECT_EQ(listener.heardFrom.size(), 1u);
    // The listener is declared after the board and so is destroyed first; it leaves the bus while
    // both still exist.
    c.SubjectManager().UnsubscribeSubjects(listener);
}

TEST(PlayEvents, ADestroyedTileIsDropLockedWhileTheViewShowsIt) {
    test::RecordingView view;
    auto board = Board::Build({"R"}, &view);
    Tile& tile = board.At(0, 0);
    // Makes the view hold its presentations open until Release, which gives the test a moment to
    // look at the tile in mid-destroy.
    view.holdPresentations = true;
    tile.DestroyEntity(tile.Piece());
    // The piece is already on its way out, but the lock keeps anything from dropping into the tile
    // until the view has finished.
    EXPECT_TRUE(tile.IsLockedDrop());
    view.Release();
    EXPECT_FALSE(tile.IsLockedDrop());
}

// Hears of destructions and fails at it.
class FailingListener : public test::PlainEntity<FailingListener>, public IDestroyListener {
  public:
    // Sits in the cover layer so that it can share a tile with a piece. The trait marks it as one
    // that hears destructions, as it does on the other listener in these tests.
    FailingListener() : PlainEntity(EntityIndex::NONE) {
        layer_ = Layer::COVER;
        AddTrait(EntityTrait::HearsDestruction);
    }
    bool OnDestroyEntity(IPlayGameController&, Tile&, Tile&, Entity&) override {
        throw std::runtime_error("listener failed");
    }
};

TEST(PlayEvents, ADestroyThatFailsWhileItIsToldEndsItsTaskAndTheHitsWithTheFailure) {
    // Told at once without a view, or before the view shows it: either way the failure is the
    // returned task's, as the destroy's callers start it or wait for it.
    for (const bool withView : {false, true}) {
        SCOPED_TRACE(withView ? "a view" : "no view");
        test::RecordingView view;
        auto board = Board::Build({"R"}, withView ? &view : nullptr);
        Tile& tile = board.At(0, 0);
        tile.AddEntity(host::MakeRef<FailingListener>());
        // Holds the piece across its removal from the tile, since the destroy is sent for an
        // entity that has already left.
        host::Ref<Entity> piece(tile.Piece());
        tile.RemoveEntity(piece.Get());
        host::Task<> told;
        // The exception must not escape the call itself; it is kept in the task and surfaces only
        // when Result is read.
        EXPECT_NO_THROW(told = board.controller->SendDestroyEntity(tile, *piece));
        ASSERT_TRUE(told.IsDone());
        EXPECT_THROW(told.Result(), std::runtime_error);
        // A lock left behind by the failed destroy would keep the tile from ever being refilled.
        EXPECT_FALSE(tile.IsLockedDrop());

        // A hit whose destroy fails so ends with the failure too.
        Tile& next = board.At(0, 0);
        next.AddEntity(host::MakeRef<test::TestPiece>(ColorIndex(0)));
        auto hit = play_tile::HitAsync(next, *board.controller, HitType::ABILITY, nullptr, false);
        ASSERT_TRUE(hit.IsDone());
        EXPECT_THROW(hit.Result(), std::runtime_error);
        EXPECT_FALSE(next.IsLockedDrop());
    }
}

// Notes in a shared journal each destroy it hears of, from the tile it stands on.
class NotingListener : public test::PlainEntity<NotingListener>, public IDestroyListener {
  public:
    explicit NotingListener(std::vector<std::string>* journal)
        : PlainEntity(EntityIndex::NONE), journal_(journal) {
        layer_ = Layer::COVER;
        AddTrait(EntityTrait::HearsDestruction);
    }
    // Records both columns: a listener on column 1 that hears a destroy on column 0 writes
    // "listener at 1 heard 0".
    bool OnDestroyEntity(IPlayGameController&, Tile& own, Tile& tile, Entity&) override {
        journal_->push_back("listener at " + std::to_string(own.X()) + " heard " + std::to_string(tile.X()));
        return false;
    }

  private:
    std::vector<std::string>* journal_;
};

// A piece that no hit destroys, or one that takes an ability as it is readied for its destroy.
class StubbornPiece : public test::TestPiece {
  public:
    // One flag picks the behaviour: false gives a piece that cannot be destroyed and has no
    // ability, true gives a destroyable piece with an ability in reserve.
    explicit StubbornPiece(bool armsItself) : TestPiece(ColorIndex(0)) {
        rules_.canDestroy = armsItself;
        if (armsItself) armed = host::MakeRef<test::TestAbility>();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    // The ability appears only at this point, so code that looked for one before readying the
    // piece would have found none.
    void OnBeforeDestroy(IPlayGameController&) override {
        if (armed) ability = armed;
    }

    // Keeps its own reference to the ability, so the piece can be armed again after its ability is
    // reset and the test can read the run count after the destroy.
    host::Ref<test::TestAbility> armed;
};

// Without a view, a hit entity's destroy told in one call is heard as its hit told and then its
// destroy: the same reports in the same order, the same score and the same board, where the
// entity is destroyed and where it is not.
TEST(PlayEvents, AHitAndItsDestroyToldInOneCallAreHeardAsTheHitThenTheDestroy) {
    using Report = MissionEvents::Report;
    // The cases are an ordinary piece, one with a listener on the next tile, one whose rules
    // forbid destroying, and one already marked destroyed before the hit.
    enum class Kind { Plain, BesideAListener, Undestroyable, DestroyedBefore };
    for (const Kind kind : {Kind::Plain, Kind::BesideAListener, Kind::Undestroyable, Kind::DestroyedBefore}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Indexed by oneCall: slot 0 holds the outcome of the two separate calls, slot 1 that of
        // the single call.
        std::string outcomes[2];
        for (const bool oneCall : {false, true}) {
            std::vector<std::string> journal;
            auto board = Board::Build({"R R"});
            auto& c = *board.controller;
            c.Missions().push_back(host::MakeRef<ReportMission>(
                "m", std::vector{Report::Hit, Report::Destroy, Report::Score}, &journal));
            // Subscribed to the events directly rather than through the state table, and without a
            // journal, so only its destroyed count enters the outcome.
            auto state = host::MakeRef<test::TestState>(GameStateIndex::NONE, nullptr);
            state->SubscribeTo(c.Events());
            Tile& tile = board.At(0, 0);
            if (kind == Kind::BesideAListener)
                board.At(1, 0).AddEntity(host::MakeRef<NotingListener>(&journal));
            if (kind == Kind::Undestroyable) {
                tile.RemoveEntity(Layer::PIECE);
                tile.AddEntity(host::MakeRef<StubbornPiece>(false));
            }
            // The destroy may take the piece off its tile, and its match state is still read
            // afterwards.
            host::Ref<Entity> piece(tile.Piece());
            piece->SetMatchState(kind == Kind::DestroyedBefore ? MatchState::DESTROYED : MatchState::HIT);
            bool destroyed = false;
            if (oneCall) {
                const DestroyProgress progress = c.SendHitAndDestroy(tile, *piece, HitType::MATCH);
                // None of the four cases carries an ability, so the answer here can only be
                // destroyed or not destroyed.
                EXPECT_NE(progress, DestroyProgress::AbilityDue);
                destroyed = progress == DestroyProgress::Destroyed;
            } else {
                c.SendHitEntity(tile, *piece, HitType::MATCH);
                // Reading the result straight away relies on there being no view: nothing delays
                // the task, so it is already done.
                destroyed =
                    play_tile::DestroyEntityWithAbilityAsync(tile, c, *piece, HitType::MATCH).Result();
            }
            // Folds everything observable into one string, so a mismatch prints both outcomes in
            // full. The score is included because the mission's "score" line does not carry the
            // amount.
            outcomes[oneCall] =
                fmt::format("destroyed {} on its tile {} state {} score {} states heard {}:", destroyed,
                            tile.Piece() == piece.Get(), static_cast<int>(piece->GetMatchState()), c.Score(),
                            state->destroyed);
            for (const std::string& line : journal)
                outcomes[oneCall] += " " + line;
            state->UnsubscribeFrom(c.Events());
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
    }
}

// An entity readied with an ability is left on its tile for the caller to run the ability, its hit
// told and nothing of its destroy; a hit runs that ability as it ran one the entity held before.
TEST(PlayEvents, AnEntityReadiedWithAnAbilityIsLeftForItsAbilityToRunFirst) {
    std::vector<std::string> journal;
    auto board = Board::Build({"."});
    auto& c = *board.controller;
    c.Missions().push_back(host::MakeRef<ReportMission>(
        "m", std::vector{MissionEvents::Report::Hit, MissionEvents::Report::Destroy}, &journal));
    Tile& tile = board.At(0, 0);
    auto armed = host::MakeRef<StubbornPiece>(true);
    tile.AddEntity(armed);
    host::Ref<Entity> piece(tile.Piece());
    // Readying the piece arms it, so the call stops there: the hit has been told, the piece stays
    // put and its ability has not run.
    EXPECT_EQ(c.SendHitAndDestroy(tile, *piece, HitType::MATCH), DestroyProgress::AbilityDue);
    EXPECT_EQ(tile.Piece(), piece.Get());
    EXPECT_NE(piece->ability, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"m hit"}));

    // Takes the ability away again so that the full hit below starts from an unarmed piece and has
    // to discover the ability while readying it.
    piece->ability.Reset();
    journal.clear();
    auto hit = play_tile::HitAsync(tile, c, HitType::MATCH, nullptr, false);
    ASSERT_TRUE(hit.IsDone());
    hit.Result();
    // A count of 1 covers both halves of the test: the first call left the ability alone and the
    // hit ran it once before the destroy.
    EXPECT_EQ(armed->armed->runs, 1);
    EXPECT_EQ(tile.Piece(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"m hit", "m destroy"}));
}

}  // namespace
