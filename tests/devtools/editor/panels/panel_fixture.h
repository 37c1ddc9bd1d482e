#pragma once
// The inspector's column of setting panels over a shipped level, driven by pointer and keyboard:
// a field is tapped, cleared with Backspace, typed into and ended with Enter; a toggle or a
// button is tapped; a drop-down is opened and one of its rows tapped. The column moves so that
// what a test taps is on screen.

#include <filesystem>
#include <string>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/level_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/editor/edit_inspector.h"
#include "host/prefab/driver.h"
#include "kestrova/model/global_setting.h"
#include "support/temp_folder.h"

namespace panels_test {

// The board the panels' level reports to: it draws nothing and counts the camera redraws asked.
class BoardWatch : public kestrova::IEditGameView {
  public:
    int cameraRedraws = 0;
    void OnLoadStarted() override {}
    void OnLoadCompleted() override {}
    void OnCreateTile(kestrova::Tile&) override {}
    void OnUpdateTile(kestrova::Tile&) override {}
    void OnCreateEntity(kestrova::Tile&, kestrova::Entity&) override {}
    void OnUpdateEntity(kestrova::Tile&, kestrova::Entity&) override {}
    host::Task<> OnDestroyEntity(kestrova::Tile&, kestrova::Entity&, bool) override {
        return host::Task<>::Done();
    }
    void OnAddEntity(kestrova::Tile&, kestrova::Tile&, kestrova::Entity&) override {}
    void OnUpdateCamera(kestrova::GlobalSetting&) override { ++cameraRedraws; }
};

class PanelFixture {
  public:
    // `window`: an offscreen window, for screenshots.
    explicit PanelFixture(bool window = false);
    ~PanelFixture();

    // Copies the shipped level in and opens it; its panels are built.
    bool Open(int levelNumber);
    // Gives the open level a setting the game's levels do not carry, and builds the panels again.
    void AddSetting(host::Ref<kestrova::GlobalSetting> setting);
    // The node of a panel by its path below the column ("ClearInfoComponent/Moves/Field").
    host::Node* Find(const std::string& path);
    template <class T>
    T* Get(const std::string& path) {
        auto* node = Find(path);
        return node ? node->GetComponent<T>() : nullptr;
    }
    // Moves the column so that the node is in the upper half of the screen.
    bool Reveal(const std::string& path);
    bool Tap(const std::string& path);
    // Taps the field, clears it and types the text, then Enter.
    bool TypeInto(const std::string& path, const std::string& text);
    // Opens the drop-down and taps its row.
    bool Choose(const std::string& path, int row);
    void Undo();
    void Redo();
    std::size_t Edits() const;

    test::TempFolder data{"panels-data"};
    test::TempFolder levels{"panels-levels"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::App& app = driver.GetApp();
    custom::CustomGameInitializer initializer;
    custom::CustomLevelInitializer levelInitializer;
    BoardWatch board;
    host::Ref<custom::CustomEditGameController> controller;
    devtools::EditInspector* inspector = nullptr;
    devtools::EditInspectorUI* column = nullptr;
    std::string error;
};

}  // namespace panels_test
