// The touch handler: which tiles a booster may aim at, and a booster's use holding the board's
// input only while it plays, however it ends.

#include "game/play/page/touch_handler.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page_events.h"
#include "game/play/page/play_page_fixture.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/input/input.h"
#include "host/scene/node.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/entity/entity_view.h"
#include "support/log_capture.h"

namespace {

using kestrova::EntityIndex;
using kestrova::Tile;

// The page's side of a booster use: fails, waits until told, or ends at once.
class Listener : public host::Counted, public game::IUseBoosterListener {
  public:
    enum class Use { Fail, Wait, End };
    Use use = Use::End;
    // Completes the use in Wait mode. A completed source cannot hold a second use, so a test that
    // waits again has to put a fresh one here first.
    host::CompletionSource<void> release;
    int calls = 0;

    // A plain function, not a coroutine: in Fail mode the exception leaves the call itself, before
    // any task exists to carry it. The arguments are ignored, since only the way the use ends
    // matters here.
    host::Task<> UseBooster(custom::view::CustomPlayGameView&, kestrova::Ability&,
                            kestrova::TileList) override {
        // Counted before the mode is looked at, so a use that throws counts too.
        ++calls;
        if (use == Use::Fail) throw std::runtime_error("the booster's animation broke");
        if (use == Use::Wait) return release.GetTask();
        return host::Task<>::Done();
    }
};

class TouchHandlerTest : public ::testing::Test {
  protected:
    TouchHandlerTest() {
        custom::LoadRulesTables();
        level = game::LevelDataLoader::GetLevelData(0, game::LevelDataLoader::kMasterSet);
        // `level` holds the reference and `controller` is a plain pointer into the same object.
        // The cast is used unchecked, so level index 0 must load as this controller type.
        controller = dynamic_cast<custom::CustomPlayGameController*>(level.Get());
        controller->StartGame();
        viewNode = host::Node::Create("View");
        view = &viewNode->AddComponent<custom::view::CustomPlayGameView>();
        listener = host::MakeRef<Listener>();
        handler = host::MakeRef<game::TouchHandler>(*listener);
    }
    ~TouchHandlerTest() override {
        // The handler goes first, while the controller and view that a running use works on still
        // exist. A test may have disposed it already, so a second Dispose must do no harm.
        handler->Dispose();
        controller->DestroySelf();
        viewNode->Destroy();
    }

    // Returns the first tile that fits, so repeated calls give the same tile as long as the board
    // is unchanged. Its three conditions make the tile a valid booster target to start from.
    Tile& PieceTile() const {
        for (const auto& tile : controller->PlayingTiles())
            if (tile->IsVisible() && tile->Piece() && !tile->HasCreator()) return *tile;
        throw std::logic_error("the level has no piece");
    }
    Tile& CreatorTile() const {
        for (const auto& tile : controller->Tiles())
            if (tile->HasCreator()) return *tile;
        throw std::logic_error("the level has no creator");
    }
    // The local reference to the ability ends on return, although in Wait mode the use is still
    // running then.
    void UseOn(Tile& tile) {
        auto ability = host::MakeRef<kestrova::HitOneTileAbility>(false, kestrova::HitType::ABILITY);
        handler->UseAbility(*controller, *view, *ability, {host::RefOf(tile)});
    }

