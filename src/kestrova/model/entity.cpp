#include "kestrova/model/entity.h"

#include <fmt/format.h>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/model/tile.h"

namespace kestrova {

void ComingFlyAways::CopyFrom(const ComingFlyAways& other) {
    if (!other.list_->empty()) list_ = new std::vector<Item>(*other.list_);
}

void ComingFlyAways::Free() noexcept {
    delete list_;
}

void ComingFlyAways::push_back(Item flyAway) {
    if (!list_) list_ = new std::vector<Item>();
    list_->push_back(std::move(flyAway));
}

void ComingFlyAways::erase(const Item* at) {
    list_->erase(list_->begin() + (at - list_->data()));
}

// Member by member, as the default copy would; the list of fly-aways on their way is copied only
// where it holds any (never for a prototype, which every new piece copies).
Entity::Entity(const Entity& other)
    : host::Counted(other),
      moving_(other.moving_),
      didCalculatedScore(other.didCalculatedScore),
      index_(other.index_),
      traits_(other.traits_),
      listAnswers_(other.listAnswers_),
      layer_(other.layer_),
      rules_(other.rules_),
      matchState_(other.matchState_),
      holder_(other.holder_),
      groupingVersion_(other.groupingVersion_),
      displayType(other.displayType),
      ability(other.ability),
      comingFlyAways(other.comingFlyAways) {}
static_assert(sizeof(Entity) == 88, "a member added to Entity is copied above as well");
Entity::~Entity() = default;

namespace {

// The tiles of the rectangle other than `holder` that hold `piece` as their piece are marked too.
void NoteCoveredTiles(const Entity& piece, const IRect& rect, Tile& holder) {
    IGameController* controller = holder.Controller();
    if (!controller || rect.Width() * rect.Height() < 2) return;
    for (int y = rect.Y(); y < rect.Y() + rect.Height(); ++y)
        for (int x = rect.X(); x < rect.X() + rect.Width(); ++x)
            if (Tile* covered = controller->GetTile(x, y); covered && covered != &holder)
                covered->NotePieceChange(piece);
}

}  // namespace

// A tile that let the entity go since it took it is not told. A piece over several tiles is held
// by the one that last took it, so the others it covers are told through that one where the
// piece groups, or did at the last regroup of the board (a blocker never does).
void Entity::TellHolderOfChange() {
    Tile* tile = holder_.tile;
    tile->NotePieceChange(*this);
    if (const IRect* rect = AsRect(); rect && (CanMatch() || tile->RegroupedColor() != ColorIndex::NONE))
        NoteCoveredTiles(*this, *rect, *tile);
}

void Entity::ReadPieceGroupingColor() const {
    const ColorIndex color = IsMoving() || !CanMatch() ? ColorIndex::NONE : GetColor();
    keptGroupingColor_ = color == ColorIndex::NO_COLOR ? ColorIndex::NONE : color;
    groupingKept_ = true;
}

Tile* Entity::GetTile(IPlayGameController& controller) const {
    for (const auto& tile : controller.Tiles())
        if (tile && tile->HasEntity(this)) return tile.Get();
    return nullptr;
}

std::int32_t Entity::DestroyScore(const EntityScoreManager* scores) const {
    return scores ? scores->GetDestroyScore(index_) : 0;
}
std::int32_t Entity::HitScore(const EntityScoreManager* scores) const {
    return scores ? scores->GetHitScore(index_) : 0;
}
std::int32_t Entity::CreateScore(const EntityScoreManager* scores) const {
    return scores ? scores->GetCreateScore(index_) : 0;
}

std::string Entity::ToString() const {
    return fmt::format("(Entity: {}, {})", ToInt(index_), ToInt(GetMatchState()));
}

void Entity::Apply(IEditGameController& controller, Tile* tile) {
    if (!tile || !tile->IsVisible()) return;
    tile->DestroyEntityForce(layer_);
    tile->SetEntity(Clone());
    tile->ValidatePiece(Layer::NONE);
}

void Entity::UndoApply(IEditGameController& controller, Tile* tile) {
    if (tile && tile->DestroyEntityForce(layer_)) tile->ValidatePiece(layer_);
}

host::Ref<Entity> Entity::CloneInColour(ColorIndex colour) const {
    host::Ref<Entity> copy = Clone();
    if (IColor* coloured = copy ? copy->AsColor() : nullptr) coloured->SetColor(colour);
    return copy;
}

host::Ref<Entity> Entity::GetOrCreateCanMoveEntity(IPlayGameController&, Tile&, Tile*, bool) {
    return CanMove() ? host::Ref<Entity>(this) : host::Ref<Entity>();
}

bool Entity::CanCreateOnTile(const Tile& tile) const {
    return !tile.HasLayer(layer_);
}

void Entity::OnCreateInGame(IPlayGameController& controller) {
    auto* colored = AsColor();
    if (!colored) return;
    const ColorIndex color = colored->GetColor();
    if (color == ColorIndex::RANDOM || color == ColorIndex::ALL)
        colored->SetColor(controller.CalculateRandomColor());
}

bool Entity::IsValidMission(const Tile*, const Entity& missionEntity) const {
    return index_ == missionEntity.index_ && displayType == missionEntity.displayType;
}

int Entity::CompareTo(const Entity* other) const {
    if (!other) return -1;
    if (index_ != other->index_) return ToInt(index_) - ToInt(other->index_);
    return displayType - other->displayType;
}

}  // namespace kestrova
