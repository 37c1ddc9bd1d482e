// The solver choices' tab, by pointer: the stored choices drawn as toggle pairs, a choice made
// by turning a toggle on, the numbers each choice needs shown only with it.

#include "devtools/solver/solver_config_view.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "devtools/devtools.h"
#include "devtools/solver/solver_config.h"
#include "foundation/config/configuration.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "support/temp_folder.h"
#include "ui/components.h"

namespace {

using devtools::SolverConfigHelper;

// Drives the solver choices' prefab with taps and checks both sides of each choice: what the tab
// draws and what SolverConfigHelper then returns. The constructor empties the configuration,
// registers the components and dev tools, and shows the prefab, so each test starts from the
// defaults. Tests assert the view before they use the row helpers, which go through root without
// checking it. A tap changes the stored choice, and the rows and texts are read back from the
// nodes.
class SolverConfigTab : public testing::Test {
  protected:
    // With window set, the driver opens an offscreen window before anything is staged, which the
    // screenshot test uses; the other tests run without one.
    explicit SolverConfigTab(bool window = false) {
        if (window) driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true});
        foundation::Configuration::Instance().SetSource([] { return std::optional<std::string>(); });
        auto& library = driver.GetApp().Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        devtools::InstallDevTools(driver.GetApp(), true);
        driver.Stage();
        root = driver.Show("devtools/solver_config_view");
        driver.Frames(2);
        view = root ? root->GetComponent<devtools::SolverConfigView>() : nullptr;
    }
    // A row that is missing or has no Toggle reads as off.
    bool On(const char* row) {
        auto* node = root->Find(std::string("Card/") + row + "/Toggle");
        auto* toggle = node ? node->GetComponent<host::controls::Toggle>() : nullptr;
        return toggle && toggle->IsOn();
    }
    // Looks at the whole hierarchy, so a row under a hidden parent counts as hidden too.
    bool Shown(const char* row) {
        auto* node = root->Find(std::string("Card/") + row);
        return node && node->IsActiveInHierarchy();
    }
    bool Tap(const char* row) {
        return driver.Tap(std::string("Canvas/SolverConfigView/Card/") + row + "/Toggle");
    }

    // Declared before the driver, whose options take its path, and so destroyed after it.
    test::TempFolder data{"solver-tab"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::Node* root = nullptr;
    devtools::SolverConfigView* view = nullptr;
};

TEST_F(SolverConfigTab, NothingStoredShowsTheDefaultChoicesWithTheirNumbersHidden) {
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(On("Hint"));
    EXPECT_FALSE(On("Simulation"));
    EXPECT_TRUE(On("Ready"));
    EXPECT_TRUE(On("Best"));
    EXPECT_TRUE(On("WithView"));
    EXPECT_FALSE(Shown("Dimension"));
    EXPECT_FALSE(Shown("Mean"));
    EXPECT_FALSE(Shown("Deviation"));
    EXPECT_EQ(view->meanText->GetText(), "1");
    EXPECT_EQ(view->deviText->GetText(), "0");
    EXPECT_EQ(view->dimensionText->GetText(), "1");
}

TEST_F(SolverConfigTab, TurningAToggleOnChoosesAndTurningItOffDoesNot) {
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Tap("Hint")) << driver.Error();  // on already: off would leave no choice
    EXPECT_EQ(SolverConfigHelper::ScoreStrategy(), devtools::ScoreStrategy::HintBased);
    EXPECT_TRUE(On("Hint"));

    ASSERT_TRUE(Tap("Simulation")) << driver.Error();
    EXPECT_EQ(SolverConfigHelper::ScoreStrategy(), devtools::ScoreStrategy::Simulation);
    EXPECT_FALSE(On("Hint"));
    EXPECT_TRUE(Shown("Dimension"));
    // The slider's fraction is cut, not rounded: 3.7 is stored and shown as 3.
    view->dimensionSlider->SetValue(3.7f);
    EXPECT_EQ(SolverConfigHelper::SimulationDimension(), 3);
    EXPECT_EQ(view->dimensionText->GetText(), "3");

    ASSERT_TRUE(Tap("Table")) << driver.Error();
    EXPECT_EQ(SolverConfigHelper::PickStrategy(), devtools::PickStrategy::PickWithTable);
    EXPECT_TRUE(Shown("Mean") && Shown("Deviation"));
    ASSERT_TRUE(Tap("AnyTime")) << driver.Error();
    EXPECT_EQ(SolverConfigHelper::MoveStrategy(), devtools::MoveStrategy::WhenAnyTime);
    // This toggle has no partner and starts on, so a single tap turns it off.
    ASSERT_TRUE(Tap("WithView")) << driver.Error();
    EXPECT_FALSE(SolverConfigHelper::WithView());

    // The tab reads the choices again each time it shows.
    SolverConfigHelper::SetPickStrategy(devtools::PickStrategy::PickBest);
    // PickBest was stored without touching the view; hiding and showing the tab turns Best on and
    // hides the Mean row that the Table tap had opened.
    root->SetActive(false);
    root->SetActive(true);
    driver.Frame();
    EXPECT_TRUE(On("Best"));
    EXPECT_FALSE(Shown("Mean"));
}

class SolverConfigSheet : public SolverConfigTab {
  protected:
    SolverConfigSheet() : SolverConfigTab(true) {}
};

// With GF_SCREENSHOT_DIR set, the tab with every number shown is kept as solver_config.png.
TEST_F(SolverConfigSheet, TheTabIsCaptured) {
    const char* folder = std::getenv("GF_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "GF_SCREENSHOT_DIR is not set";
    // Simulation brings up the Dimension row and Table the Mean and Deviation rows, so both taps
    // are needed for the full picture.
    ASSERT_TRUE(Tap("Simulation")) << driver.Error();
    ASSERT_TRUE(Tap("Table")) << driver.Error();
    driver.Frames(2);
    EXPECT_TRUE(driver.Screenshot(std::string(folder) + "/solver_config.png")) << driver.Error();
}

}  // namespace
