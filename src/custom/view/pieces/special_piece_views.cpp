/*
 * Draws the special pieces: line, bomb, rainbow book, cross, short cross, powder keg and mystery
 * lamp. Each view reads the entity's direction, colour or durability through a dynamic_cast and
 * turns it into a sprite or a visible child, leaving the picture as it is when a lookup finds
 * nothing. Line, bomb and rainbow views switch their merge sticker off on creation and work it out
 * again from the neighbouring tiles on each update. Hits mostly start a shrink and return a
 * finished task, so the caller does not wait for it; the keg's last hit is the one that makes it
 * wait.
 */
#include "custom/view/pieces/special_piece_views.h"

#include <fmt/format.h>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/util/view_tasks.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

namespace {

using kestrova::ColorIndex;
using kestrova::EntityIndex;

// Sprites are one unit across for the box of one tile: this shows them at tile size.
constexpr float kSpriteScale = CustomGameInitializer::kTileSize;

// An empty result means the entity has no colour interface at all. That differs from NO_COLOR,
// which is a real value and the one the bomb table is keyed by.
std::optional<ColorIndex> ColourOf(const Entity& shown) {
    if (const auto* coloured = dynamic_cast<const kestrova::IColor*>(&shown)) return coloured->GetColor();
    return std::nullopt;
}

host::render::SpriteRenderer* SpriteChild(host::Node& root, const char* name) {
    host::Node* child = root.FindChild(name);
    return child ? child->GetComponent<host::render::SpriteRenderer>() : nullptr;
}

// An empty handle is skipped, so a prefab may leave out optional parts such as the sticker or the
// fuse.
void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (auto* live = node.Get()) live->SetActive(active);
}

// Hides every direct child, then shows the one named `name` (none when it has no such child).
void ShowOnlyChild(host::Node& root, const std::string& name) {
    for (const auto& child : root.Children())
        child->SetActive(child->name == name);
}

// Cross pieces are not looked for here, so a neighbouring cross alone does not bring up the
// sticker.
bool IsMergeable(const Tile& tile) {
    return tile.HasEntity(EntityIndex::LINE_PIECE) || tile.HasEntity(EntityIndex::BOMB_PIECE) ||
           tile.HasEntity(EntityIndex::RAINBOW_PIECE);
}

// The result is used as a child node's name by the short cross, so these strings must match the
// names in its prefab. A colour outside the list gives an empty string.
std::string ColourName(ColorIndex colour) {
    const std::pair<ColorIndex, const char*> names[] = {
        {CustomColorIndex::RED, "red"},       {CustomColorIndex::YELLOW, "yellow"},
        {CustomColorIndex::GREEN, "green"},   {CustomColorIndex::BLUE, "blue"},
        {CustomColorIndex::PURPLE, "purple"}, {CustomColorIndex::ORANGE, "orange"},
        {ColorIndex::RANDOM, "random"},       {ColorIndex::NO_COLOR, "no_color"},
    };
    for (const auto& [value, name] : names) {
        if (value == colour) return name;
    }
    return {};
}

}  // namespace

// Looks only at the neighbours, not at what stands on `tile` itself, so it is meant for a view
// that already shows a special piece. A blocking entity on either side rules the pair out: a bomb
// next to a blocked line piece gets no sticker from it, but may still get one from another
// neighbour.
bool ShowsMergeSticker(const Tile* tile) {
    if (!tile || tile->HasPreventMatchOrMoveEntity()) return false;
    for (const Tile* next : tile->AdjacentTiles()) {
        if (next && !next->HasPreventMatchOrMoveEntity() && IsMergeable(*next)) return true;
    }
    return false;
}

// Starts the tween and returns at once. Callers that hand back a finished task let the game go on
// while the piece is still shrinking.
void ShrinkAway(host::Node& node) {
    host::Tween::Scale(node, 0.0f, 0.3);
}

// ---- line

