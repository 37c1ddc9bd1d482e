/*
 * Shows each lock's remaining durability as a sprite or as named child nodes, and plays what a hit
 * or a break needs. On creation most views run the base OnCreate and then draw; on a hit they read
 * the durability again and redraw, shrink or start an effect. ChildLevelLockView holds the shared
 * drawing path, and its subclasses choose the children through ChildrenAt. The task returned by a
 * hit sets how long its awaiter is held. The tables at the end tie these classes to prefab tags,
 * entity names and pooled effects.
 */
#include "custom/view/locks/lock_views.h"

#include <fmt/format.h>

#include "custom/view/parts/view_parts.h"
#include "host/prefab/prefab.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

// The shrink is given in seconds and the holds in milliseconds, as ScaleTo and WaitMilliseconds
// take them. 0.3 and 300 are the same length, so a match lock's hit lasts about as long whether it
// survives or not.
constexpr double kShrinkSeconds = 0.3;
constexpr int kHoldMilliseconds = 300;
constexpr int kSlimeHoldMilliseconds = 100;

// The one child named after the durability, from 1 to `most`; none at zero or past `most`.
std::vector<const char*> ChildOfDurability(int durability, int most) {
    static constexpr const char* kNames[] = {"1", "2", "3"};
    // The last test guards kNames, which has three entries, should `most` ever be larger.
    // Durability 2 with `most` 3 gives "2"; with `most` 1 it gives nothing.
    if (durability < 1 || durability > most || durability > 3) return {};
    return {kNames[durability - 1]};
}

}  // namespace

// ---- cage

void CustomBlockerLockView::ResetTransform() {
    host::Node& node = GetNode();
    // Only a node with a rect has anchors to centre; the position, rotation and scale below apply
    // to every node.
    if (node.rect) {
        node.rect->anchorMin = glm::vec2(0.5f);
        node.rect->anchorMax = glm::vec2(0.5f);
    }
    node.SetLocalPosition({0, 0, -0.9f});
    // The quaternion takes w first, so this is the identity rotation.
    node.SetLocalRotation(glm::quat(1, 0, 0, 0));
    node.SetLocalScale(glm::vec3(1));
}

host::Task<> CustomBlockerLockView::OnDestroyEntity(kestrova::view::GameView&, bool ignoreEffect) {
    // The flag silences both sound and effect. Either way the task is already done, so nothing
    // waits for the effect to finish.
    if (!ignoreEffect) {
        parts::PlaySound("cage_destroy");
        parts::EffectAt("CrashIce1st", GetNode());
    }
    return host::Task<>::Done();
}

// ---- slime

const std::map<int, CustomCaptureLockView::DrawInfo>& CustomCaptureLockView::DrawInfos() {
    // Built on the first call and kept for the life of the program, so iterators and references
    // into it stay valid. A null name means that side has no sprite. Only level 1 has a different
    // front over a captured piece.
    static const std::map<int, DrawInfo> table = {
        {1, {"slime_step1", "slime_step1_block", "slime_step1_duck"}},
        {2, {"slime_step1", "slime_step2", "slime_step2"}},
        {3, {nullptr, "slime_step3", "slime_step3"}},
        {4, {nullptr, "slime_step4", "slime_step4"}},
        {5, {nullptr, "slime_step5", "slime_step5"}},
    };
    return table;
}

void CustomCaptureLockView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                     std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(tile, boundEntity);
}

// Clears both sprites when the entity is not a CaptureLock or its durability has no row, as at 0
// or 6. At durability 1 the front is "slime_step1_duck" if the tile holds a capture piece and
// "slime_step1_block" if not; a null tile counts as holding none.
void CustomCaptureLockView::Redraw(const Tile* tile, const Entity& shown) {
    const auto& table = DrawInfos();
    const auto row = table.find(parts::DurabilityOf(&shown));
    if (!dynamic_cast<const kestrova::CaptureLock*>(&shown) || row == table.end()) {
        ResetSprite();
        return;
    }
    SetSprite(row->second.backSpriteName, backSprite.Get());
    const bool overPiece = tile && tile->HasEntity(kestrova::EntityIndex::CAPTURE_PIECE);
    SetSprite(overPiece ? row->second.frontSpriteNameOverCapturePiece : row->second.frontSpriteName,
              frontSprite.Get());
}

