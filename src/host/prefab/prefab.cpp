/*
 * Turns prefab XML into live node trees and serves the XML text from a folder or from memory. An
 * instance is built in two passes that share one Binder: the Builder walks the XML, creating nodes
 * and components and applying attributes in written order, then Finish runs the bindings queued
 * meanwhile, since a name may refer to a node further down the file. Errors are gathered instead
 * of stopping the build, so one run can report several. A single error is enough for Finish to
 * destroy the tree and answer null. Sources are cached by name and included prefabs go through the
 * same Builder and Binder, so their bindings resolve against the outermost root.
 */
#include "host/prefab/prefab.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_set>

#include "host/core/app.h"
#include "host/core/resources.h"
#include "host/text/text_layout.h"

namespace host::prefab {

std::string PrefabError::ToString() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

// Collects errors and deferred bindings while one prefab instance is built.
class Binder {
  public:
    // A document's text with the label that errors show. The text is kept whole after parsing
    // because line numbers are worked out from it on demand.
    struct Source {
        std::string file;
        std::string text;
        int LineOf(std::ptrdiff_t offset) const {
            if (offset < 0) return 0;
            return 1 + static_cast<int>(std::count(
                           text.begin(),
                           text.begin() +
                               std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size())),
                           '\n'));
        }
    };

    // Must outlive the binder, as do the sources below: both are borrowed.
    PrefabLibrary& library;
    std::vector<PrefabError> errors;
    // Node and action look-ups put off until the tree is complete. They hold a reference to this
    // binder, so they have to run before it goes out of scope.
    std::vector<std::function<void()>> deferred;
    std::vector<const Source*> sources;  // the include chain
    // Stays null while the XML is walked; Finish sets it just before the bindings that read it.
    Node* root = nullptr;

    explicit Binder(PrefabLibrary& owner) : library(owner) {}
    // Charges the error to the innermost open document, so a mistake inside an included prefab is
    // reported with that prefab's file and not the one including it.
    void Error(int line, std::string message) {
        errors.push_back({sources.empty() ? "?" : sources.back()->file, line, std::move(message)});
    }
};

// ---- attributes

namespace {

// Reads exactly count numbers separated by spaces or commas. Text left over is a failure: "1,2,3"
// read with a count of 2 stops at the second comma and answers false, which is how Vec3 tells two
// numbers from three. On failure out may already hold the numbers read so far.
bool ParseFloats(std::string_view text, float* out, int count) {
    int found = 0;
    std::size_t at = 0;
    while (found < count) {
        while (at < text.size() && (text[at] == ' ' || text[at] == ','))
            ++at;
        if (at >= text.size()) break;
        auto result = std::from_chars(text.data() + at, text.data() + text.size(), out[found]);
        // An empty value never gets here: the loop breaks first and the count check below fails
        // it.
        if (result.ec != std::errc()) return false;
        at = static_cast<std::size_t>(result.ptr - text.data());
        ++found;
    }
    // Trailing spaces are forgiven but a trailing comma is not.
    while (at < text.size() && text[at] == ' ')
        ++at;
    return found == count && at == text.size();
}

}  // namespace

// Records the error and returns, so the readers below must still hand back a value. That value
// reaches the setter but not the finished prefab, because Finish throws away a tree with errors.
void Attribute::Fail(const std::string& why) const {
    binder_.Error(line_, "\"" + name_ + "=" + value_ + "\" " + why);
}

bool Attribute::Bool() const {
    if (value_ == "true" || value_ == "1") return true;
    if (value_ == "false" || value_ == "0") return false;
    Fail("is not true or false");
    return false;
}

int Attribute::Int() const {
    int value = 0;
    // from_chars stops at the first character that doesn't fit, so the end pointer has to be
    // checked too: "12.5" parses as 12 without an error code but leaves ".5" unread. A number too
    // large for an int sets the error code and leaves value at 0.
    auto result = std::from_chars(value_.data(), value_.data() + value_.size(), value);
    if (result.ec != std::errc() || result.ptr != value_.data() + value_.size())
        Fail("is not a whole number");
    return value;
}

float Attribute::Float() const {
    float value = 0;
    if (!ParseFloats(value_, &value, 1)) Fail("is not a number");
    return value;
}

