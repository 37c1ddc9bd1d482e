#pragma once
// A page on the driver's stage with popups over it, driven by real taps and the back key.
//
// Probe popups ("ProbeA", "ProbeB", ...) are built from prefab text served under their prefab
// names, so the manager loads them through its real instantiate policy. Each writes its hooks to
// the journal ("A+" on entering, "A-" on leaving) and closes with its close button, the back key
// or its curtain. The page sorts below every popup, holds a button, and hears the back key from
// the bottom of the listener stack.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/scene/escape_button.h"
#include "foundation/scene/screen_lock.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "ui/components.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"

namespace test {

struct PopupJournal {
    std::vector<std::string> lines;
    bool throwOnWillEnter = false;
    bool throwOnWillLeave = false;
};

class ProbePopup : public ui::BasePopupHandler {
  public:
    // Named after the node, so that each probe's close button finds its own popup.
    std::string ClassName() const override { return GetName(); }
    void OnWillEnter(const ui::HandlerParam& param) override {
        BasePopupHandler::OnWillEnter(param);
        if (Journal().throwOnWillEnter) throw std::runtime_error("the popup cannot fill its texts");
    }
    void OnDidEnter(const ui::HandlerParam& param) override {
        BasePopupHandler::OnDidEnter(param);
        Journal().lines.push_back(Short() + "+");
    }
    void OnWillLeave() override {
        BasePopupHandler::OnWillLeave();
        if (Journal().throwOnWillLeave) throw std::runtime_error("the popup cannot save its state");
    }
    void OnDidLeave() override {
        BasePopupHandler::OnDidLeave();
        Journal().lines.push_back(Short() + "-");
    }

  private:
    static PopupJournal& Journal() { return host::App::Get().Service<PopupJournal>(); }
    std::string Short() const { return GetName().substr(5); }  // "ProbeA" -> "A"
};

inline std::string ProbePrefab(const std::string& name) {
    return R"(<prefab>
  <node name=")" +
           name + R"(" anchors="stretch">
    <Canvas overrideSorting="true"/>
    <node name="Curtain" anchors="stretch">
      <UiImage colour="#000000" alpha="0"/>
      <Button transition="none" onClick="OnClickCurtain"/>
      <PopupCurtainHolder/>
    </node>
    <node name="Root" size="500,500">
      <UiImage sprite="panel" type="sliced"/>
      <include prefab="widgets/button_close" name="Close" anchoredPosition="230,230" Button.onClick="OnClickClose"/>
    </node>
    <ProbePopup/>
    <DefaultAnimation curtain="Curtain" root="Root"/>
  </node>
</prefab>)";
}

struct PageListener : foundation::IEscapeListener {
    int escapes = 0;
    void OnEscape() override { ++escapes; }
};

class PopupFixture : public ::testing::Test {
  protected:
    PopupFixture() {
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        ui::AddPopupType<ProbePopup>(library.GetRegistry(), "ProbePopup");
        for (const char* name : {"ProbeA", "ProbeB", "ProbeC", "ProbeD"})
            library.AddText(ui::PopupPrefabPath(name), ProbePrefab(name));
        host::Node& canvas = driver.Stage();
        canvas.GetComponent<host::render::Canvas>()->sortingOrder = -10000;  // pages draw below popups
        host::Ref<host::Node> button = host::Node::Create("PageButton", &canvas);
        button->EnsureRect().sizeDelta = {200, 100};
        button->rect->anchoredPosition = {0, -520};
        button->AddComponent<host::render::UiImage>();
        button->AddComponent<host::controls::Button>();
        pageButton = button.Get();
        pageClicks = button->GetComponent<host::controls::Button>()->onClick.Connect([this] { ++pageTaps; });
        foundation::EscapeButtonHandler::Instance().Insert(0, page);
    }
    ~PopupFixture() override { foundation::EscapeButtonHandler::Instance().ClearListeners(); }

    ui::PopupManager& Manager() { return ui::PopupManager::Instance(); }
    std::vector<std::string>& Journal() { return app.Service<PopupJournal>().lines; }
    host::Node* Popup(const std::string& name) { return driver.Find("Popup Parent/" + name); }
    bool IsOpen(const std::string& name) {
        host::Node* node = Popup(name);
        return node && node->IsActiveInHierarchy();
    }
    // Long enough for any popup animation here.
    void Settle() { driver.Seconds(0.6); }
    bool InputLocked() {
        return foundation::ScreenMultiLock::IsLock() ||
               foundation::EscapeButtonHandler::Instance().IsLocked();
    }
    // A tap on the page's button, which counts only when the tap gets through.
    bool TapPage() {
        const int before = pageTaps;
        driver.Tap("Canvas/PageButton");
        return pageTaps == before + 1;
    }

    LogCapture log;
    test::TempFolder data{"popup-test"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::App& app = driver.GetApp();
    PageListener page;
    host::Node* pageButton = nullptr;
    int pageTaps = 0;
    host::Subscription pageClicks;
};

// A close result told apart by identity.
using Token = std::shared_ptr<int>;
inline Token NewToken(int value) {
    return std::make_shared<int>(value);
}
inline bool Holds(const ui::HandlerParam& result, const Token& token) {
    const Token* held = std::any_cast<Token>(&result);
    return held && *held == token;
}

// Counts the answers that each request gets.
struct Answers {
    std::vector<int> counts;
    std::vector<ui::HandlerParam> results;
    // Whether every answer so far was empty: the popup never opened or closed with nothing.
    bool AllEmpty() const {
        for (const auto& result : results) {
            if (result.has_value()) return false;
        }
        return true;
    }
    std::vector<int> order;
    ui::CloseCallback For(int request) {
        if (counts.size() <= static_cast<std::size_t>(request)) {
            counts.resize(request + 1);
            results.resize(request + 1);
        }
        return [this, request](const ui::HandlerParam& result) {
            ++counts[request];
            results[request] = result;
            order.push_back(request);
        };
    }
};

}  // namespace test
