// The board's events as this game shows them: matches, new entities, merges, swaps, shuffles,
// colour changes, special pieces made and pieces flying away; and the board's shakes.

#include <cmath>
#include <numbers>

#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/panels/panel_views.h"
#include "custom/view/play/combine_effects.h"
#include "custom/view/play/custom_play_game_view.h"
#include "custom/view/play/fly_away_animator.h"
#include "custom/view/play/win_streak_show.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/utility/random.h"
#include "host/core/scheduler.h"
#include "kestrova/abilities/spread_abilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova/rules/shuffle_history.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "kestrova_view/util/view_tasks.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

namespace {

using kestrova::view::EntityView;
using kestrova::view::TileView;
using kestrova::view::TweenWait;

// ShuffleLater waits this long after the listener has heard of the shuffle, then moves the pieces
// for kShuffleMoveSeconds: 0.5 + 1.0 = 1.5 seconds in all, however many pieces move.
constexpr double kShuffleWaitSeconds = 0.5;
constexpr double kShuffleMoveSeconds = 1.0;
// Holds the bomb merge's task open after its effect has started, so that whoever awaits OnMerge
// goes on 1.1 seconds later.
constexpr double kBombMergeHoldSeconds = 1.1;

// Returns null when the effect cannot be made. Without a tile view the effect still plays, but
// keeps the position CreateEffect gave it, so a caller need not check the tile view first.
ui::EffectHandler* EffectAt(const std::string& name, const TileView* tileView, host::Node* parent = nullptr) {
    ui::EffectHandler* effect = ui::EffectHandler::CreateEffect(name, parent, "play");
    if (effect && tileView) effect->GetNode().SetWorldPosition(tileView->GetNode().WorldPosition());
    return effect;
}

// One input lock of the game's controller for the merge delay after a match. The lock is given
// back on every way out, but not to a controller whose level has been torn down.
host::Task<> InputLockAsync(host::Ref<CustomPlayGameController> controller, int milliseconds) {
    // The destructor runs when the coroutine's frame goes, whether the delay ended, threw or was
    // dropped. The raw pointer stays valid because the Ref parameter outlives the locals of the
    // frame.
    struct Held {
        CustomPlayGameController* controller;
        host::CancellationToken token;
        ~Held() {
            if (!token.IsCancellationRequested()) controller->UnlockInput();
        }
    };
    // The token is copied out at the start, so that the destructor can tell a torn-down level
    // without asking the controller.
    const host::CancellationToken token = controller->CancellationToken();
    controller->LockInput();
    // Nothing may be awaited or thrown between LockInput and this line, or the lock would have no
    // one to give it back.
    const Held held{controller.Get(), token};
    // Dividing by 1000.0 keeps the fraction: 250 ms waits 0.25 seconds, where an integer division
    // would give 0.
    co_await host::Delay(milliseconds / 1000.0, host::TimeKind::Scaled, token);
}

}  // namespace

void CustomPlayGameView::OnMatch(Tile& tile, const TileList& matchedTiles) {
    // Played before the size test, so a match too small for the tile views' events is still felt.
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::Match);
    IPlayGameController* controller = Controller();
    // Below the minimum count the method ends here: no tile view is told and the input is not
    // locked.
    if (!controller ||
        static_cast<int>(matchedTiles.size()) < controller->Initializer().MinimumViewMatchEventCount())
        return;
    for (const auto& matched : matchedTiles)
        if (TileView* tileView = matched ? GetTileView(*matched) : nullptr)
            tileView->OnMatch(*this, *matched, tile);
    // The tapped tile is told with itself as both the matched and the tapped tile.
    if (TileView* tapped = GetTileView(tile)) tapped->OnMatch(*this, tile, tile);
    // OnMatch is no coroutine and nobody awaits the lock, so it runs in the level scope. It lasts
    // matchDelay, the same setting that times the slide in MergeEntities.
    if (CustomPlayGameController* game = CustomPlayGameController::From(*controller))
        LevelTasks().Start(InputLockAsync(host::Ref<CustomPlayGameController>(game),
                                          GameParametersManager::Instance().matchDelay));
}

