#pragma once
// Task<T>: an eager coroutine on the frame loop.
//
// - A task starts at once and runs to its first real wait. Awaiting a finished task does not
//   suspend, so a board without a view resolves inside the call.
// - Task::Done() and Task::FromResult() are ready tasks with no coroutine frame.
// - A running task keeps its object and its counted arguments alive and may take nothing else by
//   reference: reference, pointer and view parameters of non-counted types, and lambda
//   coroutines, are compile errors.
// - Dropping an unfinished Task cancels it: a waiting coroutine frame is destroyed at once, a
//   running one at its next co_await. Locals are destroyed, so RAII locks are released. A task
//   awaiting the cancelled one wakes with host::Cancelled once the frame is gone.
// - A task that nobody awaits belongs to a TaskScope, which logs its failure.

#include <coroutine>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/core/counted.h"

namespace host {

// The error of an awaited operation whose cancellation token fired.
class Cancelled : public std::runtime_error {
  public:
    Cancelled() : std::runtime_error("Canceled") {}
};

template <class T = void>
class Task;
class TaskScope;

namespace detail {

struct PromiseBase;
void LogUnobservedError(std::exception_ptr error);

// Coroutine frames come from per-thread free lists of a few size classes (a free frame holds the
// link to the next); plain new under the sanitizers, so that they see every frame. A thread keeps
// freed frames only once it has made one itself, since making the first arms the freeing of its
// lists as the thread ends; a thread that only frees frames gives them back to the heap.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
// The free frames this thread's lists hold.
std::size_t KeptFrames() noexcept;

// The objects a task keeps alive: most tasks retain up to four (a member routine's object and the
// counted links it takes), held in place as counted plain pointers; a routine that declares more
// links has the rest in one array made with its frame. A finished task hands them over by copying
// a few words, and the emptied list it leaves costs its destructor a compare. Released last first.
class KeepAlive {
  public:
    static constexpr std::uint32_t kInline = 4;

    KeepAlive() = default;
    KeepAlive(KeepAlive&& other) noexcept
        : more_(std::exchange(other.more_, nullptr)), count_(std::exchange(other.count_, 0)) {
        std::memcpy(static_cast<void*>(inline_), other.inline_, sizeof inline_);
    }
    KeepAlive& operator=(KeepAlive&&) = delete;
    ~KeepAlive() {
        if (count_ != 0 || more_) ReleaseAll();
    }

    // Makes room for `links` objects; called once, before the first Add.
    void Reserve(std::size_t links) {
        if (links <= kInline) return;
        more_ = new const Counted*[links - kInline];
    }
    void Add(const Counted* object) noexcept {
        object->Counted::Retain();
        if (count_ < kInline)
            inline_[count_] = object;
        else
            more_[count_ - kInline] = object;
        ++count_;
    }

  private:
    void ReleaseAll() noexcept;

    const Counted* inline_[kInline];
    const Counted** more_ = nullptr;
    std::uint32_t count_ = 0;
};
void ScopeFinished(PromiseBase& promise) noexcept;

// The awaiter's side of a suspended co_await of a task: the awaited promise, and whether it ended
// without a result (cancelled) while it was awaited.
struct AwaitLink {
    PromiseBase* awaited = nullptr;
    bool cancelled = false;
};

struct PromiseBase {
    std::coroutine_handle<> self;
    std::coroutine_handle<> continuation;  // the coroutine awaiting this one
    std::exception_ptr error;
    KeepAlive keepAlive;
    TaskScope* scope = nullptr;  // set while a scope owns the frame
    PromiseBase* scopePrev = nullptr;
    PromiseBase* scopeNext = nullptr;
    AwaitLink* awaitedBy = nullptr;  // the link of the awaiter waiting on this task
    bool running = true;             // false while suspended
    bool abandoned = false;          // no owner: the frame frees itself at its next wait
    bool errorObserved = false;

    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    ~PromiseBase() { Unlink(); }
    // Forgets the coroutine awaiting this one, which will then not be resumed by it.
    void Unlink() noexcept {
        continuation = {};
        if (awaitedBy) std::exchange(awaitedBy, nullptr)->awaited = nullptr;
    }
    // The task ends without a result: the coroutine awaiting it (or none) is told so and handed
    // back, to be resumed once this frame is no longer touched.
    std::coroutine_handle<> TakeCancelledAwaiter() noexcept {
        if (!awaitedBy) return {};
        awaitedBy->cancelled = true;
        auto awaiting = std::exchange(continuation, {});
        Unlink();
        return awaiting;
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
    static void* operator new(std::size_t size) { return AllocateFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeFrame(frame, size); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        // Hands the task's end to its scope, its awaiter or nobody; out of line, as every routine
        // ends through it.
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> handle) noexcept;
        void await_resume() noexcept {}
        PromiseBase* owner;
    };
    FinalAwaiter final_suspend() noexcept { return {this}; }

