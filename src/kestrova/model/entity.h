#pragma once
// Entity: everything that stands on a tile. The engine never tests an entity's class; it asks the
// rule queries below, which every kind overrides only where it differs from these defaults.
//
// Queries named Prevent... are vetoes (one entity on a tile forbids the action for the whole
// tile); queries named Can... are capabilities (the tile allows the action when some entity
// answers true and none vetoes it).

#include <cassert>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/small_blocks.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

class EntityListWithCache;
class IColor;
class IDurability;
class IGroup;
class IRect;

// What a kind is, as data that the kind sets once in its constructor (a clone copies it). Hot
// loops over the board ask these bits where a dynamic_cast would compare type names at each step
// of the class tree; a set bit can still be followed by the cast, which then runs only for the
// few entities it succeeds on.
enum class EntityTrait : std::uint16_t {
    NormalPiece = 1 << 0,       // a NormalPiece or a kind derived from it
    ValidatesItself = 1 << 1,   // an IValidateEntity
    ChangesEveryTurn = 1 << 2,  // an IChangeEveryTurnEntity
    TurnInvincible = 1 << 3,    // a MovableTurnInvincibleBlockerPiece
    Regenerating = 1 << 4,      // a RegenerateBlockerPiece
    MobilityChanges = 1 << 5,   // answers CanMove by its state; every other kind answers it alike for life
    HearsDestruction = 1 << 6,  // an IDestroyListener
    Grouped = 1 << 7,           // an IGroup
    Chameleon = 1 << 8,         // a ChameleonPiece
    HearsMatchState = 1 << 9,   // does more than store its match state (Entity::HearMatchState)
    TimeBomb = 1 << 10,         // of the time bomb's kind: set from the index, whatever the class
    MergePiece = 1 << 11,       // of one of kMergePieceKinds: set from the index, whatever the class
    Grows = 1 << 12,            // of the grow piece's kind: set from the index, whatever the class
    SpreadsGoal = 1 << 13,      // of the goal spreader's kind: set from the index, whatever the class
    // An IDestroyListener that is told only of the destroys of entities carrying this trait too (a
    // group blocker goes only with a member of its group), in place of HearsDestruction.
    HearsKindredDestruction = 1 << 14,
};

// The kinds that a merge table may name, by number: the line, bomb and rainbow pieces. Every entity
// of them carries EntityTrait::MergePiece, so that the board's keys find their tiles.
inline constexpr std::uint64_t kMergePieceKinds = (std::uint64_t{1} << ToInt(EntityIndex::LINE_PIECE)) |
                                                  (std::uint64_t{1} << ToInt(EntityIndex::BOMB_PIECE)) |
                                                  (std::uint64_t{1} << ToInt(EntityIndex::RAINBOW_PIECE));
constexpr bool IsMergePieceKind(EntityIndex index) {
    const int at = ToInt(index);
    return at >= 0 && at < 64 && ((kMergePieceKinds >> at) & 1u) != 0;
}

// What a kind can and cannot do whatever its state: the kind's constructor sets the answers in
// which it differs from these defaults (a family base first, then the kind), and a clone copies
// them. The engine reads them through the Entity queries of the same names. One bit each, so
// that the record stands on the entity's first cache line with what the walks read.
struct EntityRules {
    bool preventMove : 1 = false;
    bool preventMoveOnConveyor : 1 = false;
    bool preventMatch : 1 = false;
    bool preventSendSplashHit : 1 = true;
    bool preventSingleTouch : 1 = false;
    bool canPlacePiece : 1 = true;
    bool canPassThrough : 1 = false;
    bool preventShuffle : 1 = false;
    bool canShuffle : 1 = false;
    bool canGrow : 1 = false;
    bool preventPropagate : 1 = false;
    bool canPropagate : 1 = false;
    bool neverHidden : 1 = false;  // stays shown where the entities of its layer would be hidden
    bool preventSpread : 1 = false;
    bool canDestroy : 1 = true;
    bool preventMerge : 1 = false;
    bool preventClimberChange : 1 = false;
    // A splash from a neighbour never changes it: its SplashHit answers NONE and does nothing else,
    // and it never refuses one (PreventSplashHit answers false), so a splash on its tile alone is
    // answered from the tile. A kind that reacts to splashes or refuses them, also one derived from
    // a kind that ignores them, leaves it off.
    bool ignoresSplash : 1 = false;

    bool operator==(const EntityRules&) const = default;
};

