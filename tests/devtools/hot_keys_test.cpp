// Shortcuts: which bindings fire for a key press and the keys held with it, what registration and
// removal keep, a focused text field taking its keys, and the list's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/hot_key_view.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "support/let_go.h"
#include "ui/developer/developer_tools.h"

namespace {

using ui::HotKeyBinding;
using ui::HotKeyHelper;
using ui::KeyCode;

// An object with shortcuts of its own, as a page declares them.
struct Page {
    std::vector<std::string>* fired = nullptr;
    void Screenshot() { fired->push_back("page S"); }
    void Clear() { fired->push_back("page C"); }
    static const std::vector<ui::DeveloperCommand<Page>>& DeveloperCommands() {
        static const std::vector<ui::DeveloperCommand<Page>> commands{
            {"Screenshot", {KeyCode::S, {}, "레벨 스크린샷"}, &Page::Screenshot},
            {"Clear Level", {KeyCode::C, {}, "현재 레벨 클리어"}, &Page::Clear},
            {"No key", {}, &Page::Clear},
        };
        return commands;
    }
};

class HotKeysTest : public testing::Test {
  protected:
    HotKeysTest() { driver.Stage(); }

    HotKeyBinding Binding(KeyCode key, std::vector<KeyCode> held, std::string name) {
        return {key, std::move(held), name, [this, name] { fired.push_back(name); }};
    }
    HotKeyHelper& Keys() { return HotKeyHelper::Instance(); }
    // The names fired by pressing `key` with `held` down, through the input path.
    std::vector<std::string> Press(KeyCode key, std::initializer_list<KeyCode> held = {}) {
        fired.clear();
        driver.PressKey(key, held);
        return fired;
    }

