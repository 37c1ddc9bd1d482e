#pragma once
// The timeline behind Sequence, and the tween kinds behind the factories; private to this folder.

#include <functional>
#include <vector>

#include "host/animation/tween.h"

namespace host::detail {

class SequenceCore : public TweenCore {
  public:
    SequenceCore();

    struct Item {
        double at = 0;
        Ref<TweenCore> tween;            // a part, or
        std::function<void()> callback;  // a callback
    };
    std::vector<Item> items;  // by start time, in the order added among equals
    double lastAppend = 0;

    void Add(double at, Ref<TweenCore> tween, std::function<void()> callback);
    int KillMatching(const std::function<bool(const TweenCore&)>& match, bool complete) override;

  protected:
    void Apply(double eased, double fraction, int loopIndex) override;
    void Ended() override;

  private:
    double lastTime = -1;  // the timeline's time at the last update; -1 before the first
    int appliedLoop = 0;
};

}  // namespace host::detail
