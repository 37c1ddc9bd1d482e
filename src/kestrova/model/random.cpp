#include "kestrova/model/random.h"

#include <fmt/format.h>

namespace kestrova {

void KestrovaRandom::RecordStack() {
    // The host offers no portable call stack, so a recorded line carries its number and the draw
    // count, which is what tracing a lost synchronisation compares.
    stackTraces.push_back(fmt::format("{:d} draw {}", stackTraces.size() + 1, referenceCount));
}

}  // namespace kestrova
