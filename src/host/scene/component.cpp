/*
 * Drives a component's lifecycle by comparing the enabled flag and the node's activity with live_
 * and firing the hooks that close the gap. Destroy only marks the component expired and closes its
 * tasks; the closing hooks and the detaching follow in DestroyNow, queued when there is a
 * SceneManager. Each state flag changes before its hook runs, so a hook that re-enters finds it
 * current.
 */
#include "host/scene/component.h"

#include "host/core/log.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"

namespace host {

Component::~Component() = default;

Node& Component::GetNode() const {
    if (!node_) throw DeadReference("the component is no longer attached to a node");
    return *node_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Refresh();
}

void Component::Refresh() {
    if (!node_ || IsExpired()) return;
    // A hook may drop the last outside reference, and members are still read after it.
    Ref<Component> keep(this);
    if (!awoken_ && node_->IsActiveInHierarchy()) {
        awoken_ = true;
        Call(&Component::Awake, "Awake");
        if (!node_ || IsExpired()) return;
    }
    // Read again: Awake, or a callback further up the call, may have changed either.
    const bool shouldBeLive = enabled_ && node_->IsActiveInHierarchy();
    if (shouldBeLive && !live_) {
        live_ = true;
        if (auto* manager = SceneManager::Current()) manager->Track(*this);
        Call(&Component::OnEnable, "OnEnable");
    } else if (!shouldBeLive && live_) {
        live_ = false;
        Untrack();
        Call(&Component::OnDisable, "OnDisable");
        // Reached even when OnDisable throws, because Call logs the exception and returns.
        tasks_.Close();
    }
}

void Component::TearDown(bool destroy) {
    Ref<Component> keep(this);
    if (live_) {
        live_ = false;
        Untrack();
        Call(&Component::OnDisable, "OnDisable");
    }
    // Node::TearDown calls this with false and later with true; live_ and destroyed_ keep either
    // hook from repeating.
    if (destroy && awoken_ && !destroyed_) {
        destroyed_ = true;
        Call(&Component::OnDestroy, "OnDestroy");
    }
    tasks_.Close();
}

void Component::Destroy() {
    if (IsExpired()) return;
    // Expiring first makes StartRoutine refuse new tasks while the component waits in the queue.
    Expire();
    tasks_.Close();
    if (auto* manager = SceneManager::Current()) {
        manager->QueueDestroy(RefOf(*this));
    } else {
        DestroyNow();
    }
}

void Component::DestroyNow() {
    Ref<Component> keep(this);
    TearDown(true);
    if (node_) {
        auto& list = node_->components_;
        // The list entry may be the last other owner; keep lets node_ be cleared afterwards.
        std::erase(list, keep);
        node_ = nullptr;
    }
}

void Component::Call(void (Component::*hook)(), const char* hookName) {
    try {
        (this->*hook)();
    } catch (const std::exception& e) {
        LogError("Scene", "{} of a component on '{}' failed: {}", hookName, node_ ? node_->name : "(none)",
                 e.what());
    } catch (...) {
        LogError("Scene", "{} of a component on '{}' failed", hookName, node_ ? node_->name : "(none)");
    }
}

void Component::RefuseRoutine() const {
    LogError("Scene", "a routine cannot start on '{}': the component is not active and enabled",
             node_ ? node_->name : "(none)");
}

void Component::Untrack() noexcept {
    if (tracker_) tracker_->Untrack(*this);
}

}  // namespace host
