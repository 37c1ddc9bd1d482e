#pragma once
// The solver-log endpoint of unattended solver runs: each GET records one report (a level's
// result with its row's cells as v1, v2, ..., or a run's total), and a run group's level rows
// can be read back as CSV.

#include "local_services/core/routes.h"

namespace local_services::solver_log {

inline constexpr const char* kLogPath = "/log.xlg";
// GET with "RunGroup": the cells of the group's level reports, by level index and then in the
// order they arrived; totals are left out.
inline constexpr const char* kCsvPath = "/log.xlg/csv";

// The most row cells a report carries.
inline constexpr int kMaxValues = 64;

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::solver_log
