/*
 * Keeps the scene tree: parents own their children and components through Refs, while the links
 * back up are plain pointers that must be cleared whenever an owner lets go. Moves go through
 * Unlink and Link, and a change of effective activity then runs down the subtree as
 * Component::Refresh calls. Placement is computed on demand by walking up the parents, with UI
 * rectangles supplying x and y from their anchors. Destruction first expires the whole subtree and
 * later tears it down. Hooks can change the tree in the middle of a walk, so walks that run them
 * work on copied lists.
 */
#include "host/scene/node.h"

#include <algorithm>
#include <cmath>

#include "host/core/log.h"
#include "host/scene/scene.h"

namespace host {

namespace {

// Lists parents before their children. The Refs keep every listed node alive while teardown
// empties the lists that owned it.
void CollectSubtree(Node& node, std::vector<Ref<Node>>& out) {
    out.push_back(RefOf(node));
    for (const auto& child : node.Children())
        CollectSubtree(*child, out);
}

}  // namespace

Node::~Node() {
    // Dropped without Destroy (a free tree let go, or the app ending): end quietly, since calling
    // out from a destructor could hand out a reference to a dying object.
    for (auto& component : components_) {
        component->Untrack();
        component->Expire();
        component->tasks_.Close();
        component->OnDropped();
        component->node_ = nullptr;
    }
    // A child held elsewhere outlives this node and becomes a free root.
    for (auto& child : children_)
        child->parent_ = nullptr;
}

Ref<Node> Node::Create(std::string name, Node* parent) {
    auto node = MakeRef<Node>(std::move(name));
    // Without a parent the node joins no scene, and the returned Ref is its only owner.
    if (parent) node->Link(parent, nullptr, parent->children_.size());
    return node;
}

// ---- hierarchy

Node& Node::Root() noexcept {
    Node* node = this;
    while (node->parent_)
        node = node->parent_;
    return *node;
}

// Only a root carries scene_, since Link clears it on a node with a parent; hence the walk to the
// top.
Scene* Node::GetScene() const noexcept {
    const Node* node = this;
    while (node->parent_)
        node = node->parent_;
    return node->scene_;
}

// A node counts as a child of itself, which is how SetParent also refuses to put a node under
// itself.
bool Node::IsChildOf(const Node& ancestor) const noexcept {
    for (const Node* node = this; node; node = node->parent_) {
        if (node == &ancestor) return true;
    }
    return false;
}

// Null for a free root, which no list owns.
std::vector<Ref<Node>>* Node::Siblings() const noexcept {
    if (parent_) return &parent_->children_;
    if (scene_) return &scene_->roots_;
    return nullptr;
}

// The caller must hold a Ref, as MoveTo and TearDown do: the erased entry may be the last other
// owner, and fields are written after it goes.
void Node::Unlink() {
    if (auto* siblings = Siblings()) {
        Ref<Node> keep(this);
        auto it = std::find(siblings->begin(), siblings->end(), this);
        if (it != siblings->end()) siblings->erase(it);
    }
    parent_ = nullptr;
    scene_ = nullptr;
}

void Node::Link(Node* parent, Scene* scene, std::size_t index) {
    parent_ = parent;
    scene_ = parent ? nullptr : scene;
    if (auto* siblings = Siblings()) {
        // An index past the end appends.
        index = std::min(index, siblings->size());
        siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(index), RefOf(*this));
    }
    if (parent && parent->IsExpired()) ExpireSubtree();  // it goes with the subtree it joined
}

void Node::MoveTo(Node* parent, Scene* scene, bool keepWorld) {
    Ref<Node> keep(this);
    // The world values must be read before Unlink, while the old parents still contribute to them.
    const glm::mat4 world = keepWorld ? WorldMatrix() : glm::mat4(1.0f);
    const glm::quat worldRotation = keepWorld ? WorldRotation() : glm::quat();
    const bool wasActive = IsActiveInHierarchy();
    Unlink();
    Link(parent, scene, parent ? parent->children_.size() : scene ? scene->roots_.size() : 0);
    if (keepWorld) PlaceInWorld(world, worldRotation);
    // Moving between two active places, or two inactive ones, fires no hooks.
    if (wasActive != IsActiveInHierarchy()) RefreshSubtree();
}

