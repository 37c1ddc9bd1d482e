// The trait bits beside the kinds they name: each bit must agree with the class it stands for, as
// must the capability an entity answers for itself.

#include "kestrova/contracts/capabilities.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/entity.h"

namespace kestrova {

bool Entity::TraitsMatchClass() const {
    const auto agrees = [&](EntityTrait trait, bool isOfClass) { return Has(trait) == isOfClass; };
    return agrees(EntityTrait::NormalPiece, dynamic_cast<const NormalPiece*>(this) != nullptr) &&
           agrees(EntityTrait::ValidatesItself, dynamic_cast<const IValidateEntity*>(this) != nullptr) &&
           agrees(EntityTrait::ChangesEveryTurn,
                  dynamic_cast<const IChangeEveryTurnEntity*>(this) != nullptr) &&
           agrees(EntityTrait::TurnInvincible,
                  dynamic_cast<const MovableTurnInvincibleBlockerPiece*>(this) != nullptr) &&
           agrees(EntityTrait::Regenerating, dynamic_cast<const RegenerateBlockerPiece*>(this) != nullptr) &&
           // A listener hears every destroy or its kindred's, not both.
           (Has(EntityTrait::HearsDestruction) || Has(EntityTrait::HearsKindredDestruction)) ==
               (dynamic_cast<const IDestroyListener*>(this) != nullptr) &&
           !(Has(EntityTrait::HearsDestruction) && Has(EntityTrait::HearsKindredDestruction)) &&
           agrees(EntityTrait::Grouped, dynamic_cast<const IGroup*>(this) != nullptr) &&
           agrees(EntityTrait::Chameleon, dynamic_cast<const ChameleonPiece*>(this) != nullptr) &&
           agrees(EntityTrait::TimeBomb, Index() == EntityIndex::TIME_BOMB_PIECE) &&
           agrees(EntityTrait::Grows, Index() == EntityIndex::GROW_PIECE) &&
           agrees(EntityTrait::SpreadsGoal, Index() == EntityIndex::MISSION_ENTITY_SPREADER) &&
           AsColor() == dynamic_cast<const IColor*>(this) && AsRect() == dynamic_cast<const IRect*>(this) &&
           AsGroup() == dynamic_cast<const IGroup*>(this) &&
           AsDurability() == dynamic_cast<const IDurability*>(this);
}

}  // namespace kestrova
