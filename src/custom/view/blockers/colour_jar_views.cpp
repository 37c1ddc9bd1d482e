/*
 * Draws two kinds of jar from the state of their entities. The collecting jar records its starting
 * colours and layout when created, and later redraws compare the colours still held with that
 * record, raising flags that OnHit consumes to pick a sound and an animation. When a colour is
 * collected, FlyColor moves a view from the board jar's position to the goal, using the board
 * view's record to find the right sprite. The filling jar turns durability into animator states,
 * and makes the hit wait only when the durability reaches zero.
 */
#include "custom/view/blockers/colour_jar_views.h"

#include <algorithm>
#include <map>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/mission/mission_move_animator.h"
#include "host/animation/animator_component.h"
#include "host/animation/ease.h"
#include "host/animation/tween.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/pieces/eaters.h"
#include "kestrova/entities/rect/collect_colour_pieces.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Entity;

namespace {

// The colour values present in the jar's list.
std::array<bool, CustomCollectColorPieceView::kColorSlots> PresentColors(const Entity& piece) {
    // Slots start false, so a piece that is no jar, or one without a list, yields no colours.
    // Values outside 0 to 5 are dropped, and a repeated value fills its slot once.
    std::array<bool, CustomCollectColorPieceView::kColorSlots> present{};
    const auto* jar = dynamic_cast<const kestrova::BaseCollectColorPiece*>(&piece);
    const auto* parameter = jar ? jar->GetParameter() : nullptr;
    if (parameter && parameter->colorIndices)
        for (std::int32_t value : *parameter->colorIndices)
            if (value >= 0 && value < CustomCollectColorPieceView::kColorSlots) present[value] = true;
    return present;
}

// An empty list counts the same as a missing one; Redraw then stops and leaves the sprites as they
// were.
bool HasColorList(const Entity* piece) {
    const auto* jar = dynamic_cast<const kestrova::BaseCollectColorPiece*>(piece);
    const auto* parameter = jar ? jar->GetParameter() : nullptr;
    return parameter && parameter->colorIndices && !parameter->colorIndices->empty();
}

}  // namespace

// ---- collect-colour jar

const std::string* CustomCollectColorPieceView::FlyingSpriteFor(std::int32_t colorValue) {
    // The table is static, so the returned pointer stays valid for later use. A value without a
    // row gives null.
    static const std::map<std::int32_t, std::string> kDrawInfos{
        {CustomColorIndex::RED.Value(), "robeRedM"},       {CustomColorIndex::YELLOW.Value(), "robeYellowM"},
        {CustomColorIndex::GREEN.Value(), "robeGreenM"},   {CustomColorIndex::BLUE.Value(), "robeBlueM"},
        {CustomColorIndex::PURPLE.Value(), "robePurpleM"}, {CustomColorIndex::ORANGE.Value(), "robeOrangeM"},
    };
    auto found = kDrawInfos.find(colorValue);
    return found == kDrawInfos.end() ? nullptr : &found->second;
}

std::optional<int> CustomCollectColorPieceView::RankAmong(const std::array<bool, kColorSlots>& initial,
                                                          std::int32_t colorValue) {
    // The range test comes first because the value indexes the array next.
    if (colorValue < 0 || colorValue >= kColorSlots || !initial[colorValue]) return std::nullopt;
    // Counts the starting colours with a lower value. With slots 0, 2, 3 and 5 set, value 3 has 0
    // and 2 before it and so gets rank 2.
    return static_cast<int>(std::count(initial.begin(), initial.begin() + colorValue, true));
}

// Unset sprites stay in the list as null, so that a position in it still equals a colour's rank.
// Callers must test each pointer before using it.
std::vector<host::render::SpriteRenderer*> CustomCollectColorPieceView::CurrentSprites() const {
    std::vector<host::render::SpriteRenderer*> sprites;
    if (fiveLayout_) {
        for (const auto& sprite : sprites_five)
            sprites.push_back(sprite.Get());
    } else {
        for (const auto& sprite : sprites_four)
            sprites.push_back(sprite.Get());
    }
    return sprites;
}

void CustomCollectColorPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Redraw branches on drawMode, which this class does not set itself, so the base call has to
    // come first.
    Redraw(&entity, true);
    if (rectOffset) pivot = rectOffset;
}

void CustomCollectColorPieceView::OnUpdate(kestrova::Tile* tile, Entity& updated,
                                           kestrova::Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    // In the editor each update counts as a fresh start, so the layout follows the edited list. In
    // other modes the starting colours must survive updates, because sprite positions are ranks
    // among them.
    Redraw(&updated, drawMode == DrawMode::EDITOR);
}

