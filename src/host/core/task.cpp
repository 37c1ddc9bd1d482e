#include "host/core/task.h"

#include <cstdint>
#include <mutex>
#include <new>

#include "host/core/log.h"
#include "host/core/unobserved_error.h"

namespace host {

#ifndef GF_SANITIZE
namespace {
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 16;   // frames up to 1 KiB are pooled
constexpr std::uint32_t kKeptFrames = 256;  // of each class

struct PooledFrame {
    PooledFrame* next;
};

// Constant-initialised and trivially destroyed, so that the hot paths reach it without the
// thread's lazy initialisation check; the frames it keeps are freed by FramePoolDrain.
struct FramePool {
    PooledFrame* free[kFrameClasses] = {};
    std::uint32_t count[kFrameClasses] = {};
    bool closed = false;  // the thread is ending: frees go straight to the heap
};
constinit thread_local FramePool framePool;

// Frees the kept frames as the thread ends; armed by the first frame the pool has to make.
struct FramePoolDrain {
    ~FramePoolDrain() {
        framePool.closed = true;
        for (std::size_t index = 0; index < kFrameClasses; ++index) {
            while (PooledFrame* frame = framePool.free[index]) {
                framePool.free[index] = frame->next;
                ::operator delete(frame);
            }
            framePool.count[index] = 0;
        }
    }
};

std::size_t FrameClass(std::size_t size) noexcept {
    return (size + kFrameClass - 1) / kFrameClass;
}
}  // namespace
#endif

void* detail::AllocateFrame(std::size_t size) {
#ifndef GF_SANITIZE
    const std::size_t index = FrameClass(size);
    if (index < kFrameClasses) {
        if (PooledFrame* frame = framePool.free[index]) {
            framePool.free[index] = frame->next;
            --framePool.count[index];
            return frame;
        }
        thread_local FramePoolDrain drain;
        (void)drain;
        return ::operator new(index * kFrameClass);
    }
#endif
    return ::operator new(size);
}

void detail::FreeFrame(void* frame, std::size_t size) noexcept {
#ifndef GF_SANITIZE
    const std::size_t index = FrameClass(size);
    if (index < kFrameClasses && !framePool.closed && framePool.count[index] < kKeptFrames) {
        framePool.free[index] = new (frame) PooledFrame{framePool.free[index]};
        ++framePool.count[index];
        return;
    }
#endif
    ::operator delete(frame);
}

namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}
UnobservedErrorHandler& Handler() {
    static UnobservedErrorHandler handler;
    return handler;
}

void CallUnobservedErrorHandler(std::exception_ptr error) noexcept {
    try {
        UnobservedErrorHandler handler;
        {
            std::lock_guard lock(HandlerMutex());
            handler = Handler();
        }
        if (handler) handler(error);
    } catch (...) {
        Log(LogLevel::Error, "Task", "the handler of unobserved errors failed");
    }
}

}  // namespace

UnobservedErrorHandler SetUnobservedErrorHandler(UnobservedErrorHandler handler) {
    std::lock_guard lock(HandlerMutex());
    return std::exchange(Handler(), std::move(handler));
}

void detail::LogUnobservedError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        // Cancellation is an expected end, not a failure.
        return;
    } catch (const std::exception& e) {
        Log(LogLevel::Error, "Task", fmt::format("unobserved task error: {}", e.what()));
    } catch (...) {
        Log(LogLevel::Error, "Task", "unobserved task error of unknown type");
    }
    CallUnobservedErrorHandler(error);
}

void detail::ScopeFinished(PromiseBase& promise) noexcept {
    TaskScope* scope = promise.scope;
    scope->Unlink(promise);
    if (promise.error) scope->LogFailure(promise.error);
    promise.self.destroy();
}

void TaskScope::Adopt(detail::PromiseBase& promise) noexcept {
    promise.scope = this;
    promise.scopePrev = nullptr;
    promise.scopeNext = head_;
    if (head_) head_->scopePrev = &promise;
    head_ = &promise;
    ++count_;
}

void TaskScope::Unlink(detail::PromiseBase& promise) noexcept {
    if (promise.scopePrev) promise.scopePrev->scopeNext = promise.scopeNext;
    if (promise.scopeNext) promise.scopeNext->scopePrev = promise.scopePrev;
    if (head_ == &promise) head_ = promise.scopeNext;
    promise.scopePrev = promise.scopeNext = nullptr;
    promise.scope = nullptr;
    --count_;
}

void TaskScope::Close() noexcept {
    // Destroying one frame may finish, start or close others, so take one at a time.
    while (head_) {
        detail::PromiseBase& promise = *head_;
        Unlink(promise);
        if (promise.running) {
            promise.abandoned = true;
        } else {
            promise.self.destroy();
        }
    }
}

void TaskScope::LogFailure(std::exception_ptr error) const noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return;
    } catch (const std::exception& e) {
        Log(LogLevel::Error, name_, fmt::format("task failed: {}", e.what()));
    } catch (...) {
        Log(LogLevel::Error, name_, "task failed with an error of unknown type");
    }
    CallUnobservedErrorHandler(error);
}

Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace host
