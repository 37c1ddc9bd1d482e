#pragma once
// Scene nodes: a tree of named objects with a placement, an active flag and components.
//
// A node is owned by its parent, or as a root by its scene, or by whoever holds a Ref to a node
// that is in no scene (a free root, as while a prefab is being put together; free roots count as
// active). Destroy() expires the node's subtree at once, so every Handle to it is false, and frees
// it at the end of the frame.
//
// Placement: local position, rotation and scale, world matrix by the chain of parents. Zero and
// negative scales are allowed. Keeping the world placement while reparenting or setting a world
// position is done only where it can be represented:
// - under a parent whose world matrix cannot be inverted (a zero scale), the local values stay as
//   they are;
// - where the result would need shear (a rotated child of a non-uniformly scaled parent), the
//   position is exact and rotation and scale are the nearest fit without shear;
// - a negative scale keeps its axis where the handedness allows, else moves to the x axis.
//
// UI nodes carry a RectTransform: their local x and y then follow from the anchors in the
// parent's rectangle, and setting the local position moves the anchored position.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/counted.h"
#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace host {

class Scene;

class Node : public Counted {
  public:
    explicit Node(std::string nodeName = "Node") : name(std::move(nodeName)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() override;

    // A new node, as the last child of `parent` when given.
    static Ref<Node> Create(std::string name = "Node", Node* parent = nullptr);

    std::string name;

    // --- hierarchy
    Node* Parent() const noexcept { return parent_; }
    const std::vector<Ref<Node>>& Children() const noexcept { return children_; }
    std::size_t ChildCount() const noexcept { return children_.size(); }
    Node* Child(std::size_t index) const noexcept {
        return index < children_.size() ? children_[index].Get() : nullptr;
    }
    Node& Root() noexcept;
    // The scene of this node's root; null for a free tree.
    Scene* GetScene() const noexcept;
    bool IsChildOf(const Node& ancestor) const noexcept;  // also true for the node itself

    // Moves this node to the end of `parent`'s children (null: a root of its scene, or out of a
    // free tree a root of the active scene). With `keepWorld` the world placement stays where it
    // can be represented (see above). Refused with a logged error: a parent inside this node's own
    // subtree, and leaving a free tree with no scene to go to while nothing else holds the node.
    bool SetParent(Node* parent, bool keepWorld = true);
    Node& AddChild(Ref<Node> child, bool keepWorld = false);

    // Position among the parent's children (or the scene's roots).
    std::size_t SiblingIndex() const noexcept;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // --- activity
    bool IsActiveSelf() const noexcept { return active_; }
    bool IsActiveInHierarchy() const noexcept;
    void SetActive(bool active);

    // --- placement
    glm::vec3 LocalPosition() const;
    void SetLocalPosition(glm::vec3 position);
    glm::quat LocalRotation() const noexcept { return local_.rotation; }
    void SetLocalRotation(glm::quat rotation) noexcept { local_.rotation = glm::normalize(rotation); }
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 LocalScale() const noexcept { return local_.scale; }
    void SetLocalScale(glm::vec3 scale) noexcept { local_.scale = scale; }
    Placement LocalPlacement() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    // Inverse of WorldMatrix() that maps collapsed axes to zero rather than infinity.
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 WorldPosition() const;
    void SetWorldPosition(glm::vec3 position);
    // The product of the local rotations up the chain.
    glm::quat WorldRotation() const noexcept;
    void SetWorldRotation(glm::quat rotation);
    // The world matrix's axis lengths, signed by the product of the scales up the chain.
    glm::vec3 LossyScale() const;

    glm::vec3 TransformPoint(glm::vec3 point) const;
    glm::vec3 InverseTransformPoint(glm::vec3 point) const;
    glm::vec3 TransformDirection(glm::vec3 direction) const;  // rotation only

    // --- UI rectangles
    std::optional<RectTransform> rect;
    RectTransform& EnsureRect();
    // The node's rectangle around its pivot, in its own space.
    Rect LocalRect() const;
    // The same rectangle in the parent's space.
    Rect RectInParent() const;

    // --- components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        Ref<T> component = MakeRef<T>(std::forward<Args>(args)...);
        T& result = *component;
        Attach(Ref<Component>(std::move(component)));
        return result;
    }
    const std::vector<Ref<Component>>& Components() const noexcept { return components_; }

