#include "kestrova/model/color_group.h"

namespace kestrova {

namespace {

// What the thread's ended boards left: as many groups as one board may keep spare.
constexpr std::size_t kThreadReserve = 512;

std::vector<ColorGroupLink>& ThreadReserve() {
    thread_local std::vector<ColorGroupLink> reserve;
    return reserve;
}

}  // namespace

ColorGroupPool::~ColorGroupPool() {
    std::vector<ColorGroupLink>& reserve = ThreadReserve();
    for (ColorGroupLink& group : spares_) {
        if (reserve.size() >= kThreadReserve) break;
        // Only a group that nobody holds any longer: one still linked stays its holders'.
        if (group->RefCount() == 1) reserve.push_back(std::move(group));
    }
}

// Asked with no spares left, which a board without group hints meets now and then however long it
// plays (its taps' groups stay linked from their old tiles): the whole reserve comes over in one
// exchange of lists rather than group by group. A board made meanwhile on the thread (a clone)
// makes its own groups.
bool ColorGroupPool::TakeFromThread() {
    std::vector<ColorGroupLink>& reserve = ThreadReserve();
    if (reserve.empty()) return false;
    spares_.swap(reserve);
    return true;
}

}  // namespace kestrova