namespace {

// A cover made by a cover-maker panel shows up once the panel's own animation has played.
host::Task<> MakeCoverAfterPanel(CustomPlayGameView& view, CustomMakeDurableCoverPanelView& maker,
                                 host::Ref<Tile> parentTile, host::Ref<Entity> entity,
                                 kestrova::MakeEntityReason reason) {
    // The panel is pooled: a view reused while it plays is not this cover's to wait for.
    const host::Lease<CustomMakeDurableCoverPanelView> panel(&maker);
    co_await panel->PlayAnimation();
    // The qualified call goes straight to the base. A plain OnMakeEntity would enter the override
    // again, find the same maker panel and play its animation over and over.
    co_await view.PlayGameView::OnMakeEntity(*parentTile, *entity, reason);
}

}  // namespace

// Not a coroutine itself: it tells the tile views at once and then hands back the task of
// whichever animation applies. An entity without a view on its tile ends here with a finished task
// and no notice to the others.
host::Task<> CustomPlayGameView::OnMakeEntity(Tile& parentTile, Entity& entity,
                                              kestrova::MakeEntityReason reason) {
    TileView* tileView = GetTileView(parentTile);
    if (!tileView || !tileView->GetEntityView(entity)) return host::Task<>::Done();
    // The whole board is told, the parent tile's own view included, before the new entity's
    // animation starts.
    for (std::size_t index = 0; index < TileViewCount(); ++index)
        if (TileView* other = GetTileView(static_cast<int>(index)))
            other->OnMakeOtherEntity(parentTile, entity);
    // The delayed path needs both the MAKE_COVER reason and a cover-maker view on the panel layer
    // of the same tile; anything else goes to the base at once. The tile and entity go along as
    // Refs because they are used after a wait.
    if (reason == kestrova::MakeEntityReason::MAKE_COVER)
        if (auto* maker = dynamic_cast<CustomMakeDurableCoverPanelView*>(
                tileView->GetEntityView(kestrova::Layer::PANEL)))
            return MakeCoverAfterPanel(*this, *maker, host::RefOf(&parentTile), host::RefOf(&entity), reason);
    return PlayGameView::OnMakeEntity(parentTile, entity, reason);
}

// Only a swapOnMerge condition with exactly one origin gets the engine's merge. With two origins,
// even a swapOnMerge condition takes the special path.
host::Task<> CustomPlayGameView::OnMerge(TileList origins, Tile& dest,
                                         kestrova::MergeCondition& mergeCondition) {
    if (mergeCondition.swapOnMerge && origins.size() == 1)
        return PlayGameView::OnMerge(origins, dest, mergeCondition);
    return ShowSpecialMerge(std::move(origins), dest, mergeCondition);
}

// Slides the movable views of the origins onto the destination together, all inserted at time 0,
// so the merge takes matchDelay whether two tiles merge or ten.
host::Task<> CustomPlayGameView::MergeEntities(TileList origins, Tile& dest) {
    const double seconds = GameParametersManager::Instance().matchDelay / 1000.0;
    host::Sequence sequence;
    for (const auto& origin : origins) {
        TileView* tileView = origin ? GetTileView(*origin) : nullptr;
        if (!tileView) continue;
        // The views move in their own tile's space, so they get the difference of the tile
        // positions: an origin at x = 1 and a destination at x = 3 add 2 to the view's local x.
        const glm::vec3 offset = GetTilePosition(dest) - GetTilePosition(*origin);
        for (const auto& view : tileView->GetCanMoveEntityView()) {
            host::Node& node = view->GetNode();
            // The callback holds a handle, not the node, since the view may be gone by the time
            // the tween ends.
            const host::Handle<host::Node> moved(&node);
            sequence.Insert(0, host::Tween::LocalMove(node, node.LocalPosition() + offset, seconds)
                                   .Ease(host::Ease::InBack, 1)
                                   .OnComplete([moved] {
                                       if (host::Node* live = moved.Get()) live->SetLocalScale(glm::vec3(0));
                                   }));
        }
    }
    co_await TweenWait::WaitForCompletion(sequence);
}

