#pragma once
// Match and merge rules, as the controllers and the initializer hold them (by Ref).

#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/merge_condition.h"