void CustomCollectColorPieceView::CentreOver(const Entity& piece) {
    const auto* rect = dynamic_cast<const kestrova::IRect*>(&piece);
    if (!rectOffset || !rect) return;
    const auto& initializer = CustomGameInitializer::Initializer();
    // Moves from the centre of the first tile to the centre of the rectangle: a 2 x 2 piece shifts
    // by half a tile each way, a 1 x 1 piece by nothing.
    rectOffset->SetLocalPosition({(rect->Width() - 1) * 0.5f * initializer.TileWidth(),
                                  (rect->Height() - 1) * 0.5f * initializer.TileHeight(), 0});
    // Undoes the half scale that a placement redraw leaves on this node.
    rectOffset->SetLocalScale(glm::vec3(1));
}

void CustomCollectColorPieceView::Redraw(const Entity* shown, bool initial) {
    if (IsMissionMode(drawMode)) {
        SetActive(missionRoot.Get(), true);
        SetActive(gameRoot.Get(), false);
        if (missionSprite) {
            missionSprite->GetNode().SetLocalPosition(glm::vec3(0));
            SetSpriteByName(missionSprite.Get(), "robe_rainbow");
        }
    } else {
        SetActive(missionRoot.Get(), false);
        SetActive(gameRoot.Get(), true);
        // Leaving here also skips the placement step below.
        if (!shown || !HasColorList(shown)) return;
        RedrawInGame(*shown, initial);
        CentreOver(*shown);
    }
    // Has to follow CentreOver, which would otherwise overwrite both the position and the scale
    // set here.
    if (IsPlacementMode(drawMode) && rectOffset) {
        rectOffset->SetLocalPosition(glm::vec3(0));
        rectOffset->SetLocalScale(glm::vec3(0.5f));
    }
}

void CustomCollectColorPieceView::RedrawInGame(const Entity& piece, bool initial) {
    const auto present = PresentColors(piece);
    if (initial) {
        hitted = false;
        destroyed = false;
        // Copying the held colours into currentFlags keeps the loop below from seeing a loss on a
        // fresh start, whatever an earlier use left behind.
        currentFlags = present;
        initialColors = present;
        nColor = static_cast<int>(std::count(present.begin(), present.end(), true));
        if (nColor != 4 && nColor != 5) host::LogError("custom_view", "candyjar: not 4 or 5 color!!");
        SetActive(fourColor.Get(), nColor == 4);
        SetActive(fiveColor.Get(), nColor == 5);
        // Any count other than 4 selects the five-sprite list, while the two layout roots are
        // shown only for an exact 4 or 5.
        fiveLayout_ = nColor != 4;
    }
    for (int c = 0; c < kColorSlots; ++c) {
        // A slot that was held and no longer is means a colour was taken. The flag stays up until
        // OnHit clears it, so a loss first noticed by OnUpdate still gets its sound when the hit
        // arrives.
        if (currentFlags[c] && !present[c]) hitted = true;
        currentFlags[c] = present[c];
    }
    if (std::none_of(present.begin(), present.end(), [](bool held) { return held; })) destroyed = true;
    const auto sprites = CurrentSprites();
    std::size_t i = 0;
    for (int c = 0; c < kColorSlots; ++c) {
        // The sprite index moves on for starting colours only, which makes it the rank. If a jar
        // started with 0, 2, 3 and 5 and has lost 2, its second sprite is hidden and the others
        // keep their places.
        if (!initialColors[c]) continue;
        if (i < sprites.size() && sprites[i]) sprites[i]->GetNode().SetActive(present[c]);
        ++i;
    }
}

host::Task<> CustomCollectColorPieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&,
                                                Entity& hitEntity, kestrova::HitType) {
    // Redrawing first is what raises the flags tested below; passing false keeps the starting
    // colours.
    Redraw(&hitEntity, false);
    // Tested before hitted, so a hit that raised this flag plays neither the match sound nor the
    // hit state.
    if (destroyed) {
        destroyed = false;
    } else if (hitted) {
        hitted = false;
        PlayViewSound("closet_match");
        PlayState(GetNode().GetComponent<host::animation::AnimatorComponent>(), "hit");
    }
    return host::Task<>::Done();
}

host::Task<> CustomCollectColorPieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    PlayViewSound("frame_destroy");
    // The centre of the rectangle when the prefab has that node, else the view's own position. The
    // effect gets no parent, so it does not depend on this view's node.
    const glm::vec3 at = rectOffset ? rectOffset->WorldPosition() : GetNode().WorldPosition();
    MakeEffectAt("Crash_CollectColor", nullptr, "play", at);
    return host::Task<>::Done();
}

