// Pieces: settings records, mission rules, colours and directions resolved in play, and the
// special-piece panel's pick.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/entities/pieces/special_piece_panel.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

// The CompareTo test expects the exact distance between these two indices, 2 - 0 = 2, so changing
// either constant changes that expectation too.
constexpr ColorIndex kRed{0};
constexpr ColorIndex kBlue{2};

// Each entity is built with values that differ from the expected answers, such as durability 2,
// target index 3 and a vertical red line. The getters can therefore pass only if the constructor's
// values are gone as well.
TEST(SettingsRecord, ARecordOfAnotherTypeLeavesTheKindWithTheFixedAnswers) {
    ColorParameter wrong;
    auto blocker = host::MakeRef<FixedBlockerPiece>(2);
    auto conveyor = host::MakeRef<NormalConveyor>(PathType::BEGIN, Direction::UP, Direction::DOWN, 3);
    auto portal = host::MakeRef<EntrancePortal>(Direction::DOWN, 4);
    auto line = host::MakeRef<LinePiece>(kRed, LineDirection::VERTICAL);
    // Spelling out the element type turns four unrelated pointer types into Entity*, so the record
    // goes in through the base interface.
    for (Entity* entity :
         std::initializer_list<Entity*>{blocker.Get(), conveyor.Get(), portal.Get(), line.Get()})
        entity->SetParameter(&wrong);
    // The mismatched record is not kept at all, so every getter checked below has to answer
    // without a record to read.
    EXPECT_EQ(blocker->GetParameter(), nullptr);
    EXPECT_EQ(blocker->Durability(), kIntNone);
    EXPECT_EQ(conveyor->Input(), Direction::NONE);
    EXPECT_EQ(conveyor->Type(), PathType::NONE);
    // The fixed answer belongs to the kind, not to the name of the getter: a conveyor falls back
    // to 0 here, the portal below to kIntNone.
    EXPECT_EQ(conveyor->TargetIndex(), 0);
    EXPECT_EQ(portal->TargetIndex(), kIntNone);
    EXPECT_EQ(line->GetLineDirection(), LineDirection::HORIZONTAL);
    EXPECT_EQ(line->GetColor(), ColorIndex::RANDOM);
}

// Cloning treats two things differently: the settings record is duplicated, while the ability is
// shared.
TEST(SettingsRecord, AClonesRecordIsItsOwn) {
    auto prototype = host::MakeRef<FixedBlockerPiece>(3);
    auto clone = prototype->Clone().As<FixedBlockerPiece>();
    // Writes through the clone's record. Had Clone passed on the same record, the prototype would
    // now answer 1 and not 3.
    clone->SetDurability(1);
    EXPECT_EQ(prototype->Durability(), 3);
    EXPECT_NE(clone->GetParameter(), prototype->GetParameter());
    // The ability a constructor sets is the prototype's and shared by its clones.
    auto chain = host::MakeRef<ChainObstaclePiece>(1);
    // Equal references mean one ability object, so a change made inside it through one entity
    // would show in the others.
    EXPECT_EQ(chain->Clone()->ability, chain->ability);
}