// First the common slide, then the extra show for two kinds of ability. dest and mergeCondition
// are references used after waits, so the caller must keep both alive until the task ends.
host::Task<> CustomPlayGameView::ShowSpecialMerge(TileList origins, Tile& dest,
                                                  kestrova::MergeCondition& mergeCondition) {
    co_await MergeEntities(origins, dest);
    kestrova::Ability* ability = mergeCondition.mergeAbility.Get();
    // A cast of a null ability gives null, so a merge without one leaves both flags false and ends
    // after the slide.
    const bool squareBomb = dynamic_cast<CustomRemoveSquareBombAbility*>(ability) != nullptr;
    const bool wideCross = dynamic_cast<kestrova::RemoveWideCrossWithSpreadAbility*>(ability) != nullptr;
    if (!squareBomb && !wideCross) co_return;
    TileView* destView = GetTileView(dest);
    EffectAt("CombineItem", destView);
    // The merged tiles are read from places 1 and 2 of the parameters. A shorter list leaves null:
    // with two entries there is a first tile but no second.
    const auto& parameters = mergeCondition.mergeParameter;
    Tile* first = parameters.size() > 1 ? parameters[1].Get() : nullptr;
    Tile* second = parameters.size() > 2 ? parameters[2].Get() : nullptr;
    if (squareBomb) {
        if (ui::EffectHandler* effect = EffectAt("BombBombCombine", destView)) {
            auto* combination = effect->GetNode().GetComponent<BombBombCombinationHandler>();
            // The colour comes from the first tile's piece. With no tile, no piece or a piece
            // without colour the cast gives null, and the effect plays without Setup.
            const auto* colored =
                first ? dynamic_cast<const kestrova::IColor*>(first->GetEntity(kestrova::Layer::PIECE))
                      : nullptr;
            if (combination && colored) combination->Setup(colored->GetColor());
        }
        co_await host::Delay(kBombMergeHoldSeconds, host::TimeKind::Scaled,
                             Controller()->CancellationToken());
        co_return;
    }
    // The spin shows two pieces, so without both tiles the merge ends with the CombineItem effect
    // alone.
    if (!first || !second) co_return;
    auto* spin = foundation::Pool::GetItem<SpinCombineAnimationHandler>("CombineAnimation");
    if (!spin) co_return;
    if (destView) spin->GetNode().SetWorldPosition(destView->GetNode().WorldPosition());
    // Gives null when the tile has no view or no piece, so Setup can be handed null for either
    // side.
    const auto pieceView = [this](Tile& tile) -> EntityView* {
        TileView* tileView = GetTileView(tile);
        return tileView && tile.GetEntity(kestrova::Layer::PIECE)
                   ? tileView->GetEntityView(*tile.GetEntity(kestrova::Layer::PIECE))
                   : nullptr;
    };
    spin->Setup(pieceView(*first), pieceView(*second));
    // Awaited, so that the merge does not count as finished while the two pieces still spin.
    co_await spin->DestroyAsync();
}

// The row is compared first, so a diagonal pair counts as vertical. From (2, 3) to (1, 3) the rows
// are equal and x falls, which gives 3π/2; a tile compared with itself gives 0.
float CustomPlayGameView::GetRotation(const Tile& from, const Tile& to) {
    constexpr float pi = std::numbers::pi_v<float>;
    if (from.Y() < to.Y()) return 0;
    if (from.Y() > to.Y()) return pi;
    if (from.X() < to.X()) return pi / 2;
    if (from.X() > to.X()) return 3 * pi / 2;
    return 0;
}