void CustomCaptureLockView::ResetSprite() {
    SetSprite(nullptr, backSprite.Get());
    SetSprite(nullptr, frontSprite.Get());
}

void CustomCaptureLockView::SetSprite(const char* spriteName, host::render::SpriteRenderer* renderer) {
    if (!renderer) return;
    // Clearing the sprite matters as much as setting it: from level 2 to 3 and back, the back
    // sprite has to vanish or return, and a null name is how the table says so.
    renderer->sprite = spriteName && *spriteName ? CachedSprite(spriteName) : nullptr;
}

host::Task<> CustomCaptureLockView::OnHit(PlayGameView&, Tile& tile, Entity& hitEntity, kestrova::HitType) {
    // The tile and the entity are read only before the wait at the end, so neither is touched
    // after the coroutine suspends. At durability 0 this already clears the slime, and the effect
    // plays over the bare tile.
    Redraw(&tile, hitEntity);
    const char* effect = nullptr;
    // The effect's number is one above the durability left: a hit that leaves 4 plays
    // "CrashSlime05". At 0 the choice depends on whether a capture piece was held. Other values
    // play nothing but still wait.
    switch (parts::DurabilityOf(&hitEntity)) {
        case 4:
            effect = "CrashSlime05";
            break;
        case 3:
            effect = "CrashSlime04";
            break;
        case 2:
            effect = "CrashSlime03";
            break;
        case 1:
            effect = "CrashSlime02";
            break;
        case 0:
            effect =
                tile.HasEntity(kestrova::EntityIndex::CAPTURE_PIECE) ? "CrashSlimeDuck" : "CrashSlimeBlock";
            break;
        default:
            break;
    }
    if (effect) parts::EffectAt(effect, GetNode());
    co_await parts::WaitMilliseconds(kSlimeHoldMilliseconds);
}

// ---- levels as children

void ChildLevelLockView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(boundEntity);
}

void ChildLevelLockView::HideAllChildren() {
    parts::HideAllChildren(GetNode());
}

// Hides everything first, because the new level may need fewer children than the old one.
// ChildrenAt is virtual, so each subclass decides the picture while this order stays the same.
void ChildLevelLockView::Redraw(const Entity& shown) {
    HideAllChildren();
    for (const char* name : ChildrenAt(parts::DurabilityOf(&shown)))
        parts::ShowChild(GetNode(), name);
}

// The levels add up: durability 3 shows "1", "1_over", "2" and "3". Zero or less shows nothing,
// and anything above 4 looks like 4.
std::vector<const char*> CustomMovableCaptureLockView::ChildrenAt(int durability) const {
    std::vector<const char*> shown;
    if (durability > 0) shown = {"1", "1_over"};
    if (durability > 1) shown.push_back("2");
    if (durability > 2) shown.push_back("3");
    if (durability > 3) shown.push_back("4");
    return shown;
}

host::Task<> CustomMovableCaptureLockView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    // At zero the last level stays drawn while it shrinks away.
    if (parts::DurabilityOf(&hitEntity) > 0) {
        Redraw(hitEntity);
        return host::Task<>::Done();
    }
    return parts::ScaleTo(GetNode(), glm::vec3(0), kShrinkSeconds);
}

// Replaces the stacked layers of the base class with a single child, but keeps its OnHit, so this
// view also shrinks away at zero.
std::vector<const char*> CustomPassThroughBlockerView::ChildrenAt(int durability) const {
    return ChildOfDurability(durability, 3);
}

std::vector<const char*> CustomMovableMatchLockView::ChildrenAt(int durability) const {
    return ChildOfDurability(durability, 2);
}

// Unlike the capture lock, a surviving lock holds the awaiter for a moment after the redraw. At
// zero the last child stays visible, as Redraw is skipped before the shrink.
host::Task<> CustomMovableMatchLockView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    if (parts::DurabilityOf(&hitEntity) > 0) {
        Redraw(hitEntity);
        co_await parts::WaitMilliseconds(kHoldMilliseconds);
        co_return;
    }
    co_await parts::ScaleTo(GetNode(), glm::vec3(0), kShrinkSeconds);
}

// Only durability 1 has a picture; 2 shows no child. The hit behaviour is inherited from
// CustomMovableMatchLockView.
std::vector<const char*> CustomUnmovableMatchLockView::ChildrenAt(int durability) const {
    return ChildOfDurability(durability, 1);
}