// The fly-aways on their way to an entity, in the order they claimed it. Seldom any, and never on
// a prototype that new pieces copy: the list stands apart and the entity keeps only its link.
class ComingFlyAways {
  public:
    using Item = host::Ref<FlyAwayAttackData>;
    ComingFlyAways() noexcept = default;
    // Every new piece is a copy: the check for a list stands in line, its copy apart.
    ComingFlyAways(const ComingFlyAways& other) {
        if (other.list_) [[unlikely]]
            CopyFrom(other);
    }
    ComingFlyAways& operator=(const ComingFlyAways&) = delete;
    ~ComingFlyAways() {
        if (list_) [[unlikely]]
            Free();
    }

    bool empty() const noexcept { return !list_ || list_->empty(); }
    std::size_t size() const noexcept { return list_ ? list_->size() : 0; }
    const Item* begin() const noexcept { return list_ ? list_->data() : nullptr; }
    const Item* end() const noexcept { return list_ ? list_->data() + list_->size() : nullptr; }
    void push_back(Item flyAway);
    void erase(const Item* at);

  private:
    void CopyFrom(const ComingFlyAways& other);
    void Free() noexcept;

    std::vector<Item>* list_ = nullptr;  // made at the first claim
};

class Entity : public host::Counted {
  public:
    ~Entity() override;

