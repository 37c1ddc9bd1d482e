#pragma once
// A tile's entities: at most one per layer, kept in insertion order, with a view sorted by layer
// (highest first), the entities that validate themselves or hear of destructions, and the piece
// cached. It also keeps what the drop search asks of every tile on every pass: whether any entity
// passes pieces through, blocks placing a piece, is a creator, prevents moving or moves, is a
// multi-tile piece, and whether a wall stands on its top or right side; and whether any prevents
// matching, which the group searches ask. A kind answers these the same for its whole life (its
// EntityRules, or what the kind is), so they are read the first time an entity comes to a tile
// and kept with the entity (Entity::ListAnswers); the few kinds whose answer to CanMove follows
// their state carry EntityTrait::MobilityChanges and are asked.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/entity.h"

namespace kestrova {

// The entities of one tile, highest layer first. Most tiles hold one or two, which stay inside
// the list, so a sweep over the board reads them from the tile's own cache line instead of a
// block of their own; a tile with more keeps them all in one block apart, whose address stands
// where the inline ones do.
class LayerOrder {
  public:
    LayerOrder() : inline_{} {}
    // A tile's list is never copied.
    LayerOrder(const LayerOrder&) = delete;
    LayerOrder& operator=(const LayerOrder&) = delete;
    ~LayerOrder() {
        if (Apart()) delete[] apart_.data;
    }

    std::span<Entity* const> View() const { return {Apart() ? apart_.data : inline_.data(), size_}; }

    void Insert(std::size_t at, Entity* entity) {
        if (size_ >= kInline) return InsertApart(at, entity);
        for (std::size_t i = size_; i > at; --i)
            inline_[i] = inline_[i - 1];
        inline_[at] = entity;
        ++size_;
    }
    void Erase(std::size_t at) {
        if (Apart()) return EraseApart(at);
        --size_;
        for (std::size_t i = at; i < size_; ++i)
            inline_[i] = inline_[i + 1];
    }
    // Into an empty order, and out of an order of one.
    void PushOnly(Entity* entity) {
        assert(size_ == 0);
        inline_[0] = entity;
        size_ = 1;
    }
    void EraseOnly() {
        assert(size_ == 1);
        size_ = 0;
    }
    void Clear() {
        if (Apart()) {
            delete[] apart_.data;
            inline_ = {};
        }
        size_ = 0;
    }

  private:
    static constexpr std::uint32_t kInline = 2;
    bool Apart() const { return size_ > kInline; }
    [[gnu::noinline]] void InsertApart(std::size_t at, Entity* entity) {
        const bool apart = Apart();
        Entity** data = apart ? apart_.data : inline_.data();
        if (!apart || size_ == apart_.capacity) {
            const std::uint32_t capacity = 2 * size_;
            Entity** grown = new Entity*[capacity];
            std::copy(data, data + size_, grown);
            if (apart) delete[] data;
            apart_ = {grown, capacity};
            data = grown;
        }
        std::copy_backward(data + at, data + size_, data + size_ + 1);
        data[at] = entity;
        ++size_;
    }
    [[gnu::noinline]] void EraseApart(std::size_t at) {
        Entity** data = apart_.data;
        std::copy(data + at + 1, data + size_, data + at);
        if (--size_ > kInline) return;
        std::array<Entity*, kInline> kept{};
        std::copy(data, data + size_, kept.begin());
        delete[] data;
        inline_ = kept;
    }

    struct Block {
        Entity** data;
        std::uint32_t capacity;
    };
    // How many, and the inline ones or the block apart (while there are more than fit inside).
    std::uint32_t size_ = 0;
    union {
        std::array<Entity*, kInline> inline_;
        Block apart_;
    };
};

class EntityListWithCache {
  public:
    EntityListWithCache() = default;
    explicit EntityListWithCache(const EntityList& entities) {
        for (const auto& entity : entities)
            Add(entity);
    }
    // The piece's link to its holder names this list's tile only while the list holds it.
    ~EntityListWithCache() {
        if (piece_) piece_->LetGoOfHolder(*this);
    }

    // Ignores an empty entity; a taken layer is a ConstraintError.
    void Add(const host::Ref<Entity>& entity) {
        if (entity) Add(host::Ref<Entity>(entity));
    }
    // The same, taking the caller's count over (a piece moved from another tile).
    void Add(host::Ref<Entity>&& entity) {
        if (!entity) return;
        if (sorted_.View().empty())
            InsertOnly(std::move(entity));
        else
            Insert(std::move(entity));
    }