// NormalPiece works with a ColorParameter, and a TimeBombParameter is accepted in its place. The
// extra timeCount must survive both storing and cloning, although the piece itself has no use for
// it.
TEST(SettingsRecord, ARecordOfADerivedTypeKeepsItsTypeAndValuesThroughClones) {
    TimeBombParameter stored;
    // Differs from the red the piece is built with, so a blue answer proves that the colour is
    // read from the stored record.
    stored.color = kBlue;
    stored.timeCount = 7;
    auto piece = host::MakeRef<NormalPiece>(kRed);
    piece->SetParameter(&stored);
    auto clone = piece->Clone();
    for (const Entity* each : std::initializer_list<const Entity*>{piece.Get(), clone.Get()}) {
        // A copy cut down to the base type would still hold the right colour but fail this cast.
        // The ASSERT is needed because the next line dereferences the result.
        const auto* record = dynamic_cast<const TimeBombParameter*>(each->GetParameter());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->timeCount, 7);
        EXPECT_EQ(each->GetColor(), kBlue);
    }
    EXPECT_NE(clone->GetParameter(), piece->GetParameter());

    // Back to a record of the kind's own type, and a record given its own copy keeps its values.
    ColorParameter plain;
    plain.color = kRed;
    clone->SetParameter(&plain);
    // The whole record is replaced: had only the colour been written into the old one, the type
    // name would still be that of the time bomb record.
    EXPECT_EQ(std::string(clone->GetParameter()->TypeName()), "ColorParameter");
    // The argument is the very record the entity holds. A setter that let go of its old record
    // before reading the new one would lose the red here.
    clone->SetParameter(clone->GetParameter());
    EXPECT_EQ(clone->GetColor(), kRed);
    // The original has kept its blue time bomb record through both changes made to the clone.
    EXPECT_EQ(piece->GetColor(), kBlue);

    // A record of a derived type goes as one of the kind's own does, and its copy goes with it.
    piece->SetParameter(nullptr);
    // Null clears the record, and cloning an entity without one must work and give another without
    // one.
    EXPECT_EQ(piece->GetParameter(), nullptr);
    EXPECT_EQ(piece->Clone()->GetParameter(), nullptr);
}

// Covers three states of the list: filled, shortened, and emptied after use. The copy gets its own
// list, but the attack data in it are the same objects.
TEST(ComingFlyAways, ACopyListsTheFlyAwaysOnTheirWayAndAListEmptiedAgainCopiesNone) {
    auto piece = host::MakeRef<NormalPiece>(kRed);
    const auto first = host::MakeRef<FlyAwayAttackData>();
    const auto second = host::MakeRef<FlyAwayAttackData>();
    piece->comingFlyAways.push_back(first);
    piece->comingFlyAways.push_back(second);
    const auto copy = piece->Clone();
    ASSERT_EQ(copy->comingFlyAways.size(), 2u);
    EXPECT_EQ(copy->comingFlyAways.begin()[0], first);
    EXPECT_EQ(copy->comingFlyAways.begin()[1], second);

    // Removing the front element must move the second one up, so order is kept and begin() now
    // gives second.
    piece->comingFlyAways.erase(piece->comingFlyAways.begin());
    ASSERT_EQ(piece->comingFlyAways.size(), 1u);
    EXPECT_EQ(*piece->comingFlyAways.begin(), second);
    EXPECT_EQ(copy->comingFlyAways.size(), 2u);  // the copy's list is its own
    // Emptying a list that was once filled is not the same path as never filling it; a clone taken
    // now must still come out with nothing.
    piece->comingFlyAways.erase(piece->comingFlyAways.begin());
    EXPECT_TRUE(piece->comingFlyAways.empty());
    EXPECT_TRUE(piece->Clone()->comingFlyAways.empty());
}

