#pragma once
// Behaviour attached to a node. The lifecycle:
//
// - Awake, once, when the node is first active in the hierarchy (also for a disabled component).
// - OnEnable / OnDisable, inside the call that makes the component live or not live: adding it,
//   enabling it, activating or deactivating any ancestor, reparenting, a scene's activation.
// - Start, once, in the Update slot before the component's first Update.
// - Update and LateUpdate every frame while live.
// - OnDestroy at the end of the frame in which it or its node was destroyed (after OnDisable),
//   for a component that had woken. Its Handles turn false at the Destroy call.
//
// Each component has a task scope for its routines; it closes when the component stops being
// live and when it is destroyed, so a routine never outlives its node's activity.

#include <cstdint>
#include <string_view>

#include "host/core/counted.h"
#include "host/core/task.h"

namespace host {

class Node;
class SceneManager;

class Component : public Counted {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // The node this is attached to; throws DeadReference once the component has been torn down.
    Node& GetNode() const;
    bool HasNode() const noexcept { return node_ != nullptr; }

    bool IsEnabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, attached to a node that is active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const noexcept { return live_ && !IsExpired(); }

    // Queues this component for destruction at the end of the frame.
    void Destroy();

    // Routines of this component: closed on disable and on destroy.
    TaskScope& Tasks() noexcept { return tasks_; }
    // Hands `task` to this component's scope. A component that is not live, or is destroyed, refuses
    // it (the task is cancelled and the refusal logged), since nothing would ever stop it.
    template <class T>
    void StartRoutine(Task<T> task) {
        if (!IsActiveAndEnabled()) {
            RefuseRoutine();
            return;  // dropping the task cancels it
        }
        tasks_.Start(std::move(task));
    }

    // Shortcuts to the node's component searches (node.h defines them).
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The node is going away: after OnDestroy, or without any hook when it is simply dropped (the
    // app ending). A component that keeps task scopes of its own closes them here, since their
    // waiting tasks hold the component and would otherwise keep it alive. Call nothing outside.
    virtual void OnDropped() {}
    // A message broadcast to this component's node (see Node::BroadcastMessage).
    virtual void OnMessage(std::string_view message) {}

  private:
    friend class Node;
    friend class SceneManager;

    // Brings the lifecycle in line with the node's activity and the enabled flag.
    void Refresh();
    // Ends the lifecycle: OnDisable if live, then (with `destroy`) OnDestroy if woken.
    void TearDown(bool destroy);
    void DestroyNow();
    void Call(void (Component::*hook)(), const char* hookName);
    void RefuseRoutine() const;
    void Untrack() noexcept;

    Node* node_ = nullptr;  // the node owns this component
    SceneManager* tracker_ = nullptr;
    std::size_t trackIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable has run without its OnDisable
    bool started_ = false;
    bool destroyed_ = false;  // OnDestroy has run
    TaskScope tasks_{"Component"};
};

}  // namespace host
