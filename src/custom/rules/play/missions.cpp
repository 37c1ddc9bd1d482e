/*
 * Answers what missions ask about spawning, counting and related entities, and repeats hits on a
 * tile's entities while they still change something. The mission overrides fall back to their
 * engine base class outside the special cases they test for. CustomDestroyPieceHitValidator
 * replaces its hitResults on each call, so a caller must read them before the next Validate.
 */
#include "custom/rules/play/missions.h"

#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/rect/rect_blockers.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"

namespace custom {

bool CustomDestroyEntityMission::IsSuppressSpawn() const {
    if (missionEntity && missionEntity->Index() == EntityIndex::LINE_RESISTANCE_PIECE) return false;
    return DestroyEntityMission::IsSuppressSpawn();
}

// An entity counts once for each point of durability: at 3 it counts 3, but a
// FixedSpecialRectBlockerPiece at 3 counts 2. Entities without durability get the base class's
// count.
int CustomHitEntityMission::GetMissionCountByEntity(const Entity& entity) const {
    const auto* durable = dynamic_cast<const IDurability*>(&entity);
    if (!durable) return HitEntityMission::GetMissionCountByEntity(entity);
    // The rect blocker's last point breaks it and is not a hit of its own.
    if (dynamic_cast<const FixedSpecialRectBlockerPiece*>(&entity)) return durable->Durability() - 1;
    return durable->Durability();
}

EntityIndex EliminateRelatedEntityMission::RelatedMisisonEntityIndex() const {
    const auto* related = missionEntity ? dynamic_cast<const IRelatedMission*>(missionEntity.Get()) : nullptr;
    return related ? related->GetRelatedMissionEntity() : EntityIndex::NONE;
}

bool EliminateRelatedEntityMission::HasRemainRelated() const {
    const EntityIndex related = RelatedMisisonEntityIndex();
    if (related == EntityIndex::NONE) return false;
    for (const auto& tile : tiles)
        if (tile && tile->HasEntity(related)) return true;
    return false;
}

void CustomDestroyPieceHitValidator::Validate(Tile& tile, IPlayGameController& controller, HitType hitType,
                                              Ability* hitAbility) {
    traverseAllEntities = true;
    hitResults.clear();
    // The walk is a copy with its own references, so hits may change the tile's entities
    // meanwhile, and a destroyed entity can still be asked for its layer afterwards.
    EntityList walk;
    for (Entity* entity : tile.Entities().Sorted())
        walk.emplace_back(entity);
    for (const auto& entity : walk) {
        if (entity->GetLayer() < Layer::PIECE) break;
        for (int hits = 1;; ++hits) {
            const HitResult result = play_tile::HitEntity(tile, controller, *entity, hitType, hitAbility);
            // Recorded before the test, so the closing hit is in the results too: one change, then
            // a destroying hit, gives two records.
            hitResults.push_back({result, entity});
            if (!result.changed || result.destroyed) break;
            if (hits == InfiniteHitValidator::kMaxHitsPerEntity) {
                host::LogError("custom", "a piece hit stopped after {} changes of {}", hits,
                               entity->ToString());
                break;
            }
            entity->SetMatchState(MatchState::READY);
        }
        if (entity->GetLayer() == Layer::PIECE) break;
    }
}

void CustomInfiniteHitValidator::Validate(Tile& tile, IPlayGameController& controller, HitType hitType,
                                          Ability* hitAbility) {
    InfiniteHitValidator::Validate(tile, controller, hitType, hitAbility);
    if (afterValidation) afterValidation();
}

}  // namespace custom