// The played piece is asked and the mission's entity is the argument, and the rule does not work
// both ways: a red line counts for red pieces, but a red piece does not count for red lines.
TEST(MissionRules, PiecesCountForTheMissionsOfTheirKindAndColour) {
    struct Case {
        const char* name;
        host::Ref<Entity> piece;
        host::Ref<Entity> missionEntity;
        bool counts;
    };
    // ColorIndex::ALL on the mission side accepts any colour but not any kind. A coloured special
    // piece also counts for plain pieces of its own colour, yet a red bomb does not count for red
    // crosses. The chameleon counts as a plain piece of its colour; the absorbed colour piece does
    // not.
    const std::vector<Case> cases{
        {"red line for red pieces", host::MakeRef<LinePiece>(kRed, LineDirection::HORIZONTAL),
         host::MakeRef<NormalPiece>(kRed), true},
        {"red line for lines of every colour", host::MakeRef<LinePiece>(kRed, LineDirection::HORIZONTAL),
         host::MakeRef<LinePiece>(ColorIndex::ALL, LineDirection::HORIZONTAL), true},
        {"red line for blue pieces", host::MakeRef<LinePiece>(kRed, LineDirection::HORIZONTAL),
         host::MakeRef<NormalPiece>(kBlue), false},
        {"blue bomb for red pieces", host::MakeRef<BombPiece>(kBlue), host::MakeRef<NormalPiece>(kRed),
         false},
        {"red bomb for red crosses", host::MakeRef<BombPiece>(kRed), host::MakeRef<CrossPiece>(kRed), false},
        {"red piece for pieces of every colour", host::MakeRef<NormalPiece>(kRed),
         host::MakeRef<NormalPiece>(ColorIndex::ALL), true},
        {"red piece for red lines", host::MakeRef<NormalPiece>(kRed),
         host::MakeRef<LinePiece>(kRed, LineDirection::HORIZONTAL), false},
        {"chameleon for red pieces", host::MakeRef<ChameleonPiece>(kRed), host::MakeRef<NormalPiece>(kRed),
         true},
        {"absorbed colour for red pieces", host::MakeRef<AbsorbedColorPiece>(kRed),
         host::MakeRef<NormalPiece>(kRed), false},
        {"red colour blocker for colour blockers of every colour",
         host::MakeRef<FixedColorBlockerPiece>(kRed), host::MakeRef<FixedColorBlockerPiece>(ColorIndex::ALL),
         true},
        {"red colour blocker for blue ones", host::MakeRef<FixedColorBlockerPiece>(kRed),
         host::MakeRef<FixedColorBlockerPiece>(kBlue), false},
    };
    // The row's name is added to the failure message, as the compared values are only true or
    // false.
    for (const Case& c : cases)
        EXPECT_EQ(c.piece->IsValidMission(nullptr, *c.missionEntity), c.counts) << c.name;
}

// Having no colour gives a bomb its single-touch activation, while a red one has none.
TEST(Pieces, AColourlessSpecialPieceGoesOffAloneAndAColourlessShortCrossDoesNotMatch) {
    EXPECT_TRUE(host::MakeRef<BombPiece>(ColorIndex::NO_COLOR)->HasSingleTouchActivation());
    EXPECT_FALSE(host::MakeRef<BombPiece>(kRed)->HasSingleTouchActivation());
    // The short cross is the exception: without a colour it can neither match nor be set off by a
    // single touch.
    EXPECT_FALSE(host::MakeRef<ShortCrossPiece>(ColorIndex::NO_COLOR)->CanMatch());
    EXPECT_FALSE(host::MakeRef<ShortCrossPiece>(ColorIndex::NO_COLOR)->HasSingleTouchActivation());
    EXPECT_TRUE(host::MakeRef<ShortCrossPiece>(kRed)->CanMatch());
}

TEST(Pieces, ARandomLineDirectionIsDrawnFromThePlaySeedAndOtherDirectionsAreKept) {
    // Builds a new board per call, so each line makes its draw from the start of the seed's
    // sequence. With a shared board the second call for a seed would read a later number and could
    // differ.
    auto resolve = [](int seed, LineDirection direction) {
        Board board = Board::Build({"."}, nullptr, seed);
        auto line = host::MakeRef<LinePiece>(kRed, direction);
        // The direction is settled here, where the piece first gets the controller and with it the
        // level's random, so it is read only afterwards.
        line->OnCreateInGame(*board.controller);
        return line->GetLineDirection();
    };
    for (int seed : {1, 7, 2024}) {
        const LineDirection drawn = resolve(seed, LineDirection::RANDOM);
        EXPECT_TRUE(drawn == LineDirection::HORIZONTAL || drawn == LineDirection::VERTICAL);
        // Same seed, same direction: a replayed level must get the same lines.
        EXPECT_EQ(resolve(seed, LineDirection::RANDOM), drawn);
    }
    // ALL is neither horizontal nor vertical, so this would fail if creation replaced anything but
    // RANDOM.
    EXPECT_EQ(resolve(1, LineDirection::ALL), LineDirection::ALL);
}

