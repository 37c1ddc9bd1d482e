/*
 * Checks the game's match conditions, tap records, score colours, missions, hit validator and
 * random colouring on small boards written as text. The match tests mostly build a board with
 * MatchBoard, ask InteractionHelper for the record of one tile, and compare the record's priority,
 * matched tiles and made piece with fixed values. Records are disposed by hand before their board
 * goes. The colouring tests use WeightedBoard and set the strategy themselves after the build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "custom/rules/play/match_conditions.h"
#include "custom/rules/play/missions.h"
#include "custom/rules/play/random_colour_calculator.h"
#include "host/core/app.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/rect/rect_blockers.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_interaction.h"
#include "play_board.h"

namespace play_test {
namespace {

using custom::CustomSameMatchCondition;
using test::Board;

// Initializers take this by address and the boards are returned from helper functions, so the
// strategy has to outlive those helpers. The same object serves board after board.
custom::CustomChainMergeInteractionStrategy gameStrategy;

// The game's rainbow piece carries the colour of the group that made it.
class ColouredRainbow : public test::PlainEntity<ColouredRainbow>, public IColor {
  public:
    ColouredRainbow() : PlainEntity(EntityIndex::RAINBOW_PIECE) { layer_ = Layer::PIECE; }
    ColorIndex GetColor() const override { return color; }
    void SetColor(ColorIndex value) override {
        color = value;
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    // Starts as the placeholder, so a made rainbow shows the group's colour only if making it set
    // that colour.
    ColorIndex color = ColorIndex::RANDOM;
};

// A board of the given rows whose match condition is the game's, with special-piece prototypes.
Board MatchBoard(std::initializer_list<std::string> rows) {
    // The setup function receives the initializer ahead of the rows, so conditions and prototypes
    // are given along with the board rather than patched in later.
    return Board::Build(
        [](test::TestInitializer& initializer) {
            initializer.interactionStrategy = &gameStrategy;
            initializer.matchConditions = {host::MakeRef<CustomSameMatchCondition>()};
            for (EntityIndex index : {EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE})
                initializer.entityTemplates[index] = host::MakeRef<TestSpecial>(index);
            initializer.entityTemplates[EntityIndex::RAINBOW_PIECE] = host::MakeRef<ColouredRainbow>();
        },
        rows);
}

TEST(CustomSameMatchCondition, GroupSizeDecidesThePieceItsColourAndTheHintValue) {
    host::App app({.virtualClock = true});  // the line's direction comes from the app's shared random
    struct Case {
        int size;
        EntityIndex made;
        int hintValue;  // priority plus the matched tiles
    };
    // The tapped tile is not among the matched ones, so a group of n adds n - 1. Five tiles give
    // 50 + 4 = 54 for a line, seven give 70 + 6 = 76 for a bomb, nine give 180 + 8 = 188 for a
    // rainbow; a pair makes no piece and gives 0 + 1 = 1. The sizes stand on both sides of each
    // step: 4 and 5, 6 and 7, 8 and 9.
    const Case cases[] = {
        {2, EntityIndex::NONE, 1},
        {4, EntityIndex::NONE, 3},
        {5, EntityIndex::LINE_PIECE, 54},
        {6, EntityIndex::LINE_PIECE, 55},
        {7, EntityIndex::BOMB_PIECE, 76},
        {8, EntityIndex::BOMB_PIECE, 77},
        {9, EntityIndex::RAINBOW_PIECE, 188},
        {10, EntityIndex::RAINBOW_PIECE, 189},
    };
    for (const Case& c : cases) {
        // One row: `size` green pieces, then a red one that ends the group.
        std::string row;
        for (int i = 0; i < c.size; ++i)
            row += "G ";
        // The red piece directly after the greens makes the group exactly as long as the case
        // says, and the tap is on its left end.
        auto board = MatchBoard({row + "R"});
        auto data = InteractionHelper::CreateMatchData(*board.controller, board.At(0, 0), true);
        ASSERT_TRUE(data && data->matchCondition) << c.size;
        EXPECT_EQ(data->Priority(), c.hintValue) << c.size;
        host::Ref<Entity> made = data->matchCondition->MakeEntity(*board.controller, *data);
        // A missing piece is a valid answer for groups of two to four, so a null reference is read
        // as NONE before comparing.
        EXPECT_EQ(made ? made->Index() : EntityIndex::NONE, c.made) << c.size;
        if (c.made == EntityIndex::RAINBOW_PIECE)
            EXPECT_EQ(made->GetColor(), ColorIndex(1)) << "the group's colour";
        data->Dispose();
    }
}

TEST(CustomSameMatchCondition, EachGroupKeepsItsOwnSizeAndHintValueWhateverIsSearchedAfterIt) {
    host::App app({.virtualClock = true});
    auto board = MatchBoard({"G G G G G G G R R"});
    // Both records are alive together and the bomb's is made first. Its values are read after the
    // pair was searched, so a size or priority shared between records would show up as the pair's
    // 1 in place of 76.
    auto bomb = InteractionHelper::CreateMatchData(*board.controller, board.At(0, 0), true);
    auto pair = InteractionHelper::CreateMatchData(*board.controller, board.At(7, 0), false);
    ASSERT_TRUE(bomb->matchCondition && pair->matchCondition);
    EXPECT_EQ(pair->Priority(), 1);
    EXPECT_EQ(bomb->Priority(), 76);
    // The piece is made from the older record too: it must still be a bomb although the last group
    // searched was a pair.
    host::Ref<Entity> made = bomb->matchCondition->MakeEntity(*board.controller, *bomb);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Index(), EntityIndex::BOMB_PIECE);
    bomb->Dispose();
    pair->Dispose();
}

TEST(CustomSameMatchCondition, ARecordMadeOnceTheLastOneWentKnowsNothingOfThatGroup) {
    host::App app({.virtualClock = true});
    auto board = MatchBoard({"G G G G G G G R R"});
    {
        // The inner block releases this record before the next is made, the reverse of the test
        // above, where both live at once. Anything left over from the seven greens would then
        // reach the pair.
        auto bomb = InteractionHelper::CreateMatchData(*board.controller, board.At(0, 0), true);
        ASSERT_TRUE(bomb && bomb->matchCondition);
        EXPECT_EQ(bomb->Priority(), 76);
        bomb->Dispose();
    }
    auto pair = InteractionHelper::CreateMatchData(*board.controller, board.At(7, 0), true);
    ASSERT_TRUE(pair && pair->matchCondition);
    EXPECT_EQ(pair->Priority(), 1) << "no hint value of the bomb's group";
    EXPECT_FALSE(pair->matchCondition->MakeEntity(*board.controller, *pair)) << "a pair makes no piece";
    pair->Dispose();
}

TEST(CustomSameMatchCondition, ARecordKeepsTheTilesItMatchedWhileTheyAreGroupedAgain) {
    auto board = MatchBoard({"G G G R"});
    // Tile 0 is the one tapped, so it is left out of its own matched list.
    const std::vector<Tile*> matched{&board.At(1, 0), &board.At(2, 0)};
    auto tap = InteractionHelper::CreateMatchData(*board.controller, board.At(0, 0), true);
    ASSERT_TRUE(tap && tap->matchCondition);
    EXPECT_TRUE(std::ranges::equal(tap->MatchedLinks(), matched));
    // The tiles walked into a new group, and a walk after it that takes a group the pool kept: the
    // record still lists what it matched.
    board.At(2, 0).FindColorConnectedTiles(true);
    // This walk starts at the red piece, a group of its own, so it can take over storage that the
    // green walk gave up.
    board.At(3, 0).FindColorConnectedTiles(true);
    EXPECT_TRUE(std::ranges::equal(tap->MatchedLinks(), matched));
    EXPECT_TRUE(
        std::ranges::equal(tap->MatchedTiles(), matched, {}, [](const auto& tile) { return tile.Get(); }));
    tap->Dispose();

    // A record of a group walked from another of its tiles takes the condition's list, in the
    // walk's order.
    auto walkedElsewhere = MatchInteraction::CreateDefault(true, board.At(0, 0));
    const auto condition = host::MakeRef<CustomSameMatchCondition>();
    ASSERT_TRUE(condition->CanMatch(*walkedElsewhere));
    walkedElsewhere->matchCondition = condition;
    // The greens were last walked from tile 2, which gives the order 2, 1, 0. Without the tapped
    // tile 0 that leaves 2, 1, whereas the first record, walked from tile 0, listed 1, 2.
    const std::vector<Tile*> fromTheRight{&board.At(2, 0), &board.At(1, 0)};
    EXPECT_TRUE(std::ranges::equal(walkedElsewhere->MatchedLinks(), fromTheRight));
    walkedElsewhere->Dispose();
}

TEST(CustomSameMatchCondition, ALoneOrUngroupedPieceDoesNotMatch) {
    auto board = MatchBoard({"G R"});
    CustomSameMatchCondition condition;
    // The record is made while the tile has no group, and the same record is asked again after the
    // walk. CanMatch therefore has to cope with a missing group as well as with a group of one.
    auto data = MatchInteraction::CreateDefault(true, {host::RefOf(board.At(0, 0))});
    EXPECT_FALSE(condition.CanMatch(*data)) << "no group computed yet";
    board.At(0, 0).FindColorConnectedTiles(true);
    EXPECT_FALSE(condition.CanMatch(*data)) << "a group of one";
    data->Dispose();
}

// Takes every tap, whatever its group: a condition beside the group rule that a lone piece meets.
class AnyTapCondition : public MatchCondition {
  public:
    AnyTapCondition() : MatchCondition(true) {}
    // Accepts records made for a tap and refuses those made with byInput false, as a search for
    // hints would make them.
    bool CanMatch(MatchInteraction& data) override { return data.byInput; }
    TileList GetMatchedTiles(const MatchInteraction&) const override { return {}; }
    host::Ref<Entity> MakeEntity(IPlayGameController&, const MatchInteraction&) override { return {}; }
    int GetHintPriority() const override { return 0; }
};

TEST(CustomChainMergeInteractionStrategy, ATapWithoutAPartnerMakesNoRecordUnlessAnotherConditionTakesIt) {
    // Taps a column of the single row and returns the record, which is null when nothing takes the
    // tap.
    const auto tap = [](const Board& board, int x) {
        return InteractionHelper::CreateMatchData(*board.controller, board.At(x, 0), true);
    };
    // The red piece and the first green one touch no piece of their colour; the last two greens do.
    auto groupOnly = MatchBoard({"R G B G G"});
    EXPECT_FALSE(tap(groupOnly, 0));
    EXPECT_FALSE(tap(groupOnly, 1));
    auto pair = tap(groupOnly, 3);
    ASSERT_TRUE(pair && pair->matchCondition);
    // Tile 3 was tapped, so its partner at 4 is the one matched tile.
    EXPECT_EQ(pair->MatchedTiles().size(), 1u);
    pair->Dispose();

    // Kept outside the setup so that the record's condition can be compared with this very object.
    const auto anyTap = host::MakeRef<AnyTapCondition>();
    auto withOther = Board::Build(
        [&](test::TestInitializer& initializer) {
            initializer.interactionStrategy = &gameStrategy;
            initializer.matchConditions = {host::MakeRef<CustomSameMatchCondition>(), anyTap};
        },
        {"R G B G G"});
    // The same lone red piece that got no record above. The group rule is listed first and refuses
    // it, so the record must come from the second condition; a shortcut that gives up on lone
    // pieces without looking at the other conditions would fail here.
    auto lone = tap(withOther, 0);
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->matchCondition.Get(), anyTap.Get());
    lone->Dispose();
}

TEST(CustomCrossMatchCondition, MakesACrossPieceOfTheTappedColour) {
    auto board = MatchBoard({". G .", "G G G", ". G ."});
    // The record is built by hand for the centre tile and MakeEntity is called directly, so this
    // covers the making of the piece and not whether the shape is recognised.
    auto data = MatchInteraction::CreateDefault(true, {host::RefOf(board.At(1, 1))});
    host::Ref<Entity> made = custom::CustomCrossMatchCondition().MakeEntity(*board.controller, *data);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Index(), EntityIndex::CROSS_PIECE);
    EXPECT_EQ(made->GetColor(), ColorIndex(1));
    data->Dispose();
}

TEST(ScoreColorMatcher, KnownColoursMapToTheirDisplayColourAndAnyOtherToWhite) {
    EXPECT_FLOAT_EQ(custom::ScoreColorMatcher::GetScoreColorByColorIndex(ColorIndex(3)).g, 214.0f / 255.0f);
    // A default Rgba is the white that unknown colours fall back to; the values tried include the
    // two special markers as well as plain numbers outside the known range.
    for (ColorIndex other : {ColorIndex::NO_COLOR, ColorIndex(6), ColorIndex(999), ColorIndex::RANDOM})
        EXPECT_EQ(custom::ScoreColorMatcher::GetScoreColorByColorIndex(other), Rgba{}) << other.Value();
}

TEST(CustomMissions, SpawnSuppressionAndHitCountsFollowTheKind) {
    // The two missions differ just in the entity they are made with, a normal piece against a
    // blocker, so the answer has to come from that entity.
    EXPECT_TRUE(custom::CustomDestroyEntityMission(host::MakeRef<test::TestPiece>()).IsSuppressSpawn());
    EXPECT_FALSE(custom::CustomDestroyEntityMission(
                     host::MakeRef<test::TestBlocker>(1, EntityIndex::LINE_RESISTANCE_PIECE))
                     .IsSuppressSpawn());

    custom::CustomHitEntityMission mission(host::MakeRef<test::TestBlocker>(4));
    // Both entities are made with a first argument of 4, yet the rect blocker counts for 3, one
    // less than the plain blocker.
    EXPECT_EQ(mission.GetMissionCountByEntity(*host::MakeRef<FixedSpecialRectBlockerPiece>(4, 4, 2, 2)), 3);
    EXPECT_EQ(mission.GetMissionCountByEntity(*host::MakeRef<test::TestBlocker>(4)), 4);
}

class RelatedShade : public test::PlainEntity<RelatedShade>, public custom::IRelatedMission {
  public:
    RelatedShade() : PlainEntity(EntityIndex::NORMAL_SHADE) { layer_ = Layer::SHADE; }
    EntityIndex GetRelatedMissionEntity() const override { return EntityIndex::FIXED_BLOCKER_PIECE; }
};

TEST(EliminateRelatedEntityMission, RemainsRelatedWhileItsTilesHoldTheRelatedKind) {
    auto board = Board::Build({"X R"});
    // A plain test piece names no related kind, so nothing can remain even though the tiles given
    // here include a blocker.
    custom::EliminateRelatedEntityMission unrelated(host::MakeRef<test::TestPiece>());
    unrelated.tiles = board.controller->Tiles();
    EXPECT_EQ(unrelated.RelatedMisisonEntityIndex(), EntityIndex::NONE);
    EXPECT_FALSE(unrelated.HasRemainRelated());

    custom::EliminateRelatedEntityMission related(host::MakeRef<RelatedShade>());
    // The mission first gets the red piece's tile alone. The blocker stands on the tile beside it,
    // so a search over the whole board instead of the mission's tiles would wrongly find it.
    related.tiles = {host::RefOf(board.At(1, 0))};
    EXPECT_EQ(related.RelatedMisisonEntityIndex(), EntityIndex::FIXED_BLOCKER_PIECE);
    EXPECT_FALSE(related.HasRemainRelated()) << "no blocker on the mission's tile";
    // With the blocker's tile added the answer turns without a new mission, so it is worked out
    // from the tiles at the time of the call.
    related.tiles = board.controller->Tiles();
    EXPECT_TRUE(related.HasRemainRelated());
}

// Records every hit, on a layer of its choosing; never destroyed.
class Recorder : public test::PlainEntity<Recorder> {
  public:
    explicit Recorder(Layer layer, int changes = 0) : PlainEntity(EntityIndex::DUMMY), changesLeft(changes) {
        layer_ = layer;
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        // Counted before the check below, so a hit that changes nothing is still seen by the test.
        ++hits;
        if (changesLeft < 1) return HitResult::NONE;
        --changesLeft;
        return {true, false, false};
    }
    int changesLeft;
    int hits = 0;
};

TEST(CustomDestroyPieceHitValidator, WearsDownEverythingAboveThePieceAndNothingBelowIt) {
    auto board = Board::Build({"R"});
    Tile& tile = board.At(0, 0);
    // The recorder below could change three times as well, so its zero hits show that it was never
    // reached, not that it had nothing left to give.
    auto above = host::MakeRef<Recorder>(Layer::COVER, 3);
    auto below = host::MakeRef<Recorder>(Layer::PANEL, 3);
    tile.AddEntity(above);
    tile.AddEntity(below);
    custom::CustomDestroyPieceHitValidator validator;
    validator.Validate(tile, *board.controller, HitType::ABILITY, nullptr);
    EXPECT_EQ(above->hits, 4) << "three changes, then one that changes nothing";
    EXPECT_EQ(below->hits, 0);
    // Four hits on the cover and one on the piece make five results, with the piece's last.
    ASSERT_EQ(validator.hitResults.size(), 5u);
    EXPECT_EQ(validator.hitResults.back().entity.Get(), tile.Piece());
    EXPECT_TRUE(validator.hitResults.back().result.destroyed);
}

// A level with the normal-piece weights of the engine's built-in configuration.
Board WeightedBoard(std::initializer_list<std::string> rows) {
    // No interaction strategy is set here; a test that asks for moves must assign one to the
    // board's initializer before it does.
    return Board::Build(
        [](test::TestInitializer& initializer) {
            initializer.matchConditions = {host::MakeRef<CustomSameMatchCondition>()};
            initializer.globalSettings.push_back(host::MakeRef<NormalPieceGlobalSetting>(initializer));
        },
        rows);
}

std::vector<ColorIndex> ColoursOf(Board& board) {
    std::vector<ColorIndex> colours;
    // Pieces without a colour are skipped, so a row such as "R X R" yields two entries and not
    // three.
    for (const auto& tile : board.controller->Tiles())
        if (dynamic_cast<IColor*>(tile->Piece())) colours.push_back(tile->Piece()->GetColor());
    return colours;
}

TEST(CustomRandomColorCalculator, ColoursUntilAMoveExistsAndOtherwiseLeavesThePlaceholders) {
    {
        // Two placeholders side by side: some draw pairs them, and every drawn colour is real.
        auto board = WeightedBoard({"R X R"});
        board.initializer->interactionStrategy = &gameStrategy;
        for (int x : {0, 2})
            dynamic_cast<IColor*>(board.At(x, 0).Piece())->SetColor(ColorIndex::RANDOM);
        // The blocker makes way for a third placeholder, so the row becomes three neighbours that
        // can all be coloured. The old piece is removed before the new one takes its layer.
        board.At(1, 0).RemoveEntity(Layer::PIECE);
        board.At(1, 0).AddEntity(host::MakeRef<test::TestPiece>(ColorIndex::RANDOM));
        custom::CustomRandomColorCalculator calculator;
        calculator.Calculate(*board.controller);
        // Three placeholders were set, at columns 0, 1 and 2, and each must be recorded as
        // coloured.
        EXPECT_EQ(calculator.randomColoredEntities.size(), 3u);
        const auto colours = ColoursOf(board);
        for (ColorIndex colour : colours)
            EXPECT_TRUE(colour.IsReal());
        // Real colours alone are not enough: three different ones in a row would leave no move, so
        // the board is asked as a whole.
        EXPECT_TRUE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));
    }
    {
        // Placeholders kept apart by blockers never group: after every try they are RANDOM again.
        auto board = WeightedBoard({"R X R"});
        board.initializer->interactionStrategy = &gameStrategy;
        // The blocker at column 1 stays this time, so the two coloured tiles never touch and no
        // draw can pair them.
        for (int x : {0, 2})
            dynamic_cast<IColor*>(board.At(x, 0).Piece())->SetColor(ColorIndex::RANDOM);
        custom::CustomRandomColorCalculator calculator;
        calculator.Calculate(*board.controller);
        // Going back to the placeholder matters: colours left from a failed try would look like a
        // finished board without a move.
        EXPECT_EQ(ColoursOf(board), (std::vector<ColorIndex>{ColorIndex::RANDOM, ColorIndex::RANDOM}));
    }
    {
        // Without placeholders the board is left as it is.
        auto board = WeightedBoard({"R G"});
        board.initializer->interactionStrategy = &gameStrategy;
        custom::CustomRandomColorCalculator calculator;
        calculator.Calculate(*board.controller);
        // This row has no move either, but its colours are already real, so there is nothing for
        // the calculator to draw and the lack of a pair must not make it recolour them.
        EXPECT_EQ(ColoursOf(board), (std::vector<ColorIndex>{ColorIndex(0), ColorIndex(1)}));
    }
}

}  // namespace
}  // namespace play_test