    // Takes the layer's entity out of the list and answers it, still counted; empty when the
    // layer holds none. Most tiles hold one entity, whose going leaves the list as a reset does:
    // that path stands in line in every caller, as an add into an empty list does. The layer order
    // holds the same entities as the list, so the look is on the list's first line.
    [[gnu::always_inline]] host::Ref<Entity> Take(Layer layer) {
        if (const auto sorted = sorted_.View(); sorted.size() == 1) {
            if (sorted[0]->GetLayer() != layer) return {};
            return TakeOnly();
        }
        return TakeOf(layer);
    }

    // Whether the list holds this entity alone, and it hears of nothing: a fall may hand the whole
    // list over (MoveOnlyInto).
    bool HoldsOnlyQuiet(const Entity& entity) const {
        const auto sorted = sorted_.View();
        return sorted.size() == 1 && sorted[0] == &entity && !IsHearer(entity);
    }
    // Hands this list's only entity, which hears of nothing, to an empty list, with its kept
    // answers: the same as taking it out here and placing it there, and its count is not touched.
    void MoveOnlyInto(EntityListWithCache& to) {
        assert(list_.size() == 1 && !IsHearer(*list_.front()) && to.list_.empty());
        assert(validators_.empty() && listeners_.empty() && to.piece_ == nullptr && to.fixed_ == 0);
        list_.swap(to.list_);  // the emptied list keeps the other's room
        if (piece_) piece_->LetGoOfHolder(*this);
        to.sorted_.PushOnly(sorted_.View()[0]);
        sorted_.EraseOnly();
        to.piece_ = std::exchange(piece_, nullptr);
        to.fixed_ = std::exchange(fixed_, std::uint16_t{0});
        to.traits_ = std::exchange(traits_, std::uint16_t{0});
        ++version_;
        ++to.version_;
        assert(to.fixed_ == (KeptAnswersOf(*to.list_.front()) | kAny));
    }

    // Answers whether the layer held an entity. The list's count of it goes last, after the books
    // are kept, as it may be the entity's last.
    bool Remove(Layer layer) { return static_cast<bool>(Take(layer)); }
    bool Remove(const Entity* entity) { return entity && Remove(entity->GetLayer()); }

    // Reads the entity's kept answers now, where it has none yet (a prototype that new pieces copy).
    static void KeepAnswersOf(Entity& entity) { KeptAnswersOf(entity); }

    bool ContainsKey(Layer layer) const { return Find(layer) != nullptr; }
    // The layer's entity, or null.
    Entity* Find(Layer layer) const {
        if (layer == Layer::PIECE) return piece_;
        for (Entity* entity : sorted_.View())
            if (entity->GetLayer() == layer) return entity;
        return nullptr;
    }
    Entity* Piece() const { return piece_; }

    void Clear() {
        ++version_;
        fixed_ = 0;
        traits_ = 0;
        if (piece_) piece_->LetGoOfHolder(*this);
        piece_ = nullptr;
        sorted_.Clear();
        validators_.clear();
        listeners_.clear();
        list_.clear();
    }

    // In insertion order.
    const EntityList& List() const { return list_; }
    // Highest layer first.
    std::span<Entity* const> Sorted() const { return sorted_.View(); }
    const std::vector<IValidateEntity*>& Validators() const { return validators_; }
    // The entities that hear of destructions (EntityTrait::HearsDestruction or
    // HearsKindredDestruction), in insertion order.
    struct DestroyListener {
        Entity* entity;
        IDestroyListener* listener;
    };
    const std::vector<DestroyListener>& DestroyListeners() const { return listeners_; }
    bool AnyPassesThrough() const { return (fixed_ & kPassesThrough) != 0; }
    bool AnyBlocksPlacing() const { return (fixed_ & kBlocksPlacing) != 0; }
    bool AnyCreator() const { return (fixed_ & kCreator) != 0; }
    bool AnyPreventsMove() const { return (fixed_ & kPreventsMove) != 0; }
    bool AnyPreventsMatch() const { return (fixed_ & kPreventsMatch) != 0; }
    bool HasTopWall() const { return (fixed_ & kTopWall) != 0; }
    bool HasRightWall() const { return (fixed_ & kRightWall) != 0; }
    // Whether an entity of a kind that never changes its answer to CanMove answers true.
    bool AnyMovesAlways() const { return (fixed_ & kMoves) != 0; }
    bool AnyMobilityChanges() const { return (fixed_ & kMobilityChanges) != 0; }
    bool AnyRect() const { return (fixed_ & kRect) != 0; }
    // Whether the list holds its piece alone, of a kind that always moves and only falls: it blocks
    // placing, lets nothing through, prevents no move, makes nothing and covers one tile. Asked of
    // most tiles of a falling chain, whose answers are read at one look.
    bool HoldsOnlyFallingPiece() const {
        constexpr std::uint16_t kAsked =
            kPassesThrough | kBlocksPlacing | kCreator | kPreventsMove | kMoves | kMobilityChanges | kRect;
        return (fixed_ & kAsked) == (kBlocksPlacing | kMoves) && piece_ && sorted_.View().size() == 1;
    }
    // Whether some entity carries the trait: the steps that look for one kind skip the other tiles.
    bool AnyHas(EntityTrait trait) const { return (traits_ & static_cast<std::uint16_t>(trait)) != 0; }
    // Whether some entity is told of the destroy of `destroyed`: one that hears every destroy, or
    // one that hears its kindred's where `destroyed` carries that trait too.
    bool AnyHearsDestroyOf(const Entity& destroyed) const { return (traits_ & HeardBy(destroyed)) != 0; }
    // The traits of the listeners that are told of the destroy of `destroyed`.
    static std::uint16_t HeardBy(const Entity& destroyed) {
        return static_cast<std::uint16_t>(EntityTrait::HearsDestruction) |
               (destroyed.Traits() & static_cast<std::uint16_t>(EntityTrait::HearsKindredDestruction));
    }
    std::uint16_t Traits() const { return traits_; }  // the union of the entities' traits
    // Counts every change of the list; it never goes back, not even when the tile is reused, so an
    // unchanged version says the list holds the same entities as when it was read.
    std::uint32_t Version() const { return version_; }
    std::size_t Count() const {
        assert(sorted_.View().size() == list_.size());
        return sorted_.View().size();
    }
    // Read from the kept answers, which stand beside what the drop step reads of the tile.
    bool Empty() const {
        assert(((fixed_ & kAny) == 0) == list_.empty());
        return (fixed_ & kAny) == 0;
    }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

