#include <vector>

#include "host/core/task.h"

// A borrowed container may be gone when the task resumes.
host::Task<int> Count(const std::vector<int>& values) {
    co_return static_cast<int>(values.size());
}