const std::unordered_map<int, DrawInfo>& CustomLinePieceView::DRAW_INFOS() {
    // The direction is cast to int to serve as the key, and Redraw has to cast in the same way to
    // find its entry.
    static const std::unordered_map<int, DrawInfo> table{
        {static_cast<int>(kestrova::LineDirection::HORIZONTAL), DrawInfo("linebreaker_row", kWhiteTint)},
        {static_cast<int>(kestrova::LineDirection::VERTICAL), DrawInfo("linebreaker_col", kWhiteTint)},
    };
    return table;
}

void CustomLinePieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                   std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // A view may be reused with the sticker still on from its last piece. It stays off until the
    // first OnUpdate checks the neighbours.
    SetSpecialBlockSticker(false);
    // The renderer has to be found before Redraw, which returns without drawing while the handle
    // is empty.
    spriteRenderer = SpriteChild(GetNode(), "sprite");
    if (auto* sprite = spriteRenderer.Get()) sprite->GetNode().SetLocalScale(glm::vec3(kSpriteScale));
    Redraw(boundEntity);
}

void CustomLinePieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    // The answer depends on the neighbouring tiles, which can change while this piece stays as it
    // is, so it is worked out again on each update.
    SetSpecialBlockSticker(ShowsMergeSticker(tile));
    Redraw(updated);
}

void CustomLinePieceView::Redraw(Entity& shown) {
    const auto* line = dynamic_cast<const kestrova::LinePiece*>(&shown);
    auto* renderer = spriteRenderer.Get();
    if (!line || !renderer) return;
    const auto direction = line->GetLineDirection();
    const auto entry = DRAW_INFOS().find(static_cast<int>(direction));
    // An unknown direction is logged and the previous sprite stays on screen.
    if (entry == DRAW_INFOS().end()) {
        host::LogError("custom_view", "LineDirection Key Error: {}, {}", line->GetColor().Value(),
                       static_cast<int>(direction));
        return;
    }
    entry->second.Draw(*renderer);
}

host::Task<> CustomLinePieceView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    ShrinkAway(GetNode());
    return host::Task<>::Done();
}

// Replaces only the picture and not the entity's state, so the next Redraw that finds an entry
// puts the normal art back.
void CustomLinePieceView::SetSpriteForSpecialPieceMergeMission(const host::render::Sprite* sprite) {
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = sprite;
}

host::Node* CustomLinePieceView::GetSpriteTransform() {
    auto* renderer = spriteRenderer.Get();
    return renderer ? &renderer->GetNode() : nullptr;
}

void CustomLinePieceView::SetSpecialBlockSticker(bool active) {
    SetActive(specialBlockSticker, active);
}

// ---- bomb

const std::unordered_map<ColorIndex, DrawInfo>& CustomBombPieceView::DRAW_INFOS() {
    // Bombs made by a match carry no colour.
    static const std::unordered_map<ColorIndex, DrawInfo> table{
        {ColorIndex::NO_COLOR, DrawInfo("bomb", kWhiteTint)}};
    return table;
}

void CustomBombPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                   std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    SetSpecialBlockSticker(false);
    if (auto* sprite = spriteRenderer.Get()) sprite->GetNode().SetLocalScale(glm::vec3(kSpriteScale));
    // The fuse is set here and in OnDestroyOtherEntity, but not in OnUpdate. A change that affects
    // it by another route needs its own call to RedrawFuseEffect.
    RedrawFuseEffect(tile);
    Redraw(boundEntity);
}

void CustomBombPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    SetSpecialBlockSticker(ShowsMergeSticker(tile));
    Redraw(updated);
}

// A missing tile counts as unlocked, so in GAME mode a bomb without a tile still burns. In the
// other modes the fuse is off whatever the tile holds.
bool CustomBombPieceView::CanDisplayFuseEffect(const Tile* tile) const {
    return drawMode == DrawMode::GAME && (!tile || !tile->HasEntity(EntityIndex::CAPTURE_LOCK));
}

void CustomBombPieceView::RedrawFuseEffect(const Tile* tile) {
    SetActive(fuseEffect, CanDisplayFuseEffect(tile));
}

