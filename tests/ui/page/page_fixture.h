#pragma once
// Pages that write their hooks into a shared list, a transition that takes a few frames and can
// be told to fail, and a button on the screen that counts the taps that reach it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/scene/escape_button.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/page/page_manager.h"

namespace test {

using Journal = std::vector<std::string>;

class JournalPage : public ui::PageHandler {
  public:
    Journal* journal = nullptr;
    std::string failIn;  // the hook that throws, if any
    int escapes = 0;

    void OnWillEnter(const ui::HandlerParam& param) override { Note("WillEnter", param); }
    void OnDidEnter(const ui::HandlerParam& param) override { Note("DidEnter", param); }
    void OnWillLeave() override { Note("WillLeave", {}); }
    void OnDidLeave() override { Note("DidLeave", {}); }
    void OnEscape() override { ++escapes; }

  private:
    void Note(const char* hook, const ui::HandlerParam& param) {
        std::string line = GetName() + "." + hook;
        if (const auto* text = std::any_cast<std::string>(&param)) line += "(" + *text + ")";
        if (journal) journal->push_back(line);
        if (failIn == hook) throw std::runtime_error(GetName() + " broke in " + hook);
    }
};

class FrameTransition : public host::Counted, public ui::IPageTransition {
  public:
    Journal* journal = nullptr;
    int frames = 3;
    std::string failIn;

    host::Task<> TransitionIn(ui::PageHandler& page) override { return Play("In", page.GetName()); }
    host::Task<> TransitionOut(ui::PageHandler& page) override { return Play("Out", page.GetName()); }

  private:
    host::Task<> Play(std::string which, std::string page) {
        if (journal) journal->push_back("Transition" + which + "(" + page + ")");
        for (int i = 0; i < frames; ++i)
            co_await host::NextFrame();
        if (failIn == which) throw std::runtime_error("transition " + which + " broke");
    }
};

class PageScene : public UiScene {
  protected:
    PageScene() {
        auto& tapNode = Ui("Tap", *canvas, {200, 200});
        tapNode.AddComponent<host::render::UiImage>();
        subscriptions += tapNode.AddComponent<host::controls::Button>().onClick.Connect([this] { ++taps; });
        pageParent = host::Node::Create("PageParent");
        scene->AddRoot(*pageParent);
    }

    JournalPage& AddPage(const std::string& name, host::Node* under = nullptr) {
        auto node = host::Node::Create(name, under ? under : pageParent.Get());
        auto& page = node->AddComponent<JournalPage>();
        page.journal = &journal;
        return page;
    }
    // Registers every page placed so far, as a scene's page parent does when it loads.
    void RegisterPages() { pageParent->AddComponent<ui::PageParent>(); }

    // Taps the middle of the screen, where the counting button is, and answers whether it counted.
    bool TapReaches() {
        const int before = taps;
        Tap({360, 640});
        app.RunFrame();
        return taps > before;
    }
    int PageEscapes(const JournalPage& page) {
        const int before = page.escapes;
        Key(host::render::KeyCode::Escape);
        return page.escapes - before;
    }
    void RunUntilIdle(int maxFrames = 120) {
        for (int i = 0; i < maxFrames && manager.IsChanging(); ++i)
            app.RunFrame();
    }
    bool LockedAnyhow() {
        return manager.IsChanging() || foundation::EscapeButtonHandler::Instance().IsLocked();
    }

    ui::PageManager& manager = ui::PageManager::Instance();
    host::Ref<host::Node> pageParent;
    Journal journal;
    int taps = 0;
    host::Subscriptions subscriptions;
};

}  // namespace test
