/*
 * Takes a string view in a coroutine, a borrow that can dangle.
 */
#include <string_view>

#include "host/core/task.h"

host::Task<> Show(std::string_view text) {
    co_return;
}
