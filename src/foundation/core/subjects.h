#pragma once
// A typed event bus. A subject is a listener interface that derives virtually from ISubjectEvent;
// a listener lists the subjects it implements once, through SubjectListener<...>, and one
// SubscribeSubjects files it under each of them. The owner of a manager notifies the subscribers of
// one subject with Notify.
//
//   struct IHitEvent : virtual foundation::ISubjectEvent { virtual void OnHit(int) = 0; };
//   struct Counter : foundation::SubjectListener<IHitEvent, ICascadeEvent> { ... };
//   manager.SubscribeSubjects(counter);
//   manager.Notify<IHitEvent>([&](IHitEvent& e) { e.OnHit(3); });
//
// Subscribers come out in the order they were added; a removed one frees its place, and the next
// one added takes the most recently freed place. Subscribers are not owned: unsubscribe before a
// listener goes.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/signal.h"

namespace foundation {

class SubjectManager;

class ISubjectEvent {
  public:
    virtual ~ISubjectEvent() = default;
    // Calls File (or Unfile) of `manager` for every subject this object implements; the
    // SubjectListener base writes it. A bare ISubjectEvent implements none.
    virtual void FileSubjects(SubjectManager& manager, bool subscribe) { (void)manager, (void)subscribe; }
};

class SubjectManager {
  public:
    template <class T>
    void SubscribeSubjectSpecific(T& handler) {
        if constexpr (!std::is_same_v<T, ISubjectEvent>) {
            static_assert(std::is_base_of_v<ISubjectEvent, T>, "a subject derives from ISubjectEvent");
            Add(KeyOf<T>(), Identity(handler), static_cast<void*>(&handler));
        }
    }
    template <class T>
    void UnsubscribeSubjectSpecific(T& handler) {
        if constexpr (!std::is_same_v<T, ISubjectEvent>) Remove(KeyOf<T>(), Identity(handler));
    }
    void SubscribeSubjects(ISubjectEvent& handler) { handler.FileSubjects(*this, true); }
    void UnsubscribeSubjects(ISubjectEvent& handler) { handler.FileSubjects(*this, false); }

    // The subscribers of T at this moment, in order.
    template <class T>
    std::vector<T*> GetSubject() const {
        std::vector<T*> result;
        if (const auto* set = Find(KeyOf<T>())) {
            for (const auto& slot : set->slots) {
                if (slot.identity) result.push_back(static_cast<T*>(slot.handler));
            }
        }
        return result;
    }
    // Calls `notify` with each subscriber of T in order. A subscriber removed during the walk is
    // not called; one added during it may be, when it takes a place still ahead. A failure ends
    // the walk and goes to the caller.
    template <class T, class F>
    void Notify(F&& notify) {
        if (auto* set = FindMutable(KeyOf<T>())) NotifyEach<T>(*set, notify);
    }
    template <class T>
    std::size_t Count() const {
        const auto* set = Find(KeyOf<T>());
        return set ? set->count : 0;
    }

  private:
    struct Slot {
        const void* identity = nullptr;  // the whole object; null for a freed place
        void* handler = nullptr;         // the object as the subject's interface
    };
    struct SubjectSet {
        std::vector<Slot> slots;
        std::vector<std::size_t> freed;  // most recent last
        std::size_t count = 0;
    };

    template <class T, class F>
    static void NotifyEach(SubjectSet& set, F& notify) {
        for (std::size_t i = 0; i < set.slots.size(); ++i) {
            if (void* handler = set.slots[i].identity ? set.slots[i].handler : nullptr)
                notify(*static_cast<T*>(handler));
        }
    }
    template <class T>
    static const void* Identity(T& handler) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(&handler);
        else
            return &handler;
    }
    // A subject's key: one address per listener interface. Every event looks its subject up, and
    // hashing an address spares it the interface's type name (hashed and compared by its text).
    using SubjectKey = const void*;
    template <class T>
    static SubjectKey KeyOf() {
        static constexpr char key = 0;
        return &key;
    }
    void Add(SubjectKey subject, const void* identity, void* handler);
    void Remove(SubjectKey subject, const void* identity);
    const SubjectSet* Find(SubjectKey subject) const;
    SubjectSet* FindMutable(SubjectKey subject);

    std::unordered_map<SubjectKey, SubjectSet> subjects_;

  public:
    // The subscribers of one subject, kept by an owner that notifies them too often to look the
    // subject up each time (a board tells of every new piece). A subject's list, once made, stays
    // where it is for the manager's life, so the kept one sees every later subscriber.
    template <class T>
    class Kept {
      public:
        explicit Kept(SubjectManager& manager) : set_(&manager.subjects_[KeyOf<T>()]) {}
        // As SubjectManager::Notify.
        template <class F>
        void Notify(F&& notify) const {
            if (set_->count != 0) NotifyEach<T>(*set_, notify);
        }

      private:
        SubjectSet* set_;
    };
    template <class T>
    Kept<T> Keep() {
        return Kept<T>(*this);
    }
};

// The base of a listener: implements the given subjects and files the object under each.
template <class... Subjects>
class SubjectListener : public Subjects... {
  public:
    void FileSubjects(SubjectManager& manager, bool subscribe) override {
        if (subscribe)
            (manager.SubscribeSubjectSpecific<Subjects>(static_cast<Subjects&>(*this)), ...);
        else
            (manager.UnsubscribeSubjectSpecific<Subjects>(static_cast<Subjects&>(*this)), ...);
    }
};

// Broadcast points of page and popup changes; raised after the page or popup itself was told.
class TransitionEvents {
  public:
    explicit TransitionEvents(std::string_view name) : name_(name) {}

    void PublishOnWillEnter();
    void PublishOnDidEnter();
    void PublishOnWillLeave();
    void PublishOnDidLeave();

    host::Signal<> onWillEnter;
    host::Signal<> onDidEnter;
    host::Signal<> onWillLeave;
    host::Signal<> onDidLeave;

  private:
    void Publish(std::string_view what, const host::Signal<>& signal);
    std::string_view name_;
};

// The app's two broadcast points.
struct GameSceneEvent : TransitionEvents {
    GameSceneEvent() : TransitionEvents("GameSceneEvent") {}
    static GameSceneEvent& Instance();
};
struct PopupEvent : TransitionEvents {
    PopupEvent() : TransitionEvents("PopupEvent") {}
    static PopupEvent& Instance();
};

}  // namespace foundation
