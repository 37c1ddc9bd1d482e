/*
 * Turns hits on blockers into pieces thrown across the board. The two HitSpreader kinds go from
 * CheckHit to ThrowOne, which prepares a single clone and starts a detached spread. The permanent
 * spreader counts its own hits and throws a batch limited by what its colour's mission lacks.
 * MultiEntity stands apart from this flow: its constructor orders the members, and its creation
 * hook swaps the bundle for their clones.
 */
#include "kestrova/entities/pieces/spreaders.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// The tiles a throw must avoid: those already holding such an entity, and a match's own tiles.
TileList SpreadIgnoreTiles(IPlayGameController& controller, Ability* hitAbility,
                           const std::function<bool(const Entity&)>& isSuch) {
    // A tile that holds such a piece and also belongs to the match is listed twice; duplicates are
    // not removed.
    TileList ignore;
    for (const auto& tile : controller.PlayingTiles())
        if (tile && tile->Piece() && isSuch(*tile->Piece())) ignore.push_back(tile);
    for (const auto& tile : released::MatchTiles(hitAbility))
        ignore.push_back(tile);
    return ignore;
}

void ThrowOne(IPlayGameController& controller, Tile& parentTile, const host::Ref<Entity>& prototype,
              Ability* hitAbility, const std::function<bool(const Entity&)>& isSuch) {
    if (!prototype) return;
    host::Ref<Entity> thrown = prototype->Clone();
    // Run before the spread receives the piece, so that a choice left open, such as a line piece's
    // RANDOM direction, is already settled when it is thrown.
    thrown->OnCreateInGame(controller);
    auto spread =
        released::SpreadPieceNearby(1, thrown, SpreadIgnoreTiles(controller, hitAbility, isSuch), 3.0f);
    // Looks the tile up again by position and throws nothing if the controller has none there.
    if (Tile* from = controller.GetTile(parentTile.X(), parentTile.Y()); from && spread)
        RunDetached(controller, spread, *from);
}

}  // namespace

MissionEntitySpreader::MissionEntitySpreader(host::Ref<Entity> entity)
    : HitSpreader(EntityIndex::MISSION_ENTITY_SPREADER) {
    rules_.preventMatch = true;
    rules_.preventSpread = true;
    rules_.canDestroy = false;
    MakeParameter().entity = std::move(entity);
}

bool MissionEntitySpreader::CanSpreadable(IPlayGameController& controller) const {
    // The two branches differ in value category, so the result is a temporary reference. Binding
    // it to a const reference keeps it, and the entity it holds, alive until the method returns.
    const host::Ref<Entity>& entity = GetParameter() ? GetParameter()->entity : host::Ref<Entity>();
    if (!entity || entity->Index() == EntityIndex::NONE) return false;
    for (const auto& mission : controller.ReadMissions()) {
        if (!mission || !mission->missionEntity || mission->missionEntity->CompareTo(entity.Get()) != 0)
            continue;
        // The first mission that matches decides, and later ones are not read. With 5 still
        // needed, 4 on the board allow a throw and 5 do not.
        return controller.GetEntityCountOfMission(*mission->missionEntity) <
               mission->GetRemainCount(controller);
    }
    return false;
}

HitResult MissionEntitySpreader::CheckHit(IPlayGameController& controller, Tile& parentTile,
                                          Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    if (CanSpreadable(controller)) {
        // No null check is needed: CanSpreadable returns true only when both the record and its
        // entity exist.
        const host::Ref<Entity> entity = GetParameter()->entity;
        // Compares by index, so pieces of the same kind are avoided whatever their colour.
        ThrowOne(controller, parentTile, entity, hitAbility,
                 [&](const Entity& piece) { return piece.Index() == entity->Index(); });
    }
    // The answer is the same whether or not a piece was thrown. The second value, destroyed, stays
    // false, in line with canDestroy.
    return {true, false, true};
}

HitResult MovableDestroyWithMissionEntitySpreader::CheckHit(IPlayGameController& controller, Tile& parentTile,
                                                            Ability* hitAbility) {
    // Zero means already broken. Without this test a further hit would count down to -1, still
    // below 1, and throw again.
    if (hit_rules::IsBusy(*this) || durability_ == 0) return HitResult::NONE;
    --durability_;
    const bool destroyed = durability_ < 1;
    if (destroyed) Spread(controller, parentTile, hitAbility);
    return {true, destroyed, false};
}

void MovableDestroyWithMissionEntitySpreader::Spread(IPlayGameController& controller, Tile& parentTile,
                                                     Ability* hitAbility) {
    const host::Ref<Entity> entity = entity_;
    // Uses CompareTo, which is narrower than an index test: for a normal piece, tiles holding
    // another colour are not avoided.
    ThrowOne(controller, parentTile, entity, hitAbility,
             [&](const Entity& piece) { return entity && piece.CompareTo(entity.Get()) == 0; });
}

void PermanentNormalPieceSpreader::OnCreateAfterLoad(IGameController&, Tile& tile) {
    durability_ = DurabilityMax();
    // Remembered because CheckHit passes no tile on to Spread. While it is still -1, Spread asks
    // GetTile(controller) instead.
    tileIndex_ = tile.Index();
}

