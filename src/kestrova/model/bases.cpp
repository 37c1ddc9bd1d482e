// Out-of-line parts of the engine's shared base classes.

#include <fmt/format.h>

#include <cassert>

#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/conditions.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/global_setting.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace kestrova {

Ability::~Ability() = default;

// typeid on the object gives the class it really is, and the address tells two abilities of one
// kind apart.
std::string Ability::ToString() const {
    return fmt::format("[Ability: {}, {}]", typeid(*this).name(), static_cast<const void*>(this));
}

StateParam::~StateParam() = default;
GameState::~GameState() = default;

AfterMatchStep::~AfterMatchStep() = default;

void SubscribeSteps(BoardEvents& events, const std::vector<host::Ref<AfterMatchStep>>& steps) {
    for (const auto& step : steps) {
        if (!step) continue;
        step->SubscribeTo(events);
        assert(events.FiledAsItHears(*step));
    }
}

void UnsubscribeSteps(BoardEvents& events, const std::vector<host::Ref<AfterMatchStep>>& steps) {
    for (const auto& step : steps)
        if (step) step->UnsubscribeFrom(events);
}

void ActingSteps::FileOn(const BoardEvents& events, const std::vector<host::Ref<AfterMatchStep>>& steps) {
    board_ = &events;
    entries_.clear();
    // Empty slots are skipped but still counted: the list A, null, C is recorded with places 0 and
    // 2, so a place always indexes the full list.
    for (std::size_t place = 0; place < steps.size(); ++place)
        if (steps[place]) entries_.push_back({place, steps[place], steps[place]->OnlyWithKeys()});
}

void ActingSteps::Forget(const BoardEvents& events) {
    // A board that leaves after another has filed must not wipe the newer record.
    if (board_ != &events) return;
    board_ = nullptr;
    entries_.clear();
}

void ActingSteps::Removed(std::size_t place) {
    // Erasing comes before the shift. With places 0, 2 and 3, Removed(2) leaves 0 and 2; shifting
    // first would turn 3 into 2 and erase that entry too.
    std::erase_if(entries_, [place](const Entry& entry) { return entry.place == place; });
    for (Entry& entry : entries_)
        if (entry.place > place) --entry.place;
}

// Places stay as they are, unlike in Removed, because the dropped steps remain in the state's own
// list.
void ActingSteps::DropIdle() {
    std::erase_if(entries_, [](const Entry& entry) { return !entry.step->ActsOnBoard(); });
}
GlobalSetting::~GlobalSetting() = default;

Mission::Mission(const Mission&) = default;
Mission::~Mission() = default;

// Hands out a clone, so changes to it do not touch the mission's own entity.
host::Ref<Entity> Mission::CreateMissionEntity(IGameController&) {
    return missionEntity ? missionEntity->Clone() : host::Ref<Entity>();
}

// A null other sorts last. The index decides first, then the entity, where a mission without one
// precedes a mission with one.
int Mission::CompareTo(const Mission* other) const {
    if (!other) return -1;
    if (index_ == other->index_) {
        if (!missionEntity) return other->missionEntity ? -1 : 0;
        return missionEntity->CompareTo(other->missionEntity.Get());
    }
    return ToInt(index_) - ToInt(other->index_);
}

void Mission::AfterInitialize(IGameController& controller, TileList missionTiles) {
    tiles = std::move(missionTiles);
    // Asked after the tiles are stored, so a count that depends on them sees the new list.
    initialGoalCount = GetRemainCount(controller);
}

// Uses the count taken in AfterInitialize, not what remains: a score of 100 and 5 goals give 500
// throughout play.
int Mission::GetTotalScore(const EntityScoreManager*) const {
    return missionEntity ? missionEntity->GetScore() * initialGoalCount : 0;
}

std::string Mission::ToString() const {
    return fmt::format("(Mission: {}, {})", ToInt(index_), missionEntity ? missionEntity->ToString() : "");
}

}  // namespace kestrova
