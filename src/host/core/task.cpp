#include "host/core/task.h"

#include <cstdint>
#include <mutex>
#include <new>

#include "host/core/log.h"
#include "host/core/small_blocks.h"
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
// thread's lazy initialisation check. A list counts as full until the thread arms FramePoolDrain
// (by the first frame it makes) and again once that has run, so a free frame is kept only while
// the drain is due to free it: the one check of a free covers both.
struct FramePool {
    PooledFrame* free[kFrameClasses] = {};
    std::uint32_t count[kFrameClasses] = {};

    constexpr FramePool() {
        for (auto& kept : count)
            kept = kKeptFrames;
    }
};
constinit thread_local FramePool framePool;

// Opens the lists while the thread runs and frees the frames they keep as it ends.
struct FramePoolDrain {
    FramePoolDrain() {
        for (auto& count : framePool.count)
            count = 0;
    }
    ~FramePoolDrain() {
        for (std::size_t index = 0; index < kFrameClasses; ++index) {
            framePool.count[index] = kKeptFrames;
            while (PooledFrame* frame = framePool.free[index]) {
                framePool.free[index] = frame->next;
                ::operator delete(frame);
            }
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
    if (index < kFrameClasses && framePool.count[index] < kKeptFrames) {
        framePool.free[index] = new (frame) PooledFrame{framePool.free[index]};
        ++framePool.count[index];
        return;
    }
#else
    (void)size;
#endif
    ::operator delete(frame);
}

void* AllocateSmallBlock(std::size_t size) {
    return detail::AllocateFrame(size);
}

void FreeSmallBlock(void* block, std::size_t size) noexcept {
    detail::FreeFrame(block, size);
}

std::size_t detail::KeptFrames() noexcept {
    std::size_t kept = 0;
#ifndef GF_SANITIZE
    for (const PooledFrame* list : framePool.free)
        for (const PooledFrame* frame = list; frame; frame = frame->next)
            ++kept;
#endif
    return kept;
}

void detail::KeepAlive::ReleaseAll() noexcept {
    for (std::uint32_t i = count_; i-- > kInline;)
        more_[i - kInline]->Counted::Release();
    for (std::uint32_t i = count_ < kInline ? count_ : kInline; i-- > 0;)
        inline_[i]->Counted::Release();
    delete[] more_;
}

std::coroutine_handle<> detail::PromiseBase::FinalAwaiter::await_suspend(
    std::coroutine_handle<> handle) noexcept {
    PromiseBase& promise = *owner;
    promise.running = false;
    // A finished task stops pinning its objects. They are released on return, once the frame is
    // no longer touched, since an object may own this very task.
    KeepAlive keep(std::move(promise.keepAlive));
    if (promise.scope) {
        ScopeFinished(promise);  // logs a failure and frees the frame
        return std::noop_coroutine();
    }
    if (promise.abandoned) {
        if (promise.error) LogUnobservedError(promise.error);
        auto awaiting = promise.TakeCancelledAwaiter();
        handle.destroy();
        return awaiting ? awaiting : std::noop_coroutine();
    }
    if (promise.continuation) return std::exchange(promise.continuation, {});
    return std::noop_coroutine();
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
