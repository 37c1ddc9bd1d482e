/*
 * Backs coroutine tasks with block storage, the end of a task's life, and the scopes that own
 * unawaited tasks. Frames come from the thread's free lists, falling back to the heap. When a
 * coroutine body ends, its final awaiter decides who gets the frame: a scope logs and destroys it,
 * an abandoned frame destroys itself, and otherwise it stays for its Task while the awaiting
 * coroutine resumes. A scope links its promises into an intrusive list through fields in the
 * promises themselves, so unlinking must come before a frame is destroyed.
 */
#include "host/core/task.h"

#include <cstdint>
#include <mutex>
#include <new>

#include "host/core/log.h"
#include "host/core/small_blocks.h"
#include "host/core/unobserved_error.h"

namespace host {

constinit thread_local detail::BlockPool detail::blockPool;

#ifndef GF_SANITIZE
namespace {
// Opens the lists while the thread runs and frees the blocks they keep as it ends.
struct BlockPoolDrain {
    BlockPoolDrain() {
        for (auto& count : detail::blockPool.count)
            count = 0;
    }
    ~BlockPoolDrain() {
        for (std::size_t index = 0; index < detail::kBlockClasses; ++index) {
            // Marked full before its blocks go, so that a block freed later in the thread's exit
            // goes to the heap and not onto a list nobody will drain.
            detail::blockPool.count[index] = detail::kKeptBlocks;
            while (detail::PooledBlock* block = detail::blockPool.free[index]) {
                detail::blockPool.free[index] = block->next;
                ::operator delete(block, detail::kBlockAlignment);
            }
        }
    }
};
}  // namespace
#endif

void* detail::AllocateBlockFromHeap(std::size_t size) {
#ifndef GF_SANITIZE
    const std::size_t index = BlockClass(size);
    if (index < kBlockClasses) {
        // Constructed on the thread's first pass through here, which sets the counts to zero;
        // until then each list counts as full and keeps nothing.
        thread_local BlockPoolDrain drain;
        (void)drain;
        // Rounded up to the whole class, so the block can later serve any size in it: 100 bytes is
        // class 2 and takes 128. Class 15 ends at 960 bytes; 961 falls through to plain new.
        return ::operator new(index * kBlockClass, kBlockAlignment);
    }
#endif
    return ::operator new(size);
}

void detail::FreeBlockToHeap(void* block, std::size_t size) noexcept {
#ifndef GF_SANITIZE
    // Must be the same test as in AllocateBlockFromHeap, since a block from aligned new needs the
    // aligned delete.
    if (BlockClass(size) < kBlockClasses) {
        ::operator delete(block, kBlockAlignment);
        return;
    }
#endif
    (void)size;
    ::operator delete(block);
}

void* detail::AllocateFrame(std::size_t size) {
    return AllocateSmallBlock(size);
}

void detail::FreeFrame(void* frame, std::size_t size) noexcept {
    FreeSmallBlock(frame, size);
}

std::size_t detail::KeptFrames() noexcept {
    std::size_t kept = 0;
#ifndef GF_SANITIZE
    for (const PooledBlock* list : blockPool.free)
        for (const PooledBlock* block = list; block; block = block->next)
            ++kept;
#endif
    return kept;
}

void detail::KeepAlive::ReleaseAll() noexcept {
    // With six objects this releases more_[1] and more_[0], then the loop below takes inline_[3]
    // down to inline_[0].
    for (std::uint32_t i = count_; i-- > kInline;)
        more_[i - kInline]->Counted::Release();
    for (std::uint32_t i = count_ < kInline ? count_ : kInline; i-- > 0;)
        inline_[i]->Counted::Release();
    delete[] more_;
}

std::coroutine_handle<> detail::PromiseBase::FinalAwaiter::await_suspend(
    std::coroutine_handle<> handle) noexcept {
    PromiseBase& promise = *owner;
    // A Task dropped after this point destroys the frame itself; were it still marked running, the
    // drop would merely mark it abandoned and leave it allocated.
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
        // Taken before the destroy, because the link to the awaiter lives in the promise, inside
        // the frame.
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
            // The handler is copied under the lock and called outside it, so it may itself call
            // SetUnobservedErrorHandler without deadlock.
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
    // Unlinking and logging both read the promise, which dies with the frame, so the destroy comes
    // last.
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
        // Off the list before its frame goes, so a nested Close or a finishing task never meets it
        // again.
        Unlink(promise);
        if (promise.running) {
            // Its scope is now null, so it ends through the abandoned path and does not touch this
            // TaskScope, which may be gone by then.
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
            // The tasks are already under way, so awaiting them in turn does not serialise them.
            // "First" means vector order: if the third fails before the second, the second's error
            // is still the one kept.
            co_await task;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace host