void CustomBombPieceView::Redraw(Entity& shown) {
    auto* renderer = spriteRenderer.Get();
    if (!renderer) return;
    // This is tested before the colour is read, so the goal icon is drawn for any entity, with or
    // without a colour.
    if (drawMode == DrawMode::MISSION_FOR_PLACEMENT) {
        DrawInfo("icon_goal_dia", kWhiteTint).Draw(*renderer);
        return;
    }
    const auto colour = ColourOf(shown);
    if (!colour) return;
    // The table holds NO_COLOR alone, so a bomb with another colour keeps the sprite it already
    // has.
    if (const auto entry = DRAW_INFOS().find(*colour); entry != DRAW_INFOS().end())
        entry->second.Draw(*renderer);
}

host::Task<> CustomBombPieceView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    ShrinkAway(GetNode());
    return host::Task<>::Done();
}

// The sound and the vibration belong to the bomb's destruction, while the shrinking is started by
// OnHit. A path that calls only one of the two gives only that half.
host::Task<> CustomBombPieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    ui::SimpleSound::Instance().Play("bomb", false, 0.02f, 1, 1);
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::Bomb);
    return host::Task<>::Done();
}

// The entity that went may have been the CAPTURE_LOCK that kept the fuse out, so the tile is
// checked again and the fuse lights once no lock is left on it.
void CustomBombPieceView::OnDestroyOtherEntity(Tile& tile, Entity&) {
    RedrawFuseEffect(&tile);
}

void CustomBombPieceView::SetSpriteForSpecialPieceMergeMission(const host::render::Sprite* sprite) {
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = sprite;
}

host::Node* CustomBombPieceView::SpriteTr() const {
    auto* renderer = spriteRenderer.Get();
    return renderer ? &renderer->GetNode() : nullptr;
}

host::Node* CustomBombPieceView::GetSpriteTransform() {
    return SpriteTr();
}

void CustomBombPieceView::SetSpecialBlockSticker(bool active) {
    SetActive(specialBlockSticker, active);
}

// ---- rainbow

const std::unordered_map<ColorIndex, std::string>& CustomRainbowPieceView::BOOK_DRAW_INFOS() {
    // These are only the stems of sprite names; Redraw adds the number of each part. RANDOM has
    // its own closed book here but no entry in the open-book table.
    static const std::unordered_map<ColorIndex, std::string> table{
        {ColorIndex::RANDOM, "book_rainbow"},      {CustomColorIndex::RED, "book_red"},
        {CustomColorIndex::YELLOW, "book_yellow"}, {CustomColorIndex::GREEN, "book_green"},
        {CustomColorIndex::BLUE, "book_blue"},     {CustomColorIndex::PURPLE, "book_purple"},
        {CustomColorIndex::ORANGE, "book_orange"},
    };
    return table;
}

const std::unordered_map<ColorIndex, std::string>& CustomRainbowPieceView::OPENBOOK_DRAW_INFOS() {
    static const std::unordered_map<ColorIndex, std::string> table{
        {CustomColorIndex::RED, "magicbookOpenRed"},       {CustomColorIndex::YELLOW, "magicbookOpenYellow"},
        {CustomColorIndex::GREEN, "magicbookOpenGreen"},   {CustomColorIndex::BLUE, "magicbookOpenBlue"},
        {CustomColorIndex::PURPLE, "magicbookOpenPurple"}, {CustomColorIndex::ORANGE, "magicbookOpenOrange"},
    };
    return table;
}

void CustomRainbowPieceView::Awake() {
    CustomEntityView::Awake();
}

void CustomRainbowPieceView::FindParts() {
    // The children exist only once the whole prefab is built, after this component woke.
    if (partsFound_) return;
    // The flag is set before the search, so it runs once per view even if parts are missing.
    // Without it, each reuse would append the same renderers again and shift the numbers that
    // Redraw builds from their positions.
    partsFound_ = true;
    animator = GetNode().GetComponentInChildren<host::animation::AnimatorComponent>(true);
    // The order of the children decides which sprite each one gets. A child without a renderer is
    // skipped and takes no number, so the next one moves up.
    auto collect = [this](const char* name, std::vector<host::Handle<host::render::SpriteRenderer>>& into) {
        if (host::Node* group = GetNode().FindChild(name)) {
            for (const auto& child : group->Children()) {
                if (auto* renderer = child->GetComponent<host::render::SpriteRenderer>())
                    into.emplace_back(renderer);
            }
        }
    };
    collect("Book", bookSprites);
    collect("OpenBook", bookOpenSprites);
}

void CustomRainbowPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // This must come before the trigger and Redraw, since it fills the animator and both sprite
    // lists they work on.
    FindParts();
    SetActive(specialBlockSticker, false);
    if (auto* live = animator.Get()) live->SetTrigger(Idle);
    Redraw(boundEntity);
}

void CustomRainbowPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    SetActive(specialBlockSticker, ShowsMergeSticker(tile));
    Redraw(updated);
}

void CustomRainbowPieceView::Redraw(Entity& shown) {
    const auto colour = ColourOf(shown);
    if (!colour) return;
    const auto book = BOOK_DRAW_INFOS().find(*colour);
    if (book == BOOK_DRAW_INFOS().end()) return;
    // Closed parts count from 0 without padding: a red book with two parts gets "book_red_0" and
    // "book_red_1".
    for (std::size_t i = 0; i < bookSprites.size(); ++i) {
        if (auto* renderer = bookSprites[i].Get())
            renderer->sprite = CachedSprite(fmt::format("{}_{}", book->second, i));
    }
    // Negative colour values stop here, so the open pages keep whatever sprites they had.
    if (colour->Value() < 0) return;
    const auto open = OPENBOOK_DRAW_INFOS().find(*colour);
    if (open == OPENBOOK_DRAW_INFOS().end()) return;
    // Open pages count from 1 with two digits: for red, the first is "magicbookOpenRed01" and the
    // tenth "magicbookOpenRed10".
    for (std::size_t i = 0; i < bookOpenSprites.size(); ++i) {
        if (auto* renderer = bookOpenSprites[i].Get())
            renderer->sprite = CachedSprite(fmt::format("{}{:02}", open->second, i + 1));
    }
}

void CustomRainbowPieceView::AnimateOn() {
    if (auto* live = animator.Get()) live->SetTrigger(On);
}

namespace {

// The book's closing clip marks the moment its pages burst; the pop sounds then.
host::Task<> PopWhenTheBookCloses(host::Lease<kestrova::view::EntityView> lease,
                                  host::Handle<host::animation::AnimatorComponent> animator) {
    // The book is fetched through the lease after the wait, because the view may have gone by the
    // time the clip reaches its event; the sound is then dropped. With no live animator there is
    // nothing to wait for and the sound plays straight away.
    if (auto* live = animator.Get()) co_await live->WaitForEvent("PlayDisappearSound");
    if (auto* book = dynamic_cast<CustomRainbowPieceView*>(lease.Get())) book->PlayDisappearSound();
}

}  // namespace

// Without an animator neither the clip nor the sound is started. Otherwise the trigger is set
// first and the waiting task runs on its own, so the caller returns before the pop is heard.
void CustomRainbowPieceView::AnimateDisappear() {
    auto* live = animator.Get();
    if (!live) return;
    live->SetTrigger(Disappear);
    UseTasks().Start(PopWhenTheBookCloses(host::Lease<kestrova::view::EntityView>(this), animator));
}

// Clears the Idle trigger that OnCreate sets; On and Disappear are left as they are.
void CustomRainbowPieceView::ResetTrigger() {
    auto* live = animator.Get();
    if (auto* machine = live ? live->GetAnimator() : nullptr) machine->ResetTrigger(Idle);
}

void CustomRainbowPieceView::PlayDisappearSound() {
    ui::SimpleSound::Instance().Play("crash_pop", false, 0.02f, 1, 1);
}

// ---- cross

