#pragma once
// MissionEvents: which of a board's missions hear each report the controller sends them (an entity
// created, hit or destroyed, a score gained). A mission kind files itself under the reports it
// counts (Mission::SubscribeTo); a report goes to those alone, in the order of the mission list,
// and a mission that counts none is filed nowhere and never asked.
//
// Rules of the lists:
// - They follow one mission list (the level's, or a camera section's), and file it anew only where
//   it holds other missions than were filed. The board has them follow the level's list before a
//   report once the list was lent out (the controller's Missions()) or set, and a camera section's
//   before each report, so a list changed is heard as it stands.
// - They hold the missions filed, so a report never calls one that is gone.
// - During a report (and the reports it leads to) the filing stands as the report found it: a list
//   changed meanwhile is filed at the next report that begins outside one.
// - A copy files nothing: a cloned board files its own missions at its first report.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

class MissionEvents {
  public:
    enum class Report : std::uint8_t { Create, Hit, Destroy, Score };

    MissionEvents() = default;
    MissionEvents(const MissionEvents&) : MissionEvents() {}
    MissionEvents& operator=(const MissionEvents&) = delete;

    // Called by a mission as it is filed: it hears `report`.
    void Subscribe(Mission& mission, Report report) { filed_[Place(report)].push_back(&mission); }

    // Files `missions` in their order, unless it holds the missions filed last. False while a
    // report is under way, which leaves the filing as it stands.
    bool Follow(const std::vector<host::Ref<Mission>>& missions) {
        if (walking_ != 0) return false;
        if (!Follows(missions)) File(missions);
        return true;
    }

    // Calls `tell(Mission&)` for each mission filed under `report`, in the list's order.
    template <class Call>
    void Tell(Report report, Call tell) {
        const std::vector<Mission*>& filed = filed_[Place(report)];
        if (filed.empty()) return;
        const Walk walk(*this);
        for (Mission* mission : filed)
            tell(*mission);
    }

    // The missions filed under `report`, in the list's order.
    std::span<Mission* const> Of(Report report) const { return filed_[Place(report)]; }

  private:
    static constexpr std::size_t kReports = 4;
    static constexpr std::size_t Place(Report report) { return static_cast<std::size_t>(report); }

    // Counts the reports under way, however they end.
    struct Walk {
        explicit Walk(MissionEvents& events) : events(events) { ++events.walking_; }
        ~Walk() { --events.walking_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        MissionEvents& events;
    };

    bool Follows(const std::vector<host::Ref<Mission>>& missions) const;
    void File(const std::vector<host::Ref<Mission>>& missions);

    std::vector<host::Ref<Mission>> followed_;  // the list as it was filed (empty entries left out)
    std::array<std::vector<Mission*>, kReports> filed_;
    int walking_ = 0;
};

}  // namespace kestrova
