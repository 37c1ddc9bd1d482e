#include "kestrova/model/color_group.h"

namespace kestrova {

namespace {

// What the thread's ended boards left: as many groups as one board may keep spare.
constexpr std::size_t kThreadReserve = 512;
// Taken a few at a time, so that a new board asks the reserve seldom.
constexpr std::size_t kTakenAtOnce = 16;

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

bool ColorGroupPool::TakeFromThread() {
    std::vector<ColorGroupLink>& reserve = ThreadReserve();
    for (std::size_t i = 0; i < kTakenAtOnce && !reserve.empty(); ++i) {
        spares_.push_back(std::move(reserve.back()));
        reserve.pop_back();
    }
    return !spares_.empty();
}

}  // namespace kestrova