const std::unordered_map<ColorIndex, DrawInfo>& CustomCrossPieceView::DRAW_INFOS() {
    // RANDOM borrows the red art and is told apart only by its tint, so the colour of the renderer
    // matters as much as the sprite.
    static const std::unordered_map<ColorIndex, DrawInfo> table{
        {ColorIndex::RANDOM, DrawInfo("x_red", kRandomTint)},
        {CustomColorIndex::RED, DrawInfo("x_red", kWhiteTint)},
        {CustomColorIndex::YELLOW, DrawInfo("x_yellow", kWhiteTint)},
        {CustomColorIndex::GREEN, DrawInfo("x_green", kWhiteTint)},
        {CustomColorIndex::BLUE, DrawInfo("x_blue", kWhiteTint)},
        {CustomColorIndex::PURPLE, DrawInfo("x_purple", kWhiteTint)},
        {CustomColorIndex::ORANGE, DrawInfo("x_orange", kWhiteTint)},
    };
    return table;
}

void CustomCrossPieceView::Redraw(Entity& shown) {
    auto* renderer = spriteRenderer.Get();
    if (!renderer) return;
    // The goal icon below sets only the sprite. Without this reset, a renderer last used for a
    // RANDOM cross would show the icon in that tint.
    renderer->SetColour(kWhiteTint);
    if (drawMode == DrawMode::MISSION_FOR_PLACEMENT) {
        renderer->sprite = CachedSprite("icon_goal_x");
        return;
    }
    const auto colour = ColourOf(shown);
    if (!colour) return;
    if (const auto entry = DRAW_INFOS().find(*colour); entry != DRAW_INFOS().end())
        entry->second.Draw(*renderer);
}

host::Task<> CustomCrossPieceView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    ShrinkAway(GetNode());
    return host::Task<>::Done();
}

void CustomCrossPieceView::SetSpriteForSpecialPieceMergeMission(const host::render::Sprite* sprite) {
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = sprite;
}

// ---- short cross

void CustomShortCrossPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode,
                                         Layer visibleMaxLayer,
                                         std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    const auto colour = ColourOf(boundEntity);
    // The short cross holds one ready-made child per colour and picks among them instead of
    // swapping sprites. An entity without a colour, or with an unlisted one, leaves them all
    // hidden.
    ShowOnlyChild(GetNode(), colour ? ColourName(*colour) : std::string());
}

host::Task<> CustomShortCrossPieceView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    ShrinkAway(GetNode());
    return host::Task<>::Done();
}

// ---- powder kegs

void CustomExplosionPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                        std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(boundEntity);
}

void CustomExplosionPieceView::Redraw(Entity& shown) {
    const auto* durable = dynamic_cast<const kestrova::IDurability*>(&shown);
    // An entity without durability counts as 0 and shows no face. Durability 3 shows the child
    // "3", while 0 or 5 shows none, as faces exist for 1 to 4 only.
    const int durability = durable ? durable->Durability() : 0;
    ShowOnlyChild(GetNode(), durability >= 1 && durability <= 4 ? std::to_string(durability) : std::string());
}

host::Task<> CustomExplosionPieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    const auto* durable = dynamic_cast<const kestrova::IDurability*>(&hitEntity);
    // A keg that survives the hit just changes its face and finishes at once.
    if (durable && durable->Durability() > 0) {
        Redraw(hitEntity);
        return host::Task<>::Done();
    }
    // On the last hit the returned task ends with the tween, so a caller that awaits it keeps the
    // keg until it has shrunk away.
    return host::Tween::Scale(GetNode(), 0.0f, 0.2).Wait();
}

// ---- mystery

void CustomMysteryPieceView::Redraw(Entity& shown) {
    const auto* durable = dynamic_cast<const kestrova::IDurability*>(&shown);
    auto* renderer = spriteRenderer.Get();
    // At durability 0 the last lamp stays, so no "lamp_0" is asked for; durability 2 gives
    // "lamp_2".
    if (!durable || !renderer || durable->Durability() < 1) return;
    renderer->sprite = CachedSprite(fmt::format("lamp_{}", durable->Durability()));
}

host::Task<> CustomMysteryPieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    // The effect is created without a parent and placed by world position, so it does not depend
    // on this view's node afterwards. It is made on each hit, including the last, where Redraw
    // changes nothing.
    if (auto* effect = ui::EffectHandler::CreateEffect("Crash_mystery", nullptr, "play"))
        effect->GetNode().SetWorldPosition(GetNode().WorldPosition());
    Redraw(hitEntity);
    return host::Task<>::Done();
}

}  // namespace custom::view
