/*
 * Plays one boss turn at a time: attacks, an optional entry of a new boss, then the jumps of
 * bosses whose waiting time is over. CheckBossStep holds the boss list and turn counter, while the
 * attack strategy shares out a per-turn throw budget and the move strategy looks for landing
 * places. Spawn and CheckMove only plan, writing new positions into the bosses and queuing jumps
 * that Move then runs together. The step binds itself to a board on its first real turn, and the
 * budget must be computed before attacks draw on it.
 */
#include "kestrova/rules/steps/boss_step.h"

#include <algorithm>
#include <utility>

#include "foundation/utility/collections.h"
#include "host/core/log.h"
#include "kestrova/abilities/spread_entity_abilities.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/rect/boss_piece.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/random.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/missions/missions.h"

namespace kestrova {

namespace {

BossGlobalSetting* BossSetting(IPlayGameController& controller) {
    return controller.GetGlobalSetting<BossGlobalSetting>(GlobalSettingIndex::BOSS);
}

// A missing parameter counts as index -1, so a true result also proves that the parameter exists;
// AttackPiece and CalculateTotalThrowCount dereference it on that strength.
bool ValidAttackIndex(IPlayGameController& controller, const BossGlobalSetting& setting) {
    const auto& attacks = controller.Initializer().BossAttackEntities();
    const int index = setting.parameter ? setting.parameter->attackEntityIndex : -1;
    return index >= 0 && index < static_cast<int>(attacks.size()) &&
           attacks[static_cast<std::size_t>(index)].entity;
}

}  // namespace

host::Ref<Entity> BossAttackStrategy::AttackPiece(IPlayGameController& controller) {
    auto* setting = BossSetting(controller);
    if (!setting || !ValidAttackIndex(controller, *setting)) return {};
    const auto& attacks = controller.Initializer().BossAttackEntities();
    // Cloned because CreateThrowAbility may change the colour and line direction, which must not
    // reach the shared entry in the initializer.
    return attacks[static_cast<std::size_t>(setting->parameter->attackEntityIndex)].entity->Clone();
}

host::Ref<Ability> BossAttackStrategy::CreateAbilityOnBeforeJump(IPlayGameController& controller,
                                                                 BossPiece& boss) {
    return CreateThrowAbility(controller, boss);
}

// Starts from the full demand and lowers it twice, by the room on the board and by what a mission
// still needs. With 2 bosses throwing 3 each, 7 tiles already holding the piece, a limit of 10 and
// a mission needing 9 more, the budget goes 6, then 10 - 7 = 3, then min(3, 9 - 7) = 2.
void BossAttackStrategy::CalculateTotalThrowCount(IPlayGameController& controller,
                                                  const std::vector<host::Ref<BossPiece>>& bosses) {
    auto* setting = BossSetting(controller);
    host::Ref<Entity> piece = AttackPiece(controller);
    if (!setting || !piece) {
        remainThrowCountInThisTurn = 0;
        return;
    }
    const auto& p = *setting->parameter;
    remainThrowCountInThisTurn = p.abilityTargetTileCount * static_cast<int>(bosses.size());
    int onBoard = 0;
    for (const auto& tile : controller.Tiles()) {
        if (!tile) continue;
        // A tile counts once however many matching entities it holds, hidden ones included.
        bool holds = false;
        for (const auto& entity : tile->Entities())
            holds = holds || entity->Index() == piece->Index();
        for (const auto& entity : tile->HiddenEntities())
            holds = holds || (entity && entity->Index() == piece->Index());
        if (holds) ++onBoard;
    }
    // The result can be negative when the board already holds more than the limit;
    // CreateThrowAbility treats anything below 1 as nothing to throw.
    if (onBoard + remainThrowCountInThisTurn > p.maxAttackEntityOnScreen)
        remainThrowCountInThisTurn = p.maxAttackEntityOnScreen - onBoard;
    // Only the first mission that counts this very piece limits the budget; the pieces already on
    // the board are taken off because they can still serve it.
    for (const auto& mission : controller.Missions()) {
        const bool counting = dynamic_cast<DestroyEntityMission*>(mission.Get()) ||
                              dynamic_cast<HitEntityMission*>(mission.Get());
        if (!counting || !mission->missionEntity || mission->missionEntity->CompareTo(piece.Get()) != 0)
            continue;
        remainThrowCountInThisTurn =
            std::min(remainThrowCountInThisTurn, mission->GetRemainCount(controller) - onBoard);
        break;
    }
}

host::Ref<Ability> BossAttackStrategy::CreateThrowAbility(IPlayGameController& controller, BossPiece& boss) {
    host::Ref<Entity> piece = AttackPiece(controller);
    auto* setting = BossSetting(controller);
    if (!piece || !setting) return {};
    // Random colour and direction are settled once per throw, so one boss's batch shares them
    // while another boss may get different ones. This happens before the budget test, so the
    // random draws are made even when nothing is left to throw.
    if (auto* colored = dynamic_cast<IColor*>(piece.Get());
        colored && colored->GetColor() == ColorIndex::RANDOM)
        colored->SetColor(controller.CalculateRandomColor());
    if (piece->Index() == EntityIndex::LINE_PIECE) {
        const auto* line = dynamic_cast<const ColorAndLineDirectionParameter*>(piece->GetParameter());
        if (line && line->lineDirection == LineDirection::RANDOM)
            MatchCondition::SetLineDirection(*piece, controller.Random().Next(0, 2) != 0
                                                         ? LineDirection::VERTICAL
                                                         : LineDirection::HORIZONTAL);
    }
    if (remainThrowCountInThisTurn < 1) return {};
    // Bosses are served in list order: with a budget of 5 and 3 per boss, the first gets 3, the
    // second 2 and a third none.
    const int count = std::min(remainThrowCountInThisTurn, setting->parameter->abilityTargetTileCount);
    remainThrowCountInThisTurn -= count;
    return MakeThrowAbility(count, piece);
}

host::Ref<Ability> BossAttackStrategy::MakeThrowAbility(int count, host::Ref<Entity> piece) {
    return host::MakeRef<SpreadPieceNearbyAbility>(count, std::move(piece), TileList{}, 0.0f);
}

// Tests the whole rectangle of the boss with its lowest column and row at x, y. It reads
// occupiedTileMap, so CreateMoveData must have rebuilt that map first.
bool BossMoveStrategy::CanPlace(IPlayGameController& controller, BossPiece& boss, int x, int y) {
    for (int i = x; i < x + boss.Width(); ++i) {
        for (int j = y; j < y + boss.Height(); ++j) {
            Tile* tile = controller.GetTile(i, j);
            // The tile test comes first so that the map is indexed only where the board has a
            // tile.
            if (!tile || occupiedTileMap[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
                return false;
            if (tile->IsLocked() || !controller.IsInsideCurrentCamera(*tile) || tile->PreventBossMove() ||
                !tile->IsVisible())
                return false;
        }
    }
    return true;
}

Tile* BossMoveStrategy::SearchFromCurrentBossDirection(IPlayGameController& controller, BossPiece& boss) {
    const Direction direction = boss.GetDirection();
    auto* setting = BossSetting(controller);
    Tile* anchor = controller.GetTile(boss.X(), boss.Y());
    if (!anchor || !IsBoardDirection(direction)) return nullptr;
    // The shortest jump is moveTiles long; a blocked landing place only pushes the search further
    // ahead. With moveTiles 2, a boss at column 1 heading right tries column 3 first and then the
    // columns beyond it.
    for (Tile* t = controller.GetTile(anchor, direction, setting->parameter->moveTiles); t;
         t = controller.GetTile(t, direction)) {
        const TileLinks area = controller.GetRectAreaTiles(t->X(), t->Y(), boss.Width(), boss.Height());
        for (Tile* tile : area)
            if (!tile || !controller.IsInsideCurrentCamera(*tile)) return nullptr;  // the edge is reached
        if (CanPlace(controller, boss, t->X(), t->Y())) return t;
    }
    return nullptr;
}

// Looks for a place to enter as if coming from the edge behind the given direction, and returns
// null when no position in any lane fits.
Tile* BossMoveStrategy::SearchFromNewDirection(IPlayGameController& controller, BossPiece& boss,
                                               Direction direction) {
    const int width = controller.Width();
    const int height = controller.Height();
    const int w = boss.Width();
    const int h = boss.Height();
    std::vector<int> lanes;
    const bool sideways = direction == Direction::LEFT || direction == Direction::RIGHT;
    if (!sideways && direction != Direction::UP && direction != Direction::DOWN) return nullptr;
    // A lane is the lowest row or column the boss would cover, so the last one leaves room for its
    // full size: height 9 and a boss 2 high give lanes 0 to 7.
    for (int lane = 0; lane <= (sideways ? height - h : width - w); ++lane)
        lanes.push_back(lane);
    // Entry places come from the shared unseeded random, as bosses have always entered.
    lanes = foundation::Shuffle(lanes);
    const int across = sideways ? width - w : height - h;
    // Heading left enters from the right side, heading down from the top, and so on.
    const bool fromHigh = direction == Direction::LEFT || direction == Direction::DOWN;
    // All lanes are tried at one depth before going deeper, so the boss enters as near the edge as
    // possible and chance decides only between lanes. On a board 9 wide, a boss 2 wide heading
    // left tries x = 7 first, covering columns 7 and 8, then 6, down to 0.
    for (int step = 0; step <= across; ++step) {
        const int position = fromHigh ? across - step : step;
        for (int lane : lanes) {
            const int x = sideways ? position : lane;
            const int y = sideways ? lane : position;
            if (CanPlace(controller, boss, x, y)) return controller.GetTile(x, y);
        }
    }
    return nullptr;
}

std::optional<JumpMoveData> BossMoveStrategy::CreateMoveData(
    IPlayGameController& controller, BossPiece& boss, const std::vector<host::Ref<BossPiece>>& allBosses) {
    auto* setting = BossSetting(controller);
    if (!setting || !setting->parameter) return std::nullopt;
    // Rebuilt for each boss, since the lanes to avoid are those of the others and earlier bosses
    // may have moved in the same turn.
    occupiedTileMap.assign(static_cast<std::size_t>(controller.Width()),
                           std::vector<bool>(static_cast<std::size_t>(controller.Height()), false));
    for (const auto& other : allBosses) {
        if (!other || other.Get() == &boss) continue;
        // Another boss reserves its full lane, not just the tiles it stands on: one 2 wide at
        // column 3 heading down blocks columns 3 and 4 over the whole height.
        const Direction d = other->GetDirection();
        const bool vertical = d == Direction::DOWN || d == Direction::UP;
        const bool horizontal = d == Direction::LEFT || d == Direction::RIGHT;
        for (int x = 0; x < controller.Width(); ++x)
            for (int y = 0; y < controller.Height(); ++y) {
                const bool inColumn = x >= other->X() && x < other->X() + other->Width();
                const bool inRow = y >= other->Y() && y < other->Y() + other->Height();
                if ((vertical && inColumn) || (horizontal && inRow))
                    occupiedTileMap[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = true;
            }
    }
    host::Ref<BossPiece> keep = host::RefOf(boss);
    // A boss on the board first tries to go on ahead; NONE as the new direction tells CheckMove to
    // leave its heading alone. Only when that fails does it enter anew from an edge.
    if (!boss.justCreated) {
        host::Ref<Tile> from = host::RefOf(controller.GetTile(boss.X(), boss.Y()));
        if (Tile* to = SearchFromCurrentBossDirection(controller, boss))
            return JumpMoveData(keep, from, host::RefOf(to), boss.GetDirection(), Direction::NONE);
        Direction d = boss.GetDirection();
        // With a probability of 30, draws 0 to 29 turn the boss round; otherwise it keeps its
        // heading and comes in again from the edge behind it.
        if (controller.Random().Next(0, 100) < setting->parameter->directionChangeProbability)
            d = Opposite(d);
        if (Tile* to = SearchFromNewDirection(controller, boss, d))
            return JumpMoveData(keep, from, host::RefOf(to), boss.GetDirection(), d);
    } else if (Tile* to = SearchFromNewDirection(controller, boss, boss.GetDirection())) {
        return JumpMoveData(keep, {}, host::RefOf(to), boss.GetDirection(), boss.GetDirection());
    }
    host::LogError("kestrova", "Cannot find new spawn tile!!");
    return std::nullopt;
}

// A null strategy is replaced by the default one, so the methods below use both pointers without
// testing them.
CheckBossStep::CheckBossStep(std::shared_ptr<BossMoveStrategy> move,
                             std::shared_ptr<BossAttackStrategy> attack)
    : moveStrategy(move ? std::move(move) : std::make_shared<BossMoveStrategy>()),
      attackStrategy(attack ? std::move(attack) : std::make_shared<BossAttackStrategy>()) {}

// Only the turn counter is carried over. The copy has no controller yet, so its first turn
// collects bosses and settings from its own board, and copied strategies keep the throw budget and
// lane map apart.
host::Ref<AfterMatchStep> CheckBossStep::Clone() const {
    auto copy = host::MakeRef<CheckBossStep>(moveStrategy->Copy(), attackStrategy->Copy());
    copy->currentTurn = currentTurn;
    return copy;
}

const BossGlobalSettingParameter& CheckBossStep::Setting() const {
    return *bossGlobalSetting->parameter;
}

void CheckBossStep::OnDestroyEntity(Tile&, Entity& entity) {
    // Matches by identity, so other bosses of the same kind stay listed.
    bosses.erase(
        std::remove_if(bosses.begin(), bosses.end(), [&](const auto& boss) { return boss.Get() == &entity; }),
        bosses.end());
}

void CheckBossStep::InitializeIfNotInitialized(IPlayGameController& bind) {
    // Set before the checks below, so a level that fails them is logged once and then stays inert.
    if (controller) return;
    controller = &bind;
    bossGlobalSetting = BossSetting(bind);
    // A level that lists bosses without their setting or a valid attack piece cannot run them.
    if (!bossGlobalSetting || !bossGlobalSetting->parameter || !ValidAttackIndex(bind, *bossGlobalSetting)) {
        host::LogError("kestrova",
                       "Bosses need a boss setting whose attack piece is one of the game's: they stay still");
        inert = true;
        return;
    }
    for (const auto& mission : bind.Missions())
        if (mission && dynamic_cast<BossPiece*>(mission->missionEntity.Get())) isBossMission = true;
    for (const auto& tile : bind.Tiles()) {
        // A boss covers several tiles and can be met on more than one of them, so it is added only
        // if not yet listed; a second entry would give it two turns.
        auto* boss = tile ? tile->GetEntity<BossPiece>() : nullptr;
        if (boss &&
            std::none_of(bosses.begin(), bosses.end(), [&](const auto& b) { return b.Get() == boss; }))
            bosses.push_back(host::RefOf(boss));
    }
    const auto& templates = bind.Initializer().EntityTemplates();
    if (auto found = templates.find(EntityIndex::BOSS_PIECE); found != templates.end() && found->second)
        bossSpawnSetting =
            dynamic_cast<SpawnPieceGlobalSetting*>(bind.GetSpawnPieceGlobalSetting(*found->second));
}

// A turn that returns early leaves currentTurn as it was, so paused time does not use up the
// attack and move intervals.
host::Task<StepResult> CheckBossStep::Activate(IPlayGameController& played, bool timePaused) {
    if (timePaused || played.Initializer().BossAttackEntities().empty() || played.IsMissionCompleted())
        co_return StepResult::FINISHED;
    InitializeIfNotInitialized(played);
    // The stored bosses and settings belong to the bound board, so a call for a different board
    // does nothing.
    if (inert || controller != &played) co_return StepResult::FINISHED;
    moveDatas.clear();
    attackStrategy->CalculateTotalThrowCount(played, bosses);
    if (!bosses.empty()) co_await Attack();
    Spawn();
    CheckMove();
    if (!moveDatas.empty()) co_await Move();
    ++currentTurn;
    co_return StepResult::FINISHED;
}

host::Task<> CheckBossStep::Attack() {
    std::vector<host::Task<>> tasks;
    // Iterates over a copy because a running ability may destroy a boss, and OnDestroyEntity then
    // erases from the list.
    for (const auto& boss : std::vector<host::Ref<BossPiece>>(bosses)) {
        // The interval counts the turns skipped in between: with an interval of 2 and an attack on
        // turn 3, turns 4 and 5 are passed over and turn 6 attacks.
        if (currentTurn - boss->lastAttackTurn <= Setting().abilityInterval) continue;
        // Recorded before the budget is consulted, so a boss left with nothing to throw still
        // waits out a full interval.
        boss->lastAttackTurn = currentTurn;
        host::Ref<Ability> ability = attackStrategy->CreateAbilityOnBeforeJump(*controller, *boss);
        if (!ability) continue;
        tasks.push_back(ability->Run(*controller, {host::RefOf(controller->GetTile(boss->X(), boss->Y()))}));
    }
    co_await host::WhenAll(std::move(tasks));
}

// Plans the entry of at most one boss per turn. It runs after Attack, so the newcomer does not
// throw on the turn it arrives.
void CheckBossStep::Spawn() {
    if ((!isBossMission && !Setting().spawnEvenIfNotInMission) || !bossSpawnSetting ||
        !bossSpawnSetting->CanSpawn(*controller) || !bossSpawnSetting->CreatorEntity())
        return;
    auto boss = bossSpawnSetting->CreatorEntity()->Clone().As<BossPiece>();
    if (!boss) return;
    boss->OnCreateInGame(*controller);
    auto data = moveStrategy->CreateMoveData(*controller, *boss, bosses);
    if (!data) return;
    boss->SetX(data->toTile->X());
    boss->SetY(data->toTile->Y());
    boss->SetDirection(data->newMoveDirection);
    // Counted only once a place is found, so a failed entry does not use up a spawn and can be
    // tried again on a later turn.
    bossSpawnSetting->AddSpawnCount();
    moveDatas.push_back(std::move(*data));
    bosses.push_back(boss);
}

void CheckBossStep::CheckMove() {
    for (const auto& boss : std::vector<host::Ref<BossPiece>>(bosses)) {
        // Spawn has already queued the entry jump of a new boss; going on would queue a second one
        // in the same turn.
        if (boss->justCreated) {
            boss->justCreated = false;
            continue;
        }
        if (currentTurn - boss->lastMoveTurn <= Setting().moveInterval) continue;
        const TileLinks tiles =
            controller->GetRectAreaTiles(boss->X(), boss->Y(), boss->Width(), boss->Height());
        // The boss is lifted off its tiles during the search so that it cannot stand in its own
        // way where the new place overlaps the old.
        for (Tile* tile : tiles)
            if (tile) tile->RemoveEntity(boss.Get());
        auto data = moveStrategy->CreateMoveData(*controller, *boss, bosses);
        // Without a destination the boss must go back on the same tiles, or it would stay listed
        // but vanish from the board.
        if (!data) {
            for (Tile* tile : tiles)
                if (tile) tile->AddOrUpdateEntity(boss);
            continue;
        }
        // Position and heading change now, before the jump runs, so that bosses planned later this
        // turn avoid the new lane. The data is moved away below and must be read first.
        boss->SetX(data->toTile->X());
        boss->SetY(data->toTile->Y());
        if (data->newMoveDirection != Direction::NONE) boss->SetDirection(data->newMoveDirection);
        moveDatas.push_back(std::move(*data));
    }
}

host::Task<> CheckBossStep::Move() {
    std::vector<host::Task<>> tasks;
    for (const auto& data : std::vector<JumpMoveData>(moveDatas)) {
        // Entry jumps are stamped too, so a new boss also waits: with a move interval of 1 and an
        // entry on turn 5, it stays put on turn 6 and may jump on turn 7.
        if (auto* boss = dynamic_cast<BossPiece*>(data.targetEntity.Get())) boss->lastMoveTurn = currentTurn;
        auto jump = host::MakeRef<JumpMoveAbility>(
            data, attackStrategy->CreateAbilityOnJumpTiles(*controller, data),
            attackStrategy->CreateAbilityOnLandTiles(*controller, data), nullptr);
        tasks.push_back(jump->Run(*controller, {}));
    }
    // The jumps run side by side, and the turn ends only when the last one has finished.
    co_await host::WhenAll(std::move(tasks));
}

}  // namespace kestrova
