#pragma once
// Lets a tree go as the app's end does, without Destroy, so that its components hear only
// OnDropped, and names every component of it that something still holds afterwards. A routine
// of a component's own task scope holds the component: one left waiting there keeps it alive
// for good unless OnDropped closes that scope.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/scene/node.h"

namespace test {

inline std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : type.name();
}

// `root` must be the last link to its tree; the answer is empty when every component was freed.
inline std::vector<std::string> HeldAfterLetGo(host::Ref<host::Node> root) {
    std::vector<host::Ref<host::Component>> components;
    for (host::Component* component : root->GetComponentsInChildren<host::Component>(true))
        components.push_back(host::RefOf(component));
    std::vector<std::string> held;
    if (root->RefCount() != 1) held.push_back("the root node itself");
    root = nullptr;
    // Only the links taken above are left on a component nothing else holds.
    for (const auto& component : components) {
        const host::Component& object = *component;
        if (object.RefCount() > 1) held.push_back(TypeName(typeid(object)));
    }
    return held;
}

}  // namespace test
