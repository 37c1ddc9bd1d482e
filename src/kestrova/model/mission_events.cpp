/*
 * Compares a mission list with the one last filed and rebuilds the per-report lists by having each
 * mission subscribe itself.
 */
#include "kestrova/model/mission_events.h"

#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace kestrova {

bool MissionEvents::Follows(const std::vector<host::Ref<Mission>>& missions) const {
    std::size_t at = 0;
    for (const auto& mission : missions) {
        if (!mission) continue;
        if (at == followed_.size() || followed_[at].Get() != mission.Get()) return false;
        ++at;
    }
    // Catches a list that got shorter: with A and B filed, a list of A alone passes the loop but
    // ends at 1, not 2.
    return at == followed_.size();
}

void MissionEvents::File(const std::vector<host::Ref<Mission>>& missions) {
    // The missions filed before are let go only once the new ones are filed.
    std::vector<host::Ref<Mission>> previous = std::move(followed_);
    followed_.clear();
    for (auto& filed : filed_)
        filed.clear();
    for (const auto& mission : missions) {
        if (!mission) continue;
        followed_.push_back(mission);
        mission->SubscribeTo(*this);
    }
}

}  // namespace kestrova