    // Searches by class or interface (any type a component may derive from). Destroyed nodes and
    // components are skipped. "InChildren" includes this node and searches depth first; it skips
    // inactive nodes unless asked. "InParent" includes this node.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = true) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = true) const;

    // --- search by name
    // A direct child, or with `recursive` the first match depth first (excluding this node).
    Node* FindChild(std::string_view name, bool recursive = false) const;
    // A descendant by a path of child names, "A/B/C". Empty segments find nothing.
    Node* Find(std::string_view path) const;
    // This node's path from its root, "Root/A/B".
    std::string Path() const;

    // Calls OnMessage(message) on every component of this node and its active descendants.
    void BroadcastMessage(std::string_view message);

    // --- destruction
    // Expires the subtree now and frees it at the end of the frame (at once with no app running).
    void Destroy();
    // Tears the subtree down now: OnDisable, OnDestroy, detach.
    void DestroyImmediate();

  private:
    friend class Component;
    friend class Scene;
    friend class SceneManager;

    void Attach(Ref<Component> component);
    void RefreshSubtree();
    void ExpireSubtree();
    void TearDown();
    void Unlink();  // leaves the parent or scene, no callbacks
    void Link(Node* parent, Scene* scene, std::size_t index);
    void MoveTo(Node* parent, Scene* scene, bool keepWorld);
    void PlaceInWorld(const glm::mat4& world, glm::quat worldRotation);
    std::vector<Ref<Node>>* Siblings() const noexcept;
    glm::vec2 PivotInParent() const;
    template <class T, class Visit>
    bool VisitInChildren(bool includeInactive, Visit& visit) const;

    Node* parent_ = nullptr;  // the parent owns this node
    Scene* scene_ = nullptr;  // set on roots of a scene, which owns them
    std::vector<Ref<Node>> children_;
    std::vector<Ref<Component>> components_;
    Placement local_;
    bool active_ = true;
};

// ---- templates

template <class T>
T* Node::GetComponent() const {
    for (const auto& component : components_) {
        if (component->IsExpired()) continue;
        if (auto* match = dynamic_cast<T*>(component.Get())) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (component->IsExpired()) continue;
        if (auto* match = dynamic_cast<T*>(component.Get())) found.push_back(match);
    }
    return found;
}

template <class T, class Visit>
bool Node::VisitInChildren(bool includeInactive, Visit& visit) const {
    if (IsExpired() || (!includeInactive && !IsActiveInHierarchy())) return false;
    for (const auto& component : components_) {
        if (component->IsExpired()) continue;
        if (auto* match = dynamic_cast<T*>(component.Get())) {
            if (visit(match)) return true;
        }
    }
    for (const auto& child : children_) {
        if (child->template VisitInChildren<T>(includeInactive, visit)) return true;
    }
    return false;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    auto visit = [&](T* match) {
        found = match;
        return true;
    };
    VisitInChildren<T>(includeInactive, visit);
    return found;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    auto visit = [&](T* match) {
        found.push_back(match);
        return false;
    };
    VisitInChildren<T>(includeInactive, visit);
    return found;
}

template <class T>
T* Node::GetComponentInParent(bool includeInactive) const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!includeInactive && !node->IsActiveInHierarchy()) continue;
        if (T* match = node->GetComponent<T>()) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> found;
    for (const Node* node = this; node; node = node->parent_) {
        if (!includeInactive && !node->IsActiveInHierarchy()) continue;
        for (T* match : node->GetComponents<T>())
            found.push_back(match);
    }
    return found;
}

template <class T>
T* Component::GetComponent() const {
    return GetNode().GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return GetNode().GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return GetNode().GetComponentInChildren<T>(includeInactive);
}

}  // namespace host