TEST(Pieces, LinePiecesCompareByDirectionAndNormalPiecesByColour) {
    auto horizontal = host::MakeRef<LinePiece>(kRed, LineDirection::HORIZONTAL);
    // The colours differ and the result is still 0, so colour plays no part between lines; the
    // next check has equal colours and different directions.
    EXPECT_EQ(horizontal->CompareTo(host::MakeRef<LinePiece>(kBlue, LineDirection::HORIZONTAL).Get()), 0);
    EXPECT_EQ(horizontal->CompareTo(host::MakeRef<LinePiece>(kRed, LineDirection::VERTICAL).Get()), -1);
    // The expected 2 is blue's index 2 minus red's 0, so the amount is checked and not just the
    // sign.
    EXPECT_EQ(host::MakeRef<NormalPiece>(kBlue)->CompareTo(host::MakeRef<NormalPiece>(kRed).Get()), 2);
    // Null and a piece of another kind both give -1, the same answer as a different direction, so
    // -1 means "not equal" here and not a place in an order.
    EXPECT_EQ(horizontal->CompareTo(nullptr), -1);
    EXPECT_EQ(horizontal->CompareTo(host::MakeRef<NormalPiece>(kRed).Get()), -1) << "a piece of another kind";
}

// The two hits are identical and only the Update between them differs, which pins the immunity to
// the frame of creation.
TEST(Pieces, AGrowPieceIsImmuneInTheFrameItWasMadeAndAZeroOneNeverBreaks) {
    Board board = Board::Build({"."});
    auto grow = host::MakeRef<GrowPiece>(2, 3);
    grow->OnCreateInGame(*board.controller);
    EXPECT_EQ(grow->Hit(*board.controller, board.At(0, 0), HitType::LINE, nullptr), HitResult::NONE);
    // Moves the controller to the next frame; without it the second hit would be refused like the
    // first.
    board.controller->Update();
    // Durability goes from 2 to 1: the piece is changed but not destroyed, and the hit goes on.
    EXPECT_EQ(grow->Hit(*board.controller, board.At(0, 0), HitType::LINE, nullptr),
              (HitResult{true, false, false}));
    // With 0 there is no layer to take off, so the hit must report nothing changed; a piece
    // treating 0 as worn out would break here.
    auto spent = host::MakeRef<GrowPiece>(0, 3);
    EXPECT_EQ(spent->Hit(*board.controller, board.At(0, 0), HitType::LINE, nullptr), HitResult{});
}

// The stored 0 replaces the constructor's 2 and is read as 1, so the piece is neither
// indestructible nor already gone.
TEST(Pieces, AMysteryPieceStoredWithNoDurabilityTakesOneHit) {
    Board board = Board::Build({"."});
    auto mystery = host::MakeRef<MysteryPiece>(kRed, 2);
    DurabilityAndColorParameter stored;
    stored.durability = 0;
    mystery->SetParameter(&stored);
    EXPECT_EQ(mystery->Durability(), 1);
    // The only layer goes from 1 to 0: changed and destroyed, with the hit passing on.
    EXPECT_EQ(mystery->Hit(*board.controller, board.At(0, 0), HitType::MATCH, nullptr),
              (HitResult{true, true, false}));
}

