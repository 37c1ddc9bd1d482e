/*
 * Builds the pieces from stacked templates: Coloured puts a colour into the base's parameter
 * record, ColouredSpecialPiece adds the single-hit answer and mission matching, and the concrete
 * classes add an index, an ability and their exceptions. Hits are answered by hit_rules, which is
 * given the piece itself. Constructors set the rule flags, traits and record, so these are in
 * place before a creation hook runs. Each concrete piece can be cloned as its own type, which is
 * how a prototype becomes a piece on the board.
 */
#pragma once
// The coloured pieces the player matches, the special pieces that large groups leave behind, and
// the two explosion obstacles that release their effect when worn out.

#include <cstdint>
#include <string>

#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/hit_rules.h"

namespace kestrova {

// The colour a piece keeps in its record; without a record special pieces read RANDOM.
template <class Base>
class Coloured : public Base, public IColor {
  public:
    ColorIndex GetColor() const override {
        // RANDOM has two sources: no record at all, or a record whose optional colour is empty.
        return this->GetParameter() ? this->GetParameter()->color.value_or(ColorIndex::RANDOM)
                                    : ColorIndex::RANDOM;
    }
    // Needs an existing record, which it reaches through Required().
    void SetColor(ColorIndex color) override {
        this->Required().color = color;
        // Has to accompany a colour change, so code that writes the record's colour directly would
        // bypass the count. No comparison is made with the old colour, so setting the same one
        // again is counted too.
        this->CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }

  protected:
    // Making the record here is what lets SetColor and NormalPiece::GetColor use Required()
    // without a check of their own.
    Coloured(EntityIndex index, ColorIndex color) : Base(index) { this->MakeParameter().color = color; }
};

// A colourless special piece goes off when tapped alone.
template <class T>
class ColouredSpecialPiece : public Coloured<SpecialPiece<T>> {
  public:
    // Tile, hit type and hitting ability play no part in the answer; the rule sees only the piece.
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
    bool HasSingleTouchActivation() const override { return this->GetColor() == ColorIndex::NO_COLOR; }
    // Counts for missions on normal pieces of its colour and on its own kind.
    bool IsValidMission(const Tile* tile, const Entity& missionEntity) const override;

  protected:
    using Coloured<SpecialPiece<T>>::Coloured;
};

class NormalPiece : public Coloured<Piece<ColorParameter>> {
  public:
    // The flags and the trait are repeated in the protected constructor below, because neither
    // constructor calls the other. A rule changed in one place has to be changed in both, or
    // derived kinds will behave differently from plain normal pieces.
    explicit NormalPiece(ColorIndex color) : Coloured(EntityIndex::NORMAL_PIECE, color) {
        rules_.canShuffle = true;
        rules_.canGrow = true;
        rules_.canPropagate = true;
        rules_.preventSendSplashHit = false;
        rules_.ignoresSplash = true;
        AddTrait(EntityTrait::NormalPiece);
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CloneInColour(ColorIndex colour) const override { return CopyInColour(*this, colour); }
    std::string ToString() const override;

    // Stricter than the inherited version: it goes through Required() instead of falling back when
    // there is no record. An empty colour still reads RANDOM.
    ColorIndex GetColor() const override { return Required().color.value_or(ColorIndex::RANDOM); }
    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
    bool IsValidMission(const Tile* tile, const Entity& missionEntity) const override;
    int CompareTo(const Entity* other) const override;

  protected:
    // For derived kinds that bring their own index. They receive the trait as well, so a mission
    // entity of such a kind passes the trait test in IsValidMission.
    NormalPiece(EntityIndex index, ColorIndex color) : Coloured(index, color) {
        rules_.canShuffle = true;
        rules_.canGrow = true;
        rules_.canPropagate = true;
        rules_.preventSendSplashHit = false;
        rules_.ignoresSplash = true;
        AddTrait(EntityTrait::NormalPiece);
    }
};

// Keeps direction and colour in one record. The direction may stay RANDOM from construction until
// one of the two creation hooks settles it.
class LinePiece : public ColouredSpecialPiece<ColorAndLineDirectionParameter> {
  public:
    LinePiece(ColorIndex color, LineDirection lineDirection);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    std::string ToString() const override;

    LineDirection GetLineDirection() const;
    // Writes through Required(), which is why both creation hooks test for a record before calling
    // it.
    void SetLineDirection(LineDirection lineDirection) { Required().lineDirection = lineDirection; }

    // RANDOM becomes HORIZONTAL or VERTICAL: from the level's random during play, else the
    // engine's own. Every other direction is kept.
    static LineDirection CalculateRandomLineDirection(IGameController& controller,
                                                      LineDirection lineDirection);

