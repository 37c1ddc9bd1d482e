#pragma once
// Hears every task failure that nobody observed (besides its log line), as a process's handler of
// unhandled errors would; cancellations are not failures. One handler per process.

#include <exception>
#include <functional>

namespace host {

using UnobservedErrorHandler = std::function<void(std::exception_ptr)>;
// Answers the handler it replaces.
UnobservedErrorHandler SetUnobservedErrorHandler(UnobservedErrorHandler handler);

}  // namespace host