std::vector<const char*> CustomPassThroughMatchLockView::ChildrenAt(int durability) const {
    return ChildOfDurability(durability, 3);
}

host::Task<> CustomPassThroughMatchLockView::OnHit(PlayGameView&, Tile&, Entity& hitEntity,
                                                   kestrova::HitType) {
    // At zero the children are left as they were and only the effect starts; the task is done at
    // once in both cases.
    if (parts::DurabilityOf(&hitEntity) > 0)
        Redraw(hitEntity);
    else
        parts::EffectAt("Crash_wire", GetNode());
    return host::Task<>::Done();
}

// ---- wire cage

void CustomFixedChangeableLockView::OnCreate(
    Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(boundEntity);
}

void CustomFixedChangeableLockView::Redraw(const Entity& shown) {
    const int durability = parts::DurabilityOf(&shown);
    auto* renderer = spriteRenderer.Get();
    // Outside 1 to 3 the renderer keeps its last sprite, so the hit that brings the durability to
    // 0 leaves "wire_cage1" in place if that was showing.
    if (!renderer || durability < 1 || durability > 3) return;
    renderer->sprite = CachedSprite(fmt::format("wire_cage{}", durability));
}

host::Task<> CustomFixedChangeableLockView::OnHit(PlayGameView&, Tile&, Entity& hitEntity,
                                                  kestrova::HitType) {
    // Plays on every hit, the last one included, and is not awaited.
    parts::EffectAt("Crash_cage", GetNode());
    Redraw(hitEntity);
    return host::Task<>::Done();
}

// ---- set-up

void RegisterLockViews(host::prefab::Registry& registry) {
    using R = host::render::SpriteRenderer;
    registry.Add<CustomBlockerLockView>("CustomBlockerLockView");
    // The references bind a prefab's named fields to these handles. Redraw accepts an empty
    // handle, so an unbound side is simply not drawn.
    registry.Add<CustomCaptureLockView>("CustomCaptureLockView")
        .Reference<R>("backSprite", &CustomCaptureLockView::backSprite)
        .Reference<R>("frontSprite", &CustomCaptureLockView::frontSprite);
    registry.Add<CustomMovableCaptureLockView>("CustomMovableCaptureLockView");
    registry.Add<CustomMovableMatchLockView>("CustomMovableMatchLockView");
    registry.Add<CustomUnmovableMatchLockView>("CustomUnmovableMatchLockView");
    registry.Add<CustomPassThroughMatchLockView>("CustomPassThroughMatchLockView");
    registry.Add<CustomPassThroughBlockerView>("CustomPassThroughBlockerView");
    registry.Add<CustomFixedChangeableLockView>("CustomFixedChangeableLockView")
        .Reference<R>("spriteRenderer", &CustomFixedChangeableLockView::spriteRenderer);
}

const std::vector<ViewPrefab>& LockViewPrefabs() {
    // Two entity names, CustomFixedChangeableLock and FixedMatchLock, share one prefab, so a
    // change to that asset alters both.
    static const std::vector<ViewPrefab> rows = {
        {"CustomBlockerLock", "board/custom_blocker_lock_view"},
        {"CustomCaptureLock", "board/custom_capture_lock_view"},
        {"CustomMovableCaptureLock", "board/custom_movable_capture_lock_view"},
        {"CustomFixedChangeableLock", "board/custom_fixed_changeable_lock_view"},
        {"FixedMatchLock", "board/custom_fixed_changeable_lock_view"},
        {"MovableMatchLock", "board/custom_movable_match_lock_view"},
        {"PassThroughMatchLock", "board/custom_pass_through_match_lock_view"},
        {"UnmovableMatchLock", "board/custom_unmovable_match_lock_view"},
        {"PassThroughBlocker", "board/custom_pass_through_blocker_view"},
    };
    return rows;
}

const std::vector<const char*>& LockViewEffects() {
    // Holds every name the views above pass to EffectAt. An effect added to one of them belongs
    // here too.
    static const std::vector<const char*> names = {"CrashIce1st",     "CrashSlime02", "CrashSlime03",
                                                   "CrashSlime04",    "CrashSlime05", "CrashSlimeDuck",
                                                   "CrashSlimeBlock", "Crash_wire",   "Crash_cage"};
    return names;
}

}  // namespace custom::view