bool PermanentNormalPieceSpreader::IsAchievableMission(const Tile*, const Entity& missionEntity) const {
    const auto* piece = dynamic_cast<const NormalPiece*>(&missionEntity);
    return piece && piece->GetColor() == GetColor();
}

int PermanentNormalPieceSpreader::GetTotalRemainThrowCount(IPlayGameController& controller) const {
    for (const auto& mission : controller.Missions()) {
        if (!mission) continue;
        const auto* piece = dynamic_cast<const NormalPiece*>(mission->missionEntity.Get());
        if (!piece || piece->GetColor() != GetColor()) continue;
        // Need minus stock, from the first mission on this colour: 7 needed with 5 on the board
        // gives 2. The result is negative when the board holds more than needed, and callers treat
        // that like 0.
        return mission->GetRemainCount(controller) -
               controller.GetEntityCountOfMission(*mission->missionEntity);
    }
    return 0;
}

HitResult PermanentNormalPieceSpreader::CheckHit(IPlayGameController& controller, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    // Busy at once, so the other hits and splashes of the same pass find it so.
    SetMatchState(MatchState::HIT);
    // From 3 the count goes 2, 1, 0, so the third hit throws and the count returns to
    // DurabilityMax(). It restarts even if Spread finds nothing to throw.
    --durability_;
    if (durability_ == 0) {
        Spread(controller, hitAbility);
        durability_ = DurabilityMax();
    }
    return {true, false, true};
}

void PermanentNormalPieceSpreader::Spread(IPlayGameController& controller, Ability* hitAbility) {
    host::Ref<Entity> piece = controller.CreateEntity(EntityIndex::NORMAL_PIECE);
    if (!piece) return;
    if (auto* coloured = dynamic_cast<IColor*>(piece.Get())) coloured->SetColor(GetColor());
    piece->OnCreateInGame(controller);
    // The need caps the batch: with ThrowCount() at 3 and 2 pieces lacking, 2 are thrown.
    const int throwCount = std::min(ThrowCount(), GetTotalRemainThrowCount(controller));
    if (throwCount <= 0) return;
    // Only the match's tiles are excluded. Unlike in ThrowOne, tiles already holding such a piece
    // are not added to the list.
    auto spread = GetSpreadAbility(throwCount, piece, released::MatchTiles(hitAbility));
    Tile* from = tileIndex_ >= 0 ? controller.GetTile(tileIndex_) : GetTile(controller);
    if (from && spread) RunDetached(controller, spread, *from);
}

host::Ref<Ability> PermanentNormalPieceSpreader::GetSpreadAbility(int throwCount,
                                                                  const host::Ref<Entity>& createEntity,
                                                                  const TileList& ignoreTiles) {
    return released::SpreadPieceRandom(throwCount, createEntity, ignoreTiles, 3.0f);
}

MultiEntity::MultiEntity(const EntityList& entities) : EntityWithParameter(EntityIndex::MULTI_ENTITY) {
    auto& list = MakeParameter().entities;
    list = entities;
    // Ordering by layer means OnCreateInGame places lower layers first, and bundles listed in a
    // different layer order still compare equal. Members of the same layer keep their given order.
    // The comparison dereferences the members, so the list must not contain null.
    std::stable_sort(list.begin(), list.end(), [](const host::Ref<Entity>& a, const host::Ref<Entity>& b) {
        return ToInt(a->GetLayer()) < ToInt(b->GetLayer());
    });
}

int MultiEntity::CompareTo(const Entity* other) const {
    const auto* multi = dynamic_cast<const MultiEntity*>(other);
    if (!multi || !GetParameter() || !multi->GetParameter()) return -1;
    const auto& mine = GetParameter()->entities;
    const auto& theirs = multi->GetParameter()->entities;
    // Checked before the loop so that one index fits both lists.
    if (mine.size() != theirs.size()) return -1;
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (const int byMember = mine[i]->CompareTo(theirs[i].Get()); byMember != 0) return byMember;
    return 0;
}

void MultiEntity::OnCreateInGame(IPlayGameController& controller, Tile& tile) {
    if (!GetParameter()) return;
    const EntityList members = GetParameter()->entities;
    // Destroying the bundle may release the tile's reference to it, so this one keeps the object
    // alive until the method ends. The member list is copied for the same reason and no longer
    // depends on the record.
    const host::Ref<Entity> keep = host::RefOf(static_cast<Entity*>(this));
    // The bundle leaves before its members are set, so they do not meet it on the tile.
    tile.DestroyEntity(this, HitType::NONE, false, false);
    for (const auto& member : members) {
        if (!member) continue;
        host::Ref<Entity> clone = member->Clone();
        clone->OnCreateInGame(controller);
        tile.SetEntity(clone, false, false);
    }
}

// Getting here means a bundle stayed on a tile instead of being replaced by OnCreateInGame. That
// is treated as a programming error, and the Korean message says that this entity cannot be
// placed.
void MultiEntity::InitializeAfterCreateEntityInGame(IPlayGameController&, Tile&) {
    throw std::logic_error("배치될 수 없는 엔티티임");
}

}  // namespace kestrova
