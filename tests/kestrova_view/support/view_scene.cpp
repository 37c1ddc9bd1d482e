/*
 * Sets up a play view over pooled test prefabs and drives a board through it. The constructor
 * registers the pool templates and puts the view in the scene, Load binds the view to a board
 * while that board is loading, and Frame steps the two together. Settle runs frames until the turn
 * is over, and Leave takes the level down again, at the latest from the destructor. The list of
 * entity names ties registration to counting: a kind added there gets a template and is counted by
 * both view checks.
 */
#include "kestrova_view/support/view_scene.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/scene/resource_caches.h"
#include "host/core/scheduler.h"
#include "host/text/label.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/board/view_components.h"
#include "kestrova_view/mission/mission_view.h"
#include "support/board_masks.h"

namespace view_test {

namespace {

// A sprite and a glow marked as an effect, as the game's piece prefabs have.
template <class View>
foundation::PoolTemplate EntityTemplate(std::string name) {
    // The factory keeps its own copy of the name, as it runs long after the parameter is gone.
    return {name, [name] {
                host::Ref<host::Node> node = host::Node::Create(name);
                host::Ref<host::Node> sprite = host::Node::Create("Sprite", node.Get());
                sprite->AddComponent<host::render::SpriteRenderer>();
                host::Ref<host::Node> glow = host::Node::Create("Glow [Effect]", node.Get());
                glow->AddComponent<host::render::SpriteRenderer>();
                node->AddComponent<View>();
                return node;
            }};
}

foundation::PoolTemplate TileTemplate() {
    return {TileView::kPoolName, [] {
                host::Ref<host::Node> node = host::Node::Create(TileView::kPoolName);
                host::Node::Create("Background", node.Get())->AddComponent<host::render::SpriteRenderer>();
                host::Node::Create("Display", node.Get());
                node->AddComponent<TileView>();
                return node;
            }};
}

foundation::PoolTemplate EffectTemplate(std::string name) {
    return {name, [name] {
                host::Ref<host::Node> node = host::Node::Create(name);
                node->AddComponent<DefaultEffect>().animationSecond = 0.5;
                return node;
            }};
}

foundation::PoolTemplate MissionTemplate() {
    return {MissionView::kPoolName, [] {
                host::Ref<host::Node> node = host::Node::Create(MissionView::kPoolName);
                host::Node::Create("GoalCount", node.Get())->AddComponent<host::text::Label>();
                node->AddComponent<MissionView>();
                return node;
            }};
}

// "FailingGoal" is registered apart, with its own view class. ExpectViewsMatchBoard counts pooled
// views over this list alone, so it fits boards whose entities all come from it.
const std::vector<std::string> kEntityItems{"TestPiece",       "TestBlocker", "TestLock",     "TestCreator",
                                            "TestRectBlocker", "TestSpread",  "StillCreator", "FlyAwayPiece"};

}  // namespace

// Ends a glide still under way, so that the tween does not go on moving the node after the
// strategy is gone.
void GlideStrategy::OnDestroy() {
    if (tween_.IsActive()) tween_.Kill(false);
}

// Both tiles are ignored: the glide runs to local zero, so the view comes to rest on whatever node
// it hangs under, and it must already hang under the target when this is called.
host::Task<> GlideStrategy::Move(IPlayGameView&, Tile&, Tile&, MovingReason reason, DrawMode) {
    if (!parent_ || !parent_->IsAlive()) return host::Task<>::Done();
    reason_ = reason;
    // Two tweens would write the same local position, so a new move takes the place of a running
    // one.
    if (tween_.IsActive()) tween_.Kill(false);
    tween_ = host::Tween::LocalMove(parent_->GetNode(), glm::vec3(0), kSeconds);
    return tween_.Wait();
}

// Takes the tween by value: the coroutine outlives the call in OnHit, where a reference to the
// temporary would dangle on resuming.
host::Task<> AnimatedEntityView::TweenWaitFor(host::Tween tween) {
    co_await tween;
}

// Waits a frame before throwing, so the failure comes out of the awaited task while the flight is
// under way.
host::Task<> FailingFlightView::FailSoon() {
    co_await host::NextFrame();
    throw std::runtime_error("the flight lost its way");
}

host::Task<> FailingFlightView::OnAchieveMission(PlayGameView& view, glm::vec3 goal, Tile* tile,
                                                 Entity* removed) {
    // The count is shared by all views of this class and drops when a flight starts. With failures
    // at 2, the first two flights fail, whichever views they belong to, and the third goes to the
    // base.
    if (failures > 0) {
        --failures;
        return FailSoon();
    }
    return EntityView::OnAchieveMission(view, goal, tile, removed);
}

const std::vector<std::string>& ViewItemNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = kEntityItems;
        all.insert(all.end(),
                   {"FailingGoal", TileView::kPoolName, MissionView::kPoolName, "LinePieceEffect"});
        return all;
    }();
    return names;
}

