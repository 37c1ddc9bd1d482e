#pragma once
// Small waits that the board's views are built from: a callback one frame (or a delay) later on a
// component, the end of a tween as a task, and a node's path for messages.
//
// A killed tween counts as finished everywhere here: a view returned to its pool kills its tweens,
// and whoever awaited them simply goes on.

#include <functional>
#include <string>

#include "host/animation/tween.h"
#include "host/core/cancellation.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "host/scene/node.h"

namespace kestrova::view {

struct FrameCall {
    // Runs `callback` on the next frame, as a routine of `owner`: it never runs once the owner is
    // switched off or destroyed. A null callback is skipped.
    static void CallOnNextFrame(host::Component& owner, std::function<void()> callback);
    // The same after `delay` seconds of game time.
    static void CallOnNext(host::Component& owner, double delay, std::function<void()> callback);
};

struct TweenWait {
    // Ends once the tween is complete or no longer active (killed), tested once a frame; with a
    // token, also once it is cancelled, leaving the tween playing. Complete on return when the
    // tween has already ended.
    static host::Task<> WaitForCompletion(host::Tween tween);
    static host::Task<> WaitForCompletion(host::Tween tween, host::CancellationToken token);
    // Ends like WaitForCompletion; a cancelled token first completes the tween (it jumps to its end
    // values and runs its completion), and the task still ends successfully.
    static host::Task<> AsTask(host::Tween tween, host::CancellationToken token);
};

// "Root/Parent/Node": the node's path from the root of its tree.
std::string GetFullName(const host::Node& node);

}  // namespace kestrova::view