    // A move makes and destroys pieces by the dozen: their blocks are reused from the thread's
    // free lists (the deleting destructor passes the size of the entity's own class).
    static void* operator new(std::size_t size) { return host::AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { host::FreeSmallBlock(block, size); }

    EntityIndex Index() const noexcept { return index_; }
    bool Has(EntityTrait trait) const noexcept { return (traits_ & static_cast<std::uint16_t>(trait)) != 0; }
    std::uint16_t Traits() const noexcept { return traits_; }
    // Whether every trait bit agrees with the entity's class (a check for debug builds).
    bool TraitsMatchClass() const;
    Layer GetLayer() const noexcept { return layer_; }
    MatchState GetMatchState() const noexcept { return static_cast<MatchState>(matchState_); }

    // The first tile of the board (in board order) that holds this entity, or null.
    Tile* GetTile(IPlayGameController& controller) const;

    // The kind's scores in the board's tables (BoardServices::EntityScores); 0 without them.
    std::int32_t DestroyScore(const EntityScoreManager* scores) const;
    std::int32_t HitScore(const EntityScoreManager* scores) const;
    std::int32_t CreateScore(const EntityScoreManager* scores) const;

    // The kind's fixed answers (EntityRules).
    const EntityRules& Rules() const noexcept { return rules_; }
    bool PreventMove() const noexcept { return rules_.preventMove; }
    bool PreventMoveOnConveyor() const noexcept { return rules_.preventMoveOnConveyor; }
    bool PreventMatch() const noexcept { return rules_.preventMatch; }
    bool PreventSendSplashHit() const noexcept { return rules_.preventSendSplashHit; }
    bool PreventSingleTouch() const noexcept { return rules_.preventSingleTouch; }
    bool CanPlacePiece() const noexcept { return rules_.canPlacePiece; }
    bool CanPassThrough() const noexcept { return rules_.canPassThrough; }
    bool PreventShuffle() const noexcept { return rules_.preventShuffle; }
    bool CanShuffle() const noexcept { return rules_.canShuffle; }
    bool CanGrow() const noexcept { return rules_.canGrow; }
    bool PreventPropagate() const noexcept { return rules_.preventPropagate; }
    bool CanPropagate() const noexcept { return rules_.canPropagate; }
    // The layers from the piece up can be hidden.
    bool CanBeHidden() const noexcept { return !rules_.neverHidden && ToInt(layer_) > 9999; }
    bool PreventSpread() const noexcept { return rules_.preventSpread; }
    bool CanDestroy() const noexcept { return rules_.canDestroy; }
    bool PreventMerge() const noexcept { return rules_.preventMerge; }
    bool PreventClimberChange() const noexcept { return rules_.preventClimberChange; }
    bool IgnoresSplash() const noexcept { return rules_.ignoresSplash; }

    // Overridable rules, in the order of the entity's table.
    virtual std::string ToString() const;  // "(Entity: {0}, {1})"
    virtual bool SeparateSpawnSettingByDisplayType() const { return false; }
    // Asked of a tile: a multi-tile piece is written from its root tile only.
    virtual bool CanSerialize(const Tile& tile) const { return true; }
    // A member-by-member copy with its own list of incoming fly-aways; the ability is shared.
    virtual host::Ref<Entity> Clone() const = 0;
    // A copy in `colour`, as Clone and then SetColor on the copy leave it; a kind without a colour
    // only clones. A kind whose copies come by the thousand (the creators' plain pieces) answers
    // with CopyInColour, one call; the others clone and colour.
    virtual host::Ref<Entity> CloneInColour(ColorIndex colour) const;
    // Virtual, as are the Can.../Prevent... queries below, because some kind answers it by its
    // state: followers by their turn, some blockers by their durability or their last hit (those
    // carry EntityTrait::MobilityChanges).
    virtual bool CanMove() const { return true; }
    // PreventSwap, CanMoveOnConveyor, PreventGrow and PreventBossMove: a rectangle by its size.
    virtual bool PreventSwap() const { return false; }
    virtual bool CanMoveOnConveyor() const { return true; }
    // A normal piece by its colour, a lock by the piece it holds.
    virtual bool CanMatch() const { return false; }
    // A lock by the piece it holds.
    virtual bool PreventSplashHit() const { return false; }
    // By the mode the board is drawn in.
    virtual bool CanShowTile(DrawMode mode) const { return true; }
    virtual const char* GetTooltipComment() const { return nullptr; }
    virtual void Apply(IEditGameController& controller, Tile* tile);
    virtual void UndoApply(IEditGameController& controller, Tile* tile);
    virtual bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                          char keyCode) {
        return false;
    }
    virtual void DragFinished(IEditGameController& controller, const TileList& tiles) {}
    virtual int GetScore() const { return 10; }
    virtual bool IsExcludePiece() const { return false; }
    virtual host::Ref<Entity> GetOrCreateCanMoveEntity(IPlayGameController& controller, Tile& parentTile,
                                                       Tile* dropToTile, bool canSpawnByGlobalSetting);
    virtual bool IsCreator() const { return false; }
    // Whether a creator's next pieces may include one that covers several tiles: that piece lands
    // over the creator's column and the ones beside it, outside the region of the drop that asked.
    virtual bool MayMakeMultiTilePieces(IPlayGameController& controller) const { return false; }
    // Whether every piece a creator makes now only falls (FallsOnly) and comes out the same
    // wherever the pieces below it stand (its colour drawn without reading the board): a fall may
    // then place each new piece where it comes to rest at once (rules/fall_landing.h).
    virtual bool MakesLandingPieces(IPlayGameController& controller) const { return false; }
    // A piece of one tile that moves whatever its state and does nothing of itself between the
    // passes of a fall (it does not validate itself): a fall may move it to where it lands in one go.
    bool FallsOnly() const {
        return !Has(EntityTrait::MobilityChanges) && !Has(EntityTrait::ValidatesItself) && !AsRect() &&
               CanMove();
    }
    // The rectangle of an entity that covers several tiles, else null. The drop checks ask it of
    // every piece on every frame, where a failed dynamic_cast would walk the class tree.
    virtual IRect* AsRect() { return nullptr; }
    virtual const IRect* AsRect() const { return nullptr; }
    // The entity's colour, when it has one that can be set, else null. Asked where pieces are made
    // and counted, for the same reason. Debug builds check that it agrees with the class.
    virtual IColor* AsColor() { return nullptr; }
    virtual const IColor* AsColor() const { return nullptr; }
    // The numbered group of a group blocker or lamp, else null; a lamp asks it of every tile.
    virtual const IGroup* AsGroup() const { return nullptr; }
    // The durability of a kind that has one, else null; the missions that add up what their tiles
    // hold ask it after every move.
    virtual const IDurability* AsDurability() const { return nullptr; }
    virtual HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                          Ability* hitAbility) {
        return HitResult::NONE;
    }
    // caller is the tile that was hit, hitEntity the piece that stood on it.
    virtual HitResult SplashHit(IPlayGameController& controller, Tile& caller, HitType hitType,
                                Entity* hitEntity, Tile& parentTile, Ability* hitAbility) {
        return HitResult::NONE;
    }
    virtual bool PreventGrow() const { return false; }
    virtual bool PreventBossMove() const { return false; }
    // By what the tile holds.
    virtual bool CanCreateOnTile(const Tile& tile) const;
    // Run on a new entity before it is placed during play: a RANDOM or ALL colour becomes real.
    virtual void OnCreateInGame(IPlayGameController& controller);
    virtual void OnCreateInGame(IPlayGameController& controller, Tile& tile) {}
    virtual void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) {}
    virtual void OnCreateAfterLoad(IGameController& controller, Tile& tile) {}
    virtual void InitializeAfterCreateEntity(IGameController& controller, Tile& tile) {}
    virtual void OnBeforeDestroy(IPlayGameController& controller) {}
    virtual bool IsValidMission(const Tile* tile, const Entity& missionEntity) const;
    virtual bool IsValidCreation(const Entity& createdEntity) const { return CompareTo(&createdEntity) == 0; }
    virtual bool IsAchievableMission(const Tile* tile, const Entity& missionEntity) const {
        return IsValidMission(tile, missionEntity);
    }
    // -1 for null; else the difference of the kinds, then of the display types.
    virtual int CompareTo(const Entity* other) const;
    // By the hit, and for some kinds by their durability or invincibility.
    virtual bool CanSplashHitByHitType(HitType hitType) const { return false; }
    virtual void SetParameter(const Parameter* parameter) = 0;
    virtual const Parameter* GetParameter() const = 0;
    virtual const std::type_info* GetParameterType() const = 0;
    virtual ColorIndex GetColor() const { return ColorIndex::NONE; }
    virtual void OnResize(Tile& previousTile, Tile& tile) {}
    virtual Rgba GetScoreColor() const { return {}; }
    virtual void OnAchieveMission(Mission& mission) {}
    // A hit marks an entity, and the board sets every entity ready again as it settles. Only a kind
    // with EntityTrait::HearsMatchState does anything more (HearMatchState), so a reset may pass
    // over an entity that is ready. Debug builds let every kind hear each write and assert that
    // only those with the trait answer that they did.
    void SetMatchState(MatchState state) {
        matchState_ = static_cast<std::uint8_t>(state);
        if (Has(EntityTrait::HearsMatchState))
            HearMatchState(state);
        else
            assert(!HearMatchState(state) &&
                   "a kind that hears its match state carries EntityTrait::HearsMatchState");
    }
    virtual void OnRestore(IPlayGameController& controller, Tile& parentTile) {}
    virtual bool HasSingleTouchActivation() const { return false; }
    virtual void InitializeStaticMembers() {}
    virtual void ReleaseStaticMembers() {}
    virtual void OnSwapped(Tile& current) {}
    virtual void OnMoved(IPlayGameController& controller, Tile& fromTile, Tile& toTile) {}

    // Whether a view is showing it move between tiles: a moving piece joins no same-colour group.
    bool IsMoving() const noexcept { return moving_; }
    void SetMoving(bool moving) {
        if (moving_ == moving) return;
        moving_ = moving;
        CountGroupingChange();
    }
    // Counts the changes of what a same-colour group reads of the entity beyond its kind: its
    // colour (SetColor, a new record) and whether it is moving. A piece keeps what it answers of
    // its tile's grouping colour while this count stays (PieceGroupingColor), so a kind that changes
    // its colour or its CanMatch answer any other way counts it here too; debug builds check that
    // every kept colour is what the piece answers. The tile that holds the entity as its piece
    // marks itself changed at each count (HeldAsPieceBy).
    std::uint32_t GroupingVersion() const noexcept { return groupingVersion_; }
    // What of a tile's grouping colour the entity answers as its piece (Tile::GroupingColor): its
    // colour, or NONE while it moves, cannot match or has none. Kept until the count above next
    // moves, so a piece that falls from tile to tile is not asked again; a copy asks afresh.
    ColorIndex PieceGroupingColor() const {
        if (!groupingKept_) [[unlikely]]
            ReadPieceGroupingColor();
        return keptGroupingColor_;
    }
    // The tile takes the entity as its piece: it is told of each change counted above.
    void HeldAsPieceBy(Tile& tile, const EntityListWithCache& list) noexcept {
        holder_.tile = &tile;
        holder_.list = &list;
    }
    // The list lets go of the entity as its piece (or goes itself): where it is the holder's, the
    // entity has no holder until a tile takes it again.
    void LetGoOfHolder(const EntityListWithCache& list) noexcept {
        if (holder_.list != &list) return;
        holder_.tile = nullptr;
        holder_.list = nullptr;
    }
    // What a tile's entity list keeps of the kind's fixed answers (EntityListWithCache): read the
    // first time the entity comes to a tile and kept with it, since a kind never changes them; 0
    // until then. A copy keeps the answers of what it copies (the board reads them on each
    // prototype as it starts, so that a new piece brings them along).
    std::uint16_t ListAnswers() const noexcept { return listAnswers_.bits; }
    void KeepListAnswers(std::uint16_t bits) noexcept { listAnswers_.bits = bits; }

  protected:
    explicit Entity(EntityIndex index) noexcept : index_(index) {
        if (index == EntityIndex::TIME_BOMB_PIECE) AddTrait(EntityTrait::TimeBomb);
        if (IsMergePieceKind(index)) AddTrait(EntityTrait::MergePiece);
        if (index == EntityIndex::GROW_PIECE) AddTrait(EntityTrait::Grows);
        if (index == EntityIndex::MISSION_ENTITY_SPREADER) AddTrait(EntityTrait::SpreadsGoal);
    }
    Entity(const Entity&);
    Entity& operator=(const Entity&) = delete;

    // The copy that every kind's Clone answers with.
    template <class Kind>
    static host::Ref<Entity> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }
    // The copy that such a kind's CloneInColour answers with: its own class's SetColor, named
    // on the copy's exact class, so that it needs no virtual call. A kind derived from one that
    // answers so answers so too, or its copies would be of the base's class.
    template <class Kind>
    static host::Ref<Entity> CopyInColour(const Kind& self, ColorIndex colour) {
        assert(typeid(self) == typeid(Kind) && "a kind copied in colour as the class it derives from");
        // Made here rather than through MakeRef, so that the kind's copy stands in line in this call.
        host::Ref<Kind> copy(new Kind(self));
        copy.Get()->Kind::SetColor(colour);
        return copy;
    }

    void AddTrait(EntityTrait trait) noexcept { traits_ |= static_cast<std::uint16_t>(trait); }
    // A kind with EntityTrait::HearsMatchState hears each write of its match state here, after the
    // write, and answers true.
    virtual bool HearMatchState(MatchState state) { return false; }
    // Every write of the entity's colour calls this (see GroupingVersion).
    void CountColourChange() { CountGroupingChange(); }

  private:
    // Most counts come as a copy is coloured, which no tile holds yet: the tile is told out of line.
    void CountGroupingChange() {
        ++groupingVersion_;
        groupingKept_ = false;
        if (holder_.tile) [[unlikely]]
            TellHolderOfChange();
    }
    void TellHolderOfChange();
    void ReadPieceGroupingColor() const;
    // The tile that last took the entity as its piece, and that tile's list, while the list holds
    // it: the list lets go of the link as the piece leaves it or as the list goes, so a named tile
    // is alive, and a move between tiles makes and drops no weak link. A copy starts with none.
    struct PieceHolder {
        PieceHolder() = default;
        PieceHolder(const PieceHolder&) noexcept {}
        PieceHolder& operator=(const PieceHolder&) noexcept { return *this; }
        Tile* tile = nullptr;
        const EntityListWithCache* list = nullptr;
    };
    struct KeptListAnswers {
        std::uint16_t bits = 0;
    };

    // The members stand by cache line, an entity starting on one (a pooled block): the count, and
    // what the walks and the tile's list read of a piece (its kind, traits, kept answers, layer,
    // match state, grouping colour, fixed answers) and the holder it tells, on the first line; a
    // plain piece's record follows on the second, beside what a copy, a destroy and a mission
    // read. A member added here is copied in Entity(const Entity&) as well.
    bool moving_ = false;
    mutable bool groupingKept_ = false;  // whether keptGroupingColor_ answers for the state as it is

  public:
    bool didCalculatedScore = false;  // its destroy score has been counted

  private:
    EntityIndex index_;
    std::uint16_t traits_ = 0;
    KeptListAnswers listAnswers_;

  protected:
    Layer layer_ = Layer::NONE;  // set by the kind's constructor, never changed in play

  private:
    mutable ColorIndex keptGroupingColor_ = ColorIndex::NONE;

  protected:
    EntityRules rules_;  // the same

  private:
    // A MatchState, in the byte that the fixed answers leave beside them.
    std::uint8_t matchState_ = static_cast<std::uint8_t>(MatchState::READY);
    PieceHolder holder_;
    std::uint32_t groupingVersion_ = 0;

  public:
    std::int32_t displayType = 0;  // visual and mission variant of the kind
    host::Ref<Ability> ability;    // released when it is destroyed; may be empty
    ComingFlyAways comingFlyAways;
};

}  // namespace kestrova
