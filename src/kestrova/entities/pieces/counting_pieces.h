/*
 * Declares pieces that keep their colour or count in a parameter record and differ mainly in how
 * they answer a hit. Hit and, where a piece takes splashes, SplashHit lead to one CheckHit or hit
 * rule, which refuses while the piece is busy and otherwise wears it down or destroys it. Clone
 * goes through CopyOf on the concrete type, so a further subclass needs its own override to be
 * copied whole. Fields such as createdFrame and created live outside the record, as state of a
 * running game.
 */
#pragma once
// Pieces whose behaviour rests on a changing colour or a count: chameleon, absorbed colour,
// mystery, time bomb, add-move and the growth family. The per-turn work is the after-move steps'.

#include <cstdint>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

// A matchable piece with both a colour and a durability in one record. It implements IColor itself
// instead of deriving from Coloured, so the accessors, the AsColor pair and the change count are
// all written out here.
class MysteryPiece : public DurabilityPiece<DurabilityAndColorParameter>, public IColor {
  public:
    MysteryPiece(ColorIndex color, std::int32_t durability);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // Falls back to RANDOM both when there is no record and when the record holds no colour.
    ColorIndex GetColor() const override {
        return GetParameter() ? GetParameter()->color.value_or(ColorIndex::RANDOM) : ColorIndex::RANDOM;
    }
    void SetColor(ColorIndex color) override {
        Required().color = color;
        // Every recolouring through this setter is counted, even to the same colour; the
        // constructor writes the record directly and does not pass here.
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    // Goes through Required, unlike GetColor, so it has no fallback value for a piece without a
    // record.
    std::int32_t Durability() const override { return Required().durability; }
    bool CanMatch() const override { return true; }
    // A stored durability of 0 takes one hit.
    void SetParameter(const Parameter* parameter) override;
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override;
};

// One hit destroys it whatever its time count; the count is only stored and edited here, not
// lowered.
class TimeBombPiece : public Coloured<Piece<TimeBombParameter>> {
  public:
    TimeBombPiece(ColorIndex color, std::int32_t timeCount) : Coloured(EntityIndex::TIME_BOMB_PIECE, color) {
        rules_.preventSendSplashHit = false;
        Required().timeCount = timeCount;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // Reads as 0 when there is no record.
    std::int32_t TimeCount() const { return GetParameter() ? GetParameter()->timeCount : 0; }
    void SetTimeCount(std::int32_t value) { Required().timeCount = value; }
    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
    using Entity::OnCreateInGame;
    // The using declaration keeps the base overloads of this name visible, which this override
    // would otherwise hide.
    void OnCreateInGame(IPlayGameController& controller) override;
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;
    const char* GetTooltipComment() const override { return "- T + Wheel : Edit TimeCount"; }

    bool created = true;  // the time-count step skips a bomb's first visit instead of counting
};

// Immune in the frame it was made; hits pass through it to lower layers.
class GrowPiece : public BlockerPiece<DurabilityParameter> {
  public:
    // The maximum is held in the object beside the durability record; hits lower the durability
    // and leave the maximum alone.
    GrowPiece(std::int32_t durability, std::int32_t maxDurability)
        : BlockerPiece(EntityIndex::GROW_PIECE, durability), maxDurability_(maxDurability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t MaxDurability() const { return maxDurability_; }
    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    // Splashes of the four listed types wear it, and others answer NONE. A direct Hit does not ask
    // this test.
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hitType == HitType::MATCH || hitType == HitType::ABILITY || hitType == HitType::RAINBOW ||
               hitType == HitType::LINE;
    }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability*) override {
        return CheckHit(controller);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller) : HitResult::NONE;
    }
    using Entity::OnCreateInGame;
    // Stamps the current frame, which CheckHit compares with the frame of the hit: made in frame
    // 120, it ignores hits in frame 120 and can be worn from frame 121.
    void OnCreateInGame(IPlayGameController& controller) override;

    bool justCreated = false;       // the grow step passes over it once
    std::int64_t createdFrame = 0;  // protects it from hits in the frame it was made

