#pragma once
// Objects that cover a rectangle of tiles and still act as one: one durability, one hit reaction,
// one destruction. The one entity object stands in its layer on every covered tile; only its root
// (lower-left) tile is saved with a level.

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/hit_rules.h"

namespace kestrova {

// The untyped half of the multi-tile base, so that the shared algorithms live in one file.
class RectEntity : public IRect {
  public:
    virtual ~RectEntity() = default;
    bool IsRootTile(const Tile& tile) const { return tile.X() == X() && tile.Y() == Y(); }
    // The stored width or height is 0.
    virtual bool IsParameterInvalid() const = 0;
    // An empty rectangle becomes 1x1; the origin moves to `tile`.
    virtual void UpdateRectParameter(const Tile& tile);
    // The tile holds a creator or an entity of this kind.
    virtual bool IsOccupied(const Tile& tile) const;
    virtual bool PreventMultiHitByAbility(const Ability* hitAbility) const { return false; }

  protected:
    // Column by column, bottom to top; the first position off the board gives a null entry and
    // ends the walk. The bounds are fixed when the walk starts.
    TileList TilesInRect(IGameController& controller, bool withoutSelf) const;
    bool AnyTilesInRect(IGameController& controller, const std::function<bool(Tile*)>& executor,
                        bool withoutSelf) const;
    // The ability may not hit any covered tile again.
    void AddResistanceFromAbility(IGameController& controller, Ability* hitAbility) const;

    // Spreads the entity from its root over the covered tiles; one that reaches off the board is
    // destroyed.
    void SpreadOverRect(IGameController& controller, Tile& tile);
    void PlaceInEditor(IEditGameController& controller, Tile* tile);
    // Answers false when the tile holds no entity of this kind.
    bool RemoveInEditor(IEditGameController& controller, Tile* tile);

    Entity& Self() { return dynamic_cast<Entity&>(*this); }
    const Entity& Self() const { return dynamic_cast<const Entity&>(*this); }
};

template <class T>
class EntityWithRect : public EntityWithParameter<T>, public RectEntity {
  public:
    std::int32_t X() const override { return Record().x; }
    void SetX(std::int32_t value) override { this->Required().x = value; }
    std::int32_t Y() const override { return Record().y; }
    void SetY(std::int32_t value) override { this->Required().y = value; }
    std::int32_t Width() const override { return Record().width < 2 ? 1 : Record().width; }
    void SetWidth(std::int32_t value) override { this->Required().width = value; }
    std::int32_t Height() const override { return Record().height < 2 ? 1 : Record().height; }
    void SetHeight(std::int32_t value) override { this->Required().height = value; }
    bool IsParameterInvalid() const override { return Record().width == 0 || Record().height == 0; }
    IRect* AsRect() override { return this; }
    const IRect* AsRect() const override { return this; }

    std::string ToString() const override {
        return fmt::format("({}: [{},{}],[{},{}])", ToInt(this->Index()), X(), Y(), Width(), Height());
    }
    bool CanSerialize(const Tile& tile) const override { return IsRootTile(tile); }
    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool CanMoveOnConveyor() const override { return false; }
    bool PreventSwap() const override { return !IsSingleTile(); }
    bool PreventGrow() const override { return !IsSingleTile(); }
    bool PreventBossMove() const override { return Width() * Height() > 1; }
    bool IsAchievableMission(const Tile* tile, const Entity& missionEntity) const override {
        return tile && IsRootTile(*tile) && Entity::IsAchievableMission(tile, missionEntity);
    }
    using Entity::OnCreateInGame;
    void OnCreateInGame(IPlayGameController&, Tile& tile) override { UpdateRectParameter(tile); }
    void InitializeAfterCreateEntity(IGameController& controller, Tile& tile) override {
        SpreadOverRect(controller, tile);
    }
    void OnMoved(IPlayGameController&, Tile&, Tile& toTile) override { UpdateRectParameter(toTile); }
    void OnSwapped(Tile& current) override {
        if (IsSingleTile()) UpdateRectParameter(current);
    }
    void OnResize(Tile& previousTile, Tile& tile) override {
        if (!IsRootTile(previousTile)) return;
        SetX(tile.X());
        SetY(tile.Y());
    }
    void Apply(IEditGameController& controller, Tile* tile) override { PlaceInEditor(controller, tile); }
    void UndoApply(IEditGameController& controller, Tile* tile) override {
        if (!RemoveInEditor(controller, tile)) Entity::UndoApply(controller, tile);
    }

  protected:
    template <class... Args>
    explicit EntityWithRect(Args&&... args) : EntityWithParameter<T>(std::forward<Args>(args)...) {
        this->rules_.neverHidden = true;
    }
    bool IsSingleTile() const { return Width() == 1 && Height() == 1; }
    // Sets the size of a new record.
    void MakeRect(std::int32_t width, std::int32_t height) {
        auto& record = this->MakeParameter();
        record.width = width;
        record.height = height;
    }

  private:
    const T& Record() const {
        if (!this->GetParameter()) throw std::invalid_argument("Parameter is null");
        return *this->GetParameter();
    }
};

// Rectangle blockers that lose one durability per counted hit, at most once per ability.
template <class T>
class EntityWithRectBlockerPiece : public EntityWithRect<T>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    std::int32_t Durability() const override {
        return this->GetParameter() ? this->GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) {
        this->Required().durability = value < 0 ? 0 : value > durabilityMax_ ? durabilityMax_ : value;
    }
    std::int32_t DurabilityMax() const { return durabilityMax_; }

    bool PreventSwap() const override { return true; }
    bool PreventMultiHitByAbility(const Ability*) const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) override {
        return CheckHit(controller, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability* hitAbility) override {
        return this->CanSplashHitByHitType(hitType) ? CheckHit(controller, hitAbility) : HitResult::NONE;
    }

    virtual HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility) {
        if (hit_rules::IsBusy(*this)) return HitResult::NONE;
        if (this->GetParameter() && this->GetParameter()->durability == 0) return HitResult::NONE;
        if (hitAbility && this->PreventMultiHitByAbility(hitAbility))
            this->AddResistanceFromAbility(controller, hitAbility);
        SetDurability(Durability() - 1);
        return {true, Durability() == 0, true};
    }

  protected:
    EntityWithRectBlockerPiece(EntityIndex index, std::int32_t durability, std::int32_t durabilityMax,
                               std::int32_t width, std::int32_t height)
        : EntityWithRect<T>(index), durabilityMax_(durabilityMax) {
        this->rules_.preventMatch = true;
        this->rules_.preventSpread = true;
        this->rules_.canPlacePiece = false;
        this->layer_ = Layer::PIECE;
        this->MakeRect(width, height);
        this->Required().durability = durability;
    }

  private:
    std::int32_t durabilityMax_;
};

}  // namespace kestrova