bool Node::SetParent(Node* parent, bool keepWorld) {
    if (parent == parent_) return true;
    if (parent && parent->IsChildOf(*this)) {
        LogError("Scene", "cannot move '{}' under '{}', which is inside it", name, parent->name);
        return false;
    }
    // Leaving the parent keeps the node in its scene, as a root; out of a free tree it goes to the
    // active scene. With neither, only a node that someone else holds may become a free root.
    Scene* scene = parent ? nullptr : GetScene();
    if (!parent && !scene) {
        if (auto* manager = SceneManager::Current()) scene = manager->ActiveScene();
    }
    // A count of one means that only the parent's list holds the node, so unlinking would free it.
    if (!parent && !scene && parent_ && RefCount() <= 1) {
        LogError("Scene", "'{}' would have no owner as a free root: hold a Ref to it first", name);
        return false;
    }
    MoveTo(parent, scene, keepWorld);
    return true;
}

Node& Node::AddChild(Ref<Node> child, bool keepWorld) {
    // A refused move leaves the child where it was, and it is still returned.
    child->SetParent(this, keepWorld);
    return *child;
}

std::size_t Node::SiblingIndex() const noexcept {
    if (auto* siblings = Siblings()) {
        auto it = std::find(siblings->begin(), siblings->end(), this);
        return static_cast<std::size_t>(it - siblings->begin());
    }
    return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
    auto* siblings = Siblings();
    if (!siblings || siblings->empty()) return;
    const std::size_t from = SiblingIndex();
    index = std::min(index, siblings->size() - 1);
    if (from == index) return;
    auto begin = siblings->begin();
    if (from < index) {
        // Moving 1 to 3 turns A B C D into A C D B: the nodes between shift down by one.
        std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from) + 1,
                    begin + static_cast<std::ptrdiff_t>(index) + 1);
    } else {
        // Moving 3 to 1 turns A B C D into A D B C.
        std::rotate(begin + static_cast<std::ptrdiff_t>(index), begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from) + 1);
    }
}

void Node::SetAsLastSibling() {
    // The size is one past the last index; SetSiblingIndex clamps it.
    if (auto* siblings = Siblings()) SetSiblingIndex(siblings->size());
}

// ---- activity

bool Node::IsActiveInHierarchy() const noexcept {
    const Node* node = this;
    for (;; node = node->parent_) {
        if (!node->active_) return false;
        if (!node->parent_) break;
    }
    // A free tree needs only its own flags; a tree in a scene also waits for the scene's
    // activation.
    return !node->scene_ || node->scene_->IsActivated();
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    const bool wasActive = IsActiveInHierarchy();
    active_ = active;
    // Under an inactive ancestor the flag changes without any hook, and takes effect once the
    // ancestor is activated.
    if (wasActive != IsActiveInHierarchy()) RefreshSubtree();
}

void Node::RefreshSubtree() {
    Ref<Node> keep(this);
    const std::vector<Ref<Component>> components = components_;
    for (const auto& component : components) {
        // An earlier hook may have detached this component or moved it out of the copied list's
        // node.
        if (component->node_ == this) component->Refresh();
    }
    // Copied only after the component hooks, so children those hooks added are refreshed too.
    const std::vector<Ref<Node>> children = children_;
    for (const auto& child : children) {
        if (child->parent_ == this) child->RefreshSubtree();
    }
}

// ---- placement

glm::vec2 Node::PivotInParent() const {
    // Needs rect to be set. In one dimension, a parent spanning -100 to 100 with anchors 0 and 1
    // gives low -100 and high 100; pivot 0.5 lands on 0, and an anchoredPosition of 10 moves it to
    // 10.
    const Rect parentRect = parent_ && parent_->rect ? parent_->LocalRect() : Rect{};
    const glm::vec2 low = parentRect.min + parentRect.size * rect->anchorMin;
    const glm::vec2 high = parentRect.min + parentRect.size * rect->anchorMax;
    return low + (high - low) * rect->pivot + rect->anchoredPosition;
}

glm::vec3 Node::LocalPosition() const {
    if (!rect) return local_.position;
    return glm::vec3(PivotInParent(), local_.position.z);
}

void Node::SetLocalPosition(glm::vec3 position) {
    // Shifts by the difference, so anchors and pivot stay as they are: with the pivot at 10 and
    // anchoredPosition 4, asking for 25 gives 4 + 15 = 19.
    if (rect) rect->anchoredPosition += glm::vec2(position) - PivotInParent();
    local_.position = position;
}

