#pragma once
// The view of a running level. The play controller tells it every visible change and awaits the
// task it answers, so the animations pace the simulation; without a view the same engine code
// runs at once.
//
// It owns one tile view per tile (by tile index) and one mission view per mission, moves a camera
// offset so that the playable area is centred, and steps every tile view before and after the
// controller's frame. The game's board view derives from it and overrides most events.
//
// Lifetime: the view's children "CameraOffset" (with "Tiles" and "GameSpriteMask") and
// optionally "Missions" come from its prefab. Work that the view starts and nobody awaits (tile
// pacing of abilities, mission flights) runs in the view's level scope, which ClearAll closes:
// leaving a level at any frame returns every view to its pool.

#include <map>
#include <optional>
#include <vector>

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/rules/shuffle_history.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace kestrova {
class CameraGlobalSetting;
}

namespace kestrova::view {

class MissionView;

class PlayGameView : public GameView, public IPlayGameView {
  public:
    PlayGameView();
    ~PlayGameView() override;

    // Parent of the mission views; the child "Missions" when not set.
    host::Handle<host::Node> missionParent;

    // --- IGameView
    void OnLoadStarted() override {}
    void OnLoadCompleted() override;
    void OnCreateTile(Tile& tile) override;
    void OnUpdateTile(Tile& tile) override {}
    void OnCreateEntity(Tile& tile, Entity& entity) override;
    void OnUpdateEntity(Tile& tile, Entity& entity) override;
    host::Task<> OnDestroyEntity(Tile& tile, Entity& entity, bool ignoreEffect = false) override;
    void OnAddEntity(Tile& originTile, Tile& extraTile, Entity& entity) override;
    void OnUpdateCamera(GlobalSetting& cameraSetting) override;
    // The same for a level without a camera setting.
    void OnUpdateCamera(CameraGlobalSetting* cameraSetting);

