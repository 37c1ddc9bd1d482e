// The level checks: layout findings, what missions can reach, and the settings devices need.

#include <gtest/gtest.h>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/solver/layout_verifiers.h"
#include "kestrova/solver/mission_verifiers.h"
#include "kestrova/support/board_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using Texts = std::vector<std::string>;

// An editor board of plain normal pieces, every tile visible.
struct LevelBoard {
    // The template is registered before the controller exists, and the size is set before the
    // tiles are made. InitializeAfterLoad comes last because it needs the full set of tiles.
    // Colours repeat by column as 0, 1, 2, and the 20 moves are the figure the time bomb check
    // later compares against.
    LevelBoard(int width, int height) {
        initializer.entityTemplates[EntityIndex::NORMAL_PIECE] = host::MakeRef<NormalPiece>(ColorIndex(0));
        controller = host::MakeRef<EditGameController>(initializer, nullptr);
        controller->InitializeBeforeLoad();
        controller->SetWidth(width);
        controller->SetHeight(height);
        controller->SetInitialAllowedMove(20);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto tile = controller->CreateTile(x, y);
                tile->AddEntity(host::MakeRef<NormalPiece>(ColorIndex(x % 3)));
                controller->Tiles().push_back(tile);
            }
        }
        controller->InitializeAfterLoad();
    }
    Tile& At(int x, int y) { return *controller->GetTile(x, y); }
    // Works by layer: a cover or a shade put on a tile leaves the normal piece under it in place,
    // while a blocker takes the place of that piece.
    void Put(int x, int y, host::Ref<Entity> entity) { At(x, y).SetEntity(std::move(entity)); }
    void Hide(int x, int y) {
        // The tile starts with a normal piece. Left there, it would itself be reported as a device
        // on a hidden tile.
        At(x, y).DestroyAllEntitiesForce();
        At(x, y).SetVisible(false);
    }
    template <class M>
    M& AddMission(host::Ref<Entity> entity, int goal) {
        auto mission = host::MakeRef<M>(std::move(entity));
        mission->SetGoal(goal);
        mission->AfterInitialize(*controller, controller->Tiles());
        // The controller's list takes its own counted reference, so the returned one stays valid
        // as long as the mission is in that list.
        controller->Missions().push_back(mission);
        return *mission;
    }
    template <class S>
    S& AddSetting(host::Ref<S> setting) {
        // The list shares ownership with the caller, so a test can go on changing the setting
        // through the returned reference and check the level again.
        controller->GlobalSettings().push_back(setting);
        return *setting;
    }
    // Taking an rvalue lets a test pass a checker made on the spot. The result is returned by
    // value and does not depend on that temporary.
    LevelVerifyResult Check(ILevelVerify&& verify) { return verify.CheckLevel(*controller); }

    // Declared before the controller so that it is destroyed after it, since the controller was
    // built from it.
    test::TestInitializer initializer;
    host::Ref<EditGameController> controller;
};

host::Ref<Entity> Blocker(int durability = 1) {
    return host::MakeRef<FixedBlockerPiece>(durability);
}

// Input and output are the sides on which the road joins its neighbours; the type tells whether
// the piece is a beginning, a middle or an end.
host::Ref<Entity> Road(Direction input, Direction output, PathType type) {
    auto road = host::MakeRef<PermanentRoad>(input, output);
    road->SetType(type);
    return road;
}

TEST(LayoutVerifiers, CreatorAndHiddenTilesHoldOnlyWhatTheyMay) {
    LevelBoard board(3, 2);
    board.Hide(0, 1);
    board.Put(0, 1, host::MakeRef<DefaultCreator>(std::vector<CreatorDetail>{}));
    board.Hide(1, 1);
    board.At(1, 1).AddEntity(host::MakeRef<TopWall>());
    board.At(1, 1).AddEntity(host::MakeRef<DefaultCreator>(std::vector<CreatorDetail>{}));
    // The tile at (0,1) holds a creator alone and passes. The one at (1,1) also has a wall, which
    // is the single error.
    EXPECT_EQ(board.Check(CreatorVerify()).errorMessages.size(), 1u);  // the creator beside a wall
    // A wall and a creator are both allowed on a hidden tile, so the tile that fails the creator
    // check passes this one.
    EXPECT_TRUE(board.Check(InvisibleTileVerify()).errorMessages.empty());

    board.Hide(2, 1);
    // The piece is added after hiding, because Hide would have cleared it away. The message has to
    // name both the tile and the piece on it.
    board.At(2, 1).AddEntity(host::MakeRef<NormalPiece>(ColorIndex(1)));
    const auto hidden = board.Check(InvisibleTileVerify()).errorMessages;
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0], "Insivible 타일에 다른 장치가 있습니다.(" + board.At(2, 1).ToString() + ", " +
                             board.At(2, 1).Piece()->ToString() + ")");
}