host::Task<> CustomPlayGameView::OnSwap(Tile& from, Tile& to, kestrova::SwapReason reason) {
    // The Euler angles are in degrees while GetRotation answers in radians: π/2 becomes 90. The
    // effect runs beside the base's swap and is not awaited.
    if (ui::EffectHandler* effect = EffectAt("BlockSwipe", GetTileView(from)))
        effect->GetNode().SetLocalEulerAngles(
            {0, 0, GetRotation(from, to) * 180 / std::numbers::pi_v<float>});
    return PlayGameView::OnSwap(from, to, reason);
}

// The end position is local to the view's parent. The tween is returned so that the caller can
// place it in a sequence and wait for that.
host::Tween CustomPlayGameView::MoveEntityView(EntityView& view, glm::vec3 endPosition) {
    return host::Tween::LocalMove(view.GetNode(), endPosition, kShuffleMoveSeconds)
        .Ease(host::Ease::InOutBack);
}

host::Task<> CustomPlayGameView::OnShuffle(std::vector<kestrova::ShuffleHistory> shuffleHistories,
                                           kestrova::ShuffleReason) {
    // The listener hears of the shuffle within this call, before the wait in ShuffleLater begins.
    if (gameListener_) gameListener_->OnShuffle();
    return ShuffleLater(std::move(shuffleHistories));
}

host::Task<> CustomPlayGameView::ShuffleLater(std::vector<kestrova::ShuffleHistory> shuffleHistories) {
    co_await host::Delay(kShuffleWaitSeconds, host::TimeKind::Scaled, Controller()->CancellationToken());
    ui::SimpleSound::Instance().Play("shuffle");
    host::Sequence sequence;
    for (const auto& history : shuffleHistories) {
        TileView* from = history.from ? GetTileView(*history.from) : nullptr;
        TileView* to = history.to ? GetTileView(*history.to) : nullptr;
        // A step whose tile has no view is passed over; the rest of the shuffle still plays.
        if (!from || !to) continue;
        // Only the entities named by this step leave the tile. When two tiles trade pieces, the
        // second step therefore does not carry off the piece that the first has just brought.
        const kestrova::view::EntityViewList moved = from->DetachEntityViews(history.shuffleEntities);
        to->AddEntityViews(moved);
        for (const auto& view : moved) {
            // A recoloured piece gets its new look before its tween is made, so it travels in the
            // new colour.
            if (history.colorChanged && view->entity)
                view->OnUpdate(history.to.Get(), *view->entity, kestrova::Layer::END);
            // The views already belong to the destination, so local zero is their place in the new
            // tile.
            sequence.Insert(0, MoveEntityView(*view, glm::vec3(0)));
        }
    }
    co_await TweenWait::WaitForCompletion(sequence);
}

host::Task<> CustomPlayGameView::OnChangeColor(Tile& tile, Entity& changedEntity) {
    for (std::size_t index = 0; index < TileViewCount(); ++index) {
        TileView* tileView = GetTileView(static_cast<int>(index));
        if (!tileView) continue;
        const auto views = tileView->VisibleViews();
        // Views of other classes fail the cast and are skipped; the base handles the change itself
        // afterwards.
        for (const auto& view : views)
            if (auto* custom = dynamic_cast<CustomEntityView*>(view.Get()))
                custom->OnChangeColor(tile, changedEntity);
    }
    return PlayGameView::OnChangeColor(tile, changedEntity);
}

// The sound, the haptic and the particle are started and left to run; the returned task covers the
// base's animation alone.
host::Task<> CustomPlayGameView::OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                                 kestrova::CreateBoosterReason reason) {
    ui::SimpleSound::Instance().Play("booster_create");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::AppearBooster);
    EffectAt("MergeParticle", GetTileView(tile));
    return PlayGameView::OnCreateBooster(tile, entity, std::move(previousEntity), reason);
}

