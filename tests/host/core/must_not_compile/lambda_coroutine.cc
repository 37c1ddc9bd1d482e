#include "host/core/task.h"

// A lambda's captures die with the closure, before the task ends.
void Start() {
    int captured = 1;
    auto lambda = [captured]() -> host::Task<int> { co_return captured; };
    (void)lambda;
}
