/*
 * Checks a group of abilities run as one, and an ability that puts a weighted random piece on a
 * tile. Small boards are built from text, the ability is asked whether it can run and is then run
 * through the controller, and the outcome is read back from the tiles. The random choice is
 * verified by copying the controller's generator beforehand and replaying the draw on the copy.
 */
#include "kestrova/abilities/multi_abilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrova/abilities/area_abilities.h"
#include "kestrova/model/random.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

TEST(MultiAbility, RunsEveryMemberOnTheSameTargetsAndNeedsThemAll) {
    auto board = Board::Build({"X2 X2 X2"});
    auto line = host::MakeRef<RemoveLineAbility>(LineDirection::HORIZONTAL, true);
    auto both = host::MakeRef<MultiAbility>(std::vector<host::Ref<Ability>>{line, line->Clone()});
    const TileList target{host::RefOf(&board.At(1, 0))};
    ASSERT_TRUE(both->CanUseAbility(*board.controller, target));
    auto run = both->Run(*board.controller, target);
    EXPECT_TRUE(run.IsDone());
    EXPECT_EQ(board.Render(), (std::vector<std::string>{". . ."}));  // two hits each

    auto withUnusable = host::MakeRef<MultiAbility>(
        std::vector<host::Ref<Ability>>{line, host::MakeRef<RemoveShortCrossAbility>(false)});
    EXPECT_FALSE(withUnusable->CanUseAbility(*board.controller, {target[0], target[0]}));
    // With no members nothing can refuse, so an empty group is usable even without targets.
    EXPECT_TRUE(
        host::MakeRef<MultiAbility>(std::vector<host::Ref<Ability>>{})->CanUseAbility(*board.controller, {}));

    auto copy = both->Clone();
    auto* members = dynamic_cast<MultiAbility*>(copy.Get());
    ASSERT_TRUE(members);
    // The clone holds its own member objects, so changing a member of the copy leaves the source
    // group alone.
    EXPECT_NE(members->abilities[0].Get(), line.Get());
}

TEST(MysteryAbility, DrawsByWeightWithOneSeededDraw) {
    auto board = Board::Build({"R G"});
    auto setting = host::MakeRef<MysteryGlobalSetting>(*board.initializer);
    MysteryParameter weights;
    // The weights add up to 4: draws 0, 1 and 2 fall to colour 1, draw 3 falls to colour 4, and
    // weight 0 leaves colour 0 no share.
    weights.generatableEntities = {MysteryProbability(host::MakeRef<test::TestPiece>(ColorIndex(0)), 0),
                                   MysteryProbability(host::MakeRef<test::TestPiece>(ColorIndex(1)), 3),
                                   MysteryProbability(host::MakeRef<test::TestPiece>(ColorIndex(4)), 1)};
    setting->SetParameter(weights);
    auto mystery = host::MakeRef<MysteryAbility>();
    EXPECT_FALSE(mystery->CanUseAbility(*board.controller, {}));
    // The ability finds its weights through the controller's settings, so it stays unusable until
    // the setting is in that list.
    board.controller->GlobalSettings().push_back(setting);
    ASSERT_TRUE(mystery->CanUseAbility(*board.controller, {}));

    for (int run = 0; run < 6; ++run) {
        // The copy is taken anew in each round and before the run, because it must start from the
        // state the run draws from.
        KestrovaRandom twin = board.controller->Random();
        (void)mystery->Run(*board.controller, {host::RefOf(&board.At(0, 0))});
        const int draw = twin.Next(0, 4);
        EXPECT_EQ(board.At(0, 0).Piece()->GetColor(), ColorIndex(draw < 3 ? 1 : 4));
        // Equal next numbers show that the run used up exactly one draw.
        EXPECT_EQ(board.controller->Random().Next(0, 1000), twin.Next(0, 1000));
    }

    // Weights that add up to nothing leave no piece to choose.
    EXPECT_FALSE(MysteryAbility::CanSpawnMystery(0, {0, 0}));
    EXPECT_THROW(MysteryAbility::GetRandomIndex(*board.controller, 5, {-1, -1}), std::invalid_argument);
}

}  // namespace
