/*
 * Builds a playable starting level in a fixed order: prepare the controller, set size and moves,
 * fill the tiles, add the missions, finish loading, then adjust two global settings.
 * LoadDefaultLevel gets each tile from CreateDefaultTileData, and both take their normal pieces
 * from NormalPieceOf.
 */
#include "custom/rules/config/level_initializer.h"

#include "custom/rules/config/colors.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/missions/missions.h"

namespace custom {

using namespace kestrova;

namespace {

// The catalogue's normal piece, in a colour.
host::Ref<Entity> NormalPieceOf(IGameController& controller, ColorIndex color) {
    host::Ref<Entity> piece = controller.CreateEntity(EntityIndex::NORMAL_PIECE);
    // A null piece or one without IColor fails the cast and is returned as it came.
    if (auto* coloured = dynamic_cast<IColor*>(piece.Get())) coloured->SetColor(color);
    return piece;
}

}  // namespace

// The tile index gives the position: with width 7 and height 9, index 58 is x 2, y 8, a creator
// tile. A zero width or height gives no pass of the loop, so nothing is divided by zero.
void CustomLevelInitializer::LoadDefaultLevel(IGameController& controller, int width, int height) {
    controller.InitializeBeforeLoad();
    controller.SetWidth(width);
    controller.SetHeight(height);
    controller.SetAllowedMove(30);
    // Row by row from the bottom; the top row holds the creators.
    for (int i = 0; i < width * height; ++i)
        controller.Tiles().push_back(
            CreateDefaultTileData(controller, i / width == height - 1, i % width, i / width));

    auto goal = host::MakeRef<DestroyEntityMission>(NormalPieceOf(controller, CustomColorIndex::RED));
    goal->SetGoal(100);
    controller.Missions().push_back(goal);
    // Slot 0 is the red goal, so a MissionCount of 4 adds three empty missions.
    for (int slot = 1; slot < controller.Initializer().MissionCount(); ++slot)
        controller.Missions().emplace_back();
    controller.InitializeAfterLoad();

    // A setting that is missing or has no parameter is skipped.
    if (auto* score = controller.GetGlobalSetting<ScoreGlobalSetting>(GlobalSettingIndex::SCORE);
        score && score->parameter)
        score->parameter->isAuto = true;
    if (auto* normal =
            controller.GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
        normal && normal->parameter) {
        using P = NormalPieceColorPriority;
        normal->parameter->colorPriorities = std::vector{P::LOW, P::LOW, P::LOW, P::LOW, P::NONE, P::NONE};
    }
}

host::Ref<Tile> CustomLevelInitializer::CreateDefaultTileData(IGameController& controller, bool makeCreator,
                                                              int x, int y) {
    host::Ref<Tile> tile = controller.CreateTile(x, y);
    host::Ref<Entity> entity =
        makeCreator
            ? host::Ref<Entity>(host::MakeRef<DefaultCreator>(controller.Initializer().CreatorEntities()))
            : NormalPieceOf(controller, ColorIndex::RANDOM);
    if (entity) tile->AddOrUpdateEntity(entity);
    // A creator's tile is hidden and closed to passing pieces.
    tile->SetVisible(!makeCreator);
    tile->SetCanPassThroughPiece(!makeCreator);
    return tile;
}

}  // namespace custom
