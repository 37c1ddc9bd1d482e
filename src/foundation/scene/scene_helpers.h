#pragma once
// Small helpers on scene nodes: one placement component at a time, the path of a node, the
// topmost component of a hierarchy, and a board on which live nodes are pinned by a text key so
// that code can reach a component without holding it.

#include <map>
#include <string>
#include <string_view>

#include "host/core/handle.h"
#include "host/scene/component.h"
#include "host/scene/node.h"

namespace foundation {

void SetLocalPositionXY(host::Node& node, float x, float y);
void SetLocalPositionX(host::Node& node, float x);
void SetLocalPositionY(host::Node& node, float y);
void SetLocalPositionZ(host::Node& node, float z);
void AddLocalPositionX(host::Node& node, float x);
void AddLocalPositionY(host::Node& node, float y);
void AddLocalPositionZ(host::Node& node, float z);
void SetLocalScaleXY(host::Node& node, float x, float y);

// "Root/Child/Leaf".
std::string GetFullName(const host::Node& node);
// Position 0, scale 1, no rotation.
void SetDefault(host::Node& node);

// The first T on the topmost ancestor of `node` or below it, depth first over active nodes.
template <class T>
T* GetHighestComponentInHierarchy(host::Node& node) {
    return node.Root().GetComponentInChildren<T>(false);
}

class WhiteBoard {
  public:
    static WhiteBoard& Instance();

    void Write(const std::string& key, host::Node& node) { boards_[key] = host::Handle<host::Node>(&node); }
    void Erase(const std::string& key) { boards_.erase(key); }
    // Whether the key is pinned, whatever became of its node.
    bool Has(const std::string& key) const { return boards_.contains(key); }
    // The pinned node while it lives.
    host::Node* Read(const std::string& key) const;
    template <class T>
    T* Read(const std::string& key) const {
        host::Node* node = Read(key);
        return node ? node->GetComponent<T>() : nullptr;
    }

  private:
    std::map<std::string, host::Handle<host::Node>> boards_;
};

// A component that pins its node on the white board under its type's name while it lives, so
// that T::Instance() reaches the one made last.
template <class T>
class WhiteBoardComponent : public host::Component {
  public:
    static std::string Name();
    static T* Instance() { return WhiteBoard::Instance().Read<T>(Name()); }

  protected:
    void Awake() override { WhiteBoard::Instance().Write(Name(), GetNode()); }
    void OnDestroy() override { WhiteBoard::Instance().Erase(Name()); }
};

std::string SimpleTypeName(const std::type_info& type);

template <class T>
std::string WhiteBoardComponent<T>::Name() {
    return SimpleTypeName(typeid(T));
}

}  // namespace foundation