host::Task<> CustomPlayGameView::OnFlyAway(Tile& start, Tile& end, kestrova::ColorIndex color,
                                           kestrova::Ability& ability, int order) {
    return FlyAway(start, end, color, ability, order);
}

// Waits for its turn, marks the target, flies, then removes the marker. The tiles and the ability
// are references used across the waits, so they must outlive the task.
host::Task<> CustomPlayGameView::FlyAway(Tile& start, Tile& end, kestrova::ColorIndex color,
                                         kestrova::Ability& ability, int order) {
    {
        // Unlocks the start tile when the inner block is left, also when the wait is cancelled, so
        // that the column above is not held for good.
        struct DropLocked {
            Tile& tile;
            ~DropLocked() { tile.UnlockDrop(); }
        };
        start.LockDrop();
        const DropLocked locked{start};
        // Staggers flights that start together: with a flyAwayDelay of 0.25, order 2 waits 500 ms,
        // while order 0 skips the wait and leaves at once.
        const int waitMs = static_cast<int>(GameParametersManager::Instance().flyAwayDelay * order * 1000);
        if (waitMs > 0)
            co_await host::Delay(waitMs / 1000.0, host::TimeKind::Scaled, Controller()->CancellationToken());
    }
    // Made after the turn has come, so a flight still waiting shows no marker yet.
    ui::EffectHandler* target = EffectAt("TwoTwoTarget", GetTileView(end), &GetCameraOffset());
    const host::Handle<ui::EffectHandler> marker(target);
    // Takes the marker away on every way out of the flight. It refers to the handle above, which
    // must therefore be declared before it, and the handle copes with an effect that is already
    // gone.
    struct RemoveMarker {
        const host::Handle<ui::EffectHandler>& marker;
        ~RemoveMarker() {
            if (ui::EffectHandler* live = marker.Get()) live->DestroyEffect();
        }
    };
    const RemoveMarker remove{marker};
    // The animator has no other owner here: the temporary Ref lives until the co_await is done and
    // keeps it alive for the flight.
    co_await host::MakeRef<FlyAwayAnimator>()->Animate(*this, start, end, color, ability);
}

// ---- what the game's controller asks

void CustomPlayGameView::OnContinueGame(int addMoveCount) {
    if (gameListener_) gameListener_->OnContinueGame(addMoveCount);
}

void CustomPlayGameView::OnStartBonusTime(int bonusCoin) {
    if (host::Node* effect = moveCountEffect.Get()) effect->SetActive(true);
    if (MissionHolder* holder = missionHolder.Get()) holder->ReadyBonusTime(bonusCoin);
}

void CustomPlayGameView::OnStartBonusTimeHitBooster() {
    if (host::Node* effect = moveCountEffect.Get()) effect->SetActive(false);
}

// Hides the counter effect here too, since bonus time can end without OnStartBonusTimeHitBooster
// having hidden it.
void CustomPlayGameView::OnEndBonusTime(int coinCount) {
    if (host::Node* effect = moveCountEffect.Get()) effect->SetActive(false);
    if (MissionHolder* holder = missionHolder.Get()) holder->SetCoin(coinCount);
}