// Returns the end point first, then the two points that shape the curve, so the caller has to
// reorder them. The second shaping point lies one unit from the start towards the goal's side;
// equal x counts as left. From (0, 0) to (3, 5) the result is (3, 5), (0, 0), (1, 5).
std::array<glm::vec3, 3> CustomCollectColorPieceView::GetMovePath(glm::vec3 start, glm::vec3 end) {
    const float side = end.x - start.x > 0 ? 1.0f : -1.0f;
    return {end, glm::vec3(start.x, start.y, end.z), glm::vec3(start.x + side, end.y, end.z)};
}

host::Task<> CustomCollectColorPieceView::OnAchieveMission(kestrova::view::PlayGameView& view,
                                                           glm::vec3 goalPosition, kestrova::Tile* tile,
                                                           Entity* removedEntity) {
    // Wrapped before the call so that the coroutine's frame holds no bare pointers or references
    // from this one.
    return FlyColor(host::Handle<kestrova::view::PlayGameView>(&view), goalPosition,
                    host::Ref<kestrova::Tile>(tile), host::Ref<Entity>(removedEntity));
}

host::Task<> CustomCollectColorPieceView::FlyColor(host::Handle<kestrova::view::PlayGameView> view,
                                                   glm::vec3 goal, host::Ref<kestrova::Tile> tile,
                                                   host::Ref<Entity> removed) {
    // Tested after each wait that has more work behind it, so the flight stops before touching
    // nodes of a view it no longer holds.
    const host::Lease<CustomCollectColorPieceView> self(this);
    const auto* jar = dynamic_cast<const CustomCollectColorPiece*>(removed.Get());
    // A null or different entity fails the cast and ends the task without a flight; past this
    // point removed can be dereferenced.
    if (!jar || !missionSprite) co_return;
    CentreOver(*jar);
    // The layout is taken from the entity because a mission-mode redraw never reaches
    // RedrawInGame, which otherwise sets it. CurrentSprites below depends on it.
    fiveLayout_ = jar->displayType != 0;

    // The jar on the board, whose sprites stand for the colours it started with.
    const CustomCollectColorPieceView* boardView = nullptr;
    // Used as it is when the board has no view for the tile or the entity.
    glm::vec3 start = GetNode().WorldPosition();
    if (view && tile) {
        if (auto* tileView = view->GetTileView(*tile)) {
            if (auto* found = tileView->GetEntityView(*removed)) {
                start = found->GetNode().WorldPosition();
                boardView = dynamic_cast<const CustomCollectColorPieceView*>(found);
            }
        }
    }
    // The colour's sprite is found by its rank among the jar's starting colours, not by its
    // value: a jar of red, green, blue and orange draws orange on its fourth sprite.
    std::array<bool, kColorSlots> initial{};
    if (boardView) {
        initial = boardView->initialColors;
    } else {
        // Without the board jar's record, the set is built from the colours still listed plus the
        // one just taken, which must be present for RankAmong to give a rank.
        initial = PresentColors(*jar);
        if (jar->removeColorValue >= 0 && jar->removeColorValue < kColorSlots)
            initial[jar->removeColorValue] = true;
    }
    host::render::SpriteRenderer& flying = *missionSprite;
    host::Node& flyingNode = flying.GetNode();
    // A value without a row leaves the sprite that is already showing.
    if (const std::string* sprite = FlyingSpriteFor(jar->removeColorValue)) SetSpriteByName(&flying, *sprite);
    // Position and scale are set before the sprites' world positions are read, since nodes under
    // this one move with it.
    GetNode().SetWorldPosition(start);
    GetNode().SetLocalScale(glm::vec3(1));
    const auto sprites = CurrentSprites();
    if (auto rank = RankAmong(initial, jar->removeColorValue);
        rank && *rank < static_cast<int>(sprites.size()))
        if (sprites[*rank]) flyingNode.SetWorldPosition(sprites[*rank]->GetNode().WorldPosition());

    // The tween moves the view's node, not the sprite, so the goal is shifted against the sprite's
    // offset within it. An offset of (100, -50) moves the goal by (-1.3, 0.65).
    const glm::vec3 offset = flyingNode.LocalPosition();
    goal.x -= 0.013f * offset.x;
    goal.y -= 0.013f * offset.y;
    goal.z = 0;
    const glm::vec3 s0 = flyingNode.LocalScale();

    const glm::vec3 risen = GetNode().LocalPosition() + glm::vec3(0, 40, 0);
    // Not awaited: the 0.3 s rise runs alongside the sprite's swell and return, which take 0.2 s
    // and 0.3 s.
    host::Tween::LocalMove(GetNode(), risen, 0.3);
    co_await host::Tween::Scale(flyingNode, s0 * 1.3f, 0.2);
    if (!self) co_return;
    co_await host::Tween::Scale(flyingNode, s0, 0.3);
    if (!self) co_return;
    co_await host::Delay(0.1);
    if (!self) co_return;

    // Read only now, about 0.6 s in, when the rise is over, so the curve begins at the raised
    // position.
    const glm::vec3 from = GetNode().WorldPosition();
    const auto path = GetMovePath(from, goal);
    // The end point goes last here. The path is not awaited either: it takes 0.8 s, while the
    // scaling and the pause beside it take 0.3 + 0.3 + 0.3 = 0.9 s, so the task ends just after
    // the arrival.
    host::Tween::Path(GetNode(), {path[1], path[2], path[0]}, 0.8, host::PathSpace::World)
        .Ease(MissionMoveAnimator::FlightCurve());
    co_await host::Tween::Scale(GetNode(), 1.3f, 0.3).Ease(host::Ease::OutSine);
    if (!self) co_return;
    co_await host::Delay(0.3);
    if (!self) co_return;
    co_await host::Tween::Scale(GetNode(), 0.75f, 0.3).Ease(host::Ease::InSine);
}

