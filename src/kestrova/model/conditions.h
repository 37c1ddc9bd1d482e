#pragma once
// Match and merge rules, as the controllers and the initializer hold them. The rules fill in what
// a condition is; the board model only keeps them by Ref.

#include "host/core/counted.h"

namespace kestrova {

class MatchCondition : public host::Counted {
  public:
    ~MatchCondition() override;
};

class MergeCondition : public host::Counted {
  public:
    ~MergeCondition() override;
};

}  // namespace kestrova
