#pragma once
// The cheat panel as a developer reaches it with the mouse: held open by the right button, its
// tabs and cheat buttons tapped by their labels.

#include <string>

#include "devtools/cheats/cheat_pad.h"
#include "host/core/app.h"
#include "host/input/input.h"
#include "host/prefab/driver.h"
#include "host/text/label.h"
#include "ui/developer/developer_tools.h"

namespace devtools_test {

inline constexpr const char* kPanel = "CheatPadObject/Canvas";

inline bool PanelOpen() {
    return ui::CheatPadManager::Instance().IsActive();
}

// Holds the right mouse button as long as it takes the panel to open.
inline void HoldRightButton(host::drive::Driver& driver, double seconds = 0.6) {
    driver.MouseButton(3, true, {20, 20});
    driver.Seconds(seconds);
    driver.MouseButton(3, false, {20, 20});
    driver.Frame();
}

// Taps the panel's cheat button with this label, wheeling the list until the button shows;
// false when there is none or it cannot be reached.
inline bool TapCheat(host::drive::Driver& driver, const std::string& label) {
    const std::string view = std::string(kPanel) + "/Card/Views/CheatView/Viewport";
    host::Node* viewport = driver.Find(view);
    host::Node* grid = driver.Find(view + "/Buttons");
    if (!viewport || !grid) return false;
    host::Node* target = nullptr;
    for (const auto& child : grid->Children()) {
        auto* button = child->GetComponent<devtools::CheatPadButton>();
        if (button && button->buttonName && button->buttonName->GetText() == label) target = child.Get();
    }
    if (!target) return false;
    host::render::PlatformEvent move;
    move.type = host::render::PlatformEvent::Type::PointerMove;
    move.pointer = -1;
    const glm::vec2 centre = driver.ScreenPoint(*viewport);
    move.x = centre.x;
    move.y = centre.y;
    driver.Send(move);
    auto& input = host::App::Get().Service<host::input::InputSystem>();
    for (int notch = 0; notch < 100; ++notch) {
        driver.Frame();
        const glm::vec2 at = driver.ScreenPoint(*target);
        host::Node* hit =
            at.y >= 0 && at.y < static_cast<float>(driver.ScreenSize().y) ? input.Pick(at) : nullptr;
        if (hit && (hit == target || hit->IsChildOf(*target))) return driver.TapAt(at);
        host::render::PlatformEvent wheel;
        wheel.type = host::render::PlatformEvent::Type::Wheel;
        wheel.y = at.y > centre.y ? -1.0f : 1.0f;
        driver.Send(wheel);
    }
    return false;
}

inline bool SelectTab(host::drive::Driver& driver, const std::string& title) {
    host::Node* tabs = driver.Find(std::string(kPanel) + "/Card/Tabs");
    if (!tabs) return false;
    for (const auto& child : tabs->Children()) {
        auto* tab = child->GetComponent<devtools::CheatPadTabView>();
        if (tab && tab->titleText && tab->titleText->GetText() == title) {
            const bool tapped = driver.TapAt(driver.ScreenPoint(*child));
            driver.Frame();
            return tapped;
        }
    }
    return false;
}

}  // namespace devtools_test