glm::vec2 Attribute::Vec2() const {
    float v[2] = {0, 0};
    if (!ParseFloats(value_, v, 2)) Fail("is not two numbers");
    return {v[0], v[1]};
}

glm::vec3 Attribute::Vec3() const {
    float v[3] = {0, 0, 0};
    // Three numbers are tried first, then two with z as 0: "4,5" gives (4, 5, 0). The second
    // attempt overwrites what the first left in v.
    if (ParseFloats(value_, v, 3)) return {v[0], v[1], v[2]};
    if (ParseFloats(value_, v, 2)) return {v[0], v[1], 0};
    Fail("is not two or three numbers");
    return {0, 0, 0};
}

glm::vec4 Attribute::Vec4() const {
    float v[4] = {0, 0, 0, 0};
    if (!ParseFloats(value_, v, 4)) Fail("is not four numbers");
    return {v[0], v[1], v[2], v[3]};
}

render::Rgba Attribute::Colour() const {
    render::Rgba colour{255, 255, 255, 255};
    if (!text::ParseColour(value_, colour)) Fail("is not a colour");
    return colour;
}

const render::Sprite* Attribute::Sprite() const {
    // An empty value is a deliberate "no sprite" and is not reported, unlike a name the library
    // doesn't have.
    if (value_.empty()) return nullptr;
    const auto* sprite = binder_.library.Sprites().Find(value_);
    if (!sprite) Fail("names no sprite");
    return sprite;
}

// Queues the look-up instead of doing it now, because the node named may not have been created
// yet. bind is called at most once, and not at all when nothing is found.
void Attribute::BindNode(std::function<void(Node&)> bind) const {
    Binder& binder = binder_;
    const std::string path(value_);
    // The attribute passed to a setter is a temporary, so the closure keeps its own copy for the
    // node, the text and the line of a later error.
    const Attribute self = *this;
    binder.deferred.push_back([&binder, path, bind, self] {
        Node* root = binder.root;
        // "." is the node the attribute is written on and "./Title" searches from that node. Other
        // paths start at the outermost root, even when the field stands in an included prefab, so
        // a prefab meant for inclusion can use "./" to stay within its own part of the tree.
        Node* found = path == "."                ? &self.node_
                      : path.rfind("./", 0) == 0 ? self.node_.Find(path.substr(2))
                                                 : nullptr;
        // The root is compared by name first because its own look-ups are asked for nodes beneath
        // it. A "./" path that found nothing also falls through to these two steps.
        if (!found && root) found = root->name == path ? root : root->Find(path);
        if (!found && root) found = root->FindChild(path, true);
        if (!found) {
            self.Fail("names no node of the prefab");
            return;
        }
        bind(*found);
    });
}

// Finds the nearest component offering the named action, starting at the attribute's own node and
// climbing through the parents. The climb doesn't stop at the prefab's root, so an instance placed
// under a parent can reach actions of components above it.
void Attribute::BindAction(std::function<void(std::function<void()>)> bind) const {
    Binder& binder = binder_;
    const std::string action(value_);
    const Attribute self = *this;
    binder.deferred.push_back([&binder, action, bind, self] {
        for (Node* node = &self.node_; node; node = node->Parent()) {
            for (const auto& component : node->Components()) {
                const ComponentType* type = binder.library.GetRegistry().TypeOf(*component);
                // A component whose class was never registered has no action table and is passed
                // over.
                if (!type) continue;
                auto found = type->actions.find(action);
                if (found == type->actions.end()) continue;
                // The callable given to bind may outlive the component, so it holds a handle and
                // looks the component up at each call; once the component is gone the call does
                // nothing.
                Handle<Component> target(component.Get());
                auto run = found->second;
                bind([target, run] {
                    if (Component* live = target.Get()) run(*live);
                });
                return;
            }
        }
        self.Fail("names no action of a component above it");
    });
}

// ---- registry

const ComponentType* Registry::Find(std::string_view tag) const {
    // The map's transparent comparison takes the string_view as it is, without building a string.
    auto it = types_.find(tag);
    return it == types_.end() ? nullptr : &it->second;
}

