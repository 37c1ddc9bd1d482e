/*
 * Decides what a creator makes for its column: the first selected offer whose spawn setting yields
 * an entity, else a plain or dummy piece in a drawn colour. Loading reconciles the stored
 * selections with the configured offers and sorts the chosen ones into availableCreatorDetails_,
 * which spawning and the landing queries read. LandingCreators tells whether creators make only
 * plain pieces, and LandingPieceMaker then makes those in a run. Both ways of making a piece must
 * tell the controller and draw random numbers in the same order, or one board would yield
 * different pieces.
 */
#include "kestrova/entities/floor/creators.h"

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <typeinfo>

#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/random.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/colour_strategies.h"

namespace kestrova {

namespace {

CreatorSelectionParameter UnselectedFor(const CreatorDetail& offer) {
    return {offer.entity, false};
}

// The entity that the level's spawn setting for `offer` makes now, or none.
host::Ref<Entity> SpawnOffer(IPlayGameController& controller, const Entity& offer) {
    auto* spawner = dynamic_cast<SpawnPieceGlobalSetting*>(controller.GetSpawnPieceGlobalSetting(offer));
    if (!spawner || !spawner->CanSpawn(controller)) return {};
    return spawner->Spawn(controller);
}

}  // namespace

// Records start unselected and availableCreatorDetails_ starts empty, so a new creator makes plain
// pieces until OnCreateAfterLoad finds a selected offer.
Creator::Creator(EntityIndex index, const std::vector<CreatorDetail>& creatorDetails)
    : EntityWithParameter(index),
      creatorDetails_(std::make_shared<const std::vector<CreatorDetail>>(creatorDetails)) {
    rules_.preventSpread = true;
    rules_.preventMove = true;
    rules_.canPlacePiece = false;
    auto& selections = MakeParameter().creatorSelections;
    for (const auto& offer : *creatorDetails_)
        if (offer.priority > 0) selections.push_back(UnselectedFor(offer));
}

// Rebuilds the record in the configuration's order, with one selection for each offer of priority
// 0 or more; stored selections that match no offer drop out. If load one changes the list and load
// two leaves it as it was, load two notes it and load three returns early.
void Creator::OnCreateAfterLoad(IGameController&, Tile&) {
    auto& record = Required();
    if (record.creatorSelections.empty()) {
        // A level saved without selections spawns only the fallback pieces.
        for (const auto& offer : *creatorDetails_)
            if (offer.priority > 0) record.creatorSelections.push_back(UnselectedFor(offer));
        return;
    }
    // The offers read the same selections the same way: the last rebuild's answer stands.
    if (SelectionsSettled(record.creatorSelections)) return;
    std::vector<CreatorSelectionParameter> rebuilt;
    for (const auto& offer : *creatorDetails_) {
        if (offer.priority < 0) continue;
        const auto& stored = record.creatorSelections;
        auto found =
            std::find_if(stored.begin(), stored.end(), [&](const CreatorSelectionParameter& selection) {
                // The stored prototype judges the offer, and the first match wins. A null entity
                // on either side matches nothing, which leaves the offer unselected.
                return selection.createdEntity && offer.entity &&
                       selection.createdEntity->IsValidCreation(*offer.entity);
            });
        rebuilt.push_back(found != stored.end() ? *found : UnselectedFor(offer));
    }
    // Compared before the move below overwrites the stored list; the four-iterator form also sees
    // a difference in length alone.
    const bool unchanged =
        std::equal(rebuilt.begin(), rebuilt.end(), record.creatorSelections.begin(),
                   record.creatorSelections.end(), [](const auto& a, const auto& b) {
                       return a.createdEntity == b.createdEntity && a.selected == b.selected;
                   });
    record.creatorSelections = std::move(rebuilt);

    // IsSelected reads the record, so the rebuilt list must be in place before the offers are
    // filtered.
    availableCreatorDetails_.clear();
    for (const auto& offer : *creatorDetails_)
        if (offer.entity && IsSelected(*offer.entity)) availableCreatorDetails_.push_back(offer);
    // Lower priorities are tried first, and equal ones keep the configuration's order: offers A2,
    // B1, C1 become B1, C1, A2.
    std::stable_sort(availableCreatorDetails_.begin(), availableCreatorDetails_.end(),
                     [](const CreatorDetail& a, const CreatorDetail& b) { return a.priority < b.priority; });
    if (unchanged) {
        NoteSettled(record.creatorSelections);
    } else {
        // A changed list is not yet known to rebuild to itself, so the next load must walk it in
        // full.
        settledFor_.reset();
        settled_.clear();
    }
}

// The shared pointer keeps the noted offer list alive, so an equal address means the same list.
// Selections must agree in number, order, prototype address and mark.
bool Creator::SelectionsSettled(const std::vector<CreatorSelectionParameter>& selections) const {
    return settledFor_ && settledFor_ == creatorDetails_ &&
           std::equal(
               selections.begin(), selections.end(), settled_.begin(), settled_.end(),
               [](const CreatorSelectionParameter& selection, const std::pair<const Entity*, bool>& kept) {
                   return selection.createdEntity.Get() == kept.first && selection.selected == kept.second;
               });
}

void Creator::NoteSettled(const std::vector<CreatorSelectionParameter>& selections) {
    settledFor_ = creatorDetails_;
    settled_.clear();
    for (const auto& selection : selections)
        settled_.emplace_back(selection.createdEntity.Get(), selection.selected);
}

// The view hears of the creation first, whichever path makes the entity. If no available offer
// spawns, control falls through to the plain piece.
host::Ref<Entity> Creator::GetOrCreateCanMoveEntity(IPlayGameController& controller, Tile& parentTile,
                                                    Tile* dropToTile, bool canSpawnByGlobalSetting) {
    if (auto* view = controller.View()) view->OnCreateEntityInCreator(parentTile, *this);
    if (canSpawnByGlobalSetting && !availableCreatorDetails_.empty()) [[unlikely]] {
        if (host::Ref<Entity> spawned = SpawnFromOffers(controller, parentTile)) return spawned;
    }
    // A plain piece, told as the board's CreateEntity tells it and copied from the same prototype,
    // in its colour in one call (a kind without a colour draws none).
    const EntityIndex kind = forceSpawnDummyPiece ? EntityIndex::DUMMY : EntityIndex::NORMAL_PIECE;
    controller.TellCreateEntity(kind);
    const Entity* prototype = controller.Initializer().EntityTemplate(kind);
    if (!prototype) return {};
    if (!prototype->AsColor()) return prototype->Clone();
    return prototype->CloneInColour(SpawnColor(controller, parentTile, dropToTile));
}

bool Creator::MayMakeMultiTilePieces(IPlayGameController& controller) const {
    for (const auto& offer : availableCreatorDetails_) {
        if (!offer.entity) continue;
        auto* spawner =
            dynamic_cast<SpawnPieceGlobalSetting*>(controller.GetSpawnPieceGlobalSetting(*offer.entity));
        if (spawner && spawner->MaySpawnMultiTilePieces(controller)) return true;
    }
    return false;
}

bool Creator::BoardMakesLandingPieces(IPlayGameController& controller, bool dummy) {
    // (An offer's spawn setting asks the board whether, and what, to make: a creator with offers
    // answers no before it asks this.)
    const Entity* prototype =
        controller.Initializer().EntityTemplate(dummy ? EntityIndex::DUMMY : EntityIndex::NORMAL_PIECE);
    if (!prototype || !prototype->FallsOnly()) return false;
    const ICreatorColorStrategy* strategy = controller.Initializer().CreatorColorStrategy();
    // Without a strategy, SpawnColor falls back to a CascadingCreatorColorStrategy, so the
    // question goes to that class instead.
    return strategy ? !strategy->ReadsTheBoard(controller)
                    : !CascadingCreatorColorStrategy::Steers(controller);
}

// The first selection whose prototype accepts the entity decides, marked or not. No record or no
// match counts as unselected.
bool Creator::IsSelected(const Entity& entity) const {
    const auto* record = GetParameter();
    if (!record) return false;
    for (const auto& selection : record->creatorSelections)
        if (selection.createdEntity && selection.createdEntity->IsValidCreation(entity))
            return selection.selected;
    return false;
}

// Matches in two steps: the first configured offer that accepts the mission's entity is found,
// then that offer's own entity is looked up among the selections.
bool Creator::CanCreateEntity(const Entity& missionEntity) const {
    for (const auto& offer : *creatorDetails_)
        if (offer.entity && offer.entity->IsValidCreation(missionEntity)) return IsSelected(*offer.entity);
    return false;
}

// The tile is emptied before it receives a clone, so this entity stays free to be applied to other
// tiles.
void Creator::Apply(IEditGameController&, Tile* tile) {
    if (!tile) return;
    tile->DestroyAllEntitiesForce();
    tile->SetEntity(Clone());
    tile->SetVisible(false);
    tile->SetCanPassThroughPiece(false);
}

host::Ref<Entity> Creator::SpawnFromOffers(IPlayGameController& controller, Tile& parentTile) {
    for (const auto& offer : availableCreatorDetails_) {
        if (!offer.entity) continue;
        host::Ref<Entity> spawned = SpawnOffer(controller, *offer.entity);
        if (!spawned) continue;
        if (auto* rect = spawned->AsRect()) {
            rect->SetX(parentTile.X());
            rect->SetY(parentTile.Y());
        }
        return spawned;
    }
    return {};
}

ColorIndex Creator::SpawnColor(IPlayGameController& controller, Tile& parentTile, Tile* dropToTile) const {
    ICreatorColorStrategy* strategy = controller.Initializer().CreatorColorStrategy();
    if (!strategy) [[unlikely]] {
        // The default strategy keeps scratch lists for one call only, so each call has its own.
        CascadingCreatorColorStrategy fallback;
        return fallback.CalculateRandomColor(controller, parentTile, dropToTile);
    }
    // Held draws (a landed fall's new pieces) are drawn here: the same one number and colour that
    // the strategy would draw, which debug builds draw through it and compare.
    if (const auto* held = strategy->Held()) {
#ifdef NDEBUG
        return held->ColourOf(controller.Random().Next(0, held->Total()));
#else
        // Copied before the strategy draws, so the check replays the same number without advancing
        // the board's random a second time.
        KestrovaRandom before = controller.Random().DeepClone();
        const ColorIndex drawn = strategy->CalculateRandomColor(controller, parentTile, dropToTile);
        assert(drawn == held->ColourOf(before.Next(0, held->Total())) &&
               "a held draw differs from its strategy's");
        return drawn;
#endif
    }
    return strategy->CalculateRandomColor(controller, parentTile, dropToTile);
}

// Without a hold, strategy_ and random_ stay null and Make asks each creator itself. A view is
// ruled out because Make's short path does not report to one.
LandingPieceMaker::LandingPieceMaker(IPlayGameController& controller) : controller_(controller) {
    assert(!controller.View() && "a landing on a board with a view");
    ICreatorColorStrategy* strategy = controller.Initializer().CreatorColorStrategy();
    if (strategy && strategy->HoldDraws(controller)) {
        strategy_ = strategy;
        random_ = &controller.Random();
    }
}

LandingPieceMaker::~LandingPieceMaker() {
    if (strategy_) strategy_->LetGoOfDraws();
}

namespace {

// One of the engine's creators (both final classes), whose plain pieces the maker copies itself;
// null for another entity that answers as a creator, which is asked for its piece.
template <class E, class C = std::conditional_t<std::is_const_v<E>, const Creator, Creator>>
C* EngineCreator(E& entity) {
    // The index picks the class to test and typeid confirms the exact type, which the static_cast
    // relies on; another class with the same index gets null.
    switch (entity.Index()) {
        case EntityIndex::DEFAULT_CREATOR:
            return typeid(entity) == typeid(DefaultCreator) ? static_cast<C*>(&entity) : nullptr;
        case EntityIndex::CREATOR_PIECE:
            return typeid(entity) == typeid(CreatorPiece) ? static_cast<C*>(&entity) : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

// Offers rule a creator out before the board is asked. The board's answer is kept in slot 0 for
// plain pieces and slot 1 for dummies, and holds only while the prototypes and the strategy stay
// as they were.
bool LandingCreators::MakeLandingPieces(const Entity& entity) {
    const Creator* creator = EngineCreator(entity);
    if (!creator) return entity.MakesLandingPieces(controller_);
    if (!creator->availableCreatorDetails_.empty()) return false;
    Answer& board = board_[creator->forceSpawnDummyPiece];
    if (board == Answer::Unread)
        board = Creator::BoardMakesLandingPieces(controller_, creator->forceSpawnDummyPiece) ? Answer::Yes
                                                                                             : Answer::No;
    assert((board == Answer::Yes) == creator->MakesLandingPieces(controller_));
    return board == Answer::Yes;
}

// Repeats the steps of GetOrCreateCanMoveEntity without the view and the offers, so a change there
// to the telling or the draw must be made here too.
host::Ref<Entity> LandingPieceMaker::Make(Entity& entity, Tile& creatorTile, Tile& top) {
    Creator* const engine = strategy_ ? EngineCreator(entity) : nullptr;
    if (!engine) return entity.GetOrCreateCanMoveEntity(controller_, creatorTile, &top, true);
    Creator& creator = *engine;
    // What GetOrCreateCanMoveEntity does for a creator with no offer, on a board without a view.
    assert(creator.availableCreatorDetails_.empty() && "a landing creator with offers");
    const bool dummy = creator.forceSpawnDummyPiece;
    const EntityIndex kind = dummy ? EntityIndex::DUMMY : EntityIndex::NORMAL_PIECE;
    controller_.TellCreateEntity(kind);
    Prototype& prototype = prototypes_[dummy];
    // The flag is separate from the pointer because a missing prototype is an answer too, and is
    // not looked up again.
    if (!prototype.read) {
        prototype.entity = controller_.Initializer().EntityTemplate(kind);
        prototype.coloured = prototype.entity && prototype.entity->AsColor();
        prototype.read = true;
    }
    // A null prototype has coloured false, so it also ends here without a draw, and the lines
    // below can follow the pointer.
    if (!prototype.coloured) return prototype.entity ? prototype.entity->Clone() : host::Ref<Entity>();
#ifdef NDEBUG
    const ICreatorColorStrategy::HeldWeights& held = *strategy_->Held();
    return prototype.entity->CloneInColour(held.ColourOf(random_->Next(0, held.Total())));
#else
    return prototype.entity->CloneInColour(creator.SpawnColor(controller_, creatorTile, &top));
#endif
}

}  // namespace kestrova
