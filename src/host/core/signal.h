#pragma once
// Signals with RAII subscriptions. A listener list tolerates connects and disconnects while it
// is being walked: a listener added during an emission hears the next one, a removed one is not
// called again. A listener is a function (kept in a shared box, so that one removed while it runs
// lives until it returns) or a Hook: an object that listens itself, for the waits that connect
// and disconnect every frame, which then allocate nothing.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/core/counted.h"

namespace host {

// Disconnects its listener when destroyed. Outliving the signal is fine.
class [[nodiscard]] Subscription {
  public:
    using Disconnect = void (*)(Counted* state, std::uint64_t id);

    Subscription() noexcept = default;
    Subscription(Ref<Counted> state, Disconnect disconnect, std::uint64_t id) noexcept
        : state_(std::move(state)), disconnect_(disconnect), id_(id) {}
    Subscription(Subscription&& other) noexcept
        : state_(std::move(other.state_)), disconnect_(other.disconnect_), id_(other.id_) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            state_ = std::move(other.state_);
            disconnect_ = other.disconnect_;
            id_ = other.id_;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() noexcept {
        if (state_) {
            disconnect_(state_.Get(), id_);
            state_.Reset();
        }
    }
    bool IsConnected() const noexcept { return static_cast<bool>(state_); }

  private:
    Ref<Counted> state_;
    Disconnect disconnect_ = nullptr;
    std::uint64_t id_ = 0;
};

// Holds any number of subscriptions for one owner.
class Subscriptions {
  public:
    void Add(Subscription subscription) { items_.push_back(std::move(subscription)); }
    Subscriptions& operator+=(Subscription subscription) {
        Add(std::move(subscription));
        return *this;
    }
    void Clear() noexcept { items_.clear(); }
    std::size_t Count() const noexcept { return items_.size(); }

  private:
    std::vector<Subscription> items_;
};

template <class... Args>
class Signal {
  public:
    using Listener = std::function<void(Args...)>;

    // A listener that is an object of its own, called through a plain function. It must outlive
    // its subscription, and its call must not touch the object after anything it does that may
    // free it (a wait's call resumes the coroutine whose frame holds it).
    struct Hook {
        void (*call)(Hook& hook, Args... args);
    };

    // The listener list is made by the first connect: most signals (a token's that nothing waits
    // on) never have one.
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(Signal&&) noexcept = default;

    Subscription Connect(Listener listener) {
        if (!state_) state_ = MakeRef<State>();
        const auto id = ++state_->nextId;
        state_->slots.push_back({id, std::make_shared<Listener>(std::move(listener)), nullptr});
        return Subscription(Ref<Counted>(state_), &State::Disconnect, id);
    }
    Subscription Connect(Hook& hook) {
        if (!state_) state_ = MakeRef<State>();
        const auto id = ++state_->nextId;
        state_->slots.push_back({id, nullptr, &hook});
        return Subscription(Ref<Counted>(state_), &State::Disconnect, id);
    }

    // Calls the listeners connected before this call, in the order they connected.
    void Emit(Args... args) const {
        if (!state_) return;
        Ref<State> state = state_;  // a listener may destroy the signal's owner
        const std::size_t count = state->slots.size();
        ++state->walking;
        struct Guard {
            State& state;
            ~Guard() {
                if (--state.walking == 0) state.CompactIfSparse();
            }
        } guard{*state};
        for (std::size_t i = 0; i < count; ++i) {
            if (Hook* hook = state->slots[i].hook) {
                hook->call(*hook, args...);
                continue;
            }
            std::shared_ptr<Listener> listener = state->slots[i].listener;
            if (listener) (*listener)(args...);
        }
    }
    void operator()(Args... args) const { Emit(std::forward<Args>(args)...); }

    std::size_t ListenerCount() const noexcept {
        if (!state_) return 0;
        std::size_t count = 0;
        for (const auto& slot : state_->slots)
            count += slot.IsConnected();
        return count;
    }
    bool HasListeners() const noexcept { return ListenerCount() != 0; }
    void DisconnectAll() {
        if (!state_) return;
        for (auto& slot : state_->slots)
            slot.Disconnect();
        state_->dead = state_->slots.size();
        if (state_->walking == 0) state_->Compact();
    }

  private:
    struct Slot {
        std::uint64_t id;
        std::shared_ptr<Listener> listener;
        Hook* hook;

        bool IsConnected() const noexcept { return listener || hook; }
        void Disconnect() noexcept {
            listener.reset();
            hook = nullptr;
        }
    };
    // Outside a walk, a slot that ends last goes at once, with any emptied ones before it; one
    // that ends before others stays, emptied, until at least half of the list is such. The waits
    // on one token end in about the order they began, and taking each out at once would move
    // every later one each time.
    struct State : Counted {
        std::vector<Slot> slots;  // in the order of their ids
        std::size_t dead = 0;     // the emptied slots still in the list
        std::uint64_t nextId = 0;
        int walking = 0;

        void Compact() {
            std::erase_if(slots, [](const Slot& slot) { return !slot.IsConnected(); });
            dead = 0;
        }
        void CompactIfSparse() {
            if (dead != 0 && dead * 2 >= slots.size()) Compact();
        }
        static void Disconnect(Counted* counted, std::uint64_t id) {
            auto* state = static_cast<State*>(counted);
            auto& slots = state->slots;
            if (state->walking == 0 && !slots.empty() && slots.back().id == id &&
                slots.back().IsConnected()) {
                slots.pop_back();
                while (state->dead != 0 && !slots.empty() && !slots.back().IsConnected()) {
                    slots.pop_back();
                    --state->dead;
                }
                return;
            }
            const auto it =
                std::lower_bound(slots.begin(), slots.end(), id,
                                 [](const Slot& slot, std::uint64_t key) { return slot.id < key; });
            if (it == slots.end() || it->id != id || !it->IsConnected()) return;
            it->Disconnect();
            ++state->dead;
            if (state->walking == 0) state->CompactIfSparse();
        }
    };
    Ref<State> state_;
};

}  // namespace host
