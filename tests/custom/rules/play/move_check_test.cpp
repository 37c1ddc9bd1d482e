// The check for a move left, asked after every move, against the full listing of moves it stands
// in for: the same answer and the same draws of the board's random; on a board that keeps group
// hints also the groups as the listing leaves them, while a board without hints keeps its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "kestrova/model/random.h"
#include "play_board.h"

namespace play_test {
namespace {

// A merge effect that picks something at random when the merge is made, as the line and bomb
// merges pick their colour, and draws the same for a merge the check finds without making it.
class DrawingAbility : public test::TestAbility {
  public:
    void OnMerge(IPlayGameController& controller, MergeCondition&) override {
        controller.Random().Next(0, 4);
    }
    void DrawAsMerged(IPlayGameController& controller, const Tile&, const Tile&) const override {
        controller.Random().Next(0, 4);
    }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
};

// Each tile's group as the indices of its members, sorted unless `ordered`; empty for a tile
// without one.
std::vector<std::vector<int>> Groups(GameBoard& board, bool ordered = false) {
    std::vector<std::vector<int>> groups;
    for (const auto& tile : board.controller->Tiles()) {
        std::vector<int> members;
        if (tile->CachedColorConnectedTiles())
            for (const Tile* member : tile->CachedColorConnectedTiles()->tiles)
                members.push_back(member->Index());
        if (!ordered) std::sort(members.begin(), members.end());
        groups.push_back(members);
    }
    return groups;
}

void SetColor(Tile& tile, ColorIndex color) {
    dynamic_cast<IColor*>(tile.Piece())->SetColor(color);
}

TEST(MoveCheck, AnswersAndLeavesTheBoardAsTheListingDoes) {
    const ColorIndex red(0), green(1);
    struct Case {
        std::string what;
        std::vector<std::string> rows;
        bool moveLeft;
        // Applied to the settled board, whose groups are built, before the check.
        std::function<void(GameBoard&)> change = {};
        std::optional<BoardArea> area = std::nullopt;
    };
    const Case cases[] = {
        {"lone pieces", {"R G", "G R"}, false},
        {"a pair", {"R G", "G G"}, true},
        {"a special fires alone", {"R G l"}, true},
        {"a pair, then merges that draw", {"R R l l b"}, true},
        {"merges only", {"R l G l"}, true},
        {"a chain of three: each of its tiles weighs every pair", {"R l l b"}, true},
        {"a bent chain, walked from each end and its middle", {"l G", "b l"}, true},
        {"two chains apart", {"l l R b b", "G R G R G"}, true},
        {"a recolour joins three: groups built before it are stale",
         {"R G R"},
         true,
         [=](GameBoard& b) { SetColor(b.At(1, 0), red); }},
        {"a recolour splits a pair", {"R R"}, false, [=](GameBoard& b) { SetColor(b.At(1, 0), green); }},
        {"a piece on the move joins no group and lets go of its old one; its partner is regrouped alone",
         {"R R G"},
         false,
         [](GameBoard& b) { b.At(0, 0).Piece()->SetMoving(true); }},
        {"a locked tile is not asked, yet still joins its neighbour's group",
         {"R R G"},
         true,
         [](GameBoard& b) { b.At(0, 0).Lock(); }},
        {"a locked tile behind its group's first is passed by, its group kept",
         {"R R G"},
         true,
         [](GameBoard& b) { b.At(1, 0).Lock(); }},
        {"a locked group's first behind the move found: its group is walked again, the merges still draw",
         {"R R G G l l"},
         true,
         [](GameBoard& b) { b.At(2, 0).Lock(); }},
        {"the only pair lies outside the area", {"G R R"}, false, {}, BoardArea{0, 0, 0, 0}},
        {"a pair reaching out of the area", {"G R R"}, true, {}, BoardArea{0, 1, 0, 0}},
    };
    for (const bool hints : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = c.what + (hints ? "" : ", without hints");
            // `walked` is asked over an area that covers it: the check then walks every group it
            // asks, as it did before it could use groups that stand as a regroup left them.
            rules_test::SlowView views[3]{rules_test::SlowView(0), rules_test::SlowView(0),
                                          rules_test::SlowView(0)};
            const auto options = [&](int board) {
                return GameOptions{.view = hints ? &views[board] : nullptr};
            };
            GameBoard listed(c.rows, options(0)), checked(c.rows, options(1)), walked(c.rows, options(2));
            for (GameBoard* board : {&listed, &checked, &walked}) {
                ASSERT_TRUE(board->Settle()) << what;
                ASSERT_EQ(board->controller->KeepsGroupHints(), hints);
                board->initializer->mergeConditions[0]->mergeAbility = host::MakeRef<DrawingAbility>();
                board->initializer->mergeConditions[1]->mergeAbility = host::MakeRef<DrawingAbility>();
                RegroupPlayingTiles(*board->controller);
                if (c.change) c.change(*board);
            }
            const auto kept = Groups(checked, true);
            const bool listing = !listed.strategy->CreateInteractionInfos(*listed.controller, c.area).empty();
            const bool answer = checked.strategy->HasInteraction(*checked.controller, c.area);
            EXPECT_EQ(answer, c.moveLeft) << what;
            EXPECT_EQ(answer, listing) << what;
            if (hints) {
                EXPECT_EQ(Groups(checked), Groups(listed)) << what;
            } else {
                EXPECT_EQ(Groups(checked, true), kept) << what << ": the groups are the regroup's to rebuild";
            }
            if (!c.area) {
                const BoardArea all{0, walked.controller->Width() - 1, 0, walked.controller->Height() - 1};
                EXPECT_EQ(walked.strategy->HasInteraction(*walked.controller, all), answer) << what;
                if (hints)
                    EXPECT_EQ(Groups(checked, true), Groups(walked, true)) << what << ": in the same order";
            }
            EXPECT_EQ(checked.controller->Random().Next(0, 1 << 30),
                      listed.controller->Random().Next(0, 1 << 30))
                << what << ": the merges drew as often";
        }
    }
}

TEST(MoveCheck, ABoardWithoutHintsAnswersAfterEachChangeWhereverItsPairNowLies) {
    // The tile that answered last is asked first; once it no longer moves, the rest still answer.
    const ColorIndex red(0), green(1), blue(2);
    GameBoard board({"R R G B B"});
    ASSERT_TRUE(board.Settle());
    ASSERT_FALSE(board.controller->KeepsGroupHints());
    struct Step {
        std::string what;
        std::function<void()> change;
        bool moveLeft;
    };
    const Step steps[] = {
        {"R R G B B", [] {}, true},
        {"R G G B B: the first pair broken", [&] { SetColor(board.At(1, 0), green); }, true},
        {"R G B B B: the pair that answered broken", [&] { SetColor(board.At(2, 0), blue); }, true},
        {"R G B R G: none left",
         [&] {
             SetColor(board.At(3, 0), red);
             SetColor(board.At(4, 0), green);
         },
         false},
        {"R R B R G: a pair again", [&] { SetColor(board.At(1, 0), red); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(board.strategy->HasInteraction(*board.controller), step.moveLeft) << step.what;
    }
}

TEST(MoveCheck, GivesAGroupThatSomethingHoldsANewObjectAsTheListingDoes) {
    // Only a board with group hints holds a group across a frame.
    rules_test::SlowView view(0);
    GameBoard board({"R R G B B"}, {.view = &view});
    ASSERT_TRUE(board.Settle());
    RefreshColorGroups(*board.controller);
    const ColorGroupLink held = board.At(0, 0).CachedColorConnectedTiles();
    ASSERT_NE(held, nullptr);
    board.controller->Groups().Hold(held);

    EXPECT_TRUE(board.strategy->HasInteraction(*board.controller));
    const auto& now = board.At(0, 0).CachedColorConnectedTiles();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, held) << "a holder waiting to redraw must see that its group was walked again";
    EXPECT_EQ(now->tiles, held->tiles);
    EXPECT_EQ(board.At(1, 0).CachedColorConnectedTiles(), now);
}

}  // namespace
}  // namespace play_test