const ComponentType* Registry::TypeOf(const Component& component) const {
    // The most derived registered type wins: the one with the most actions that matches.
    const ComponentType* best = nullptr;
    // The action count stands in for depth of inheritance: a subclass that inherits one action and
    // adds another has 2 and beats its base with 1. On equal counts the tag that sorts first is
    // kept, since the comparison is strict and the map is ordered by tag.
    for (const auto& [tag, type] : types_) {
        if (type.isType(component) && (!best || type.actions.size() > best->actions.size())) best = &type;
    }
    return best;
}

// ---- library

struct PrefabLibrary::Impl {
    // Holds files already read and texts given through AddText alike. A pointer into it stays
    // valid while other names are added, but not once its own name is replaced or the map is
    // cleared.
    std::map<std::string, std::unique_ptr<Binder::Source>, std::less<>> sources;

    // Answers one and the same Source for a name as long as it is cached, which Include relies on
    // to recognise a prefab that is already open. On failure it fills error and caches nothing, so
    // a file that appears later is found by the next call.
    const Binder::Source* Load(const std::string& folder, std::string_view name, std::string& error) {
        // The cache comes first, so a text from AddText wins over a file of the same name, and a
        // file changed on disk is not read again while its entry lives.
        if (auto it = sources.find(name); it != sources.end()) return it->second.get();
        // Names come from data: no absolute paths and no climbing out of the folder.
        const std::filesystem::path relative(std::string(name) + ".xml");
        // The test is on the two characters, not on path parts, so a name like "a..b" is refused
        // as well.
        if (relative.is_absolute() || std::string(name).find("..") != std::string::npos) {
            error = "prefab \"" + std::string(name) + "\" is not a name inside the prefab folder";
            return nullptr;
        }
        std::ifstream file(std::filesystem::path(folder) / relative, std::ios::binary);
        if (!file) {
            error = "no prefab \"" + std::string(name) + "\"";
            return nullptr;
        }
        std::stringstream text;
        text << file.rdbuf();
        // The label begins with "prefabs/" whatever folder is set; it is for messages and is not
        // used to open the file.
        auto source =
            std::make_unique<Binder::Source>(Binder::Source{"prefabs/" + relative.string(), text.str()});
        auto* result = source.get();
        sources.emplace(std::string(name), std::move(source));
        return result;
    }
};

PrefabLibrary::PrefabLibrary() : impl_(std::make_unique<Impl>()) {
    folder_ = (Resources().Root() / "prefabs").string();
    sprites_ = &App::Get().Service<render::SpriteLibrary>();
    // The sprite library is shared with the rest of the app, so its content is loaded here only if
    // no atlas is present yet.
    if (sprites_->AtlasCount() == 0) sprites_->LoadContent();
    RegisterHostComponents(registry_);
}

// Defined here because Impl is incomplete in the header and unique_ptr needs the full type to
// delete it.
PrefabLibrary::~PrefabLibrary() = default;

void PrefabLibrary::SetFolder(std::string folder) {
    folder_ = std::move(folder);
    // Cached text belongs to the old folder and has to go. Texts added through AddText live in the
    // same map and go with it, so they must be added again after a change of folder.
    impl_->sources.clear();
}

void PrefabLibrary::AddText(std::string name, std::string text) {
    auto source =
        std::make_unique<Binder::Source>(Binder::Source{"prefabs/" + name + ".xml", std::move(text)});
    // Replaces an earlier entry of that name, whether it was read from a file or added as text,
    // and frees its Source. Trees already built are not touched.
    impl_->sources.insert_or_assign(std::move(name), std::move(source));
}

