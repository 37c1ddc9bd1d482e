#pragma once
// The board view of a level in play: the engine's play view with this game's looks. It shows
// the moves left (a pulse over the last five, a banner when five are left), the goals in the
// goal panel with their flights and flashes, pieces thrown and collected between tiles, and
// hands every ability to the visual handler of its class.
//
// The play page initialises it with the level's controller and listens to it through
// IGameListener. Flights and ability timers that nobody awaits run in the view's level scope,
// which ClearAll closes.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "custom/rules/play/play_hooks.h"
#include "custom/rules/steps/booster_steps.h"
#include "custom/view/play/game_end_result.h"
#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/node.h"
#include "kestrova_view/board/play_game_view.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace ui {
class EffectHandler;
struct Theme;
}  // namespace ui

namespace custom::view {

class BoardBounds;
class CustomMissionAnimator;
class MissionHolder;

using kestrova::BoardArea;
using kestrova::Entity;
using kestrova::IPlayGameController;
using kestrova::Mission;
using kestrova::Tile;
using kestrova::TileCallback;
using kestrova::TileList;

// How the board view reports to its owner, the play page.
class IGameListener {
  public:
    virtual ~IGameListener() = default;
    // The level has ended; the record has no page parameter yet.
    virtual void OnGameEnd(host::Ref<GameEndResult> result) = 0;
    virtual bool IsFromEdit() const = 0;
    virtual void OnEndMoveCamera() = 0;
    virtual void OnContinueGame(int addMoveCount) = 0;
    // A player move has used up a move.
    virtual void OnMove() = 0;
    virtual void OnShuffle() = 0;
    virtual void OnInitialize(IPlayGameController& controller) = 0;
};

class CustomPlayGameView : public kestrova::view::PlayGameView,
                           public ICustomPlayGameView,
                           public IWinStreakRewardView {
  public:
    CustomPlayGameView();
    ~CustomPlayGameView() override;

    // The counter's number, its pulse's target.
    host::Handle<host::text::Label> moveLeftText;
    // The banner announcing the last five moves; it slides on its rect's anchored y.
    host::Handle<host::Node> lastMoveText;
    // Shown over the moves counter during bonus time.
    host::Handle<host::Node> moveCountEffect;
    // The outline round the board's shown tiles.
    host::Handle<BoardBounds> boardBounds;
    // The moves counter's background, from the level's theme.
    host::Handle<host::render::UiImage> moveLeftBG;
    // The goal panel; when no mission parent is set, the goal views go in its goal group.
    host::Handle<MissionHolder> missionHolder;

    // The view of the level in play, or null: effects whose animations shake the board ask it.
    static CustomPlayGameView* Current();

    // The only way in: the one-argument form of the base throws.
    void Initialize(IPlayGameController& controller, IGameListener& gameListener);
    void Initialize(IPlayGameController& controller) override;
    bool IsInitialized() const noexcept { return initialized_; }
    host::Node* MoveLeftTransform() const;
    void SetupTheme(const ui::Theme* theme);

    void OnLoadCompleted() override;
    void ClearAll() override;

    // --- moves left
    void OnChangeAllowedMove(int newAllowedMove) override;
    bool IsLowMovePulsing() const { return lowMoveTween_.IsActive(); }

    // --- goals
    void OnCreateMission(Mission& mission) override;
    std::vector<Mission*> GetCurrentMissions() const;
    // Flies the goal to its panel when the removed entity's view has a gain animation; the panel
    // keeps the earlier count until then. A goal reaching 0 is announced and its marks dropped.
    host::Task<> AnimateAchievedMission(Mission& mission, Tile* tile, Entity* removedEntity) override;
    void OnCompleteMission(Mission& completedMission);
    std::size_t GetMissionAnimatorCount() const noexcept { return missionAnimators_.size(); }
    // Ends at the first frame at which no goal is in the air.
    host::Task<> WaitForMissionsToFinishMoving();

    // --- camera
    host::Task<> MoveCamera(BoardArea boardArea, bool withAnimation) override;
    void SendEndMoveCamera() override;

    // --- abilities
    host::Task<> OnPrepareAbility(kestrova::Ability& ability, TileList targetTiles, TileList affectedTiles,
                                  TileCallback onTileComplete) override;

    // --- board events
    void OnMatch(Tile& tile, const TileList& matchedTiles) override;
    host::Task<> OnMakeEntity(Tile& parentTile, Entity& entity, kestrova::MakeEntityReason reason) override;
    host::Task<> OnMerge(TileList origins, Tile& dest, kestrova::MergeCondition& mergeCondition) override;
    host::Task<> OnSwap(Tile& from, Tile& to, kestrova::SwapReason reason) override;
    host::Task<> OnShuffle(std::vector<kestrova::ShuffleHistory> shuffleHistories,
                           kestrova::ShuffleReason shuffleReason) override;
    host::Task<> OnChangeColor(Tile& tile, Entity& changedEntity) override;
    host::Task<> OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                 kestrova::CreateBoosterReason reason) override;
    host::Task<> OnFlyAway(Tile& start, Tile& end, kestrova::ColorIndex color, kestrova::Ability& ability,
                           int order) override;
    // --- pieces between tiles
    host::Task<> OnSpreadPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                               TileCallback onTileComplete) override;
    // A copy of the spread entity jumps from the spreader onto each target; the cloud leaves at
    // once, the others after a short pause.
    virtual host::Task<> OnSpreadCloudPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                                            TileCallback onTileComplete);
    virtual host::Task<> OnSpreadCustomPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                                             TileCallback onTileComplete);
    // A bubble flies to each target, all at once; each target is reported as its bubble lands.
    host::Task<> MoveBubblesAsync(Tile& start, TileList end, TileCallback onTileComplete);
    host::Task<> MoveBubblesAsync(Tile& start, Tile& e, TileCallback onTileComplete);
    // The bubble's path in board units: two controls, then the end.
    static std::array<glm::vec3, 3> BubblePath(glm::vec3 start, glm::vec3 end);
    // A plain piece of the collected entity's colour flies into the collector's tile.
    host::Task<> OnCollectEntity(Tile& startTile, Entity& entity, Tile& endTile, Entity& collectEntity,
                                 int displayDurability, int order) override;
    kestrova::view::EntityView* CreateEntityViewForCollect(Entity& entity) override;

    // The effect's turn about z for a swap from `from` to `to`, in radians.
    static float GetRotation(const Tile& from, const Tile& to);
    static host::Tween MoveEntityView(kestrova::view::EntityView& view, glm::vec3 endPosition);

    // --- the end of the level: the record for the play page
    void OnGameEnd(bool isWin, int score, bool isForced) override;

    // --- what the game's controller asks of its view
    void OnContinueGame(int addMoveCount) override;
    void OnStartBonusTime(int bonusCoin) override;
    void OnStartBonusTimeHitBooster() override;
    void OnEndBonusTime(int coinCount) override;
    host::Task<> OnDestroyBonusPiece(Tile& tile, int coinCount) override;
    host::Task<> OnCreateReadyBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                      kestrova::CreateBoosterReason reason) override;
    host::Task<> OnBeforeCreateFreeBooster(Tile& tile) override;
    host::Task<> OnCreateFreeBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                     kestrova::CreateBoosterReason reason) override;
    // The win streak's presents, shown with the board's input locked; the show adds the moves.
    host::Task<> OnCreateWinStreakReward(WinStreakBoosterInfo info) override;

    // --- shakes
    void ShakeBoard();
    void ShakeBoardTornado();
    void ResetUIPosition();

  protected:
    void OnDestroy() override;

  private:
    // Makes, while the level opens, what the first move would otherwise make inside a frame.
    static void PrepareFirstUses();
    // Makes the crash effects of the board's normal pieces, a few a frame, up to as many of each
    // colour as the board holds pieces of it.
    host::Task<> WarmCrashEffects(std::vector<std::pair<std::string, int>> wanted,
                                  host::CancellationToken token);
    void OnPlayerMove();
    void UpdateMoveLeftText();
    void StartLowMoveAnim();
    void StopLowMoveAnim();
    void ShowLast5Move();
    std::string BannerTweenId() const;
    std::string ShakeTweenId() const;
    void Shake(double seconds, float strength, int vibrato, host::Ease ease);
    host::Task<> MergeEntities(TileList origins, Tile& dest);
    host::Task<> ShowSpecialMerge(TileList origins, Tile& dest, kestrova::MergeCondition& mergeCondition);
    host::Task<> FlyAway(Tile& start, Tile& end, kestrova::ColorIndex color, kestrova::Ability& ability,
                         int order);
    host::Task<> AnnounceFreeBooster(Tile& tile);
    host::Task<> ShuffleLater(std::vector<kestrova::ShuffleHistory> shuffleHistories);
    host::Task<> ThrowPieces(Tile& start, TileList endTiles, Entity& createdEntity,
                             TileCallback onTileComplete);
    static void TintFirstParticles(ui::EffectHandler& effect, const Entity& entity);

    IGameListener* gameListener_ = nullptr;  // the play page outlives its level's view use
    host::Tween lowMoveTween_;
    bool initialized_ = false;
    int allowedMove_ = 0;
    // Goal flights in the air, in the order they left.
    std::vector<host::Ref<CustomMissionAnimator>> missionAnimators_;
};

}  // namespace custom::view