  private:
    // Places an entity that is not empty beside others.
    [[gnu::noinline]] void Insert(host::Ref<Entity>&& held) {
        Entity& entity = *held;
        const Layer layer = entity.GetLayer();
        // One walk down the layers finds both a taken layer and the place of the new one.
        const auto sorted = sorted_.View();
        const auto at = std::find_if(sorted.begin(), sorted.end(),
                                     [&](const Entity* other) { return other->GetLayer() <= layer; });
        if (at != sorted.end() && (*at)->GetLayer() == layer) ThrowLayerTaken();
        const auto place = static_cast<std::size_t>(at - sorted.begin());
        list_.push_back(std::move(held));
        ++version_;
        fixed_ |= KeptAnswersOf(entity) | kAny;
        traits_ |= entity.Traits();
        sorted_.Insert(place, &entity);
        if (layer == Layer::PIECE) piece_ = &entity;
        assert(entity.TraitsMatchClass());
        if (IsHearer(entity)) AddHearer(entity);
    }
    // The same into an empty list.
    [[gnu::always_inline]] void InsertOnly(host::Ref<Entity>&& held) {
        assert(!piece_ && fixed_ == 0 && traits_ == 0 && validators_.empty() && listeners_.empty());
        Entity& entity = *held;
        list_.push_back(std::move(held));
        ++version_;
        fixed_ = KeptAnswersOf(entity) | kAny;
        traits_ = entity.Traits();
        sorted_.PushOnly(&entity);
        if (entity.GetLayer() == Layer::PIECE) piece_ = &entity;
        assert(entity.TraitsMatchClass());
        if (IsHearer(entity)) AddHearer(entity);
    }

    // The only entity goes: the list ends as a reset leaves it, and the hearers' lists held it alone.
    [[gnu::always_inline]] host::Ref<Entity> TakeOnly() {
        assert(sorted_.View().size() == 1 && sorted_.View()[0] == list_.front().Get());
        assert(validators_.size() <= 1 && listeners_.size() <= 1);
        host::Ref<Entity> taken = std::move(list_.back());
        list_.pop_back();
        ++version_;
        fixed_ = 0;
        traits_ = 0;
        if (piece_) piece_->LetGoOfHolder(*this);
        piece_ = nullptr;
        sorted_.EraseOnly();
        if (IsHearer(*taken)) {
            validators_.clear();
            listeners_.clear();
        }
        return taken;
    }
    // One of several, or none.
    [[gnu::noinline]] host::Ref<Entity> TakeOf(Layer layer) {
        const auto sorted = sorted_.View();
        const auto found = std::find_if(sorted.begin(), sorted.end(),
                                        [&](const Entity* each) { return each->GetLayer() == layer; });
        if (found == sorted.end()) return {};
        Entity* entity = *found;
        if (layer == Layer::PIECE) {
            entity->LetGoOfHolder(*this);
            piece_ = nullptr;
        }
        ++version_;
        sorted_.Erase(static_cast<std::size_t>(found - sorted.begin()));
        if (IsHearer(*entity)) RemoveHearer(*entity);
        // The others' answers were kept as they came.
        fixed_ = 0;
        traits_ = 0;
        for (const Entity* other : sorted_.View()) {
            fixed_ |= (other->ListAnswers() & kAnswers) | kAny;
            traits_ |= other->Traits();
        }
        const auto held = std::find(list_.begin(), list_.end(), entity);
        host::Ref<Entity> taken = std::move(*held);
        list_.erase(held);
        return taken;
    }
    static bool IsHearer(const Entity& entity) {
        constexpr auto kHearers = static_cast<std::uint16_t>(EntityTrait::ValidatesItself) | kDestroyHearers;
        return (entity.Traits() & kHearers) != 0;
    }
    static constexpr auto kDestroyHearers = static_cast<std::uint16_t>(EntityTrait::HearsDestruction) |
                                            static_cast<std::uint16_t>(EntityTrait::HearsKindredDestruction);
    static bool HearsDestroys(const Entity& entity) { return (entity.Traits() & kDestroyHearers) != 0; }

