#pragma once
// A component of which the app keeps one: found in the loaded scenes, or made on a node of its own
// when there is none. It survives scene changes; a second one made later logs an error and goes.
// Subclasses put their set-up in Init, which runs once the component is the instance.
//
//   class Fader : public foundation::SingletonComponent<Fader> { void Init() override; };
//   Fader::Instance()->FadeOut();

#include <string>

#include "host/core/app.h"
#include "host/core/handle.h"
#include "host/core/log.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"

namespace foundation {

// The readable name of a type, for log lines and node names.
std::string TypeName(const std::type_info& type);

template <class T>
class SingletonComponent : public host::Component {
  public:
    // The instance; null, after a logged error, when none could be made.
    static T* Instance() {
        auto& slot = Slot();
        if (T* live = slot.instance.Get()) return live;
        auto* scenes = host::SceneManager::Current();
        if (!scenes) return nullptr;
        if (T* found = scenes->FindComponent<T>()) {
            slot.instance = found;
            return found;
        }
        const std::string name = TypeName(typeid(T));
        host::LogWarning("", "No instance of {}, a temporary one is created.", name);
        auto node = host::Node::Create("Temp Instance of " + name);
        scenes->KeepAcrossLoads(*node);
        node->template AddComponent<T>();  // its Awake registers it
        if (T* made = slot.instance.Get()) return made;
        host::LogError("", "Problem during the creation of {}", name);
        return nullptr;
    }
    // Instance() is this very component (which may make one first).
    bool IsValid() { return Instance() == this; }
    static void Idle() { (void)Instance(); }

  protected:
    void Awake() override {
        if (auto* scenes = host::SceneManager::Current()) scenes->KeepAcrossLoads(GetNode());
        auto& slot = Slot();
        if (T* other = slot.instance.Get(); other && other != this) {
            host::LogError("", "Destory for SingletonComponent");
            Destroy();
            return;
        }
        slot.instance = static_cast<T*>(this);
        Init();
    }
    virtual void Init() {}

  private:
    // Cleared when the app quits, so that access after it finds or makes a new one.
    struct InstanceSlot {
        InstanceSlot() {
            if (host::App::Exists()) onQuit = host::App::Get().onQuit.Connect([this] { instance.Reset(); });
        }
        host::Handle<T> instance;
        host::Subscription onQuit;
    };
    static InstanceSlot& Slot() { return host::App::Get().Service<InstanceSlot>(); }
};

}  // namespace foundation
