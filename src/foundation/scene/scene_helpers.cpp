/*
 * Changes single components of a node's local placement by reading the current value and writing
 * back the rest unchanged. It also builds node paths and short type names, the latter serving as
 * keys on the WhiteBoard, where nodes are looked up.
 */
#include "foundation/scene/scene_helpers.h"

#include "foundation/scene/singleton_component.h"
#include "host/core/app.h"

namespace foundation {

void SetLocalPositionXY(host::Node& node, float x, float y) {
    auto position = node.LocalPosition();
    node.SetLocalPosition({x, y, position.z});
}
void SetLocalPositionX(host::Node& node, float x) {
    auto position = node.LocalPosition();
    node.SetLocalPosition({x, position.y, position.z});
}
void SetLocalPositionY(host::Node& node, float y) {
    auto position = node.LocalPosition();
    node.SetLocalPosition({position.x, y, position.z});
}
void SetLocalPositionZ(host::Node& node, float z) {
    auto position = node.LocalPosition();
    node.SetLocalPosition({position.x, position.y, z});
}
void AddLocalPositionX(host::Node& node, float x) {
    SetLocalPositionX(node, node.LocalPosition().x + x);
}
void AddLocalPositionY(host::Node& node, float y) {
    SetLocalPositionY(node, node.LocalPosition().y + y);
}
void AddLocalPositionZ(host::Node& node, float z) {
    SetLocalPositionZ(node, node.LocalPosition().z + z);
}
void SetLocalScaleXY(host::Node& node, float x, float y) {
    node.SetLocalScale({x, y, node.LocalScale().z});
}

// Climbs to the root by recursion and joins the names on the way back; siblings of the same name
// give the same path.
std::string GetFullName(const host::Node& node) {
    return node.Parent() ? GetFullName(*node.Parent()) + "/" + node.name : node.name;
}

void SetDefault(host::Node& node) {
    node.SetLocalPosition({0, 0, 0});
    node.SetLocalScale({1, 1, 1});
    // glm takes w first, so this is the identity rotation.
    node.SetLocalRotation(glm::quat(1, 0, 0, 0));
}

WhiteBoard& WhiteBoard::Instance() {
    return host::App::Get().Service<WhiteBoard>();
}

// Null both for an unknown key and for a node that is gone; Has tells the two apart.
host::Node* WhiteBoard::Read(const std::string& key) const {
    const auto it = boards_.find(key);
    return it == boards_.end() ? nullptr : it->second.Get();
}

std::string SimpleTypeName(const std::type_info& type) {
    std::string name = TypeName(type);
    // Template arguments are cut first, because they may contain "::" themselves:
    // "a::Box<b::Item>" becomes "a::Box" and then "Box".
    if (const auto template_start = name.find('<'); template_start != std::string::npos)
        name.resize(template_start);
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace foundation
