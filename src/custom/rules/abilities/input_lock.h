#pragma once
// The play controller's input lock, as the abilities see it: a counted, nested lock that keeps taps
// out and holds back the after-move work while an effect that nobody awaits is still under way.

#include "host/core/counted.h"
#include "kestrova/contracts/play_game_controller.h"

namespace custom {

class IInputLock {
  public:
    virtual ~IInputLock() = default;
    virtual void LockInput() = 0;
    virtual void UnlockInput() = 0;
};

// Holds one count of the controller's input lock for as long as it lives, so that every exit of a
// run (return, failure, cancellation) releases it. A controller without an input lock (an engine
// board in a tool) is left alone.
class ScopedInputLock {
  public:
    explicit ScopedInputLock(kestrova::IPlayGameController& controller)
        : lock_(dynamic_cast<IInputLock*>(&controller)) {
        if (lock_) {
            keep_ = host::Ref<kestrova::IPlayGameController>(&controller);
            lock_->LockInput();
        }
    }
    ScopedInputLock(const ScopedInputLock&) = delete;
    ScopedInputLock& operator=(const ScopedInputLock&) = delete;
    ~ScopedInputLock() {
        if (lock_) lock_->UnlockInput();
    }

  private:
    IInputLock* lock_;
    host::Ref<kestrova::IPlayGameController> keep_;
};

}  // namespace custom