TEST(LayoutVerifiers, PortalPairsAndDuplicates) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, int>> portals;  // entrance?, target index
        Texts warnings;
    };
    // The pair check goes by how many portals share an index: one or three of them fail, two pass
    // whatever their kind. The duplicate check looks at entrances and exits apart and warns once
    // for each index that has too many of one kind, so one layout can get both warnings.
    const std::vector<Case> cases{
        {"a matched pair", {{true, 1}, {false, 1}}, {}},
        {"a lone entrance", {{true, 1}}, {"포탈 짝이 맞지 않음!!"}},
        {"three entrances of one index",
         {{true, 2}, {true, 2}, {true, 2}},
         {"같은 인덱스인 EntrancePortal이 두개 이상 있음", "포탈 짝이 맞지 않음!!"}},
        // Each index counts two portals, so the pairs themselves pass.
        {"two indexes, each with two entrances",
         {{true, 4}, {true, 4}, {true, 5}, {true, 5}},
         {"같은 인덱스인 EntrancePortal이 두개 이상 있음", "같은 인덱스인 EntrancePortal이 두개 이상 있음"}},
        {"two exits and an entrance",
         {{false, 3}, {false, 3}, {true, 3}},
         {"같은 인덱스인 ExitPortal이 두개 이상 있음", "포탈 짝이 맞지 않음!!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelBoard board(4, 4);
        // Each portal gets a column of its own, with entrances in row 0 and exits in row 3, so
        // that none overwrites another.
        int x = 0;
        for (const auto& [entrance, index] : c.portals) {
            if (entrance)
                board.Put(x++, 0, host::MakeRef<EntrancePortal>(Direction::DOWN, index));
            else
                board.Put(x++, 3, host::MakeRef<ExitPortal>(Direction::DOWN, index));
        }
        const auto result = board.Check(PortalVerify());
        EXPECT_EQ(result.warningMessages, c.warnings);
        EXPECT_TRUE(result.errorMessages.empty());
    }
    LevelBoard none(2, 2);
    // A tile without a portal may drop in two directions; the limit to one direction belongs to
    // portal tiles, as the next test shows.
    none.At(0, 0).SetDropDirections({Direction::DOWN, Direction::LEFT});
    const auto quiet = none.Check(PortalVerify());
    EXPECT_TRUE(quiet.warningMessages.empty() && quiet.errorMessages.empty());
}

TEST(LayoutVerifiers, PortalThatFeedsItsOwnColumnFallsForEver) {
    LevelBoard board(1, 3);
    board.Put(0, 0, host::MakeRef<EntrancePortal>(Direction::DOWN, 1));
    // Row 2 is the top, since UP leads to a higher y. A piece that leaves the exit there falls
    // through (0,1) into the entrance at (0,0) and comes out at the top again, without end.
    board.Put(0, 2, host::MakeRef<ExitPortal>(Direction::DOWN, 1));
    // A second, separate finding on the same exit: a portal tile must drop in one direction. On a
    // board one tile wide, row 2 is tile index 2, the number in the message.
    board.At(0, 2).SetDropDirections({Direction::DOWN, Direction::LEFT});
    const auto result = board.Check(PortalVerify());
    EXPECT_EQ(result.errorMessages,
              (Texts{"Portal infinite loop!!", "인덱스 2 타일이 포탈인데 드랍 방향이 두 개 이상임"}));
}

TEST(LayoutVerifiers, RoadsJoinABeginningToAnEnd) {
    LevelBoard board(4, 2);
    // Each output on the right meets the next tile's input on the left, so the four pieces form
    // one road from its beginning at (0,0) to its end at (3,0).
    board.Put(0, 0, Road(Direction::LEFT, Direction::RIGHT, PathType::BEGIN));
    board.Put(1, 0, Road(Direction::LEFT, Direction::RIGHT, PathType::MIDDLE));
    board.Put(2, 0, Road(Direction::LEFT, Direction::RIGHT, PathType::MIDDLE));
    board.Put(3, 0, Road(Direction::LEFT, Direction::RIGHT, PathType::END));
    EXPECT_TRUE(board.Check(PathEntityVerify()).errorMessages.empty());

    // Without its end the road is reported once, where the walk that passed it all began.
    board.At(3, 0).DestroyEntityForce(Layer::ROAD);
    EXPECT_EQ(board.Check(PathEntityVerify()).errorMessages,
              Texts{"[Tile(0,0)] 연결이 끊어진 장치가 있습니다."});
    // A second stretch, cut off from the first, is reported on its own.
    board.Put(3, 1, Road(Direction::LEFT, Direction::RIGHT, PathType::MIDDLE));
    EXPECT_EQ(
        board.Check(PathEntityVerify()).errorMessages,
        (Texts{"[Tile(0,0)] 연결이 끊어진 장치가 있습니다.", "[Tile(3,1)] 연결이 끊어진 장치가 있습니다."}));

    // A closed ring has neither end; the walk stops where it began.
    LevelBoard ring(2, 2);
    // The joins lead from (0,0) right to (1,0), up to (1,1), left to (0,1) and down to (0,0)
    // again. Each piece is connected on both sides, so a walk that did not notice its starting
    // tile would go round for ever.
    ring.Put(0, 0, Road(Direction::UP, Direction::RIGHT, PathType::MIDDLE));
    ring.Put(1, 0, Road(Direction::LEFT, Direction::UP, PathType::MIDDLE));
    ring.Put(1, 1, Road(Direction::DOWN, Direction::LEFT, PathType::MIDDLE));
    ring.Put(0, 1, Road(Direction::RIGHT, Direction::DOWN, PathType::MIDDLE));
    EXPECT_EQ(ring.Check(PathEntityVerify()).errorMessages.size(), 1u);
}

TEST(LayoutVerifiers, CoversAndShadesOnlyWhereTheyMayLie) {
    LevelBoard board(3, 1);
    // A cover may lie on a normal piece but not on a fixed blocker, so of the two covers placed
    // here only the one at (1,0) is an error.
    board.Put(0, 0, host::MakeRef<DurableCover>(2));  // over a normal piece
    board.Put(1, 0, Blocker());
    board.At(1, 0).AddEntity(host::MakeRef<DurableCover>(2));
    const auto covers = board.Check(DurableCoverVerify()).errorMessages;
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_NE(covers[0].find(board.At(1, 0).ToString()), std::string::npos);

    // The shade on this creator piece is the one reported. The shade at (0,0) lies over a normal
    // piece and is accepted, even with the cover from above still there.
    board.Put(2, 0, host::MakeRef<CreatorPiece>(std::vector<CreatorDetail>{}));
    board.Put(2, 0, host::MakeRef<NormalShade>(1, 0));
    board.Put(0, 0, host::MakeRef<NormalShade>(1, 0));
    EXPECT_EQ(board.Check(ShadePlacementVerify()).errorMessages,
              Texts{"Tile(2,0)가 shade가 설치될 수 없는 곳에 shade가 있습니다. 확인해주세요."});
}

TEST(MissionVerifiers, DevicesOnTheBoardNeedTheirSettingsAndMissions) {
    LevelBoard board(4, 2);
    board.Put(0, 0, host::MakeRef<MysteryPiece>(ColorIndex(0), 1));
    board.Put(2, 0, host::MakeRef<Puzzle>(1, 1));
    board.Put(3, 1, host::MakeRef<PermanentPieceSpreader>(1, 1));
    // None of the three devices has its counterpart yet. The mystery piece without its setting is
    // an error, while the puzzle without a mission and the spreader without its setting are
    // warnings.
    EXPECT_EQ(board.Check(MysteryPieceVerify()).errorMessages.size(), 1u);
    EXPECT_EQ(board.Check(PuzzleVerify()).warningMessages, Texts{"보드에 퍼즐이 있는데 미션에 없음"});
    EXPECT_EQ(board.Check(PermanentPieceSpreaderVerify()).warningMessages,
              Texts{"캔디트리 장치가 있는데, 글로벌세팅이 null임"});

    // A setting that lists at least one entity to generate is enough to satisfy the mystery check.
    auto& mystery = board.AddSetting(host::MakeRef<MysteryGlobalSetting>(board.initializer));
    mystery.parameter->generatableEntities.emplace_back(Blocker(), 1);
    EXPECT_TRUE(board.Check(MysteryPieceVerify()).errorMessages.empty());
    auto& spreader = board.AddSetting(host::MakeRef<SpreaderGlobalSetting>(board.initializer));
    // Giving the spreader its setting removes the first warning but brings another, because the
    // initializer's own list of spreader entities does not include the blocker.
    spreader.parameter->entity = Blocker();
    EXPECT_EQ(
        board.Check(PermanentPieceSpreaderVerify()).warningMessages,
        Texts{"CustomGameInitializer.SpreaderEntities에 없는 장치가 SpreaderGlobalSetting으로 설정되있음: "
              "FIXED_BLOCKER_PIECE"});
    // A spread-made blocker counts for its destroy goal beyond what the board holds.
    board.AddMission<DestroyEntityMission>(Blocker(), 30);
    EXPECT_TRUE(board.Check(DestroyEntityMissionVerify()).errorMessages.empty());

    LevelBoard missing(2, 1);
    // The reverse case weighs more: a puzzle goal with no puzzle on the board is an error, where a
    // puzzle without a goal was a warning.
    missing.AddMission<DestroyEntityMission>(host::MakeRef<Puzzle>(1, 1), 1);
    EXPECT_EQ(missing.Check(PuzzleVerify()).errorMessages, Texts{"미션에 퍼즐이 있는데 보드에 없음"});
}

TEST(MissionVerifiers, DestroyGoalAgainstBoardAndCreators) {
    struct Case {
        const char* name;
        int onBoard;
        std::optional<SpawnConditionParameter> spawn;  // a creator offering the blocker, with its setting
        bool reported;
    };
    // A minimum of one makes the creator produce the blocker, so the goal can be reached. A count
    // per turn with no maximum set does not count as producing it, and the shortfall is still
    // reported.
    SpawnConditionParameter minOne;
    minOne.minCount = 1;
    SpawnConditionParameter perTurnWithoutMax;
    perTurnWithoutMax.spawnCountPerTurn = 2;
    const std::vector<Case> cases{
        {"enough on the board", 5, std::nullopt, false},
        {"one short", 4, std::nullopt, true},
        {"one short, made by a creator", 4, minOne, false},
        {"one short, a creator that never makes it", 4, perTurnWithoutMax, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelBoard board(5, 3);
        for (int x = 0; x < c.onBoard; ++x)
            board.Put(x, 0, Blocker());
        if (c.spawn) {
            auto creator = host::MakeRef<DefaultCreator>(std::vector<CreatorDetail>{});
            // Offering the blocker in the creator's selection is half of what is needed; the spawn
            // setting added below decides whether it is really made.
            creator->GetParameter()->creatorSelections.push_back({Blocker(), true});
            // The creator stands on a hidden tile in the top row, clear of the blockers, which are
            // placed in row 0.
            board.Hide(0, 2);
            board.Put(0, 2, creator);
            auto& setting =
                board.AddSetting(host::MakeRef<SpawnPieceGlobalSetting>(board.initializer, Blocker()));
            // The table row is const and is shared by name only, so a copy takes the creator
            // entity that ties the setting to this blocker.
            auto parameter = *c.spawn;
            parameter.creatorEntity = Blocker();
            setting.parameter = parameter;
        }
        board.AddMission<DestroyEntityMission>(Blocker(), 5);
        // The board has fifteen tiles, yet this goal of 500 normal pieces must not be reported;
        // any error found below therefore belongs to the blocker mission.
        board.AddMission<DestroyEntityMission>(host::MakeRef<NormalPiece>(ColorIndex(0)), 500);
        const auto errors = board.Check(DestroyEntityMissionVerify()).errorMessages;
        EXPECT_EQ(errors.size(), c.reported ? 1u : 0u);
        if (c.reported)
            EXPECT_EQ(errors[0],
                      "초기 보드에 존재하는 장치 수보다 미션 목표가 더 많은데, 생성장치에서 생성되지 않음: "
                      "FIXED_BLOCKER_PIECE");
    }
}

TEST(MissionVerifiers, HitGoalCountsDurability) {
    // Each blocker takes two hits. Three of them give 6, which just meets the goal of 6, and two
    // give 4, which falls short and is reported.
    for (const auto& [blockers, reported] : std::vector<std::pair<int, bool>>{{3, false}, {2, true}}) {
        LevelBoard board(3, 1);
        for (int x = 0; x < blockers; ++x)
            board.Put(x, 0, Blocker(2));
        board.AddMission<HitEntityMission>(Blocker(2), 6);
        EXPECT_EQ(board.Check(HitEntityMissionVerify()).errorMessages.size(), reported ? 1u : 0u) << blockers;
    }
    LevelBoard permanent(2, 1);
    permanent.Put(0, 0, host::MakeRef<PermanentBlockerPiece>());
    // A permanent blocker is not used up by hits, so a single one is enough for a goal of 50.
    permanent.AddMission<HitEntityMission>(host::MakeRef<PermanentBlockerPiece>(), 50);
    EXPECT_TRUE(permanent.Check(HitEntityMissionVerify()).errorMessages.empty());
}

TEST(MissionVerifiers, FillGoalOfZeroIsAlwaysReported) {
    LevelBoard board(2, 2);
    // The board is full of normal pieces, so it is the goal of zero that is reported and not a
    // lack of tiles or pieces.
    board.AddMission<FillEntityMission>(host::MakeRef<NormalPiece>(ColorIndex(0)), 0);
    EXPECT_EQ(board.Check(FillEntityMissionVerify()).errorMessages,
              Texts{"FillEntityMission error: NORMAL_PIECE"});
}

TEST(MissionVerifiers, StarScores) {
    struct Case {
        std::vector<std::int32_t> scores;
        Texts errors;
    };
    // Scores have to rise strictly, so 200 followed by 200 fails just as a falling list does.
    // Three zeros do not rise either, but they get the message for zero scores alone, and an empty
    // list is treated in the same way.
    const std::vector<Case> cases{
        {{100, 200, 300}, {}},
        {{100, 200, 200}, {"스코어세팅이 증가하지 않음"}},
        {{300, 200, 100}, {"스코어세팅이 증가하지 않음"}},
        {{0, 0, 0}, {"스코어가 모두 0임 (미션: FIXED_BLOCKER_PIECE)"}},
        {{}, {"스코어가 모두 0임 (미션: FIXED_BLOCKER_PIECE)"}},
    };
    for (const auto& c : cases) {
        LevelBoard board(2, 2);
        // The message about zero scores names the mission's entity, so the board needs a mission
        // for it to show.
        board.AddMission<DestroyEntityMission>(Blocker(), 1);
        auto& score = board.AddSetting(host::MakeRef<ScoreGlobalSetting>(board.initializer));
        score.parameter->scores = c.scores;
        EXPECT_EQ(board.Check(ScoreVerify()).errorMessages, c.errors) << ::testing::PrintToString(c.scores);
    }
}

TEST(MissionVerifiers, MysteryTimeBombsNeedTheirSetting) {
    LevelBoard board(2, 2);
    board.Put(0, 0, host::MakeRef<MysteryPiece>(ColorIndex(0), 1));
    auto& mystery = board.AddSetting(host::MakeRef<MysteryGlobalSetting>(board.initializer));
    // The bomb is not on the board but among the things a mystery piece may turn into, and that
    // alone makes the time bomb setting necessary.
    mystery.parameter->generatableEntities.emplace_back(host::MakeRef<TimeBombPiece>(ColorIndex::RANDOM, 5),
                                                        1);
    EXPECT_EQ(board.Check(TimeBombPieceCreationVerify()).errorMessages,
              Texts{"Level HasTimeBomb. But TimeBombGlobalSetting is not EXIST!!!"});
    EXPECT_TRUE(board.Check(TimeBombCountVerify()).warningMessages.empty());  // no bomb on the board

    auto& bombs = board.AddSetting(host::MakeRef<TimeBombGlobalSetting>(board.initializer));
    // Having the setting is not enough: a creation count of zero gets a message of its own in
    // place of the missing-setting one.
    bombs.parameter->creationTimeCount = 0;
    EXPECT_EQ(board.Check(TimeBombPieceCreationVerify()).errorMessages,
              Texts{"timeBombGlobalSetting.Parameter.creationTimeCount IS ZERO!!!"});

    // LevelBoard allows 20 moves, and a bomb whose count equals that number is already reported.
    board.Put(1, 1, host::MakeRef<TimeBombPiece>(ColorIndex(1), 20));
    EXPECT_EQ(board.Check(TimeBombCountVerify()).warningMessages,
              Texts{"무브수(20)보다 높은 카운트(20)를 가진 타임밤이 있습니다."});
}

TEST(MissionVerifiers, MissingSpawnSettingIsLoggedAndCountsAsNone) {
    LevelBoard board(2, 2);
    auto creator = host::MakeRef<DefaultCreator>(std::vector<CreatorDetail>{});
    // The creator offers the blocker, but no spawn setting for it was added to the board. The
    // lookup then logs the missing setting and answers that the blocker cannot be spawned, so a
    // goal check cannot count on this creator.
    creator->GetParameter()->creatorSelections.push_back({Blocker(), true});
    board.Hide(0, 1);
    board.Put(0, 1, creator);
    test::LogCapture logs;
    EXPECT_FALSE(LevelVerifyUtility::IsSpawnable(*board.controller, *Blocker()));
    EXPECT_TRUE(logs.Contains("Target spawn setting is null"));
}

}  // namespace