    void OnCreateAfterLoad(IGameController& controller, Tile& tile) override;
    using Entity::OnCreateInGame;
    // Without the using declaration above, this override would hide the overload that also takes a
    // tile from calls made through a LinePiece.
    void OnCreateInGame(IPlayGameController& controller) override;
    void OnBeforeDestroy(IPlayGameController& controller) override;
    int CompareTo(const Entity* other) const override;
};

class BombPiece : public ColouredSpecialPiece<ColorParameter> {
  public:
    explicit BombPiece(ColorIndex color);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

// Carries no colour and takes no hits: only interactions and merges use it up.
class RainbowPiece final : public SpecialPiece<ZeroParameter> {
  public:
    RainbowPiece() : SpecialPiece(EntityIndex::RAINBOW_PIECE) {
        rules_.preventSendSplashHit = true;
        // Called explicitly because this piece does not derive from Coloured, whose constructor
        // makes the record for the others.
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return false; }
};

class CrossPiece : public ColouredSpecialPiece<ColorParameter> {
  public:
    explicit CrossPiece(ColorIndex color) : ColouredSpecialPiece(EntityIndex::CROSS_PIECE, color) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void OnBeforeDestroy(IPlayGameController& controller) override;
};

class ShortCrossPiece final : public ColouredSpecialPiece<ColorParameter> {
  public:
    explicit ShortCrossPiece(ColorIndex color);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // With NO_COLOR this piece can neither be matched nor started by a single touch, which
    // reverses the base rule that a colourless special piece goes off when tapped.
    bool CanMatch() const override { return GetColor() != ColorIndex::NO_COLOR; }
    bool HasSingleTouchActivation() const override { return false; }
};

class FlyAwayPiece : public ColouredSpecialPiece<ColorParameter> {
  public:
    explicit FlyAwayPiece(ColorIndex color) : ColouredSpecialPiece(EntityIndex::FLY_AWAY_PIECE, color) {}
    // Takes over the reference by moving it. The constructor with only a colour leaves the
    // departure ability null, so DepartureAbility() may return an empty reference.
    FlyAwayPiece(ColorIndex color, host::Ref<Ability> departureAbility)
        : ColouredSpecialPiece(EntityIndex::FLY_AWAY_PIECE, color),
          departureAbility_(std::move(departureAbility)) {}
    FlyAwayPiece(const FlyAwayPiece& other);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    const host::Ref<Ability>& DepartureAbility() const { return departureAbility_; }
    void OnBeforeDestroy(IPlayGameController& controller) override;

  private:
    host::Ref<Ability> departureAbility_;
};

// Fixed obstacles that release their ability when the last durability point is hit; only match
// splashes reach them.
template <class Self>
class ExplosionPiece : public Piece<DurabilityParameter>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    // One Clone serves both obstacles because each passes its own class as Self. The cast is valid
    // only under that condition; it hands CopyOf the complete type, so the copy is not cut down to
    // this base.
    host::Ref<Entity> Clone() const override { return CopyOf(static_cast<const Self&>(*this)); }
    std::int32_t Durability() const override {
        // A missing record is reported as kIntNone, while SetDurability requires one.
        return GetParameter() ? GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) { Required().durability = value; }

    bool CanMatch() const override { return false; }
    bool CanMove() const override { return false; }
    bool CanSplashHitByHitType(HitType hitType) const override { return hitType == HitType::MATCH; }
    // Direct hits are not filtered by type; the MATCH test applies to splashes alone.
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this);
    }
    // Asks the filter again, so a splash delivered without a prior check still returns NONE and
    // leaves the durability rule uncalled. Both answers come from one method and cannot drift
    // apart.
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? hit_rules::Durability(*this) : HitResult::NONE;
    }

  protected:
    ExplosionPiece(EntityIndex index, std::int32_t durability) : Piece(index) {
        rules_.preventMatch = true;
        rules_.preventSpread = true;
        MakeParameter().durability = durability;
    }
};

class SquareExplosionPiece final : public ExplosionPiece<SquareExplosionPiece> {
  public:
    explicit SquareExplosionPiece(std::int32_t durability);
    // Set for the square kind only; CrossExplosionPiece keeps the inherited answer.
    bool PreventSwap() const override { return true; }
};

class CrossExplosionPiece final : public ExplosionPiece<CrossExplosionPiece> {
  public:
    explicit CrossExplosionPiece(std::int32_t durability);
};

}  // namespace kestrova