// Random draws must be counted exactly, because each extra or missing draw shifts every later
// random result of the level. The second half therefore compares generators as well as picks.
TEST(SpecialPiecePanel, PicksByWeightWithOneDrawAndByASecondDrawWhenEveryWeightIsZero) {
    Board board = Board::Build({"."});
    auto line = host::MakeRef<LinePiece>(kRed, LineDirection::HORIZONTAL);
    auto bomb = host::MakeRef<BombPiece>(kRed);
    auto rainbow = host::MakeRef<RainbowPiece>();
    MysteryParameter weights;
    // The weights add up to 4, so the bomb is due 3 of 4 picks and the rainbow 1 of 4. The line's
    // 0 must keep it out as long as another weight is positive.
    weights.generatableEntities = {{line, 0}, {bomb, 3}, {rainbow, 1}};
    int bombs = 0;
    for (int i = 0; i < 200; ++i) {
        host::Ref<Entity> picked = CreateSpecialPiecePanel::Pick(*board.controller, weights);
        EXPECT_NE(picked, line);
        // Compares references, so Pick has to return the listed entity itself and not a clone of
        // it.
        bombs += picked == bomb ? 1 : 0;
    }
    // 200 picks at 3/4 give 150 on average with a standard deviation of about 6, so the limits lie
    // nearly five deviations away on either side.
    EXPECT_GT(bombs, 120);
    EXPECT_LT(bombs, 180);

    MysteryParameter zero;
    zero.generatableEntities = {{line, 0}, {bomb, 0}};
    // The same two draws on a copy of the level's random: the weighted one, then the uniform one.
    KestrovaRandom probe = board.controller->Random().DeepClone();
    (void)probe.Next(0, 0);
    // Entries are taken in list order: a draw of 0 means the line and 1 the bomb.
    const host::Ref<Entity> uniform =
        probe.Next(0, 2) == 0 ? host::Ref<Entity>(line) : host::Ref<Entity>(bomb);
    EXPECT_EQ(CreateSpecialPiecePanel::Pick(*board.controller, zero), uniform);
    // Both generators give the same next number only if Pick used as many draws as the probe. The
    // wide range makes a chance agreement very unlikely.
    EXPECT_EQ(board.controller->Random().Next(0, 1 << 30), probe.Next(0, 1 << 30));
    // An empty list leaves nothing to fall back on, so the reference comes back empty.
    EXPECT_FALSE(CreateSpecialPiecePanel::Pick(*board.controller, MysteryParameter{}));
}

// A panel lines up its stored weights with the game's creator list when it is loaded. If they do
// not fit, or cannot be drawn from, it logs one error and turns inert.
TEST(SpecialPiecePanel, StoredWeightsTheGamesListCannotBindLeaveThePanelInert) {
    Board board = Board::Build({"."});
    board.initializer->creatorEntities = {{"bomb", host::MakeRef<BombPiece>(kRed), 1, ""}};
    // Must exist before the first panel loads. It collects over the whole test, so the error count
    // is 2 after the first loop and 4 after the second.
    test::LogCapture log;
    // The game's list has one entry at this point, so 0 stored weights are too few and 3 too many.
    for (std::size_t stored : {std::size_t{0}, std::size_t{3}}) {
        auto panel = host::MakeRef<CreateSpecialPiecePanel>(*board.initializer);
        MysteryParameter weights;
        weights.generatableEntities.resize(stored);
        panel->SetParameter(&weights);
        panel->OnCreateAfterLoad(*board.controller, board.At(0, 0));
        EXPECT_TRUE(panel->IsInert()) << stored;
    }
    EXPECT_EQ(log.Errors().size(), 2u);
    // Weights that cannot be drawn from: the panel is inert and a pick gives nothing, draws nothing.
    board.initializer->creatorEntities.push_back(
        {"line", host::MakeRef<LinePiece>(kRed, LineDirection::HORIZONTAL), 1, ""});
    // The list now has two entries like the stored weights, so their number is no longer the
    // reason for refusal. The first pair has a negative weight; in the second, 2147483647 + 1 does
    // not fit into 32 bits.
    for (const std::vector<std::int32_t>& stored :
         {std::vector<std::int32_t>{-1, 2},
          std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::max(), 1}}) {
        auto panel = host::MakeRef<CreateSpecialPiecePanel>(*board.initializer);
        MysteryParameter weights;
        for (std::int32_t weight : stored)
            weights.generatableEntities.emplace_back(host::Ref<Entity>(), weight);
        panel->SetParameter(&weights);
        panel->OnCreateAfterLoad(*board.controller, board.At(0, 0));
        EXPECT_TRUE(panel->IsInert()) << stored[0];
        // Copied just before the pick, so the comparison below covers that one call: equal next
        // numbers show that no draw was made.
        KestrovaRandom probe = board.controller->Random().DeepClone();
        EXPECT_FALSE(CreateSpecialPiecePanel::Pick(*board.controller, *panel->GetParameter()));
        EXPECT_EQ(board.controller->Random().Next(0, 1 << 30), probe.Next(0, 1 << 30));
    }
    EXPECT_EQ(log.Errors().size(), 4u);
    board.initializer->creatorEntities.pop_back();
    // The list is back to its single bomb, and no stored weights are set, so the panel loads with
    // those it was built with.
    auto bound = host::MakeRef<CreateSpecialPiecePanel>(*board.initializer);
    bound->OnCreateAfterLoad(*board.controller, board.At(0, 0));
    EXPECT_FALSE(bound->IsInert());
    // The entry refers to the very entity in the game's list, not to a copy.
    EXPECT_EQ(bound->GetParameter()->generatableEntities[0].GetEntity(),
              board.initializer->creatorEntities[0].entity);
}

