/*
 * Builds a board whose merge table has two real rows around a null one, then asks MergeKinds which
 * kinds it holds.
 */
#include <gtest/gtest.h>

#include "kestrova/rules/merge_condition.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;

// The kinds of a table, whether their numbers fit the bits or not; an empty row names none.
TEST(MergeKinds, NameEveryKindOfTheTableAndNoOther) {
    auto board = test::Board::Build(
        [](test::TestInitializer& initializer) {
            auto row = [](EntityIndex a, EntityIndex b) {
                return host::MakeRef<MergeCondition>(a, b, host::Ref<Ability>(), true, false, 0);
            };
            // BOMB_PIECE stands only on the right of a row and FIXED_MATCH_LOCK only on the left,
            // so both sides must be read. The latter also comes after the null row, which must be
            // passed over without ending the walk.
            initializer.mergeConditions = {row(EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE),
                                           host::Ref<MergeCondition>(),
                                           row(EntityIndex::FIXED_MATCH_LOCK, EntityIndex::LINE_PIECE)};
        },
        {"R"});
    const MergeKinds kinds(*board.controller);
    for (EntityIndex named :
         {EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE, EntityIndex::FIXED_MATCH_LOCK})
        EXPECT_TRUE(kinds.Contains(named)) << ToInt(named);
    // NONE belongs here because the null row must not leave it behind as a kind.
    for (EntityIndex other : {EntityIndex::NORMAL_PIECE, EntityIndex::RAINBOW_PIECE,
                              EntityIndex::MOVABLE_MATCH_LOCK, EntityIndex::NONE})
        EXPECT_FALSE(kinds.Contains(other)) << ToInt(other);
}

}  // namespace