    // --- IPlayGameView
    host::Task<> OnSwap(Tile& from, Tile& to, SwapReason reason) override;
    host::Task<> OnMove(Tile& start, Tile& end) override;
    host::Task<> OnConveyor(std::vector<TileList> belts) final;
    host::Task<> OnConveyorEntity(Tile& parentTile, Entity& movingEntity, TileList movingPath) final;
    void OnCreateMission(Mission& mission) override;
    host::Task<> OnAchieveMission(Mission& mission, Tile* tile, Entity* removedEntity) override;
    void OnChangeMission(Mission& mission, Tile* tile, Entity* entity) final;
    void OnMatch(Tile& selectedTile, const TileList& matchedTiles) override;
    void OnMatchFailed(Tile& tile) final;
    host::Task<> OnMakeEntity(Tile& parentTile, Entity& entity, MakeEntityReason reason) override;
    host::Task<> OnHitEntity(Tile& tile, Entity& entity, HitType hitType) final;
    host::Task<> OnPrepareAbility(Ability& ability, TileList targetTiles, TileList affectedTiles,
                                  TileCallback onTileComplete) override;
    host::Task<> OnConvert(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity) override;
    host::Task<> OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                 CreateBoosterReason reason) override;
    void OnChangeEntity(Tile& start, Tile& end, Entity& entity) final;
    host::Task<> OnShuffle(std::vector<ShuffleHistory> shuffleHistories, ShuffleReason reason) override;
    host::Task<> OnChangeColor(Tile& tile, Entity& entity) override;
    host::Task<> OnMerge(TileList origins, Tile& dest, MergeCondition& mergeCondition) override;
    host::Task<> OnFlyAway(Tile& start, Tile& end, ColorIndex color, Ability& ability, int order) override;
    host::Task<> OnSpreadPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                               TileCallback onTileComplete) override;
    host::Task<> OnMoveEntities(Tile& fromTile, Tile& toTile, EntityList moveEntities) override;
    host::Task<> OnHideEntities(Tile& tile, HideReason reason) final;
    host::Task<> OnRestoreHideEntities(Tile& tile, HideReason reason) final;
    host::Task<> ChangeCameraAsync(BoardArea boardArea, bool withAnimation) final;
    void OnChangeScore(int score, int addedScore, const TileList* tiles, Entity* entity) override {}
    void OnGameEnd(bool isWin, int score, bool isForced) override {}
    host::Task<> OnCollectEntity(Tile& startTile, Entity& entity, Tile& endTile, Entity& collectEntity,
                                 int displayDurability, int order) override;
    void OnCreateEntityInCreator(Tile& tile, Entity& creator) final;
    void OnMoveFollower(Tile& tile, Tile& nextTile) final;
    host::Task<> OnBeforeMoveClimber(Tile& tile, Tile& nextTile) final;
    void OnCombo(int combo) override {}
    host::Task<> OnShowCombo(int combo) override { return host::Task<>::Done(); }
    void OnChangeAllowedMove(int newAllowedMove) override {}
    void BeforeGameUpdate() override;
    void AfterGameUpdate() override;
    IPlayGameController* Controller() const override { return controller_; }
    ITileView* GetITileView(const Tile& tile) override { return GetTileView(tile); }

    // --- set-up and teardown
    // Binds the controller, finds the children and clears all views.
    virtual void Initialize(IPlayGameController& controller);
    // Destroys every tile and mission view and cancels the level's unawaited work.
    virtual void ClearAll();
    virtual void DestroySelf() { ClearAll(); }

    // --- tiles and the board area
    TileView* GetTileView(const Tile& tile) const { return GetTileView(tile.Index()); }
    TileView* GetTileView(int index) const;
    std::size_t TileViewCount() const { return tileViewList_.size(); }
    glm::vec3 GetTilePosition(const Tile& tile) const;
    host::Node& GetCameraOffset() const;
    host::Node& TileParent() const;
    void SetTileView(TileView& tileView);
    BoardArea GetBoardArea() const;
    glm::vec3 GetCenterVector() const;
    glm::vec3 BoardCenter(const BoardArea* boardArea) const;
    const std::optional<BoardArea>& PreviousBoardArea() const { return previousBoardArea_; }

    // --- camera
    void ChangeCamera(const CameraDetailParameter& option, bool withAnimation);
    static const CameraDetailParameter* GetFirstCameraDetail(const CameraGlobalSetting* cameraSetting);
    virtual host::Task<> MoveCamera(BoardArea boardArea, bool withAnimation);
    virtual void SendStartMoveCamera();
    virtual void SendEndMoveCamera();

    // --- board mask
    // The visibility of every tile view, in list order, as the mask texture wants it.
    std::vector<bool> MaskVisibility() const;
    // A sprite of the level's mask, `border` pixels round every shown tile at half a tile's
    // units per pixel; the view keeps it for the rest of its life.
    virtual const host::render::Sprite* CreateMaskSprite(int border);
    virtual void SetMaskSprite(const host::render::Sprite* sprite);

    // --- entity motion helpers
    static host::Tween MoveEntityView(EntityView& view, glm::vec3 position);
    void RelocateEntityViews(Tile& start, Tile& end);
    // Puts every piece still on its way to its tile down on that tile at once: for a board whose
    // updates stop while pieces fall (bonus time skipped), so that none stays hanging mid-fall.
    void LandMovingEntityViews();
    void RelocateRectEntityView(IRect& rectEntity, EntityView& entityView, Tile& start, Tile& end);
    void OnPlayTweens(const std::vector<host::Tween>& tweens, std::function<void()> onComplete);

    // --- effects
    virtual void DrawLinePieceEffect(LineDirection lineDirection, glm::vec3 effectPosition);

    // --- missions
    virtual void OnMissionCompleted(Mission& mission);
    virtual host::Task<> AnimateAchievedMission(Mission& mission, Tile* tile, Entity* removedEntity);
    std::vector<EntityView*> GetEntityViews(EntityIndex index) const;
    virtual EntityView* CreateEntityViewForCollect(Entity& entity);
    MissionView* GetMissionView(const Mission& mission) const;
    std::size_t MissionViewCount() const { return missionViews_.size(); }
    // The missions that have a view, in the order their views were made.
    std::vector<Mission*> MissionsWithViews() const;

    // Unawaited work of the current level; ClearAll closes it.
    host::TaskScope& LevelTasks() noexcept { return levelTasks_; }

  protected:
    // Lists the view of a mission that a derived view made with its own factory; a mission has
    // one view.
    void RegisterMissionView(Mission& mission, MissionView& view);
    void OnDropped() override { levelTasks_.Close(); }
    void OnDestroy() override;

  private:
    host::Node& RequireChild(const char* name) const;

    IPlayGameController* controller_ = nullptr;  // the level's controller outlives its view's use
    host::Handle<host::Node> cameraOffset_;
    host::Handle<host::Node> tileParent_;
    host::Handle<host::render::SpriteMask> mask_;
    std::vector<host::Ref<host::render::SpriteAtlas>> maskAtlases_;
    std::vector<host::Ref<TileView>> tileViewList_;
    std::vector<std::pair<host::Ref<Mission>, host::Ref<MissionView>>> missionViews_;  // creation order
    std::optional<BoardArea> previousBoardArea_;
    host::TaskScope levelTasks_{"PlayGameView"};
};

}  // namespace kestrova::view
