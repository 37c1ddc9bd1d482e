#pragma once
// BoardEvents: who hears a play board's destroys, hits, creations and spent moves. A state or an after-move
// step subscribes as it joins a board and unsubscribes as it leaves; each event goes to its own
// subscribers alone, in the order they subscribed. The board files its state table in the table's
// order, each state before its steps in their list's order, which is the order the rules tell them.
//
// Rules of the lists:
// - A kind that hears derives from BoardSubscriber<Base, Listeners...>, which files it under each
//   listener it names (IBoardDestroyListener, IBoardHitListener, IBoardCreateListener,
//   IBoardMoveListener: events.h);
//   a kind that hears nothing is filed nowhere and never asked. Filed twice, it hears twice.
// - The lists hold their subscribers, so an event never calls one that is gone.
// - During an event (and the events it leads to), one that unsubscribes is not told again, though
//   it stays held until the outermost event ends; one that subscribes hears from the next event.
// - A failure of a subscriber ends the event there and goes to the caller.

#include <cstddef>
#include <tuple>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/events.h"

namespace kestrova {

class BoardEvents {
  public:
    BoardEvents() = default;
    BoardEvents(const BoardEvents&) = delete;
    BoardEvents& operator=(const BoardEvents&) = delete;

    // Files `listener`, which is `subscriber` seen as one event's listener.
    template <class Listener>
    void Subscribe(host::Counted& subscriber, Listener& listener) {
        ListOf<Listener>().push_back({host::RefOf(&subscriber), &listener});
    }
    // Takes every filing of `subscriber` out, or only those under one listener.
    void Unsubscribe(const host::Counted& subscriber);
    template <class Listener>
    void Unsubscribe(const host::Counted& subscriber) {
        TakeOut(ListOf<Listener>(), subscriber);
    }

    void TellDestroy(Tile& tile, Entity& entity) {
        Tell<IBoardDestroyListener>([&](IBoardDestroyListener& each) { each.OnDestroyEntity(tile, entity); });
    }
    void TellHit(Entity& entity) {
        Tell<IBoardHitListener>([&](IBoardHitListener& each) { each.OnHitEntity(entity); });
    }
    void TellCreate(Entity& entity) {
        Tell<IBoardCreateListener>([&](IBoardCreateListener& each) { each.OnCreateEntity(entity); });
    }
    void TellMoveSpent(int allowedMove) {
        Tell<IBoardMoveListener>([&](IBoardMoveListener& each) { each.OnDecreaseAllowedMove(allowedMove); });
    }

    // How many filings an event of the listener would tell now.
    template <class Listener>
    std::size_t Count() const {
        std::size_t count = 0;
        for (const auto& slot : ListOf<Listener>())
            count += slot.listener != nullptr;
        return count;
    }
    // Whether `subscriber` is filed under exactly the listeners its class implements (a check for
    // debug builds: a kind that hears without saying so through BoardSubscriber fails it).
    bool FiledAsItHears(host::Counted& subscriber) const;

  private:
    template <class Listener>
    struct Slot {
        host::Ref<host::Counted> subscriber;
        Listener* listener = nullptr;  // null once taken out during a walk
    };
    template <class Listener>
    using List = std::vector<Slot<Listener>>;

    template <class Listener>
    List<Listener>& ListOf() {
        return std::get<List<Listener>>(lists_);
    }
    template <class Listener>
    const List<Listener>& ListOf() const {
        return std::get<List<Listener>>(lists_);
    }

    // Counts the walks under way, and tidies the lists as the outermost ends, however it ends.
    struct Walk {
        explicit Walk(BoardEvents& events) : events(events) { ++events.walking_; }
        ~Walk() {
            if (--events.walking_ == 0 && events.holes_) events.Tidy();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        BoardEvents& events;
    };

    // Read by place, since a subscriber may file or take out others as it hears.
    template <class Listener, class Call>
    void Tell(Call call) {
        List<Listener>& list = ListOf<Listener>();
        const std::size_t count = list.size();  // those filed during the walk hear the next event
        if (count == 0) return;
        const Walk walk(*this);
        for (std::size_t at = 0; at < count; ++at)
            if (Listener* listener = list[at].listener) call(*listener);
    }
    // Takes the subscriber's slots out of one list; during a walk they stay, emptied.
    template <class Listener>
    void TakeOut(List<Listener>& list, const host::Counted& subscriber);
    // Drops the slots taken out during walks.
    void Tidy();

    std::tuple<List<IBoardDestroyListener>, List<IBoardHitListener>, List<IBoardCreateListener>,
               List<IBoardMoveListener>>
        lists_;
    int walking_ = 0;
    bool holes_ = false;  // some slot was taken out during a walk
};

template <class Listener>
void BoardEvents::TakeOut(List<Listener>& list, const host::Counted& subscriber) {
    if (walking_ == 0) {
        std::erase_if(list, [&](const Slot<Listener>& slot) { return slot.subscriber.Get() == &subscriber; });
        return;
    }
    // A walk reads the list by place: the slot stays, emptied, and holds its subscriber (which may
    // be the one being told) until the walk ends.
    for (auto& slot : list) {
        if (slot.subscriber.Get() != &subscriber || !slot.listener) continue;
        slot.listener = nullptr;
        holes_ = true;
    }
}

// A `Base` (a game state or an after-move step) that hears the board events of `Listeners`: it
// files itself under each as it subscribes, before whatever the base files (a state's steps).
template <class Base, class... Listeners>
class BoardSubscriber : public Base, public Listeners... {
  public:
    using Base::Base;

    void SubscribeTo(BoardEvents& events) override {
        (events.Subscribe<Listeners>(*this, static_cast<Listeners&>(*this)), ...);
        Base::SubscribeTo(events);
    }
    void UnsubscribeFrom(BoardEvents& events) override {
        events.Unsubscribe(*this);
        Base::UnsubscribeFrom(events);
    }
};

}  // namespace kestrova