// Follows the offers through two lists: the saved selections, which OnCreateAfterLoad rebuilds in
// the order of the offers, and the available details, which hold the selected offers sorted by
// priority.
TEST(Creators, SelectionsAreRebuiltFromTheOffersAndSpawnInPriorityOrder) {
    auto red = host::MakeRef<NormalPiece>(kRed);
    auto bomb = host::MakeRef<BombPiece>(kRed);
    auto line = host::MakeRef<LinePiece>(kRed, LineDirection::VERTICAL);
    auto blocker = host::MakeRef<FixedBlockerPiece>(1);
    // Lower numbers spawn first, so the line with 2 goes ahead of the bomb with 5 although it is
    // listed later. The offer with -1 appears in neither rebuilt list.
    const std::vector<CreatorDetail> offers{
        {"bomb", bomb, 5, ""}, {"line", line, 2, ""}, {"blocker", blocker, 0, ""}, {"hidden", red, -1, ""}};
    Board board = Board::Build({"."});

    // A level saved without selections: every positive offer unselected, nothing offered.
    auto fresh = host::MakeRef<DefaultCreator>(offers);
    fresh->GetParameter()->creatorSelections.clear();
    fresh->OnCreateAfterLoad(*board.controller, board.At(0, 0));
    // Only bomb and line have a positive priority; the blocker's 0 and the hidden offer's -1 add
    // nothing here.
    EXPECT_EQ(fresh->GetParameter()->creatorSelections.size(), 2u);
    EXPECT_TRUE(fresh->AvailableCreatorDetails().empty());

    auto creator = host::MakeRef<DefaultCreator>(offers);
    // Lists the line before the bomb, the reverse of the offers, and adds a cross that is not on
    // offer at all.
    creator->GetParameter()->creatorSelections = {
        {line, true}, {bomb, true}, {host::MakeRef<CrossPiece>(kRed), true}};
    creator->OnCreateAfterLoad(*board.controller, board.At(0, 0));
    // Taken after the load, as this reference points into the list that the load rebuilds.
    const auto& selections = creator->GetParameter()->creatorSelections;
    ASSERT_EQ(selections.size(), 3u);  // the zero-priority offer joins; the stray cross is dropped
    EXPECT_EQ(selections[2].createdEntity, blocker);
    ASSERT_EQ(creator->AvailableCreatorDetails().size(), 2u);
    EXPECT_EQ(creator->AvailableCreatorDetails()[0].name, "line");
    // Asks with a newly made bomb, so an offer is recognised by what it is and not by being the
    // same object.
    EXPECT_TRUE(creator->CanCreateEntity(*host::MakeRef<BombPiece>(kRed)));
    // The blocker has a place among the selections but is not among the available details, so it
    // cannot be created.
    EXPECT_FALSE(creator->CanCreateEntity(*blocker));

    // Read again, and by a copy (as a board's clone reads its creators), the rebuilt selections
    // stand; a copy whose selections changed since is rebuilt from them, the original untouched.
    creator->OnCreateAfterLoad(*board.controller, board.At(0, 0));
    const host::Ref<Entity> copy = creator->Clone();
    // A plain reference into the clone, so copy has to stay alive for as long as this is used.
    auto& copied = static_cast<DefaultCreator&>(*copy);
    copied.OnCreateAfterLoad(*board.controller, board.At(0, 0));
    ASSERT_EQ(copied.GetParameter()->creatorSelections.size(), 3u);
    // Index 1 is the line because the rebuilt order is bomb, line, blocker. In the available
    // details the same two stand the other way round, with the bomb second.
    EXPECT_EQ(copied.GetParameter()->creatorSelections[1].createdEntity, line);
    ASSERT_EQ(copied.AvailableCreatorDetails().size(), 2u);
    EXPECT_EQ(copied.AvailableCreatorDetails()[1].name, "bomb");
    // Turns off the line. The available details are made during the load, so the call after this
    // one is needed for the change to show.
    copied.GetParameter()->creatorSelections[1].selected = false;
    copied.OnCreateAfterLoad(*board.controller, board.At(0, 0));
    ASSERT_EQ(copied.AvailableCreatorDetails().size(), 1u);
    EXPECT_EQ(copied.AvailableCreatorDetails()[0].name, "bomb");
    // The original still offers both, so neither the selections nor the available details are
    // shared with the copy.
    EXPECT_EQ(creator->AvailableCreatorDetails().size(), 2u);
}

}  // namespace

