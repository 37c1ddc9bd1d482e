#pragma once
// Signals with RAII subscriptions. A listener list tolerates connects and disconnects while it
// is being walked: a listener added during an emission hears the next one, a removed one is not
// called again.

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

    Signal() : state_(MakeRef<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(Signal&&) noexcept = default;

    Subscription Connect(Listener listener) {
        const auto id = ++state_->nextId;
        state_->slots.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return Subscription(Ref<Counted>(state_), &State::Disconnect, id);
    }

    // Calls the listeners connected before this call, in the order they connected.
    void Emit(Args... args) const {
        Ref<State> state = state_;  // a listener may destroy the signal's owner
        const std::size_t count = state->slots.size();
        ++state->walking;
        struct Guard {
            State& state;
            ~Guard() {
                if (--state.walking == 0) state.Compact();
            }
        } guard{*state};
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Listener> listener = state->slots[i].listener;
            if (listener) (*listener)(args...);
        }
    }
    void operator()(Args... args) const { Emit(std::forward<Args>(args)...); }

    std::size_t ListenerCount() const noexcept {
        std::size_t count = 0;
        for (const auto& slot : state_->slots)
            count += slot.listener != nullptr;
        return count;
    }
    bool HasListeners() const noexcept { return ListenerCount() != 0; }
    void DisconnectAll() {
        for (auto& slot : state_->slots)
            slot.listener.reset();
        if (state_->walking == 0) state_->Compact();
    }

  private:
    struct Slot {
        std::uint64_t id;
        std::shared_ptr<Listener> listener;
    };
    struct State : Counted {
        std::vector<Slot> slots;
        std::uint64_t nextId = 0;
        int walking = 0;

        void Compact() {
            std::erase_if(slots, [](const Slot& slot) { return slot.listener == nullptr; });
        }
        static void Disconnect(Counted* counted, std::uint64_t id) {
            auto* state = static_cast<State*>(counted);
            for (auto& slot : state->slots) {
                if (slot.id == id) slot.listener.reset();
            }
            if (state->walking == 0) state->Compact();
        }
    };
    Ref<State> state_;
};

}  // namespace host
