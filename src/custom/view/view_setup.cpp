/*
 * Connects the game's board views to the host: component classes to the tags used in prefabs, and
 * pool item names to prefab paths. InstallBoardViews runs the steps in order, tags first, then
 * pools, then move strategies. AllViewPrefabs joins this file's rows with those of the view
 * folders into one table, which both RegisterViewPools and ViewPrefabs read, so the two agree on
 * the entity classes covered. Effects and frame pieces are listed by name alone, and their paths
 * are made from the name.
 */
#include "custom/view/view_setup.h"

#include <string>
#include <vector>

#include "custom/view/blockers/blocker_view_setup.h"
#include "custom/view/board/board_bounds.h"
#include "custom/view/board/custom_tile_view.h"
#include "custom/view/covers/cover_views.h"
#include "custom/view/effects/ability_effects.h"
#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/floor/floor_views.h"
#include "custom/view/followers/follower_views.h"
#include "custom/view/locks/lock_views.h"
#include "custom/view/mission/mission_view_setup.h"
#include "custom/view/move/custom_move_strategies.h"
#include "custom/view/panels/panel_views.h"
#include "custom/view/pieces/normal_piece_view.h"
#include "custom/view/pieces/piece_view_setup.h"
#include "custom/view/pieces/special_piece_views.h"
#include "custom/view/play/combine_effects.h"
#include "custom/view/play/win_streak_show.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/mission/mission_view.h"