  protected:
    void SetMaxDurability(std::int32_t value) { maxDurability_ = value; }
    // Shared by direct and splash hits, so a subclass that overrides it changes both at once.
    virtual HitResult CheckHit(IPlayGameController& controller);

  private:
    std::int32_t maxDurability_;
};

// Leaves a grow piece of durability 1 where it stood once worn out; any splash wears it.
class MakeGrowPiece final : public BlockerPiece<DurabilityParameter> {
  public:
    explicit MakeGrowPiece(std::int32_t durability)
        : BlockerPiece(EntityIndex::MAKE_GROW_PIECE, durability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability*) override {
        return CheckHit(controller);
    }
    // Ignores the hit type, so no CanSplashHitByHitType test comes before the count.
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType, Entity*, Tile&, Ability*) override {
        return CheckHit(controller);
    }

  private:
    // Answers PREVENT while busy, so the hit goes no further during that time either.
    HitResult CheckHit(IPlayGameController& controller);
};

// A movable blocker that gives moves when broken.
class AddMovePiece final : public BlockerPiece<DurabilityAndMoveParameter> {
  public:
    AddMovePiece(std::int32_t durability, std::int32_t move) : AddMovePiece(durability, move, 0) {}
    // The shorter constructor delegates here with a display type of 0.
    AddMovePiece(std::int32_t durability, std::int32_t move, std::int32_t displaytype)
        : BlockerPiece(EntityIndex::ADD_MOVE_PIECE, durability) {
        Required().move = move;
        displayType = displaytype;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // OnBeforeDestroy reads this when the piece breaks, so the moves given are those in the record
    // at that time.
    std::int32_t Move() const { return Required().move; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit() : HitResult::NONE;
    }
    void OnBeforeDestroy(IPlayGameController& controller) override;

  private:
    // Only the busy and spent answers differ from the default rule; preventHit stays true, so a
    // counted hit stops here. From durability 2, the first hit leaves 1 and the second destroys
    // the piece.
    HitResult CheckHit() { return hit_rules::Durability(*this, {.busy = HitResult::NONE, .spent = {}}); }
};

// The source the grow step grows from: it cannot be hit, splashed or destroyed.
class GenerateGrowPiece final : public Piece<ZeroParameter> {
  public:
    // The base gets no durability to wear down; canDestroy is cleared here, and PreventSplashHit
    // below keeps splashes off.
    GenerateGrowPiece() : Piece(EntityIndex::GENERATE_GROW_PIECE) {
        rules_.preventMatch = true;
        rules_.preventSpread = true;
        rules_.canDestroy = false;
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return false; }
    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool PreventSplashHit() const override { return true; }
};

// Changes colour between moves; counts for normal-piece missions of its colour.
class ChameleonPiece : public Coloured<Piece<ColorParameter>> {
  public:
    // The trait marks the piece as a chameleon for code that looks for traits rather than for the
    // class.
    explicit ChameleonPiece(ColorIndex color) : Coloured(EntityIndex::CHAMELEON_PIECE, color) {
        rules_.preventSendSplashHit = false;
        AddTrait(EntityTrait::Chameleon);
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
    bool IsValidMission(const Tile* tile, const Entity& missionEntity) const override;
};

// Destroyed by one hit, and counts only for missions of its own index and a fitting colour; unlike
// the chameleon it does not serve normal-piece missions.
class AbsorbedColorPiece : public Coloured<Piece<ColorParameter>> {
  public:
    explicit AbsorbedColorPiece(ColorIndex color) : Coloured(EntityIndex::ABSORBED_COLOR_PIECE, color) {
        rules_.preventSendSplashHit = false;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
    bool IsValidMission(const Tile* tile, const Entity& missionEntity) const override;
};

// A piece-layer kind under any index; its durability is never set.
class PropagatePiece final : public Piece<DurabilityParameter>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    // Makes the record at once, so a piece under any index starts with one.
    explicit PropagatePiece(EntityIndex index) : Piece(index) { MakeParameter(); }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    // Answers 0 whatever the record holds, so a caller must not take 0 here for a worn-out piece.
    std::int32_t Durability() const override { return 0; }
};

}  // namespace kestrova