    static constexpr std::uint16_t kPassesThrough = 1, kBlocksPlacing = 2, kCreator = 4, kPreventsMove = 8,
                                   kTopWall = 16, kRightWall = 32, kMoves = 64, kMobilityChanges = 128,
                                   kRect = 256, kPreventsMatch = 512, kAnswers = 1023, kAny = 1024,
                                   kRead = 1 << 15;
    static std::uint16_t FixedAnswersOf(const Entity& entity) {
        const bool changes = entity.Has(EntityTrait::MobilityChanges);
        return static_cast<std::uint16_t>(
            (entity.CanPassThrough() ? kPassesThrough : 0) | (entity.CanPlacePiece() ? 0 : kBlocksPlacing) |
            (entity.IsCreator() ? kCreator : 0) | (entity.PreventMove() ? kPreventsMove : 0) |
            (entity.Index() == EntityIndex::TOP_WALL ? kTopWall : 0) |
            (entity.Index() == EntityIndex::RIGHT_WALL ? kRightWall : 0) |
            (changes ? kMobilityChanges : (entity.CanMove() ? kMoves : 0)) | (entity.AsRect() ? kRect : 0) |
            (entity.PreventMatch() ? kPreventsMatch : 0));
    }

    // An entity's answers are read the first time it comes to a tile and kept with it
    // (Entity::ListAnswers, marked read by kRead); debug builds read them again at every add.
    static std::uint16_t KeptAnswersOf(Entity& entity) {
        std::uint16_t kept = entity.ListAnswers();
        if (kept == 0) [[unlikely]]
            kept = ReadAnswersOf(entity);
        assert(kept == (FixedAnswersOf(entity) | kRead) && "a kind changed an answer it never changes");
        return kept & kAnswers;
    }
    // The first read, out of line: it asks the entity's virtuals.
    [[gnu::noinline]] static std::uint16_t ReadAnswersOf(Entity& entity) {
        const std::uint16_t kept = FixedAnswersOf(entity) | kRead;
        entity.KeepListAnswers(kept);
        return kept;
    }

    // The few entities that validate themselves or hear of destructions are listed out of line, so
    // that the adds and removes of the others stay short.
    [[gnu::noinline]] void AddHearer(Entity& entity) {
        if (entity.Has(EntityTrait::ValidatesItself))
            validators_.push_back(dynamic_cast<IValidateEntity*>(&entity));
        if (HearsDestroys(entity)) listeners_.push_back({&entity, dynamic_cast<IDestroyListener*>(&entity)});
    }
    [[gnu::noinline]] void RemoveHearer(Entity& entity) {
        if (entity.Has(EntityTrait::ValidatesItself))
            validators_.erase(
                std::remove(validators_.begin(), validators_.end(), dynamic_cast<IValidateEntity*>(&entity)),
                validators_.end());
        if (HearsDestroys(entity))
            listeners_.erase(
                std::find_if(listeners_.begin(), listeners_.end(),
                             [&](const DestroyListener& each) { return each.entity == &entity; }));
    }
    [[noreturn, gnu::cold, gnu::noinline]] static void ThrowLayerTaken() {
        throw ConstraintError("Layer entity already have");
    }

    // The piece, the kept answers, the layer order and the list in insertion order stand on one
    // cache line where the list starts on one (as a tile's does): what the sweeps and the drop step
    // read, and what a fall's step or a destroy changes. The hearers' lists follow.
    Entity* piece_ = nullptr;
    std::uint16_t fixed_ = 0;
    std::uint16_t traits_ = 0;  // the union of the entities' traits
    std::uint32_t version_ = 0;
    LayerOrder sorted_;
    EntityList list_;
    std::vector<IValidateEntity*> validators_;
    std::vector<DestroyListener> listeners_;
};

}  // namespace kestrova