namespace {

// Corners stay and the four side neighbours go, so the released ability reaches straight up, down,
// left and right but not diagonally.
TEST(ReleasedAbilities, ABrokenChainObstacleHitsItsFourNeighbours) {
    Board board = Board::Build({"R R R", "R . R", "R R R"});
    // Durability 1 makes the single hit below break the obstacle, which is what releases its
    // ability.
    board.At(1, 1).SetEntity(host::MakeRef<ChainObstaclePiece>(1));
    auto hit = play_tile::HitAsync(board.At(1, 1), *board.controller, HitType::ABILITY, nullptr, false);
    // Read straight after the call with no Update in between, so the neighbours must already be
    // gone when HitAsync returns.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R . R", ". . .", "R . R"}));
}

}  // namespace

namespace {

// The maker is placed with one layer, so a single hit wears it out and its ability puts the new
// piece on the tile it leaves.
TEST(ReleasedAbilities, AWornOutMakeGrowPieceLeavesAGrowPieceOfDurabilityOne) {
    Board board = Board::Build({"."});
    // The template has durability 3, so the 1 expected at the end cannot simply have been copied
    // from it.
    board.initializer->entityTemplates[EntityIndex::GROW_PIECE] = host::MakeRef<GrowPiece>(3, 3);
    auto maker = host::MakeRef<MakeGrowPiece>(1);
    board.At(0, 0).SetEntity(maker);
    auto hit = play_tile::HitAsync(board.At(0, 0), *board.controller, HitType::MATCH, nullptr, false);
    auto* grow = dynamic_cast<GrowPiece*>(board.At(0, 0).Piece());
    // Stops the test if the tile is empty or holds another kind, as the next line dereferences the
    // pointer.
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->Durability(), 1);
}

}  // namespace