    // Frees the frame of a task that lost its owner while it ran; answers the coroutine that
    // awaited it, which is to be resumed (it wakes with Cancelled), or none.
    std::coroutine_handle<> DestroyAbandoned() noexcept {
        if (error) LogUnobservedError(error);
        auto awaiting = TakeCancelledAwaiter();
        self.destroy();
        return awaiting;
    }

    // Every co_await in a task goes through this wrapper, which tracks whether the task is running
    // and stops an abandoned task at its next wait.
    template <class Awaiter>
    struct Guarded {
        Awaiter inner;
        PromiseBase* promise;

        bool await_ready() {
            if (promise->abandoned) return false;
            return inner.await_ready();
        }
        template <class P>
        auto await_suspend(std::coroutine_handle<P> handle) {
            using Result = decltype(inner.await_suspend(handle));
            promise->running = false;
            if (promise->abandoned) {
                // This frame is gone from here on: nothing of `this` may be touched.
                auto awaiting = promise->DestroyAbandoned();
                if constexpr (std::is_void_v<Result>) {
                    if (awaiting) awaiting.resume();
                    return;
                } else if constexpr (std::is_same_v<Result, bool>) {
                    if (awaiting) awaiting.resume();
                    return true;
                } else {
                    return Result(awaiting ? awaiting : std::noop_coroutine());
                }
            } else {
                return inner.await_suspend(handle);
            }
        }
        decltype(auto) await_resume() {
            promise->running = true;
            return inner.await_resume();
        }
    };

    template <class A>
    static decltype(auto) GetAwaiter(A&& awaitable) {
        if constexpr (requires { std::forward<A>(awaitable).operator co_await(); }) {
            return std::forward<A>(awaitable).operator co_await();
        } else if constexpr (requires { operator co_await(std::forward<A>(awaitable)); }) {
            return operator co_await(std::forward<A>(awaitable));
        } else {
            return std::forward<A>(awaitable);
        }
    }

    template <class A>
    auto await_transform(A&& awaitable) {
        using Awaiter = decltype(GetAwaiter(std::forward<A>(awaitable)));
        return Guarded<Awaiter>{GetAwaiter(std::forward<A>(awaitable)), this};
    }
};

template <class T>
struct ResultSlot {
    std::optional<T> value;
    template <class U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
    T Take() { return std::move(*value); }
};
template <>
struct ResultSlot<void> {
    void return_void() noexcept {}
    void Take() noexcept {}
};

template <class T>
struct PromiseOf : PromiseBase, ResultSlot<T> {};

template <class T>
inline constexpr bool kIsView = false;
template <class C, class Tr>
inline constexpr bool kIsView<std::basic_string_view<C, Tr>> = true;
template <class E, std::size_t N>
inline constexpr bool kIsView<std::span<E, N>> = true;

template <class A>
inline constexpr bool kIsCountedLink =
    std::is_convertible_v<std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<A>>>*,
                          const Counted*>;

// A coroutine parameter must be a value, or a reference or pointer to a counted object (which the
// task retains). The implicit object parameter of a member function counts as a reference.
template <class A>
inline constexpr bool kAllowedParameter =
    (!std::is_reference_v<A> && !std::is_pointer_v<A> && !kIsView<std::remove_cv_t<A>>) ||
    (std::is_lvalue_reference_v<A> && kIsCountedLink<A>) || (std::is_pointer_v<A> && kIsCountedLink<A>);

template <class T, class... Args>
struct Promise : PromiseOf<T> {
    static_assert((kAllowedParameter<Args> && ...),
                  "A Task coroutine may take only values, Ref/Handle/Lease, or references and pointers to "
                  "Counted objects (which it keeps alive). Pass other arguments by value; a lambda cannot "
                  "be a coroutine because its captures die before the task does: write a member function "
                  "of a Counted class or a free function instead.");