    // Declared before `app`, which keeps its data there: members are destroyed in reverse order,
    // so the folder outlives the app.
    play_page_test::ScratchFolder data;
    host::App app{{.dataDir = data.path, .virtualClock = true}};
    host::Ref<kestrova::IGameController> level;
    custom::CustomPlayGameController* controller = nullptr;
    host::Ref<host::Node> viewNode;
    custom::view::CustomPlayGameView* view = nullptr;
    host::Ref<Listener> listener;
    host::Ref<game::TouchHandler> handler;
};

TEST_F(TouchHandlerTest, ABoosterAimsOnlyAtAVisiblePieceWithoutACreatorAndALockMakesAnyPieceATarget) {
    Tile& piece = PieceTile();
    EXPECT_FALSE(game::TouchHandler::CanUseAbility(nullptr));
    EXPECT_FALSE(game::TouchHandler::CanUseAbility(&CreatorTile()));
    EXPECT_TRUE(game::TouchHandler::CanUseAbility(&piece));
    piece.SetVisible(false);
    EXPECT_FALSE(game::TouchHandler::CanUseAbility(&piece));
    // Visible again, so that the refusals below can only come from the kind of piece.
    piece.SetVisible(true);

    struct Case {
        EntityIndex kind;
        bool locked;
        bool allowed;
    };
    for (const Case c : {Case{EntityIndex::TREASURE_PIECE, false, false},
                         Case{EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE, false, false},
                         Case{EntityIndex::TREASURE_PIECE, true, true},
                         Case{EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE, true, true}}) {
        // All cases share one tile, so the lock added by the third case would otherwise still be
        // there when the fourth sets up its own.
        piece.RemoveEntity(kestrova::Layer::LOCK);
        auto entity = controller->CreateEntity(c.kind);
        ASSERT_TRUE(entity) << static_cast<int>(c.kind);
        piece.RemoveEntity(kestrova::Layer::PIECE);
        piece.AddOrUpdateEntity(entity);
        if (c.locked) piece.AddOrUpdateEntity(controller->CreateEntity(EntityIndex::FIXED_MATCH_LOCK));
        // Checks the setup itself: without it, a lock that failed to attach would look like a
        // wrong answer from CanUseAbility.
        ASSERT_EQ(piece.HasLayer(kestrova::Layer::LOCK), c.locked);
        EXPECT_EQ(game::TouchHandler::CanUseAbility(&piece), c.allowed)
            << static_cast<int>(c.kind) << (c.locked ? " locked" : "");
    }
    // The last case leaves its lock on. With lock and piece both gone, the tile is visible but
    // empty, and is refused for having no piece.
    piece.RemoveEntity(kestrova::Layer::LOCK);
    piece.RemoveEntity(kestrova::Layer::PIECE);
    EXPECT_FALSE(game::TouchHandler::CanUseAbility(&piece));
}

// A tap names its tile by the tile view's name; an object on the tile views' layer with any other
// name is a fault of the scene, logged, and names no tile.
TEST_F(TouchHandlerTest, ATapFindsItsTileByTheTileViewsNameAndAnyOtherNameOnTheirLayerIsAnError) {
    // Tile index 0 is valid, as the "0" case shows, so "no tile" needs a value no tile can have.
    constexpr int kNoTile = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        bool onTileLayer;
        int index;
        bool logged;
    };
    // "3a" must not be read as 3 just because it starts with a digit. The two "12" cases differ
    // only in layer: off the tile views' layer even a good name gives no tile, and nothing is
    // logged.
    for (const Case c :
         {Case{"12", true, 12, false}, Case{"0", true, 0, false}, Case{"3a", true, kNoTile, true},
          Case{"Tile", true, kNoTile, true}, Case{"12", false, kNoTile, false}}) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        auto node = host::Node::Create(c.name);
        auto& collider = node->AddComponent<host::input::BoxCollider2D>();
        // Otherwise the collider keeps its default layer, which the last case relies on not being
        // the tile views' one.
        if (c.onTileLayer) collider.layer = kestrova::view::ObjectLayerByName(kestrova::view::kTileViewLayer);
        EXPECT_EQ(game::TouchHandler::GetTileIndexByObject(node.Get()), c.index);
        EXPECT_EQ(log.Errors().size(), c.logged ? 1u : 0u);
        node->Destroy();
    }
}

// The board's input is held while the booster plays and given back on every way out: the use
// ending, failing, or cut off when the level is left.
TEST_F(TouchHandlerTest, ABoosterUseHoldsTheInputOnlyWhileItPlaysHoweverItEnds) {
    // Both uses are over by the time UseOn returns, so no frame is run before the checks. The
    // listener's exception must also stop inside the handler, or it would end the test here.
    for (const auto use : {Listener::Use::End, Listener::Use::Fail}) {
        listener->use = use;
        UseOn(PieceTile());
        EXPECT_FALSE(controller->IsLockedInput()) << static_cast<int>(use);
        EXPECT_EQ(handler->RunningUses(), 0u);
    }

    listener->use = Listener::Use::Wait;
    UseOn(PieceTile());
    EXPECT_TRUE(controller->IsLockedInput());
    EXPECT_EQ(handler->RunningUses(), 1u);
    // The input is expected back as soon as the result is set, again without running a frame.
    listener->release.TrySetResult();
    EXPECT_FALSE(controller->IsLockedInput());

    // With the old, completed source the next use would end at once and the lock expected below
    // would never be seen.
    listener->release = {};
    UseOn(PieceTile());
    EXPECT_TRUE(controller->IsLockedInput());
    handler->Dispose();  // the level is left while the booster plays
    EXPECT_FALSE(controller->IsLockedInput());
    EXPECT_EQ(handler->RunningUses(), 0u);
    // One End, one Fail and two Wait uses: every use reached the listener, so the unlocked input
    // above was not simply a booster that never started.
    EXPECT_EQ(listener->calls, 4);
}

}  // namespace
