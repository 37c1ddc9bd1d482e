/*
 * Makes an object's weak block on first need; the destructor clears its target and frees it if
 * unused.
 */
#include "host/core/counted.h"

namespace host {

Counted::~Counted() {
    if (weak_) {
        weak_->target = nullptr;
        if (weak_->handles == 0) delete weak_;
    }
}

void Counted::Expire() noexcept {
    expired_ = true;
}

detail::WeakBlock* Counted::Weak() const {
    if (!weak_) weak_ = new detail::WeakBlock{const_cast<Counted*>(this), 0};
    return weak_;
}

}  // namespace host
