#pragma once
// Prefabs: node trees written in XML under content/prefabs, with their components and settings.
//
//   <prefab>
//     <node name="Popup" anchorMin="0,0" anchorMax="1,1">
//       <UiImage sprite="panel" type="sliced"/>
//       <node name="Title" anchoredPosition="0,300" size="500,90">
//         <Label text="Level Cleared!" size="56" colour="#fff"/>
//       </node>
//       <include prefab="widgets/button_green" name="Continue" anchoredPosition="0,-300"
//                Label.text="Continue"/>
//       <ClearPopup title="Title" onContinue="Continue"/>
//     </node>
//   </prefab>
//
// A component element sets its fields by name; a field that names a node ("Title") binds to that
// node, or to the component of the field's type on it, found by path from the prefab's root.
// A node with any of "anchors", "anchorMin", "anchorMax", "pivot", "anchoredPosition" or "size"
// is laid out in its parent's rectangle: unwritten, its anchored position is 0, so it stands where
// its anchors put it whatever its parent's pivot; a "position" is an offset from the parent's pivot.
// A Button's onClick names an action of a component above it. An include places another prefab
// and may override its root's node attributes and, as "Tag.field", the fields of the first such
// component in it (breadth first, the root first). An
// unknown tag, field, sprite, node or action is an error with the file and line.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/render/sprite.h"
#include "host/scene/node.h"

namespace host::prefab {

class Binder;

// One attribute while a component is being set up.
class Attribute {
  public:
    Attribute(std::string_view name, std::string_view value, Binder& binder, Node& node, int line)
        : name_(name), value_(value), binder_(binder), node_(node), line_(line) {}

    std::string_view Name() const noexcept { return name_; }
    std::string_view Text() const noexcept { return value_; }
    bool Bool() const;
    int Int() const;
    float Float() const;
    glm::vec2 Vec2() const;
    glm::vec3 Vec3() const;
    glm::vec4 Vec4() const;
    render::Rgba Colour() const;
    const render::Sprite* Sprite() const;  // null for an empty value; an unknown name is an error
    // One of the named values.
    template <class E>
    E Enum(std::initializer_list<std::pair<std::string_view, E>> values) const {
        for (const auto& [name, value] : values) {
            if (name == value_) return value;
        }
        Fail("is not one of the allowed values");
        return values.begin()->second;
    }
    // Resolves the value as a node path once the whole prefab is built.
    void BindNode(std::function<void(Node&)> bind) const;
    // Resolves the value as an action of a component on this node or above it.
    void BindAction(std::function<void(std::function<void()>)> bind) const;
    void Fail(const std::string& why) const;

  private:
    std::string name_;  // copies: bindings run after the XML text is gone
    std::string value_;
    Binder& binder_;
    Node& node_;
    int line_;
};

struct ComponentType {
    using Add = std::function<Component&(Node&)>;
    using Setter = std::function<void(Component&, const Attribute&)>;
    using Action = std::function<void(Component&)>;
    std::string tag;
    Add add;
    std::map<std::string, Setter, std::less<>> fields;
    std::map<std::string, Action, std::less<>> actions;
    std::function<bool(const Component&)> isType;
};

// Tags and their field tables, filled by one registration function per library.
class Registry {
  public:
    template <class C>
    class Builder {
      public:
        explicit Builder(ComponentType& type) : type_(type) {}
        Builder& Field(std::string name, std::function<void(C&, const Attribute&)> set) {
            type_.fields[std::move(name)] = [set](Component& component, const Attribute& attribute) {
                set(static_cast<C&>(component), attribute);
            };
            return *this;
        }
        // A field that binds a Handle to the component of type T on the named node.
        template <class T>
        Builder& Reference(std::string name, Handle<T> C::* member) {
            return Field(std::move(name), [member](C& component, const Attribute& attribute) {
                Handle<C> self(&component);
                const std::string field(attribute.Name());
                attribute.BindNode([self, member, attribute](Node& node) {
                    if (!self) return;
                    if constexpr (std::is_same_v<T, Node>) {
                        (*self).*member = &node;
                    } else if (T* found = node.GetComponent<T>()) {
                        (*self).*member = found;
                    } else {
                        attribute.Fail("names a node without the component it needs");
                    }
                });
            });
        }
        Builder& Action(std::string name, std::function<void(C&)> run) {
            type_.actions[std::move(name)] = [run](Component& component) { run(static_cast<C&>(component)); };
            return *this;
        }

      private:
        ComponentType& type_;
    };

    template <class C>
    Builder<C> Add(std::string tag) {
        ComponentType& type = types_[tag];
        type.tag = tag;
        type.add = [](Node& node) -> Component& { return node.AddComponent<C>(); };
        type.isType = [](const Component& component) {
            return dynamic_cast<const C*>(&component) != nullptr;
        };
        return Builder<C>(type);
    }
    // Fields and actions of a base class, shared by the tags of its subclasses.
    template <class Base, class C>
    void Inherit(const std::string& baseTag, const std::string& tag) {
        auto& base = types_.at(baseTag);
        auto& type = types_.at(tag);
        for (const auto& [name, setter] : base.fields)
            type.fields.emplace(name, setter);
        for (const auto& [name, action] : base.actions)
            type.actions.emplace(name, action);
    }

    const ComponentType* Find(std::string_view tag) const;
    // The registered type of a live component, for action look-ups.
    const ComponentType* TypeOf(const Component& component) const;

  private:
    std::map<std::string, ComponentType, std::less<>> types_;
};

// Registers the host's own components: drawing, text, input and controls.
void RegisterHostComponents(Registry& registry);

struct PrefabError {
    std::string file;
    int line = 0;
    std::string message;
    std::string ToString() const;
};

// Where prefabs come from, and what built them. A service of the app.
class PrefabLibrary {
  public:
    PrefabLibrary();
    ~PrefabLibrary();

    Registry& GetRegistry() noexcept { return registry_; }
    render::SpriteLibrary& Sprites() noexcept { return *sprites_; }
    // The folder of prefab files; default: "prefabs" under the content root.
    void SetFolder(std::string folder);
    const std::string& Folder() const noexcept { return folder_; }

    // A new instance of the named prefab ("widgets/button_green"), under `parent` when given.
    // With errors it answers null and `errors` says what and where.
    Ref<Node> Instantiate(std::string_view name, Node* parent = nullptr,
                          std::vector<PrefabError>* errors = nullptr);
    // Builds a prefab from XML text, for tests and tools.
    Ref<Node> InstantiateText(std::string_view text, std::string_view file, Node* parent = nullptr,
                              std::vector<PrefabError>* errors = nullptr);
    // Serves `text` as the prefab `name` from now on, in place of a file of that name: for tests
    // and tools that make prefabs of their own.
    void AddText(std::string name, std::string text);
    // The names of every prefab in the folder.
    std::vector<std::string> List() const;
    // Whether a prefab of that name can be instantiated: served as text or a file in the folder.
    bool Contains(std::string_view name) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    Registry registry_;
    render::SpriteLibrary* sprites_;  // the app's
    std::string folder_;
};

// Holds the action connections of a prefab instance's buttons, on each button's node.
class Bindings : public Component {
  public:
    Subscriptions subscriptions;
};

}  // namespace host::prefab
