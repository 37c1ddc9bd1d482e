/*
 * Drives an Animator from a node's frame updates and turns what its clips write into changes of
 * nodes and their components. Setting a controller or enabling the node builds a fresh Animator;
 * Update then advances it and passes this component as the target, so SetFloat and SetSprite are
 * called back from within that call. Controllers loads the shared controller data by name and
 * keeps it.
 */
#include "host/animation/animator_component.h"

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/resources.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace host::animation {

void AnimatorComponent::SetController(std::shared_ptr<const ControllerData> controller) {
    controller_ = std::move(controller);
    animator_ = controller_ ? std::make_unique<Animator>(controller_) : nullptr;
}

bool AnimatorComponent::Play(const std::string& state, float normalizedTime) {
    return animator_ && animator_->Play(state, normalizedTime);
}

void AnimatorComponent::SetTrigger(const std::string& trigger) {
    if (animator_) animator_->SetTrigger(trigger);
}

Task<> AnimatorComponent::WaitForEvent(std::string name) {
    // Without an animator the event cannot come, so the task fails at once rather than leave its
    // awaiter hanging; WaitForEnd has nothing to wait for and reports done instead.
    if (!animator_) return Task<>::FromError(std::make_exception_ptr(Cancelled()));
    return animator_->WaitForEvent(std::move(name));
}

Task<> AnimatorComponent::WaitForEnd() {
    return animator_ ? animator_->WaitForEnd() : Task<>::Done();
}

void AnimatorComponent::OnEnable() {
    // The old Animator is destroyed here, so its triggers and time are lost and a pointer taken
    // earlier from GetAnimator is stale.
    if (controller_) animator_ = std::make_unique<Animator>(controller_);
}

void AnimatorComponent::Update() {
    if (!animator_) return;
    const auto& time = App::Get().Time();
    animator_->Update(static_cast<float>(unscaledTime ? time.unscaledDeltaTime : time.deltaTime), this);
}

Node* AnimatorComponent::Target(const std::string& path) {
    return path.empty() ? &GetNode() : GetNode().Find(path);
}

void AnimatorComponent::SetFloat(const std::string& path, const std::string& property, float value) {
    Node* node = Target(path);
    if (!node) return;
    // Replaces one axis of a copy, so that separate curves can drive x and y without disturbing
    // each other.
    auto set = [&](glm::vec3 v, int axis) {
        v[axis] = value;
        return v;
    };
    if (property.size() == 10 && property.rfind("position.", 0) == 0) {
        const int axis = property[9] - 'x';
        // A node with a rect takes x and y as its anchored position; z still goes to the local
        // position.
        if (node->rect && axis < 2) {
            node->rect->anchoredPosition[axis] = value;
        } else if (axis >= 0 && axis < 3) {
            node->SetLocalPosition(set(node->LocalPosition(), axis));
        }
    } else if (property.size() == 7 && property.rfind("scale.", 0) == 0) {
        const int axis = property[6] - 'x';
        if (axis >= 0 && axis < 3) node->SetLocalScale(set(node->LocalScale(), axis));
    } else if (property == "rotation.z") {
        glm::vec3 angles = node->LocalEulerAngles();
        angles.z = value;
        node->SetLocalEulerAngles(angles);
    } else if (property == "alpha") {
        for (auto* fade : node->GetComponents<Fadable>())
            fade->SetAlpha(value);
    } else if (property == "active") {
        // Curves yield floats, so 0.5 or more counts as on.
        node->SetActive(value >= 0.5f);
    }
}

void AnimatorComponent::SetSprite(const std::string& path, const std::string& sprite) {
    Node* node = Target(path);
    if (!node || !sprites) return;
    const render::Sprite* found = sprites->Find(sprite);
    if (!found) return;
    if (auto* renderer = node->GetComponent<render::SpriteRenderer>()) renderer->sprite = found;
    if (auto* image = node->GetComponent<render::UiImage>()) image->sprite = found;
}

std::shared_ptr<const ControllerData> Controllers::Get(const std::string& name, std::string* error) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    auto text = Resources().LoadText("animators/" + name);
    if (!text) {
        if (error) *error = "no animator \"" + name + "\"";
        return nullptr;
    }
    auto data = std::make_shared<ControllerData>();
    std::string why;
    if (!ParseController(*text, *data, &why)) {
        if (error) *error = "animator \"" + name + "\": " + why;
        return nullptr;
    }
    // Only a successful parse is kept, so a name that failed is read again on the next call.
    loaded_.emplace(name, data);
    return data;
}

}  // namespace host::animation