namespace {

constexpr const char* kBonusCoin = "CoinBonus";
constexpr double kBonusCoinSeconds = 1.2;
constexpr float kBonusCoinScale = 0.6f;

// Scales a random draw into the range: a draw of 0.5 between 0.5 and 2.0 gives 1.25.
float RandomOvershoot(float low, float high) {
    return low + static_cast<float>(foundation::SharedRandom().NextDouble()) * (high - low);
}

// One coin from a destroyed special to the goal panel's coin counter, which counts it on landing.
// Leaving the level lands it at once, so that the counter still shows every coin.
host::Task<> FlyBonusCoin(host::Lease<foundation::Recycler> coin, host::Handle<MissionHolder> holder,
                          glm::vec3 destination, int coinCount, host::CancellationToken token) {
    host::Node& node = coin->GetNode();
    // Kills the node's tweens before the node goes back to the pool; a tween left running would go
    // on moving the coin for its next user.
    struct ReturnOnExit {
        host::Lease<foundation::Recycler>& coin;
        ~ReturnOnExit() {
            if (foundation::Recycler* live = coin.Get()) {
                host::Tween::KillTarget(live->GetNode());
                foundation::Pool::AbandonImmediate(live->GetNode());
            }
        }
    } returnOnExit{coin};
    const host::Handle<host::Node> moved(&node);
    // Reads the position afresh and changes x alone, so that the two axis tweens do not overwrite
    // each other and z stays as it was set.
    auto setX = [moved](float x) {
        if (host::Node* live = moved.Get()) {
            glm::vec3 at = live->WorldPosition();
            at.x = x;
            live->SetWorldPosition(at);
        }
    };
    auto setY = [moved](float y) {
        if (host::Node* live = moved.Get()) {
            glm::vec3 at = live->WorldPosition();
            at.y = y;
            live->SetWorldPosition(at);
        }
    };
    const float startX = node.WorldPosition().x;
    const float startY = node.WorldPosition().y;
    host::Sequence flight;
    // Ties the sequence to the node, which is what lets KillTarget find it on the way out.
    flight.Target(node);
    // Each axis has its own tween with its own pull-back, stronger on y, so the coin flies a curve
    // and no two coins need take the same one.
    flight.Append(host::Tween::Value(startX, destination.x, kBonusCoinSeconds, setX)
                      .Ease(host::Ease::InBack, RandomOvershoot(0.5f, 2.0f)));
    flight.Join(host::Tween::Value(startY, destination.y, kBonusCoinSeconds, setY)
                    .Ease(host::Ease::InBack, RandomOvershoot(3.0f, 5.0f)));
    flight.OnComplete([holder, moved, destination, coinCount] {
        if (MissionHolder* live = holder.Get()) live->SetCoin(coinCount);
        // Hidden on landing, so the coin does not lie over the landing effect until it is back in
        // the pool.
        if (host::Node* shown = moved.Get()) shown->SetActive(false);
        MissionGetEffectHandler::Create(destination);
    });
    co_await kestrova::view::TweenWait::AsTask(flight, token);
}

}  // namespace

host::Task<> CustomPlayGameView::OnDestroyBonusPiece(Tile& tile, int coinCount) {
    MissionHolder* holder = missionHolder.Get();
    host::Node* target = holder ? holder->BonusCoinRoot() : nullptr;
    TileView* tileView = GetTileView(tile);
    // The pool is asked only when there is both a target and a tile view. A lease that is not
    // empty therefore proves both, and the code below uses them unchecked.
    host::Lease<foundation::Recycler> coin = target && tileView
                                                 ? foundation::Pool::GetItem(kBonusCoin, &GetCameraOffset())
                                                 : host::Lease<foundation::Recycler>();
    if (!coin) {
        // Nowhere to fly, or nothing to fly: the coin is counted all the same.
        if (holder) holder->SetCoin(coinCount);
        return host::Task<>::Done();
    }
    host::Node& node = coin->GetNode();
    // A landed coin was hidden at the end of its last flight, so the node is switched on again
    // here.
    node.SetActive(true);
    const glm::vec3 from = tileView->GetNode().WorldPosition();
    // Takes x and y from the tile but a fixed z of -1; the flight leaves z alone.
    node.SetWorldPosition(glm::vec3(from.x, from.y, -1));
    node.SetLocalScale(glm::vec3(kBonusCoinScale));
    const host::CancellationToken token =
        Controller() ? Controller()->CancellationToken() : host::CancellationToken{};
    // The destination is read once, now: a goal panel that moves during the flight is not
    // followed.
    return FlyBonusCoin(std::move(coin), host::Handle<MissionHolder>(holder), target->WorldPosition(),
                        coinCount, token);
}