ViewScene::ViewScene() {
    foundation::PoolSetting setting;
    for (const auto& name : kEntityItems)
        setting.templates.push_back(EntityTemplate<AnimatedEntityView>(name));
    setting.templates.push_back(EntityTemplate<FailingFlightView>("FailingGoal"));
    setting.templates.push_back(TileTemplate());
    setting.templates.push_back(MissionTemplate());
    setting.templates.push_back(EffectTemplate("LinePieceEffect"));
    // Static, like the hit count below: a value left by an earlier test would make flights fail
    // here.
    FailingFlightView::failures = 0;
    // The lambda owns a copy of the setting, which outlives this constructor. The second source
    // finds nothing for any name, so the templates above are all there is.
    foundation::PoolManager::SetSources(
        [setting] { return setting; },
        [](std::string_view) { return std::optional<foundation::PoolTemplate>(); });
    test::CacheBoardMasks();

    viewNode = host::Node::Create("PlayGameView");
    host::Ref<host::Node> offset = host::Node::Create("CameraOffset", viewNode.Get());
    host::Node::Create("Tiles", offset.Get());
    host::Node::Create("GameSpriteMask", offset.Get())->AddComponent<host::render::SpriteMask>();
    host::Node::Create("Missions", viewNode.Get());
    view = &viewNode->AddComponent<PlayGameView>();
    scene->AddRoot(*viewNode);
    AnimatedEntityView::hits = 0;
}

ViewScene::~ViewScene() {
    Leave();
}

void ViewScene::Load(std::vector<std::string> rows, rules_test::PlayOptions options,
                     std::vector<host::Ref<Mission>> missions) {
    options.view = view;
    if (!options.makeInitializer)
        options.makeInitializer = [] { return std::make_unique<GlidingInitializer>(); };
    // Kept aside before the hook is replaced, so that the caller's own hook still runs, ahead of
    // the missions and the view.
    auto beforeLoad = options.beforeLoad;
    options.beforeLoad = [this, beforeLoad, missions](PlayGameController& controller) {
        if (beforeLoad) beforeLoad(controller);
        for (const auto& mission : missions) {
            // Missions are initialised and listed before the view is bound, so the view finds them
            // in the controller.
            mission->AfterInitialize(controller, controller.Tiles());
            controller.Missions().push_back(mission);
        }
        InitializeView(controller);
    };
    board = std::make_unique<rules_test::PlayBoard>(std::move(rows), std::move(options));
    appClock.emplace(app.GetScheduler());
    // The board puts its creators in after loading: give them views, and keep them in place.
    for (const auto& tile : board->controller->Tiles()) {
        auto* cycling = dynamic_cast<rules_test::CyclingCreator*>(tile->GetEntity(Layer::CREATOR));
        if (!cycling) continue;
        // Both the cycle and its position are carried over, so the replacement creates what the
        // old creator would have created next.
        auto still = host::MakeRef<StillCreator>(cycling->cycle);
        still->next = cycling->next;
        tile->RemoveEntity(Layer::CREATOR);
        tile->AddEntity(still);
        TileView* tileView = view->GetTileView(*tile);
        // The tile's views are dropped and made again from its entity list; otherwise entities
        // already shown would get a second view.
        tileView->DestroyAllEntityViews();
        for (const auto& entity : tile->Entities().List())
            view->OnCreateEntity(*tile, *entity);
    }
}

void ViewScene::Leave() {
    // The app's clock was laid over the board's, so it comes off before the board goes.
    appClock.reset();
    board.reset();
    if (view) view->DestroySelf();
}

void ViewScene::Frame() {
    if (board) board->Frame();
    app.RunFrame();
}

bool ViewScene::Settle(int limit) {
    if (!board->controller->CanPlay()) board->Start();
    for (int frame = 0; frame < limit; ++frame) {
        const bool ended = !board->outcome.ends.empty();
        // A finished game counts as settled in any state. Otherwise READY is not enough while
        // tiles are still locked. The check precedes the frame, so a settled board returns true
        // without a step.
        if (ended || (board->Top() == GameStateIndex::READY && board->LockedTiles() == 0)) return true;
        Frame();
    }
    return false;
}

// Counts tiles, missions and line effects as well as entities, so zero means that all the
// fixture's items are back in the pool.
std::size_t ViewScene::ViewsInUse() const {
    std::size_t count = 0;
    for (const auto& name : ViewItemNames())
        count += foundation::Pool::GetUsingItems(name).size();
    return count;
}

void ViewScene::ExpectViewsMatchBoard() const {
    std::size_t entities = 0;
    for (const auto& tile : board->controller->Tiles()) {
        TileView* tileView = view->GetTileView(*tile);
        ASSERT_NE(tileView, nullptr);
        std::string shownKinds;
        for (const auto& each : tileView->VisibleViews())
            shownKinds +=
                ViewFactory::ItemName(*each->entity) + "@" + std::to_string(each->CurrentUse()) + " ";
        EXPECT_EQ(tileView->VisibleViews().size(), tile->Entities().List().size())
            << tile->ToString() << " " << shownKinds;
        for (const auto& entity : tile->Entities().List()) {
            EntityView* shown = tileView->GetEntityView(*entity);
            ASSERT_NE(shown, nullptr) << tile->ToString();
            // An entity that covers a rectangle is listed by all its tiles but counted at its
            // root: a 2x2 blocker is looked up four times and adds one.
            if (!dynamic_cast<IRect*>(entity.Get()) ||
                tile->IsRootInRect(*dynamic_cast<IRect*>(entity.Get()))) {
                ++entities;
                // A glide still running leaves the view off centre and fails here, so call this on
                // a settled board.
                const glm::vec3 at = shown->GetNode().LocalPosition();
                EXPECT_NEAR(at.x, 0, 1e-3) << tile->ToString();
                EXPECT_NEAR(at.y, 0, 1e-3) << tile->ToString();
            }
        }
    }
    // Tiles and missions aside, one view per entity is out of the pool.
    std::size_t shown = 0;
    for (const auto& name : kEntityItems)
        shown += foundation::Pool::GetUsingItems(name).size();
    // Mission views draw on the same entity items, one apiece, hence the added count.
    EXPECT_EQ(shown, entities + view->MissionViewCount());
}

}  // namespace view_test