    Promise() = default;
    // Called with the parameters in their declared order, so each can be told by its declared type.
    template <class... A>
    explicit Promise(A&... args) {
        this->keepAlive.Reserve(kLinks);
        (Retain<Args>(args), ...);
    }

    Task<T> get_return_object() noexcept;

  private:
    // The parameters that may be retained: counted links taken by reference or pointer.
    static constexpr std::size_t kLinks =
        (std::size_t{0} + ... +
         std::size_t{(std::is_reference_v<Args> || std::is_pointer_v<std::remove_cv_t<Args>>) &&
                     kIsCountedLink<Args>});

    // Links are retained; a counted object taken by value is the frame's own copy and is not.
    template <class Declared, class A>
    void Retain(A& arg) {
        if constexpr (std::is_pointer_v<std::remove_cv_t<Declared>>) {
            if constexpr (kIsCountedLink<Declared>) {
                if (arg) this->keepAlive.Add(static_cast<const Counted*>(arg));
            }
        } else if constexpr (std::is_reference_v<Declared> && kIsCountedLink<Declared>) {
            this->keepAlive.Add(static_cast<const Counted*>(&arg));
        }
    }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
  public:
    using ValueType = T;

    Task() noexcept = default;  // an empty task: awaiting it finishes at once
    Task(Task&& other) noexcept
        : frame_(std::exchange(other.frame_, {})),
          promise_(std::exchange(other.promise_, nullptr)),
          ready_(std::move(other.ready_)),
          error_(std::exchange(other.error_, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            // Dropped last: freeing the old frame may free the object that holds this task.
            Task old(std::move(*this));
            frame_ = std::exchange(other.frame_, {});
            promise_ = std::exchange(other.promise_, nullptr);
            ready_ = std::move(other.ready_);
            error_ = std::exchange(other.error_, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Drop(); }

    template <class U = T>
        requires(!std::is_void_v<U>)
    static Task FromResult(U value) {
        Task task;
        task.ready_.value.emplace(std::move(value));
        return task;
    }
    static Task Done()
        requires std::is_void_v<T>
    {
        return Task();
    }
    static Task FromError(std::exception_ptr error) {
        Task task;
        task.error_ = error;
        return task;
    }

    bool IsDone() const noexcept { return !promise_ || frame_.done(); }
    bool IsFaulted() const noexcept { return IsDone() && Error() != nullptr; }
    std::exception_ptr Error() const noexcept {
        if (promise_) return frame_.done() ? promise_->error : nullptr;
        return error_;
    }

    // The result of a finished task; rethrows its error. A task's value can be taken once.
    decltype(auto) Result() {
        if (!IsDone()) throw std::logic_error("Task::Result on an unfinished task");
        return TakeResult();
    }

    // Linked both ways while suspended, so that whichever frame is destroyed first leaves the
    // other without a dangling pointer. An awaited task that is dropped (cancelled) before it
    // finishes wakes its awaiter with Cancelled; the Task object may be gone by then.
    struct Awaiter {
        Task& task;
        detail::AwaitLink link;
        Awaiter(Task& awaitedTask) noexcept : task(awaitedTask) {}
        Awaiter(const Awaiter&) = delete;
        ~Awaiter() {
            if (link.awaited) link.awaited->Unlink();
        }
        bool await_ready() const noexcept { return task.IsDone(); }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept {
            link.awaited = task.promise_;
            link.awaited->continuation = awaiting;
            link.awaited->awaitedBy = &link;
        }
        decltype(auto) await_resume() {
            if (link.cancelled) throw Cancelled();
            if (link.awaited) link.awaited->Unlink();
            return task.TakeResult();
        }
    };
    Awaiter operator co_await() & noexcept { return Awaiter{*this}; }
    Awaiter operator co_await() && noexcept { return Awaiter{*this}; }

  private:
    template <class, class...>
    friend struct detail::Promise;
    friend class TaskScope;

    Task(std::coroutine_handle<> frame, detail::PromiseOf<T>* promise) noexcept
        : frame_(frame), promise_(promise) {}

    decltype(auto) TakeResult() {
        if (promise_) {
            promise_->errorObserved = true;
            if (promise_->error) std::rethrow_exception(promise_->error);
            return promise_->Take();
        }
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
        return ready_.Take();
    }

    // Most tasks dropped are empty or finished without a frame: those cost their owner two
    // compares, and only a task that holds a frame or an error calls out.
    void Drop() noexcept {
        if (promise_ || error_) DropHeld();
    }
    [[gnu::noinline]] void DropHeld() noexcept {
        if (!promise_) {
            if (error_) detail::LogUnobservedError(error_);
            error_ = nullptr;
            return;
        }
        auto* promise = std::exchange(promise_, nullptr);
        auto frame = std::exchange(frame_, {});
        if (promise->running) {
            // Its awaiter, if any, wakes when the frame stops at its next wait.
            promise->abandoned = true;
            return;
        }
        std::coroutine_handle<> awaiting = frame.done() ? nullptr : promise->TakeCancelledAwaiter();
        if (frame.done() && promise->error && !promise->errorObserved)
            detail::LogUnobservedError(promise->error);
        frame.destroy();
        if (awaiting) awaiting.resume();
    }

    std::coroutine_handle<> frame_;
    detail::PromiseOf<T>* promise_ = nullptr;
    detail::ResultSlot<T> ready_;
    std::exception_ptr error_;
};

template <class T, class... Args>
Task<T> detail::Promise<T, Args...>::get_return_object() noexcept {
    this->self = std::coroutine_handle<Promise>::from_promise(*this);
    return Task<T>(this->self, this);
}

// Owns tasks that nobody awaits. Closing it destroys the waiting ones; one that is running (the
// task that closes its own scope) stops at its next wait. A failed task's error is logged with the
// scope's name.
class TaskScope {
  public:
    explicit TaskScope(std::string name = "TaskScope") : name_(std::move(name)) {}
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;
    ~TaskScope() { Close(); }

    // Most tasks handed over ended without a frame: those cost the caller two compares, and only a
    // task that holds a frame or an error calls out.
    template <class T>
    [[gnu::always_inline]] void Start(Task<T> task) {
        if (task.promise_ || task.error_) StartHeld(task);
    }

    void Close() noexcept;
    std::size_t Count() const noexcept { return count_; }
    bool IsEmpty() const noexcept { return count_ == 0; }
    const std::string& Name() const noexcept { return name_; }

  private:
    template <class T>
    [[gnu::noinline]] void StartHeld(Task<T>& task) {
        if (!task.promise_) {
            LogFailure(std::exchange(task.error_, nullptr));
            return;
        }
        if (task.frame_.done()) {
            if (task.promise_->error) LogFailure(task.promise_->error);
            task.promise_->errorObserved = true;
            return;  // ~Task frees the frame
        }
        detail::PromiseBase* promise = std::exchange(task.promise_, nullptr);
        task.frame_ = {};
        Adopt(*promise);
    }

    friend void detail::ScopeFinished(detail::PromiseBase&) noexcept;
    void Adopt(detail::PromiseBase& promise) noexcept;
    void Unlink(detail::PromiseBase& promise) noexcept;
    void LogFailure(std::exception_ptr error) const noexcept;

    std::string name_;
    detail::PromiseBase* head_ = nullptr;
    std::size_t count_ = 0;
};

// Completes once every task has; the first error is rethrown after all have ended.
Task<> WhenAll(std::vector<Task<>> tasks);

}  // namespace host

template <class T, class... Args>
struct std::coroutine_traits<host::Task<T>, Args...> {
    using promise_type = host::detail::Promise<T, Args...>;
};