namespace {

// Spawning walks the available offers in priority order and takes the first one that a spawn
// setting allows; with none allowed it uses the NORMAL_PIECE template.
TEST(Creators, ACreatorSpawnsTheFirstOfferItsSettingAllowsElseAFallbackPiece) {
    Board board = Board::Build({"."});
    board.initializer->entityTemplates[EntityIndex::NORMAL_PIECE] =
        host::MakeRef<NormalPiece>(ColorIndex::RANDOM);
    board.initializer->entityTemplates[EntityIndex::DUMMY] = host::MakeRef<test::TestPiece>();
    auto bomb = host::MakeRef<BombPiece>(kRed);
    auto line = host::MakeRef<LinePiece>(kRed, LineDirection::VERTICAL);
    // The bomb's 2 comes before the line's 5, so when the line is spawned later, the bomb must
    // have been passed over for lack of a setting.
    auto creator = host::MakeRef<DefaultCreator>(
        std::vector<CreatorDetail>{{"bomb", bomb, 2, ""}, {"line", line, 5, ""}});
    creator->GetParameter()->creatorSelections = {{bomb, true}, {line, true}};
    // Builds the available details from the selections set above, so it has to come before the
    // first spawn.
    creator->OnCreateAfterLoad(*board.controller, board.At(0, 0));
    Tile& tile = board.At(0, 0);

    host::Ref<Entity> fallback = creator->GetOrCreateCanMoveEntity(*board.controller, tile, &tile, true);
    ASSERT_TRUE(fallback.Is<NormalPiece>());  // neither offer has a spawn setting

    // Made for the line alone, so the bomb still has no setting and stays barred.
    auto setting = host::MakeRef<SpawnPieceGlobalSetting>(*board.initializer, line);
    setting->parameter = SpawnConditionParameter::Defaults(line);
    setting->parameter->minCount = 1;
    // Settings are looked up through the controller at spawn time: the same creator answers
    // differently from here on without being loaded again.
    board.controller->GlobalSettings().push_back(setting);
    host::Ref<Entity> spawned = creator->GetOrCreateCanMoveEntity(*board.controller, tile, &tile, true);
    EXPECT_EQ(spawned->Index(), EntityIndex::LINE_PIECE);
    // The spawned line is a new entity, so the offer stays untouched as the pattern for later
    // ones.
    EXPECT_NE(spawned, line);
    // The bonus phase drops only fallback pieces; a simulated board drops dummies.
    EXPECT_TRUE(creator->GetOrCreateCanMoveEntity(*board.controller, tile, &tile, false).Is<NormalPiece>());
    // The last argument is still false below, so the offers stay out and this flag alone switches
    // the spawn to the DUMMY template.
    creator->forceSpawnDummyPiece = true;
    EXPECT_EQ(creator->GetOrCreateCanMoveEntity(*board.controller, tile, &tile, false)->Index(),
              EntityIndex::NORMAL_PIECE);
    EXPECT_TRUE(
        creator->GetOrCreateCanMoveEntity(*board.controller, tile, &tile, false).Is<test::TestPiece>());
}

}  // namespace

namespace {

// Both bombs are built with 4 and go through the same creation call; what differs is whether the
// level has a time bomb setting by then.
TEST(Pieces, TimeBombsMadeDuringPlayTakeTheLevelsCountAndLoadedOnesKeepTheirs) {
    Board board = Board::Build({"."});
    auto loaded = host::MakeRef<TimeBombPiece>(kRed, 4);
    loaded->OnCreateInGame(*board.controller);
    EXPECT_EQ(loaded->TimeCount(), 4);  // no time-bomb setting in this level
    auto setting = host::MakeRef<TimeBombGlobalSetting>(*board.initializer);
    // The parameter is empty at first, so it has to be created before its count can be written.
    setting->parameter.emplace().creationTimeCount = 7;
    board.controller->GlobalSettings().push_back(setting);
    auto made = host::MakeRef<TimeBombPiece>(ColorIndex::RANDOM, 4);
    // The setting is read during this call, which is why it is pushed first; it replaces the
    // constructor's 4 with 7.
    made->OnCreateInGame(*board.controller);
    EXPECT_EQ(made->TimeCount(), 7);
    EXPECT_TRUE(made->created);
}

}  // namespace