    host::drive::Driver driver;
    std::vector<std::string> fired;
};

TEST_F(HotKeysTest, TheMostModifiersWinAndEqualBindingsFireInRegistrationOrder) {
    Keys().Initialize({Binding(KeyCode::Z, {KeyCode::LeftCommand}, "undo"),
                       Binding(KeyCode::Z, {KeyCode::LeftCommand, KeyCode::LeftShift}, "redo")});
    Page page{&fired};
    Keys().AddKeyBindings(page);
    int tutorial = 0;
    Keys().AddKeyBinding(&tutorial, Binding(KeyCode::S, {}, "tutorial S"));
    Keys().AddKeyBinding(&tutorial, Binding(KeyCode::S, {KeyCode::LeftAlt}, "overlay"));

    struct Case {
        KeyCode key;
        std::initializer_list<KeyCode> held;
        std::vector<std::string> fires;
    };
    const Case cases[] = {
        {KeyCode::Z, {KeyCode::LeftCommand}, {"undo"}},
        {KeyCode::Z, {KeyCode::LeftCommand, KeyCode::LeftShift}, {"redo"}},
        {KeyCode::S, {}, {"page S", "tutorial S"}},
        {KeyCode::S, {KeyCode::LeftAlt}, {"overlay"}},
        // Alt is named by a binding, so S without it stays quiet while it is held.
        {KeyCode::C, {KeyCode::LeftAlt}, {}},
        // A held key that no binding names suppresses nothing.
        {KeyCode::C, {KeyCode::RightControl}, {"page C"}},
        {KeyCode::Z, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(host::render::KeyName(c.key)) + " with " + std::to_string(c.held.size()));
        EXPECT_EQ(Press(c.key, c.held), c.fires);
    }
}

TEST_F(HotKeysTest, RegistrationCountsOnlyOnceInitializedAndRemovalIsByCaller) {
    Page page{&fired};
    Keys().AddKeyBindings(page);
    EXPECT_TRUE(Keys().KeyRegistries().empty());
    EXPECT_TRUE(Press(KeyCode::S).empty());

    Keys().Initialize({Binding(KeyCode::Right, {}, "faster")});
    Keys().AddKeyBindings(page);
    ASSERT_EQ(Keys().KeyRegistries().size(), 3u);  // the global one and the page's two keys
    EXPECT_EQ(Press(KeyCode::S), std::vector<std::string>{"page S"});

    Keys().RemoveKeyBindings(&page);
    Keys().RemoveKeyBindings(&page);
    int stranger = 0;
    Keys().RemoveKeyBindings(&stranger);
    EXPECT_EQ(Keys().KeyRegistries().size(), 1u);
    EXPECT_TRUE(Press(KeyCode::S).empty());
    EXPECT_EQ(Press(KeyCode::Right), std::vector<std::string>{"faster"});

    Keys().DisableHotKey();
    EXPECT_TRUE(Press(KeyCode::Right).empty());
    Keys().EnableHotKey();
    Keys().RemoveAllKeyRegistries();
    EXPECT_TRUE(Press(KeyCode::Right).empty());
}

TEST_F(HotKeysTest, AFocusedTextFieldTakesItsKeysAndAFailingMethodEndsTheFrame) {
    Keys().Initialize({Binding(KeyCode::E, {}, "editor"),
                       {KeyCode::F, {}, "fails", [] { throw std::runtime_error("broken"); }},
                       Binding(KeyCode::F, {}, "after")});
    auto& field = host::Node::Create("Field", &driver.Stage())->AddComponent<host::controls::TextField>();
    field.Focus();
    EXPECT_TRUE(Press(KeyCode::E).empty());
    EXPECT_EQ(field.Text(), "");
    field.Blur();
    EXPECT_EQ(Press(KeyCode::E), std::vector<std::string>{"editor"});
    // The failure is logged and the rest of that frame's matches are skipped; the next press
    // is matched again.
    EXPECT_TRUE(Press(KeyCode::F).empty());
    EXPECT_EQ(Press(KeyCode::E), std::vector<std::string>{"editor"});
}

TEST_F(HotKeysTest, KeysTypedInTheFrameWhoseEnterEndsTheEditStayInTheField) {
    // Fast typing brings a field's last letters and the Enter that sends it within one frame.
    Keys().Initialize({Binding(KeyCode::B, {}, "cheat"), Binding(KeyCode::Enter, {}, "enter")});
    auto& field = host::Node::Create("Field", &driver.Stage())->AddComponent<host::controls::TextField>();
    field.Focus();
    host::render::PlatformEvent down;
    down.type = host::render::PlatformEvent::Type::KeyDown;
    for (const KeyCode key : {KeyCode::B, KeyCode::Enter}) {
        down.key = static_cast<int>(key);
        driver.Send(down);
    }
    driver.Frames(1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(Press(KeyCode::B), std::vector<std::string>{"cheat"});
}

TEST_F(HotKeysTest, TheListNamesTheKeysAndSplitsGlobalFromLocal) {
    EXPECT_EQ(devtools::HotKeyView::GlobalLines({}), "<b>### Global Hotkeys</b>");
    EXPECT_EQ(devtools::HotKeyView::LocalLines({}), "<b>### Hotkeys used by this Page or Popups</b>");
    int page = 0;
    const std::vector<HotKeyHelper::Registry> registry{
        {nullptr, Binding(KeyCode::RightBracket, {KeyCode::LeftAlt}, "게임속도 증가")},
        {&page, Binding(KeyCode::Alpha0, {}, "무브 수 1개로 변경")},
        {&page, Binding(KeyCode::Z, {KeyCode::LeftCommand, KeyCode::LeftShift}, "Redo")},
    };
    EXPECT_EQ(devtools::HotKeyView::GlobalLines(registry),
              "<b>### Global Hotkeys</b>\n<color=#FAD656>LeftAlt + RightBracket</color>: 게임속도 증가");
    EXPECT_EQ(devtools::HotKeyView::LocalLines(registry),
              "<b>### Hotkeys used by this Page or Popups</b>\n<color=#FAD656>Alpha0</color>: 무브 수 1개로 "
              "변경\n<color=#FAD656>LeftCommand + LeftShift + Z</color>: Redo");
}

// The app ending while the list fades in lets the view go with its fade under way: the view
// ends it, since the fade holds the view.
TEST_F(HotKeysTest, AListLetGoWhileItFadesIsFreed) {
    host::Ref<host::Node> tree = host::Node::Create("HotKeyView");
    auto& view = tree->AddComponent<devtools::HotKeyView>();
    auto& group = tree->AddComponent<host::render::CanvasGroup>();
    group.alpha = 0;
    view.canvasGroup = &group;
    view.Show();
    driver.Frame();
    ASSERT_LT(group.alpha, 1.0f);  // still fading in
    EXPECT_EQ(test::HeldAfterLetGo(std::move(tree)), std::vector<std::string>{});
}

TEST(TimeScaleSteps, EachShortcutStepsAsItsCommentSays) {
    struct Case {
        double (*step)(double);
        double from, to;
    };
    const Case cases[] = {
        {&devtools::FasterTimeScale, 0.1, 1},      {&devtools::FasterTimeScale, 1, 10},
        {&devtools::FasterTimeScale, 10, 10},      {&devtools::SlowerTimeScale, 10, 1},
        {&devtools::SlowerTimeScale, 1, 0.1},      {&devtools::StepDownTimeScale, 10, 1},
        {&devtools::StepDownTimeScale, 1, 0.1},    {&devtools::StepDownTimeScale, 0.1, 0.01},
        {&devtools::StepUpTimeScale, 0.01, 0.1},   {&devtools::StepUpTimeScale, 0.1, 1},
        {&devtools::StepUpTimeScale, 1, 10},       {&devtools::PauseOrResumeTimeScale, 1, 0},
        {&devtools::PauseOrResumeTimeScale, 0, 1}, {&devtools::PauseOrResumeTimeScale, 10, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.step(c.from), c.to) << c.from;
}

}  // namespace