// ---- fill-colour jar

const DrawInfo* CustomFillColorPieceView::DrawInfoFor(kestrova::ColorIndex color) {
    // The undecided colour shares the red cover sprite and differs by its tint.
    static const std::map<std::int32_t, DrawInfo> kDrawInfos{
        {kestrova::ColorIndex::RANDOM.Value(), DrawInfo("jam_cover_r", kRandomTint)},
        {CustomColorIndex::RED.Value(), DrawInfo("jam_cover_r", {0.99215686f, 0.18431373f, 0.32156864f, 1})},
        {CustomColorIndex::YELLOW.Value(), DrawInfo("jam_cover_y", {1, 0.84705883f, 0, 1})},
        {CustomColorIndex::GREEN.Value(), DrawInfo("jam_cover_g", {0.3254902f, 0.96862745f, 0, 1})},
        {CustomColorIndex::BLUE.Value(), DrawInfo("jam_cover_b", {0.1882353f, 0.5529412f, 1, 1})},
        {CustomColorIndex::PURPLE.Value(), DrawInfo("jam_cover_p", {0.8745098f, 0, 0.92941177f, 1})},
        {CustomColorIndex::ORANGE.Value(), DrawInfo("jam_cover_o", {1, 0.49411765f, 0, 1})},
    };
    auto found = kDrawInfos.find(color.Value());
    return found == kDrawInfos.end() ? nullptr : &found->second;
}

host::animation::AnimatorComponent* CustomFillColorPieceView::Animator() const {
    return GetNode().GetComponent<host::animation::AnimatorComponent>();
}

void CustomFillColorPieceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                        kestrova::Layer visibleMaxLayer,
                                        std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(entity);
    // The editor modes show the jar at its last filling stage.
    if (mode == DrawMode::EDITOR || mode == DrawMode::EDITOR_FOR_PLACEMENT) Fill(1);
}

void CustomFillColorPieceView::Redraw(const Entity& shown) {
    // A colour outside the table is drawn as the undecided (grey) jar.
    const DrawInfo* info = DrawInfoFor(ColorOf(&shown).value_or(kestrova::ColorIndex::RANDOM));
    // RANDOM has a row of its own, so info is not null from here on.
    if (!info) info = DrawInfoFor(kestrova::ColorIndex::RANDOM);
    SetTint(syrub.Get(), info->spriteColor);
    SetTint(surface.Get(), info->spriteColor);
    SetSpriteByName(cover.Get(), info->spriteName);
}

void CustomFillColorPieceView::Fill(std::int32_t durability) {
    static const std::map<std::int32_t, std::string> kStages{{3, "1st"}, {2, "2nd"}, {1, "3rd"}};
    // Durability counts down while the stages count up: 3 plays "1st" and 1 plays "3rd". Any other
    // value leaves the animator alone; zero is handled by CloseCover.
    if (auto found = kStages.find(durability); found != kStages.end()) PlayState(Animator(), found->second);
}

void CustomFillColorPieceView::CloseCover() {
    PlayState(Animator(), "4th");
}

host::Task<> CustomFillColorPieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&,
                                             Entity& hitEntity, kestrova::HitType) {
    const auto* jar = dynamic_cast<const kestrova::FillColorPiece*>(&hitEntity);
    // A negative durability draws nothing, so the cover closes at exactly zero and not again below
    // it.
    if (!jar || jar->Durability() < 0) return host::Task<>::Done();
    if (jar->Durability() > 0) {
        Fill(jar->Durability());
        return host::Task<>::Done();
    }
    return CloseAndWait();
}

host::Task<> CustomFillColorPieceView::CloseAndWait() {
    CloseCover();
    // Keeps the hit's task open for 0.8 s after the closing state starts, so a caller awaiting it
    // continues only then. Nothing of the view is touched afterwards, so no lease is needed.
    co_await host::Delay(0.8);
}

}  // namespace custom::view