glm::vec3 Node::LocalEulerAngles() const {
    // Rotations apply z, then x, then y.
    const glm::mat3 m = glm::mat3_cast(local_.rotation);
    // Rounding can push the value just past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    if (std::fabs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told
        // apart, so y takes the whole turn. Angles (90, 30, 10) read back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return glm::degrees(glm::vec3(x, y, z));
}

void Node::SetLocalEulerAngles(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // The rightmost factor applies first, matching the order that LocalEulerAngles takes apart.
    local_.rotation =
        glm::normalize(glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                       glm::angleAxis(r.z, glm::vec3(0, 0, 1)));
}

Placement Node::LocalPlacement() const {
    Placement placement = local_;
    // With a rect, the stored x and y can be out of date, for example after the parent was
    // resized.
    placement.position = LocalPosition();
    return placement;
}

glm::mat4 Node::LocalMatrix() const {
    return LocalPlacement().Matrix();
}

glm::mat4 Node::WorldMatrix() const {
    return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Node::WorldToLocalMatrix() const {
    const glm::mat4 inverse = LocalPlacement().InverseMatrix();
    // The inverse of parent * local is inverse(local) * inverse(parent), hence the reversed order.
    return parent_ ? inverse * parent_->WorldToLocalMatrix() : inverse;
}

glm::vec3 Node::WorldPosition() const {
    return glm::vec3(WorldMatrix()[3]);
}

void Node::SetWorldPosition(glm::vec3 position) {
    if (!parent_) {
        SetLocalPosition(position);
        return;
    }
    const glm::mat4 parentWorld = parent_->WorldMatrix();
    if (!IsInvertible(parentWorld)) return;  // no local position reaches it
    SetLocalPosition(glm::vec3(glm::inverse(parentWorld) * glm::vec4(position, 1.0f)));
}

glm::quat Node::WorldRotation() const noexcept {
    return parent_ ? parent_->WorldRotation() * local_.rotation : local_.rotation;
}

void Node::SetWorldRotation(glm::quat rotation) {
    // Under a parent turned 30 degrees about z, a world turn of 90 about z is stored as 60.
    local_.rotation = glm::normalize(parent_ ? glm::inverse(parent_->WorldRotation()) * rotation : rotation);
}

glm::vec3 Node::LossyScale() const {
    const glm::mat4 world = WorldMatrix();
    // Column lengths lose the sign, so it is multiplied up the chain: x scales of -2 and 3 give
    // length 6 and sign -1, so -6. A zero scale counts as sign 1.
    glm::vec3 sign(1.0f);
    for (const Node* node = this; node; node = node->parent_)
        sign *= glm::sign(node->local_.scale) + glm::vec3(glm::equal(node->local_.scale, glm::vec3(0.0f)));
    return glm::vec3(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                     glm::length(glm::vec3(world[2]))) *
           sign;
}

glm::vec3 Node::TransformPoint(glm::vec3 point) const {
    return glm::vec3(WorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Node::InverseTransformPoint(glm::vec3 point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Node::TransformDirection(glm::vec3 direction) const {
    // Position and scale play no part, unlike in TransformPoint.
    return WorldRotation() * direction;
}

void Node::PlaceInWorld(const glm::mat4& world, glm::quat worldRotation) {
    const glm::mat4 parentWorld = parent_ ? parent_->WorldMatrix() : glm::mat4(1.0f);
    if (!IsInvertible(parentWorld)) return;  // keep the local values
    const glm::quat fallback =
        parent_ ? glm::inverse(parent_->WorldRotation()) * worldRotation : worldRotation;
    Placement placement;
    Decompose(glm::inverse(parentWorld) * world, local_.scale, fallback, placement);
    local_.rotation = placement.rotation;
    local_.scale = placement.scale;
    // Goes through the setter so that a rect's anchoredPosition is solved against the new parent.
    SetLocalPosition(placement.position);
}

// ---- UI rectangles

RectTransform& Node::EnsureRect() {
    if (!rect) {
        // Once the rect exists, LocalPosition takes x and y from the anchors, so the old position
        // is saved first.
        const glm::vec3 position = local_.position;
        rect.emplace();
        SetLocalPosition(position);  // keeps the node where it was
    }
    return *rect;
}

Rect Node::LocalRect() const {
    if (!rect) return Rect{};
    const glm::vec2 parentSize = parent_ && parent_->rect ? parent_->LocalRect().size : glm::vec2(0.0f);
    // For a parent 200 wide, anchors 0.25 and 0.75 with sizeDelta 20 give 0.5 * 200 + 20 = 120.
    // With pivot 0.5 the rect then starts at -60, as the pivot is its origin.
    const glm::vec2 size = (rect->anchorMax - rect->anchorMin) * parentSize + rect->sizeDelta;
    return Rect{-rect->pivot * size, size};
}

Rect Node::RectInParent() const {
    const Rect local = LocalRect();
    // Only shifted by the position; the node's own rotation and scale are not applied.
    return Rect{glm::vec2(LocalPosition()) + local.min, local.size};
}

// ---- components

void Node::Attach(Ref<Component> component) {
    component->node_ = this;
    components_.push_back(component);
    // A component added to a destroyed node expires at once and never wakes, as Refresh is not
    // reached.
    if (IsExpired()) {
        component->Expire();
        return;
    }
    component->Refresh();
}

// ---- search

Node* Node::FindChild(std::string_view childName, bool recursive) const {
    for (const auto& child : children_) {
        if (child->IsExpired()) continue;
        if (child->name == childName) return child.Get();
        if (recursive) {
            // Depth first: a match deep inside one child wins over a later sibling of that child.
            if (Node* found = child->FindChild(childName, true)) return found;
        }
    }
    return nullptr;
}

Node* Node::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* node = this;
    while (node) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // A leading, doubled or trailing slash leaves an empty segment, so "Menu/" finds nothing.
        if (segment.empty()) return nullptr;
        node = node->FindChild(segment);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(node);
}

std::string Node::Path() const {
    std::string path = name;
    // Begins with the root's name, whereas Find begins below its node: "Root/Menu/Play" is found
    // from the root as "Menu/Play".
    for (const Node* node = parent_; node; node = node->parent_)
        path = node->name + "/" + path;
    return path;
}

void Node::BroadcastMessage(std::string_view message) {
    if (IsExpired() || !IsActiveInHierarchy()) return;
    Ref<Node> keep(this);
    const std::vector<Ref<Component>> components = components_;
    for (const auto& component : components) {
        // A receiver earlier in the list may have destroyed or detached this one.
        if (component->IsExpired() || component->node_ != this) continue;
        try {
            component->OnMessage(message);
        } catch (const std::exception& e) {
            LogError("Scene", "message '{}' to '{}' failed: {}", message, name, e.what());
        }
    }
    const std::vector<Ref<Node>> children = children_;
    for (const auto& child : children) {
        if (child->parent_ == this) child->BroadcastMessage(message);
    }
}

// ---- destruction

void Node::ExpireSubtree() {
    // Runs no lifecycle hooks; it turns handles false and stops routines throughout the subtree
    // ahead of the teardown.
    Expire();
    for (auto& component : components_) {
        component->Expire();
        component->tasks_.Close();
    }
    for (auto& child : children_)
        child->ExpireSubtree();
}

void Node::Destroy() {
    if (IsExpired()) return;
    ExpireSubtree();
    if (auto* manager = SceneManager::Current()) {
        manager->QueueDestroy(RefOf(*this));
    } else {
        TearDown();
    }
}

void Node::DestroyImmediate() {
    // A node already waiting in the destroy queue can still be torn down here. A later TearDown
    // finds its lists empty and has nothing left to run.
    if (!IsExpired()) ExpireSubtree();
    TearDown();
}

void Node::TearDown() {
    Ref<Node> keep(this);
    std::vector<Ref<Node>> nodes;
    CollectSubtree(*this, nodes);
    // Two passes, so that the live components collected here get OnDisable before the first
    // OnDestroy, when their neighbours are still intact.
    for (const auto& node : nodes) {
        const std::vector<Ref<Component>> components = node->components_;
        for (const auto& component : components)
            component->TearDown(false);
    }
    for (const auto& node : nodes) {
        const std::vector<Ref<Component>> components = node->components_;
        for (const auto& component : components)
            component->TearDown(true);
    }
    // Comes after the hooks, which can therefore still reach the parent and the scene.
    Unlink();
    for (const auto& node : nodes) {
        for (auto& component : node->components_) {
            component->tasks_.Close();
            component->OnDropped();
            // From here GetNode throws for whoever still holds the component.
            component->node_ = nullptr;
        }
        node->components_.clear();
        // Children held elsewhere must not keep a pointer to a parent that no longer lists them.
        for (auto& child : node->children_)
            child->parent_ = nullptr;
        node->children_.clear();
    }
}

}  // namespace host
