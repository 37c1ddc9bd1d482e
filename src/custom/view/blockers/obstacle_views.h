/*
 * Declares obstacle views that share one pattern: creation chooses a look, hits and updates change
 * it, and destruction or a met goal ends it. The views hold handles to parts of their scene node
 * and keep little state of their own, chiefly the last display type, the last durability or a
 * closed flag. That state exists because some callbacks arrive without an entity or report a
 * change that was already shown. The base classes' creation runs first in each override, before
 * the view touches its own parts.
 */
#pragma once
// Views of blockers whose look carries more than a durability step: the group button with its
// links to same-group neighbours, the oven that switches back off when it regenerates, the pot
// that closes once its goal is met, the mushroom; and the reactive ones: snow / paper star, and
// the accordion whose every hit counts for a goal.

#include <string>

#include "custom/view/blockers/fixed_blocker_views.h"

namespace host::text {
class Label;
}

namespace custom::view {

// Shows one button of a group. Its look depends on its own entity and on the pieces below and to
// the left, so the links are worked out again at each redraw.
class CustomGroupBlockerPieceView : public CustomEntityView {
  public:
    // Either handle may be empty; drawing skips a link that is not there.
    host::Handle<host::render::SpriteRenderer> downLink, leftLink;
    host::Ref<kestrova::Tile> Tile;  // set at creation, cleared as the button is destroyed
    // Display type of the last redraw: 1 is green, anything else yellow. It still gives the colour
    // when the button is destroyed and no entity is at hand.
    std::int32_t thisDisplayType = 0;

    static constexpr double kDestroyDelaySeconds = 0.1;
    // The idle trigger of a step and the crash trigger of a hit, by (display type, durability).
    static const std::string* DrawTrigger(std::int32_t displayType, std::int32_t durability);
    // Both lookups return null for a pair they do not know, and the caller must test for it.
    static const std::string* HitTrigger(std::int32_t displayType, std::int32_t durabilityAfterHit);

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(kestrova::Tile* tile, kestrova::Entity& updated, kestrova::Layer visibleMaxLayer) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    // Does not look at ignoreEffect: the links go dark at once and the crash follows after the
    // delay. The returned task ends once the effect has been made.
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;

  private:
    host::animation::AnimatorComponent* Animator() const;
    // A null entity leaves the picture untouched.
    void Redraw(const kestrova::Entity* entity);
    void DrawGroupText(const kestrova::Entity& entity);
    void RefreshLinks(std::int32_t displayType);
    // Needs Tile to be set, which RefreshLinks checks first.
    void DrawSingleLink(std::int32_t displayType, kestrova::Direction direction);
    host::Task<> CrashLater();
};

// Shows the oven as off at durability 2 and on at 1. Hits bring it down through OnHit, and a rise
// back to 2 arrives through OnUpdate.
class CustomRegenerateBlockerPieceView : public CustomEntityView {
  public:
    // Exactly one of these is active after creation: the oven itself or its goal icon.
    host::Handle<host::Node> entityObject, missionObject;
    // The durability last shown, not a second source of truth. OnHit and OnUpdate must both keep
    // it current, or a change would be animated twice or missed.
    std::int32_t currentDurability = 0;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(kestrova::Tile* tile, kestrova::Entity& updated, kestrova::Layer visibleMaxLayer) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    host::Task<> OnAchieveMission(kestrova::view::PlayGameView& view, glm::vec3 goalPosition,
                                  kestrova::Tile* tile, kestrova::Entity* removedEntity) override;

  private:
    host::animation::AnimatorComponent* Animator() const;
    void Redraw();
};

// The pot has no durability steps; its only state is open or closed, and it is the completed
// mission, not a hit, that closes it.
class CustomPermanentBlockerPieceView : public DetachedSequenceView {
  public:
    host::Handle<host::Node> entityRoot, missionRoot;
    // Goes to true once in OnCompleteMission and back to false only at creation. While true, hits
    // are ignored.
    bool isClose = false;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    void OnCompleteMission(kestrova::Mission& mission) override;
    host::Task<> OnAchieveMission(kestrova::view::PlayGameView& view, glm::vec3 goalPosition,
                                  kestrova::Tile* tile, kestrova::Entity* removedEntity) override;

  private:
    // Meant to run inside the sequences, apart from the task that OnHit returns.
    host::Task<> HitAnimationAsync();
};

// Keeps no state between calls: each callback reads the durability from the entity it is given.
class CustomChainObstaclePieceView : public CustomEntityView {
  public:
    host::Handle<host::Node> center, mission;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    // Answers no for every tile and entity, and this class accordingly has no OnAchieveMission of
    // its own.
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }
};

// One view for two blockers, told apart by the entity's display type at each redraw, so the same
// handles play different parts for snow and for the paper star.
class CustomHitReactionMobilityChangeableBlockerPieceView : public CustomEntityView {
  public:
    host::Handle<host::Node> rootTransform;  // the snow
    // The goal icon for snow, but the whole picture for the paper star, on the board and as an
    // icon.
    host::Handle<host::render::SpriteRenderer> mission;
    // Enabled only for snow on the board; a snow icon and the paper star switch it off.
    host::Handle<host::animation::AnimatorComponent> snowAnimator;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }

  private:
    void Redraw(const kestrova::Entity& entity);
    void RedrawSnow(const kestrova::Entity& entity);
    void RedrawPaperStar(const kestrova::Entity& entity);
};

// Has no durability steps to draw: it idles, reacts alike to each hit and breaks when destroyed.
class HitMissionBlockerPieceView : public CustomEntityView {
  public:
    // The body and the mission icon exclude each other; the trail is switched separately by the
    // draw mode.
    host::Handle<host::Node> body, mission, trailEffect;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;

  private:
    host::animation::AnimatorComponent* Animator() const;
    void Redraw();
};

}  // namespace custom::view
