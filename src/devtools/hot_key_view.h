#pragma once
// The shortcut list: an overlay kept across scenes that lists every active shortcut, global
// ones first, over a curtain that closes it. The matching itself is ui::HotKeyHelper's; the
// global shortcuts (time scale, coins, items, stored data) are the tools' own.

#include <vector>

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/developer/developer_tools.h"

namespace host::text {
class Label;
}
namespace host::render {
class CanvasGroup;
}
namespace host::prefab {
class Registry;
}

namespace devtools {

class HotKeyView : public host::Component {
  public:
    static constexpr const char* kPrefab = "devtools/hot_key_view";
    static constexpr double kShowSeconds = 0.15;
    static constexpr double kHideSeconds = 0.075;

    host::Handle<host::render::CanvasGroup> canvasGroup;
    host::Handle<host::Node> curtain;
    host::Handle<host::text::Label> globalHotkeyText;
    host::Handle<host::text::Label> localHotkeyText;

    host::Task<> ShowAsync();
    host::Task<> HideAsync();
    // Opens the list without waiting for the fade.
    void Show();
    void OnClickAnywhere();
    void OnEscape();
    void HideImmediately();
    bool IsShown() const;

    // The two labels' texts for a registry, as ShowAsync writes them.
    static std::string GlobalLines(const std::vector<ui::HotKeyHelper::Registry>& registries);
    static std::string LocalLines(const std::vector<ui::HotKeyHelper::Registry>& registries);
    static std::string Line(const ui::HotKeyBinding& binding);

  protected:
    // A fade under way holds the view: let go with its node (the app ending while the list
    // fades), the view ends it so that both are freed.
    void OnDropped() override { tasks_.Close(); }

  private:
    host::Task<> FadeTo(float target, double seconds);
    host::TaskScope tasks_{"HotKeyView"};
};

// The program's global shortcuts: the time scale, coins, using up every item, wiping stored data.
std::vector<ui::HotKeyBinding> GlobalHotKeys();

// The time-scale steps of the global shortcuts.
double FasterTimeScale(double scale);         // below 1 -> 1, else 10
double SlowerTimeScale(double scale);         // above 1 -> 1, else 0.1
double StepDownTimeScale(double scale);       // above 1 -> 1, above 0.1 -> 0.1, else 0.01
double StepUpTimeScale(double scale);         // below 0.1 -> 0.1, below 1 -> 1, else 10
double PauseOrResumeTimeScale(double scale);  // exactly 1 -> 0, else 1

void RegisterHotKeyView(host::prefab::Registry& registry);

}  // namespace devtools
