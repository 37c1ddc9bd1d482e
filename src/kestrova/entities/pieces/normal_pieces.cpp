/*
 * Supplies the behaviour of the matchable pieces that needs more than a line: mission matching,
 * comparison and the abilities they release. Bomb, short cross and the explosion obstacles get
 * their ability in the constructor, since it depends on nothing that changes later. Line, cross
 * and fly-away pieces build theirs in OnBeforeDestroy, from the direction, colour or fly count
 * that holds at that moment. A line piece therefore has to lose a RANDOM direction in a creation
 * hook first.
 */
#include "kestrova/entities/pieces/normal_pieces.h"

#include <fmt/format.h>

#include "foundation/utility/random.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/random.h"

namespace kestrova {

// Two gates in order: the mission entity must be a normal piece or share this piece's index, and
// only then does its colour count. A line piece is thus refused for a bomb mission even in the
// same colour.
template <class T>
bool ColouredSpecialPiece<T>::IsValidMission(const Tile*, const Entity& missionEntity) const {
    if (missionEntity.Index() != EntityIndex::NORMAL_PIECE && missionEntity.Index() != this->Index())
        return false;
    return CountsForColour(missionEntity, this->GetColor());
}
// The member above is defined in this source file, so each parameter type used by a special piece
// has to be instantiated here; a further type without its own line would fail to link.
template class ColouredSpecialPiece<ColorParameter>;
template class ColouredSpecialPiece<ColorAndLineDirectionParameter>;

std::string NormalPiece::ToString() const {
    return fmt::format("(Entity: {}, {}, {})", ToInt(Index()), ToInt(GetMatchState()), GetColor().Value());
}

bool NormalPiece::IsValidMission(const Tile*, const Entity& missionEntity) const {
    if (!missionEntity.Has(EntityTrait::NormalPiece)) return false;
    return CountsForColour(missionEntity, GetColor());
}

int NormalPiece::CompareTo(const Entity* other) const {
    // The trait check is what permits the static_cast, so only NormalPiece and its descendants may
    // carry the trait. Here -1 means "different", not "sorts before".
    if (!other || !other->Has(EntityTrait::NormalPiece)) return -1;
    const auto* piece = static_cast<const NormalPiece*>(other);
    if (const int byKind = Entity::CompareTo(other); byKind != 0) return byKind;
    const ColorIndex mine = GetColor();
    const ColorIndex theirs = piece->GetColor();
    // Only colour is left to tell them apart: values 2 and 5 give -3.
    return mine == theirs ? 0 : mine.Value() - theirs.Value();
}

LinePiece::LinePiece(ColorIndex color, LineDirection lineDirection)
    : ColouredSpecialPiece(EntityIndex::LINE_PIECE, color) {
    Required().lineDirection = lineDirection;
}

std::string LinePiece::ToString() const {
    return fmt::format("(LinePiece: {}, C:{})", ToInt(Index()), GetColor().Value());
}

LineDirection LinePiece::GetLineDirection() const {
    return GetParameter() ? GetParameter()->lineDirection : LineDirection::HORIZONTAL;
}

LineDirection LinePiece::CalculateRandomLineDirection(IGameController& controller,
                                                      LineDirection lineDirection) {
    // A fixed direction returns before any draw, so it does not advance the level's random
    // sequence.
    if (lineDirection != LineDirection::RANDOM) return lineDirection;
    const int draw = dynamic_cast<IPlayGameController*>(&controller)
                         ? dynamic_cast<IPlayGameController&>(controller).Random().Next(0, 2)
                         : foundation::SharedRandom().Next(0, 2);
    return draw == 0 ? LineDirection::HORIZONTAL : LineDirection::VERTICAL;
}

void LinePiece::OnCreateAfterLoad(IGameController& controller, Tile&) {
    // SetLineDirection needs a record, so a piece without one is left alone; it reads HORIZONTAL
    // anyway.
    if (GetParameter()) SetLineDirection(CalculateRandomLineDirection(controller, GetLineDirection()));
}

void LinePiece::OnCreateInGame(IPlayGameController& controller) {
    Entity::OnCreateInGame(controller);
    // Repeating this on a settled piece changes nothing, because only RANDOM leads to a draw.
    if (GetParameter()) SetLineDirection(CalculateRandomLineDirection(controller, GetLineDirection()));
}

void LinePiece::OnBeforeDestroy(IPlayGameController&) {
    ability = released::RemoveLine(GetLineDirection(), false);
}

int LinePiece::CompareTo(const Entity* other) const {
    // Every line piece is of the line kind: another kind is answered without the cast, which
    // walks the class names of a piece of another class (a creator's offers ask it of each).
    if (!other || other->Index() != EntityIndex::LINE_PIECE) return -1;
    const auto* line = dynamic_cast<const LinePiece*>(other);
    if (!line) return -1;
    if (const int byKind = Entity::CompareTo(other); byKind != 0) return byKind;
    // Colour is not compared here: this step separates line pieces by direction alone.
    return ToInt(GetLineDirection()) - ToInt(line->GetLineDirection());
}

BombPiece::BombPiece(ColorIndex color) : ColouredSpecialPiece(EntityIndex::BOMB_PIECE, color) {
    ability = released::RemoveRhombusBomb(2, true);
}

void CrossPiece::OnBeforeDestroy(IPlayGameController&) {
    // Read this late because SetColor may have changed the colour since construction.
    ability = released::RemoveDiagonalCross(GetColor());
}

ShortCrossPiece::ShortCrossPiece(ColorIndex color)
    : ColouredSpecialPiece(EntityIndex::SHORT_CROSS_PIECE, color) {
    ability = released::RemoveShortCross(true);
}

// Clones the departure ability so that copy and original do not share one object, as a member-wise
// copy of the reference would make them do. A null ability stays null.
FlyAwayPiece::FlyAwayPiece(const FlyAwayPiece& other)
    : ColouredSpecialPiece(other),
      departureAbility_(other.departureAbility_ ? other.departureAbility_->Clone() : nullptr) {}

void FlyAwayPiece::OnBeforeDestroy(IPlayGameController& controller) {
    ability = released::FlyAway(controller.Initializer().FlyCount(), departureAbility_);
}

SquareExplosionPiece::SquareExplosionPiece(std::int32_t durability)
    : ExplosionPiece(EntityIndex::SQUARE_EXPLOSION_PIECE, durability) {
    ability = released::RemoveSquare();
}

CrossExplosionPiece::CrossExplosionPiece(std::int32_t durability)
    : ExplosionPiece(EntityIndex::CROSS_EXPLOSION_PIECE, durability) {
    ability = released::RemoveShortDiagonal();
}

}  // namespace kestrova