// Like OnCreateBooster, but with its own appear effect in place of the merge particle.
host::Task<> CustomPlayGameView::OnCreateReadyBooster(Tile& tile, Entity& entity,
                                                      host::Ref<Entity> previousEntity,
                                                      kestrova::CreateBoosterReason reason) {
    ui::SimpleSound::Instance().Play("booster_create");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::AppearBooster);
    EffectAt("ReadyBoosterAppear", GetTileView(tile));
    return PlayGameView::OnCreateBooster(tile, entity, std::move(previousEntity), reason);
}

host::Task<> CustomPlayGameView::OnBeforeCreateFreeBooster(Tile& tile) {
    return AnnounceFreeBooster(tile);
}

// Holds the creation back for 0.2 + 0.3 = 0.5 seconds, with the sound and the effect between the
// two waits, so that the effect is already playing when the task ends.
host::Task<> CustomPlayGameView::AnnounceFreeBooster(Tile& tile) {
    const host::CancellationToken token = Controller()->CancellationToken();
    co_await host::Delay(0.2, host::TimeKind::Scaled, token);
    ui::SimpleSound::Instance().Play("freebooster_create");
    EffectAt("FreeBoosterAppear", GetTileView(tile));
    co_await host::Delay(0.3, host::TimeKind::Scaled, token);
}

// No sound or effect here: AnnounceFreeBooster plays those for a free special piece.
host::Task<> CustomPlayGameView::OnCreateFreeBooster(Tile& tile, Entity& entity,
                                                     host::Ref<Entity> previousEntity,
                                                     kestrova::CreateBoosterReason reason) {
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::AppearBooster);
    return PlayGameView::OnCreateBooster(tile, entity, std::move(previousEntity), reason);
}

host::Task<> CustomPlayGameView::OnCreateWinStreakReward(WinStreakBoosterInfo info) {
    IPlayGameController* controller = Controller();
    if (!controller) co_return;
    // Lives in the coroutine's frame, so it is held until the show is over or dropped.
    const InputLockHold hold(*controller);
    const host::Ref<WinStreakAnimator> show = host::MakeRef<WinStreakAnimator>();
    co_await show->Animate(*this, std::move(info));
}

// ---- shakes

std::string CustomPlayGameView::ShakeTweenId() const {
    // The address makes the id differ between live views, so that one view never stops another's
    // shake.
    return fmt::format("shake:{}", static_cast<const void*>(this));
}

void CustomPlayGameView::Shake(double seconds, float strength, int vibrato, host::Ease ease) {
    const std::string id = ShakeTweenId();
    // Stops this view's running shake, of either kind, so that two never move the node at once;
    // the newest wins.
    host::Tween::KillId(id);
    const host::Handle<CustomPlayGameView> self(this);
    host::Tween::ShakePosition(GetNode(), seconds, glm::vec3(strength), vibrato, 90, true)
        .Id(id)
        .Ease(ease)
        .OnComplete([self] {
            // Sets the board back to exactly zero, so that no offset from an earlier, interrupted
            // shake remains.
            if (CustomPlayGameView* live = self.Get()) live->ResetUIPosition();
        });
}

void CustomPlayGameView::ShakeBoard() {
    Shake(0.4, 30, 25, host::Ease::OutCirc);
}

void CustomPlayGameView::ShakeBoardTornado() {
    Shake(1.4, 50, 15, host::Ease::InQuad);
}

void CustomPlayGameView::ResetUIPosition() {
    // The shake must be stopped first, or it would move the node off zero again. This relies on
    // the view's node resting at local zero.
    host::Tween::KillId(ShakeTweenId());
    GetNode().SetLocalPosition(glm::vec3(0));
}

}  // namespace custom::view