// Walks the folder and its subfolders: "widgets/button_green.xml" is listed as
// "widgets/button_green", with forward slashes on each platform. A missing folder gives an empty
// list, and texts from AddText don't appear.
std::vector<std::string> PrefabLibrary::List() const {
    std::vector<std::string> names;
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(folder_, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
        if (it->path().extension() != ".xml") continue;
        auto relative = std::filesystem::relative(it->path(), folder_).replace_extension("");
        names.push_back(relative.generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Applies the same name rules as Load but doesn't open or parse the file, so a true answer doesn't
// promise that the XML is well formed.
bool PrefabLibrary::Contains(std::string_view name) const {
    if (impl_->sources.contains(name)) return true;
    const std::filesystem::path relative(std::string(name) + ".xml");
    if (name.empty() || relative.is_absolute() || name.find("..") != std::string_view::npos) return false;
    std::error_code code;
    return std::filesystem::is_regular_file(std::filesystem::path(folder_) / relative, code);
}

namespace {

// Counts open documents with the outermost as the first, so at most 16 are open at once.
constexpr int kMaxIncludeDepth = 16;

// Names the attributes that give a node a rectangle. It has to agree with the EnsureRect branches
// of SetNodeAttribute, because the builder asks this before it applies them.
bool IsRectAttribute(std::string_view name) {
    return name == "anchorMin" || name == "anchorMax" || name == "anchors" || name == "pivot" ||
           name == "anchoredPosition" || name == "size";
}

// Applies one attribute shared by node and include elements. An unknown name changes nothing and
// sets known to false, leaving the wording of the error to the caller.
void SetNodeAttribute(Node& node, std::string_view name, const Attribute& attribute, bool& known) {
    known = true;
    if (name == "name") {
        node.name = std::string(attribute.Text());
    } else if (name == "active") {
        node.SetActive(attribute.Bool());
    } else if (name == "position") {
        node.SetLocalPosition(attribute.Vec3());
    } else if (name == "scale") {
        // The comma decides how the text is read: "2" scales by 2 on each axis, while "2,3,1" is
        // read per axis.
        const glm::vec3 scale = attribute.Text().find(',') == std::string_view::npos
                                    ? glm::vec3(attribute.Float())
                                    : attribute.Vec3();
        node.SetLocalScale(scale);
    } else if (name == "rotation") {
        node.SetLocalEulerAngles({0, 0, attribute.Float()});
    } else if (name == "anchorMin") {
        node.EnsureRect().anchorMin = attribute.Vec2();
    } else if (name == "anchorMax") {
        node.EnsureRect().anchorMax = attribute.Vec2();
    } else if (name == "anchors") {
        // "stretch" fills the parent; two numbers place both anchors at one point.
        auto& rect = node.EnsureRect();
        if (attribute.Text() == "stretch") {
            rect.anchorMin = {0, 0};
            rect.anchorMax = {1, 1};
            // Clears the size too, so a "size" has an effect beside "stretch" only if it is
            // written after it: attributes are applied in document order.
            rect.sizeDelta = {0, 0};
        } else {
            rect.anchorMin = rect.anchorMax = attribute.Vec2();
        }
    } else if (name == "pivot") {
        node.EnsureRect().pivot = attribute.Vec2();
    } else if (name == "anchoredPosition") {
        node.EnsureRect().anchoredPosition = attribute.Vec2();
    } else if (name == "size") {
        node.EnsureRect().sizeDelta = attribute.Vec2();
    } else {
        known = false;
    }
}

// Walks the XML of one instance. The same Builder handles the includes, so they share its binder
// and its record of placed nodes.
class Builder {
  public:
    Builder(PrefabLibrary& library, PrefabLibrary::Impl& impl, Binder& binder)
        : library_(library), impl_(impl), binder_(binder) {}

    // Parses one source and builds its top node under parent. The parsed document lives only for
    // this call, and XML elements must not be kept beyond it. Both failures return before a node
    // is created, so there is nothing to undo.
    Ref<Node> BuildDocument(const Binder::Source& source, Node* parent) {
        pugi::xml_document document;
        const auto parsed = document.load_buffer(source.text.data(), source.text.size());
        // Pushed before the parse result is looked at, so that a syntax error already names this
        // file. Pop undoes it on each way out, which keeps the chain right for the document that
        // included this one.
        binder_.sources.push_back(&source);
        struct Pop {
            Binder& binder;
            ~Pop() { binder.sources.pop_back(); }
        } pop{binder_};
        if (!parsed) {
            binder_.Error(source.LineOf(parsed.offset),
                          std::string("not well-formed XML: ") + parsed.description());
            return {};
        }
        const pugi::xml_node prefab = document.child("prefab");
        const pugi::xml_node top = prefab ? prefab.child("node") : pugi::xml_node();
        if (!top) {
            binder_.Error(1, "a prefab is <prefab> holding one <node>");
            return {};
        }
        return BuildNode(top, source, parent);
    }

    // Creates the node, applies its attributes, then handles the child elements in written order.
    // A bad attribute or tag is recorded and the walk goes on.
    Ref<Node> BuildNode(const pugi::xml_node& element, const Binder::Source& source, Node* parent) {
        Ref<Node> node = Node::Create(element.attribute("name").as_string("Node"), parent);
        const int line = source.LineOf(element.offset_debug());
        // A new node stands nowhere yet, so the rectangle it is written with starts at its anchors,
        // whatever pivot its parent has. A "position" converts into that rectangle.
        if (HasRectAttribute(element)) node->rect.emplace();
        // Remembered for Include, which must not give a rectangle to a root whose own file placed
        // it by "position".
        if (element.attribute("position")) placed_.insert(node.Get());
        for (const auto& attribute : element.attributes()) {
            bool known = false;
            SetNodeAttribute(*node, attribute.name(),
                             Attribute(attribute.name(), attribute.value(), binder_, *node, line), known);
            if (!known)
                binder_.Error(line, std::string("<node> has no attribute \"") + attribute.name() + "\"");
        }
        for (const auto& child : element.children()) {
            // Text between the elements is skipped.
            if (child.type() != pugi::node_element) continue;
            const std::string_view tag = child.name();
            if (tag == "node") {
                BuildNode(child, source, node.Get());
            } else if (tag == "include") {
                Include(child, source, *node);
            } else {
                AddComponent(child, source, *node);
            }
        }
        return node;
    }

    void AddComponent(const pugi::xml_node& element, const Binder::Source& source, Node& node) {
        const int line = source.LineOf(element.offset_debug());
        const ComponentType* type = library_.GetRegistry().Find(element.name());
        if (!type) {
            binder_.Error(line, std::string("unknown tag <") + element.name() + ">");
            return;
        }
        // The component is attached before its fields are set, so setters already work on a
        // component that has its node. Fields are applied in the order they are written.
        Component& component = type->add(node);
        for (const auto& attribute : element.attributes())
            Set(*type, component, attribute.name(), attribute.value(), node, line);
    }

    // Shared by component elements and include overrides. The node given becomes the starting
    // point for "." paths and for the climb to an action.
    void Set(const ComponentType& type, Component& component, std::string_view field, std::string_view value,
             Node& node, int line) {
        auto setter = type.fields.find(field);
        if (setter == type.fields.end()) {
            binder_.Error(line, "<" + type.tag + "> has no field \"" + std::string(field) + "\"");
            return;
        }
        setter->second(component, Attribute(field, value, binder_, node, line));
    }

    // Builds another prefab under parent, then applies the include's own attributes on top. Being
    // applied later, they win over what the prefab's file set.
    void Include(const pugi::xml_node& element, const Binder::Source& source, Node& parent) {
        const int line = source.LineOf(element.offset_debug());
        const std::string name = element.attribute("prefab").as_string();
        // Also a backstop for cycles the pointer check below can't see, such as one prefab reached
        // under two spellings of its name, which are cached as two sources.
        if (binder_.sources.size() >= kMaxIncludeDepth) {
            binder_.Error(line, "includes nest too deep (a prefab that includes itself?)");
            return;
        }
        std::string error;
        const Binder::Source* included = impl_.Load(library_.Folder(), name, error);
        if (!included) {
            binder_.Error(line, error);
            return;
        }
        for (const auto* open : binder_.sources) {
            // Comparing pointers is enough because Load gives one Source per cached name. Two
            // includes of one prefab side by side are fine, since the first has left the chain by
            // then.
            if (open == included) {
                binder_.Error(line, "prefab \"" + name + "\" includes itself");
                return;
            }
        }
        // When this returns, the included document is off the chain again, so errors from the
        // overrides below name the file that holds the include.
        Ref<Node> root = BuildDocument(*included, &parent);
        if (!root) return;
        // A root its own file left without a rectangle or a place starts at the anchors the
        // include gives it, as a node written here would.
        if (!root->rect && !placed_.contains(root.Get()) && !element.attribute("position") &&
            HasRectAttribute(element))
            root->rect.emplace();
        // Overrides: node attributes of its root, and "Tag.field" on its components.
        for (const auto& attribute : element.attributes()) {
            const std::string_view key = attribute.name();
            if (key == "prefab") continue;
            // "Label.text" splits at the first dot into the tag "Label" and the field "text". For
            // a reference field the binding from the prefab's own file is still queued and runs
            // before this one, so the overridden path must resolve too.
            if (auto dot = key.find('.'); dot != std::string_view::npos) {
                const std::string_view tag = key.substr(0, dot);
                const ComponentType* type = library_.GetRegistry().Find(tag);
                // The first component of that tag in the included tree, the root first.
                Component* target = nullptr;
                std::vector<Node*> open{root.Get()};
                // An unknown tag has no type, so the search is skipped and the error below covers
                // both cases.
                while (type && !target && !open.empty()) {
                    Node* node = open.front();
                    open.erase(open.begin());
                    for (const auto& component : node->Components()) {
                        // The test is by class, so a component of a subclass also answers to its
                        // base's tag; the field is then looked up in the table of the tag that was
                        // written.
                        if (type->isType(*component)) {
                            target = component.Get();
                            break;
                        }
                    }
                    for (const auto& child : node->Children())
                        open.push_back(child.Get());
                }
                if (!target) {
                    binder_.Error(line, "the included prefab has no <" + std::string(tag) + ">");
                    continue;
                }
                // The included root is passed as the node, so "." and "./" in an override start
                // there and not at the component's own node.
                Set(*type, *target, key.substr(dot + 1), attribute.value(), *root, line);
                continue;
            }
            bool known = false;
            SetNodeAttribute(*root, key, Attribute(key, attribute.value(), binder_, *root, line), known);
            if (!known) binder_.Error(line, "<include> has no attribute \"" + std::string(key) + "\"");
        }
    }

  private:
    static bool HasRectAttribute(const pugi::xml_node& element) {
        return std::any_of(
            element.attributes_begin(), element.attributes_end(),
            [](const pugi::xml_attribute& attribute) { return IsRectAttribute(attribute.name()); });
    }

    PrefabLibrary& library_;
    PrefabLibrary::Impl& impl_;
    Binder& binder_;
    // Pointers kept for comparison; they are not followed.
    std::unordered_set<const Node*> placed_;  // nodes a "position" attribute placed
};

// Runs the queued bindings and decides the outcome: the complete tree, or null. It must be called
// while the binder, and for text prefabs the local source, are still alive.
Ref<Node> Finish(Binder& binder, Ref<Node> root, std::vector<PrefabError>* errors) {
    if (root) {
        binder.root = root.Get();
        // Bindings run once the whole tree exists; one may add more.
        for (std::size_t i = 0; i < binder.deferred.size(); ++i)
            binder.deferred[i]();
    }
    // Errors are appended, so a caller may collect those of several prefabs in one list. The tree
    // may already hang under the caller's parent, hence it is destroyed at once.
    if (!binder.errors.empty()) {
        if (errors) errors->insert(errors->end(), binder.errors.begin(), binder.errors.end());
        if (root) root->DestroyImmediate();
        return {};
    }
    return root;
}

}  // namespace

Ref<Node> PrefabLibrary::Instantiate(std::string_view name, Node* parent, std::vector<PrefabError>* errors) {
    Binder binder(*this);
    std::string error;
    const Binder::Source* source = impl_->Load(folder_, name, error);
    if (!source) {
        if (errors) errors->push_back({"prefabs/" + std::string(name) + ".xml", 0, error});
        return {};
    }
    Builder builder(*this, *impl_, binder);
    return Finish(binder, builder.BuildDocument(*source, parent), errors);
}

Ref<Node> PrefabLibrary::InstantiateText(std::string_view text, std::string_view file, Node* parent,
                                         std::vector<PrefabError>* errors) {
    Binder binder(*this);
    // The source stays local and is not cached, so the text can't be included by name; file serves
    // as the label in errors.
    Binder::Source source{std::string(file), std::string(text)};
    Builder builder(*this, *impl_, binder);
    return Finish(binder, builder.BuildDocument(source, parent), errors);
}

}  // namespace host::prefab