namespace custom::view {

namespace {

// One row per entity class the game draws: add a row with each new view.
constexpr ViewPrefab kViewPrefabs[] = {
    {"CustomNormalPiece", "board/custom_normal_piece_view"},
    {"CustomLinePiece", "board/custom_line_piece_view"},
    {"CustomBombPiece", "board/custom_bomb_piece_view"},
    {"CustomRainbowPiece", "board/custom_rainbow_piece_view"},
    {"CustomCrossPiece", "board/custom_cross_piece_view"},
    {"ShortCrossPiece", "board/custom_short_cross_piece_view"},
    {"CrossExplosionPiece", "board/custom_cross_explosion_piece_view"},
    {"SquareExplosionPiece", "board/custom_square_explosion_piece_view"},
    {"CustomMysteryPiece", "board/custom_mystery_piece_view"},
};

// The board's pooled effects, each from content/prefabs/board/effects/<name>.xml.
constexpr const char* kBoardEffects[] = {
    "CrashRed",    "CrashYellow", "CrashGreen",    "CrashBlue",     "CrashPurple",
    "CrashOrange", "MergeBlock",  "MergeParticle", "Crash_mystery",
};

// Gives the pool items registered in this file the same last argument, so they stay together under
// one name.
void RegisterPrefabPool(const std::string& item, const std::string& prefab) {
    foundation::Pool::RegisterPrefabPool(item, prefab, "custom_view");
}

// The table above, then the rows each view folder keeps with its views.
const std::vector<ViewPrefab>& AllViewPrefabs() {
    // Built on the first call and not changed afterwards, so the pointer that ViewPrefabs hands
    // out stays valid.
    static const std::vector<ViewPrefab> rows = [] {
        std::vector<ViewPrefab> all(std::begin(kViewPrefabs), std::end(kViewPrefabs));
        for (const auto& row : BlockerViewPrefabs())
            all.push_back(row);
        // The list holds addresses, so each of these functions has to return a reference to a
        // lasting table, and all of the same type. A new view folder joins by adding its table
        // here.
        for (const auto* more : {&LockViewPrefabs(), &CoverViewPrefabs(), &FloorViewPrefabs(),
                                 &PanelViewPrefabs(), &FollowerViewPrefabs(), &PieceViewPrefabs()})
            all.insert(all.end(), more->begin(), more->end());
        return all;
    }();
    return rows;
}

}  // namespace

// The caller gets a view into the shared table, not a copy: read `count` rows from the pointer and
// don't free it.
const ViewPrefab* ViewPrefabs(int& count) {
    count = static_cast<int>(AllViewPrefabs().size());
    return AllViewPrefabs().data();
}

// The first string is the tag a prefab uses for the component, and each Reference names a link
// from the prefab to one of its nodes or renderers. Both are matched by text, so a change here
// needs the same change in the prefabs.
void RegisterComponents(host::prefab::Registry& registry) {
    RegisterAbilityEffectComponents(registry);
    registry.Add<CustomNormalPieceView>("CustomNormalPieceView");
    registry.Add<BoardBounds>("BoardBounds");
    registry.Add<CustomLinePieceView>("CustomLinePieceView")
        .Reference<host::Node>("specialBlockSticker", &CustomLinePieceView::specialBlockSticker);
    registry.Add<CustomBombPieceView>("CustomBombPieceView")
        .Reference<host::Node>("specialBlockSticker", &CustomBombPieceView::specialBlockSticker)
        .Reference<host::Node>("fuseEffect", &CustomBombPieceView::fuseEffect)
        .Reference<host::render::SpriteRenderer>("spriteRenderer", &CustomBombPieceView::spriteRenderer);
    registry.Add<CustomRainbowPieceView>("CustomRainbowPieceView")
        .Reference<host::Node>("specialBlockSticker", &CustomRainbowPieceView::specialBlockSticker);
    registry.Add<CustomCrossPieceView>("CustomCrossPieceView")
        .Reference<host::render::SpriteRenderer>("spriteRenderer", &CustomCrossPieceView::spriteRenderer);
    registry.Add<CustomShortCrossPieceView>("CustomShortCrossPieceView");
    registry.Add<CustomCrossExplosionPieceView>("CustomCrossExplosionPieceView");
    registry.Add<CustomSquareExplosionPieceView>("CustomSquareExplosionPieceView");
    registry.Add<CustomMysteryPieceView>("CustomMysteryPieceView")
        .Reference<host::render::SpriteRenderer>("spriteRenderer", &CustomMysteryPieceView::spriteRenderer);
    registry.Add<CustomTileView>("CustomTileView");
    registry.Add<NormalPieceEffectHandler>("NormalPieceEffectHandler")
        .Reference<host::Node>("pieceObject", &NormalPieceEffectHandler::pieceObject);
    // From here on each view folder registers its own components; a new view in one of them needs
    // no line in this function.
    RegisterBlockerComponents(registry);
    RegisterLockViews(registry);
    RegisterCoverViews(registry);
    RegisterFloorViews(registry);
    RegisterPanelViews(registry);
    RegisterFollowerViews(registry);
    RegisterPieceViews(registry);
    RegisterPlayViewComponents(registry);
    RegisterMissionComponents(registry);
}

void InstallBoardViews(host::App& app) {
    // The tags go in before the pool items, whose prefabs are built from them.
    RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    RegisterViewPools();
    InstallEntityMoveStrategies(app);
}

// An item already registered is kept, so when a name occurs twice the earlier registration wins,
// and the order of the blocks below decides between them.
void RegisterViewPools() {
    RegisterWinStreakShowPools();
    RegisterPrefabPool(kestrova::view::TileView::kPoolName, "board/custom_tile_view");
    RegisterPrefabPool(kestrova::view::MissionView::kPoolName, "board/custom_mission_view");
    // The entity class is itself the item's name: "CustomBombPiece" leads to
    // "board/custom_bomb_piece_view". A class without a row gets no item here.
    for (const auto& row : AllViewPrefabs())
        RegisterPrefabPool(row.entityClass, row.prefab);
    // An effect's name is both the item and the last part of the path, as in "CrashRed" to
    // "board/effects/CrashRed", so the prefab file must carry exactly that name.
    for (const char* effect : kBoardEffects)
        RegisterPrefabPool(effect, std::string("board/effects/") + effect);
    for (const char* effect : AbilityEffects())
        RegisterPrefabPool(effect, std::string("board/effects/") + effect);
    for (const char* effect : BlockerEffects())
        RegisterPrefabPool(effect, std::string("board/effects/") + effect);
    for (const auto* more : {&LockViewEffects(), &CoverViewEffects(), &FollowerViewEffects(),
                             &MissionViewEffects(), &PieceViewEffects()})
        for (const char* effect : *more)
            RegisterPrefabPool(effect, std::string("board/effects/") + effect);
    for (const char* effect : PlayViewEffects())
        RegisterPrefabPool(effect, std::string("board/effects/") + effect);
    // The pieces of the board's frame follow the same pattern, but from their own folder.
    for (const char* piece : BoardBounds::PieceNames())
        RegisterPrefabPool(piece, std::string("board/edges/") + piece);
}

}  // namespace custom::view
