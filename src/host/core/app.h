#pragma once
// The application object: the frame loop with its ordered slots, the start-up stages, focus,
// pause and quit events, and the services that live as long as the app. Every singleton of the
// game is a service here, so a test can quit and relaunch on the same stored data.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "host/core/scheduler.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace host {

// Slots of one frame, run in this order.
enum class FrameSlot {
    Input,        // platform events, pointer and keys
    EarlyUpdate,  // before the scene's components
    Update,       // components' Update
    Tasks,        // delays, frame waits and conditions resume here
    LateUpdate,   // components' LateUpdate, tweens and animators
    Render,
    EndOfFrame,  // destroyed nodes are freed
};
inline constexpr int kFrameSlotCount = 7;

// Start-up stages, run once in this order before the first scene.
enum class StartupStage {
    SubsystemRegistration,
    AfterAssembliesLoaded,
    BeforeSplashScreen,
    BeforeSceneLoad,
    AfterSceneLoad
};
inline constexpr int kStartupStageCount = 5;

struct AppOptions {
    std::string name = "glimmerfall";
    std::string dataDir;        // where stored data lives; empty: the platform's default
    bool virtualClock = false;  // step a fixed delta each frame instead of reading the wall clock
    double fixedDelta = 1.0 / 60.0;
};

class App {
  public:
    explicit App(AppOptions options = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // The running app: the latest made of those alive, whatever order they go in. Throws when
    // there is none.
    static App& Get();
    static bool Exists() noexcept;

    const AppOptions& Options() const noexcept { return options_; }
    Scheduler& GetScheduler() noexcept { return scheduler_; }
    const FrameTime& Time() const noexcept { return scheduler_.Time(); }
    // Tasks of the app as a whole; closed when the app ends.
    TaskScope& Tasks() noexcept { return tasks_; }

    // Runs `callback` in `slot` of every frame; lower `order` runs first, ties in connection order.
    Subscription OnFrame(FrameSlot slot, std::function<void()> callback, int order = 0);
    // Runs `callback` once at `stage` of start-up; a stage already passed runs it at once.
    void OnStartup(StartupStage stage, std::function<void()> callback);
    void RunStartup();

    // One frame. With a virtual clock `realDelta` is ignored and the fixed delta used.
    void RunFrame(double realDelta = 0);
    // Frames until Quit; sleeps to the frame rate only with a real clock.
    void Run();
    void SetTargetFrameRate(int fps) noexcept { targetFrameRate_ = fps; }
    int TargetFrameRate() const noexcept { return targetFrameRate_; }

    void SetFocus(bool focused);
    void SetPaused(bool paused);
    void Quit();
    bool IsQuitting() const noexcept { return quitting_; }
    bool IsPaused() const noexcept { return paused_; }
    bool HasFocus() const noexcept { return focused_; }

    Signal<bool> onFocus;  // true when the app gains focus
    Signal<bool> onPause;  // true when the app goes to the background
    Signal<> onQuit;

    // The app's single instance of T, made on first use and destroyed with the app, in the
    // reverse order of creation.
    template <class T>
    T& Service() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end()) return *static_cast<T*>(it->second);
        auto owned = std::make_shared<T>();
        T& service = *owned;
        services_.emplace(std::type_index(typeid(T)), &service);
        serviceOrder_.emplace_back(std::type_index(typeid(T)), std::move(owned));
        return service;
    }
    template <class T>
    T* FindService() noexcept {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // Installs a ready-made service (a stand-in in tests, a platform implementation at start-up).
    template <class T>
    void SetService(std::shared_ptr<T> service) {
        services_[std::type_index(typeid(T))] = service.get();
        serviceOrder_.emplace_back(std::type_index(typeid(T)), std::move(service));
    }

  private:
    struct FrameSlots;
    AppOptions options_;
    Scheduler scheduler_;
    Scheduler::Use useScheduler_;
    App* below_;  // the apps alive, latest first
    App* above_ = nullptr;
    Ref<FrameSlots> slots_;
    std::vector<std::function<void()>> startup_[kStartupStageCount];
    int stagesRun_ = 0;
    int targetFrameRate_ = 60;
    bool focused_ = true;
    bool paused_ = false;
    bool quitting_ = false;
    std::map<std::type_index, void*> services_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> serviceOrder_;
    TaskScope tasks_{"App"};
};

// Seconds of a monotonic clock, for timing real work.
double MonotonicSeconds() noexcept;

}  // namespace host
