#pragma once
// The level editor's page in a running app with the play page beside it (for play tests), in
// developer mode, with its level folder in a scratch folder of its own. Pointer and keyboard
// reach it the way a designer's do: taps and drags on screen pixels, keys with modifiers held.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devtools/devtools.h"
#include "devtools/editor/edit_game_view.h"
#include "devtools/editor/edit_inspector.h"
#include "devtools/editor/edit_page.h"
#include "devtools/editor/edit_tool.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/editor/editor_setup.h"
#include "game/play/page/play_page_fixture.h"
#include "host/text/label.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/serializer/level_names.h"
#include "kestrova_view/board/tile_debug_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "support/temp_folder.h"
#include "ui/developer/developer_tools.h"

namespace editor_test {

using host::render::KeyCode;

class EditorFixture : public play_page_test::PlayPageFixture {
  protected:
    EditorFixture() {
        devtools::InstallDevTools(app, true);
        AddStandInPage("MainPage");
        devtools::EditInspector::SetSavePath(levels.String());
    }

    // Opens a window (for screenshots and the pointer's screen) and enters the editor.
    ::testing::AssertionResult OpenEditor() {
        if (!driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true}))
            return ::testing::AssertionFailure() << driver.Error();
        ui::PageUtility::Change(devtools::EditPage::kPageName);
        if (!RunUntil([&] { return Board() && Board()->Controller() && !Board()->TileViewList().empty(); },
                      10))
            return ::testing::AssertionFailure() << "the editor never showed a board";
        driver.Frames(3);
        return ::testing::AssertionSuccess();
    }

    devtools::EditPage* Editor() const {
        return dynamic_cast<devtools::EditPage*>(ui::PageManager::Instance().CurrentPage());
    }
    devtools::EditGameView* Board() const { return Editor() ? Editor()->editGameView.Get() : nullptr; }
    devtools::EditTool* Palette() const { return Editor() ? Editor()->editTool.Get() : nullptr; }
    devtools::EditInspector* Inspector() const { return Editor() ? Editor()->Inspector() : nullptr; }
    kestrova::IEditGameController* Level() const { return Board() ? Board()->Controller() : nullptr; }

    glm::vec2 PixelOf(const kestrova::Tile& tile) const {
        auto* view = Board()->GetTileView(tile);
        return view ? driver.ScreenPoint(view->GetNode()) : glm::vec2(-1);
    }
    glm::vec2 PixelOfTile(int x, int y) const { return PixelOf(*Level()->GetTile(x, y)); }

    // The palette's sample of the class (the nth of them), scrolled into view.
    kestrova::view::EntityView* Sample(const std::string& itemName, int nth = 0) {
        kestrova::view::EntityView* found = nullptr;
        int seen = 0;
        for (const auto& handle : Palette()->Tools()) {
            auto* view = handle.Get();
            if (view && view->entity && kestrova::view::ViewFactory::ItemName(*view->entity) == itemName &&
                seen++ == nth) {
                found = view;
                break;
            }
        }
        if (!found) return nullptr;
        // Scrolled into view: from the top, a row at a time.
        Palette()->ScrollRows(-1000);
        for (int row = 0; row < 40 && !found->GetNode().IsActiveInHierarchy(); ++row)
            Palette()->ScrollRows(1);
        driver.Frame();
        return found->GetNode().IsActiveInHierarchy() ? found : nullptr;
    }
    // Chooses a sample as the brush by clicking it.
    ::testing::AssertionResult ChooseBrush(const std::string& itemName, int nth = 0) {
        auto* sample = Sample(itemName, nth);
        if (!sample) return ::testing::AssertionFailure() << "no sample of " << itemName;
        if (!driver.TapAt(driver.ScreenPoint(sample->GetNode())))
            return ::testing::AssertionFailure() << driver.Error();
        driver.Frames(2);
        if (Palette()->GetCurrentEntityView() != sample)
            return ::testing::AssertionFailure() << "the click did not choose " << itemName;
        return ::testing::AssertionSuccess();
    }
    // Presses at `from`, moves over the tiles between, releases at `to`; button 1 left, 3 right.
    void DragTiles(glm::ivec2 from, glm::ivec2 to, int button = 1) {
        const glm::vec2 a = PixelOfTile(from.x, from.y);
        const glm::vec2 b = PixelOfTile(to.x, to.y);
        driver.MouseButton(button, true, a);
        driver.Frames(2);
        const int steps = 4 * std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) + 1;
        for (int i = 1; i <= steps; ++i) {
            host::render::PlatformEvent move;
            move.type = host::render::PlatformEvent::Type::PointerMove;
            move.pointer = -1;
            const glm::vec2 at = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
            move.x = at.x;
            move.y = at.y;
            driver.Send(move);
            driver.Frame();
        }
        driver.MouseButton(button, false, b);
        driver.Frames(2);
    }
    void HoldKey(KeyCode key, bool down) {
        host::render::PlatformEvent event;
        event.type =
            down ? host::render::PlatformEvent::Type::KeyDown : host::render::PlatformEvent::Type::KeyUp;
        event.key = static_cast<int>(key);
        driver.Send(event);
        driver.Frame();
    }
    void ClickTile(int x, int y, std::initializer_list<KeyCode> held = {}) {
        for (KeyCode key : held)
            HoldKey(key, true);
        driver.TapAt(PixelOfTile(x, y));
        driver.Frames(2);
        for (KeyCode key : held)
            HoldKey(key, false);
    }
    // Stars that rise, as the score panel sets them: a new level's automatic scores are 0 until
    // the solver has played it, and the level checks refuse those.
    void SetScores(std::vector<std::int32_t> scores) {
        auto* score =
            Level()->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE);
        ASSERT_TRUE(score && score->parameter);
        const auto before = score->parameter->scores;
        Inspector()->Edit([score, scores] { score->parameter->scores = scores; },
                          [score, before] { score->parameter->scores = before; });
    }
    void MoveMouse(glm::vec2 pixel) {
        host::render::PlatformEvent move;
        move.type = host::render::PlatformEvent::Type::PointerMove;
        move.pointer = -1;
        move.x = pixel.x;
        move.y = pixel.y;
        driver.Send(move);
        driver.Frame();
    }
    // The open editor message box's text, or empty; its buttons by tap.
    devtools::MessageBoxPopup* MessageBox() const {
        return dynamic_cast<devtools::MessageBoxPopup*>(devtools::PopupUtility::Instance().CurrentPopup());
    }
    std::string MessageText() const {
        auto* box = MessageBox();
        return box && box->message ? box->message->GetText() : std::string();
    }
    ::testing::AssertionResult Answer(bool ok) {
        if (!RunUntil([&] { return MessageBox() != nullptr; }, 3))
            return ::testing::AssertionFailure() << "no message box";
        auto* box = MessageBox();
        host::Node* button = box->GetNode().FindChild(ok ? "Ok" : "Cancel", true);
        if (!button || !driver.TapAt(driver.ScreenPoint(*button)))
            return ::testing::AssertionFailure() << "its button does not take a tap: " << driver.Error();
        driver.Frames(3);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult TapBar(const std::string& button) {
        if (!driver.Tap(button)) return ::testing::AssertionFailure() << driver.Error();
        driver.Frames(3);
        return ::testing::AssertionSuccess();
    }

    std::string EntitiesAt(int x, int y) const {
        std::string text;
        for (const auto& entity : Level()->GetTile(x, y)->Entities())
            text += kestrova::view::ViewFactory::ItemName(*entity) + ";";
        return text;
    }

    test::TempFolder levels{"editor-levels"};
};

}  // namespace editor_test
