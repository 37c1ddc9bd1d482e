// The editor's undo history and clipboard: commands move between the done and undone stacks,
// Shift holds undo back, and the clipboard keeps what the registered copy step answered.

#include "devtools/undo/rellun_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/app.h"
#include "host/input/input.h"
#include "host/render/window.h"

namespace {

using devtools::CopyAndPasteHelper;
using devtools::RellunHelper;

struct Undo : ::testing::Test {
    host::App app{host::AppOptions{.virtualClock = true}};
    std::string log;
    // A command that appends its name on redo and "-name" on undo.
    void DoNamed(const std::string& name) {
        RellunHelper::Instance().Do([this, name] { log += name; }, [this, name] { log += "-" + name; });
    }
    void SetShift(bool down) {
        host::render::PlatformEvent event;
        event.type =
            down ? host::render::PlatformEvent::Type::KeyDown : host::render::PlatformEvent::Type::KeyUp;
        event.key = static_cast<int>(host::render::KeyCode::LeftShift);
        app.Service<host::input::InputSystem>().Feed(event);
    }
};

TEST_F(Undo, CommandsMoveBetweenTheTwoStacks) {
    auto& history = RellunHelper::Instance();
    DoNamed("A");
    DoNamed("B");
    history.Undo();
    EXPECT_EQ(log, "AB-B");
    EXPECT_EQ(history.DoneCount(), 1u);
    EXPECT_EQ(history.UndoneCount(), 1u);
    // Redo moves it back; undone again, a new command drops it: redo has nothing to perform.
    history.Redo();
    EXPECT_EQ(log, "AB-BB");
    history.Undo();
    DoNamed("C");
    EXPECT_EQ(history.UndoneCount(), 0u);
    history.Redo();
    EXPECT_EQ(log, "AB-BB-BC");
    EXPECT_EQ(history.DoneCount(), 2u);
    // Everything undone in reverse, then nothing more.
    history.Undo();
    history.Undo();
    history.Undo();
    EXPECT_EQ(log, "AB-BB-BC-C-A");
    history.Reset();
    EXPECT_EQ(history.DoneCount() + history.UndoneCount(), 0u);
}

TEST_F(Undo, ShiftHoldsUndoBack) {
    DoNamed("A");
    SetShift(true);
    RellunHelper::Instance().Undo();
    EXPECT_EQ(log, "A");
    SetShift(false);
    RellunHelper::Instance().Undo();
    EXPECT_EQ(log, "A-A");
}

TEST_F(Undo, AStepThatThrowsLeavesItsCommandWhereItWent) {
    auto& history = RellunHelper::Instance();
    bool fail = false;
    history.Do([] {},
               [&] {
                   if (fail) throw std::runtime_error("undo failed");
               });
    fail = true;
    EXPECT_THROW(history.Undo(), std::runtime_error);
    EXPECT_EQ(history.DoneCount(), 0u);
    EXPECT_EQ(history.UndoneCount(), 1u);
}

TEST_F(Undo, TheClipboardKeepsWhatTheCopyStepAnswered) {
    auto& clipboard = CopyAndPasteHelper::Instance();
    std::string pasted = "none";
    std::string next = "tiles";
    const auto paste = [&](const std::any& copied) {
        pasted = copied.has_value() ? std::any_cast<std::string>(copied) : "empty";
    };
    clipboard.Register([&]() -> std::any { return next.empty() ? std::any() : std::any(next); }, paste);
    clipboard.Paste();  // the paste step runs with an empty clipboard too
    EXPECT_EQ(pasted, "empty");
    clipboard.Copy();
    EXPECT_TRUE(clipboard.HasCopied());
    // A new registration keeps the clipboard.
    clipboard.Register([&]() -> std::any { return std::any(); }, paste);
    clipboard.Paste();
    EXPECT_EQ(pasted, "tiles");
    clipboard.Copy();  // a copy of nothing empties it
    EXPECT_FALSE(clipboard.HasCopied());
    clipboard.Reset();
    pasted = "none";
    clipboard.Paste();
    clipboard.Copy();
    EXPECT_EQ(pasted, "none");
}

}  // namespace
