/*
 * Checks how a difficulty becomes a look: theme assets are parsed, a level is mapped to a theme,
 * and the title block and the look switcher apply the result to nodes. The tests stand in for the
 * game by setting functions on ThemeHooks, which supply a level's difficulty and receive the
 * first-try record. Levels are passed as indices from zero, while the hook and the title text use
 * numbers from one. The fixture registers the UI components before a prefab is built, since the
 * prefabs here name components such as ThemeApplier.
 */
#include "ui/theme/theme.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/text/label.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/components.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/title_holder.h"

namespace {

using ui::Difficulty;
using ui::ThemeType;

// Adds the game's components to the plain UI scene.
class ThemeTest : public test::UiScene {
  protected:
    // The library member is declared below but is initialised before this body runs, and the app
    // it comes from belongs to the base class, so it is ready by then.
    ThemeTest() { ui::RegisterComponents(library.GetRegistry()); }
    host::prefab::PrefabLibrary& library = app.Service<host::prefab::PrefabLibrary>();
};

TEST_F(ThemeTest, EachShippedThemeDressesItsOwnDifficultyWithSpritesOfItsOwn) {
    // The set spans all themes and fields, so a sprite used twice fails whether the repeat is
    // within one theme or between two.
    std::set<const host::render::Sprite*> seen;
    std::set<std::vector<float>> glows;
    for (ThemeType type : ui::kThemeTypes) {
        SCOPED_TRACE(ui::ThemeTypeName(type));
        const ui::Theme* theme = ui::ThemeHelper::GetTheme(type);
        ASSERT_TRUE(theme);
        // ThemeType and Difficulty must keep the same numbers, because the title test below casts
        // one to the other.
        EXPECT_EQ(static_cast<int>(theme->difficulty), static_cast<int>(type));
        // Sprites hands out references to the pointers for writing, so it is run on a copy and the
        // shared theme stays const.
        ui::Theme copy = *theme;
        auto check = [&](const char* field, const host::render::Sprite*& sprite) {
            EXPECT_TRUE(sprite) << field;
            EXPECT_TRUE(seen.insert(sprite).second) << field << " is shared with another theme or field";
        };
        copy.Sprites(check);
        const glm::vec4 glow = theme->popupStarGlowColor;
        // The colour is stored as a vector of floats because a set needs an ordering, which
        // glm::vec4 does not have.
        glows.insert({glow.r, glow.g, glow.b, glow.a});
    }
    EXPECT_EQ(glows.size(), 3u) << "each theme glows in a colour of its own";
}

TEST_F(ThemeTest, ALevelTakesTheThemeOfItsDifficultyAskedByItsNumber) {
    // This check relies on the levelDifficulty hook being unset, so it has to come before the hook
    // is installed.
    EXPECT_EQ(ui::ThemeHelper::GetTheme(0)->difficulty, Difficulty::NORMAL)
        << "no table: every level is normal";
    std::vector<int> asked;
    ui::ThemeHooks::Get().levelDifficulty = [&](int levelNumber) {
        asked.push_back(levelNumber);
        // The numbers are chosen to expose an index slip: index 4 asks for level 5 and gets 1,
        // which is HARD, while asking for level 4 would give 0, which is NORMAL.
        return levelNumber == 5 ? 1 : levelNumber == 10 ? 2 : levelNumber == 13 ? 3 : 0;
    };
    EXPECT_EQ(ui::ThemeHelper::GetTheme(0)->difficulty, Difficulty::NORMAL);
    EXPECT_EQ(ui::ThemeHelper::GetTheme(4)->difficulty, Difficulty::HARD);
    // The same pointer is expected, not an equal theme: both overloads hand out one shared object.
    EXPECT_EQ(ui::ThemeHelper::GetTheme(9), ui::ThemeHelper::GetTheme(ThemeType::VeryHard));
    // Index 12 asks for level 13, whose difficulty 3 matches no theme. The lookup throws instead
    // of falling back to normal.
    EXPECT_THROW(ui::ThemeHelper::GetTheme(12), std::out_of_range);
    // Four entries for the four lookups by index: asking by ThemeType does not go through the
    // hook.
    EXPECT_EQ(asked, (std::vector<int>{1, 5, 10, 13}));
}

TEST_F(ThemeTest, AThemeAssetThatNamesNoSpriteOrDifficultyIsRefused) {
    struct Case {
        const char* text;
        const char* why;
    };
    // The cases fail at different stages: an unknown name, a sprite that does not exist, a
    // malformed colour, and text that ends before the object does.
    const std::vector<Case> cases = {
        {R"({"difficulty": "EASY"})", "unknown difficulty"},
        {R"({"difficulty": "HARD", "popupBadge": "no_such_sprite"})", "popupBadge: no sprite"},
        {R"({"difficulty": "HARD", "popupStarGlowColor": "orange"})", "not a colour"},
        {R"({"difficulty": )", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ui::Theme::Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    const auto partial =
        ui::Theme::Parse(R"({"difficulty": "VERY_HARD", "popupStarGlowColor": "#ff336680"})", &error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(partial->popupBG, nullptr) << "a theme may leave a sprite out";
    // The last pair of digits is the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(partial->popupStarGlowColor.a, 128 / 255.0f, 1e-6f);
}

// ---- the title block

TEST_F(ThemeTest, TheTitleShowsTheLevelAndDressesForItsDifficulty) {
    host::Ref<host::Node> title = library.Instantiate("ui/level_title", canvas.Get());
    ASSERT_TRUE(title);
    Frames(1);
    auto* holder = title->GetComponent<ui::TitleHolder>();
    host::Node* back = title->Find("Back");
    host::Node* hardBack = title->Find("HardBack");
    host::Node* fire = title->Find("Fire");
    EXPECT_FALSE(hardBack->IsActiveSelf()) << "hidden until a theme is set up";

    // The remainder gives each case its difficulty: index 2 is level 3 and gives 0, index 0 is
    // level 1 and gives 1, index 1 is level 2 and gives 2.
    ui::ThemeHooks::Get().levelDifficulty = [](int levelNumber) { return levelNumber % 3; };
    std::vector<std::string> record;
    // The hook notes the title as it reads at the moment of the call, which makes the order of the
    // two steps visible afterwards.
    ui::ThemeHooks::Get().updateFirstTryLevel = [&](int index, bool isClear, bool updateKey) {
        record.push_back(fmt::format("{} {} {} after {}", index, isClear, updateKey,
                                     title->Find("Title")->GetComponent<host::text::Label>()->GetText()));
    };
    struct Case {
        int levelIndex;  // level number levelIndex + 1
        Difficulty difficulty;
    };
    // VERY_HARD comes straight after HARD on the same title, so the Hard mark has to be switched
    // off as well as the VeryHard one switched on.
    for (const Case& c :
         {Case{2, Difficulty::NORMAL}, Case{0, Difficulty::HARD}, Case{1, Difficulty::VERY_HARD}}) {
        SCOPED_TRACE(c.levelIndex);
        holder->UpdateLevelTitle(c.levelIndex, true, true);
        const ui::Theme* theme = ui::ThemeHelper::GetTheme(static_cast<ThemeType>(c.difficulty));
        const bool normal = c.difficulty == Difficulty::NORMAL;
        EXPECT_EQ(back->IsActiveSelf(), normal);
        EXPECT_EQ(hardBack->IsActiveSelf(), !normal);
        // The sprite is compared for the normal theme too, so it has to be assigned even while the
        // node is hidden.
        EXPECT_EQ(hardBack->GetComponent<host::render::UiImage>()->sprite, theme->popupTitleBG);
        EXPECT_EQ(fire->IsActiveSelf(), !normal);
        EXPECT_EQ(fire->Find("Hard")->IsActiveSelf(), c.difficulty == Difficulty::HARD);
        EXPECT_EQ(fire->Find("VeryHard")->IsActiveSelf(), c.difficulty == Difficulty::VERY_HARD);
    }
    // The first case has index 2, so the hook gets 2 while the title already reads Level 3; both
    // flags pass through unchanged.
    EXPECT_EQ(record.front(), "2 true true after Level 3") << "the title first, then the record";

    holder->UpdateLevelIndexText(11);
    EXPECT_EQ(title->Find("Title")->GetComponent<host::text::Label>()->GetText(), "Level 12");
    holder->SetTitle("Out of moves");
    EXPECT_EQ(title->Find("Title")->GetComponent<host::text::Label>()->GetText(), "Out of moves");

    // Shown again, it hides the hard background until the next set-up.
    title->SetActive(false);
    // The last case was VERY_HARD, so the hard background was showing before the title was hidden,
    // and the check below sees a real change.
    title->SetActive(true);
    EXPECT_FALSE(hardBack->IsActiveSelf());
}

// ---- the look switcher

TEST_F(ThemeTest, ApplyPicksTheNamedLookOrTheFirstAndLeavesUnsetValuesAlone) {
    // The starting scale, position and text size differ from those in the looks below, so a value
    // left alone can be told from one that was set.
    host::Node& node = Ui("Icon", *canvas, {100, 100});
    node.SetLocalScale({2, 2, 1});
    node.SetLocalPosition({5, 6, 0});
    auto& label = Ui("Caption", *canvas, {100, 100}).AddComponent<host::text::Label>();
    label.Style().size = 40;
    host::Node& light = Ui("Light", *canvas, {10, 10});

    auto& applier = canvas->AddComponent<ui::ThemeApplier>();
    // The three vectors of a look are position, scale and rotation, in that order. Normal has zero
    // for the first two, which leaves the node's own values in place.
    applier.transformThemes.push_back(
        {&node, {{"Normal", {0, 0, 0}, {0, 0, 0}, {0, 0, 30}}, {"Hard", {1, 1, 0}, {3, 3, 1}, {0, 0, 0}}}});
    // A text look holds its name, material, colour and size.
    applier.textThemes.push_back(
        {&label, {{"Normal", "", {1, 0, 0, 1}, -1}, {"Hard", "Greyscale", {0, 0, 1, 1}, 60}}});
    applier.sceneObjectThemes.push_back({&light, {{"Normal", false}, {"Hard", true}}});

    applier.Apply("Autumn");  // no look of that name: the first of each
    EXPECT_EQ(node.LocalScale(), glm::vec3(2, 2, 1)) << "a zero scale leaves the scale";
    EXPECT_EQ(node.LocalPosition(), glm::vec3(5, 6, 0));
    // Rotation has no value that means unset: a look that gives zero turns the node back to zero,
    // as Hard does here.
    EXPECT_NEAR(node.LocalEulerAngles().z, 30, 1e-3f) << "the rotation is always set";
    EXPECT_EQ(label.GetStyle().size, 40) << "a size of -1 leaves the size";
    EXPECT_EQ(label.GetStyle().colour, (host::render::Rgba{255, 0, 0, 255}));
    EXPECT_FALSE(light.IsActiveSelf());

    // The light goes from off to on here, so finding it off after the final Apply proves that the
    // Normal entry ran again.
    applier.Apply("Hard");
    EXPECT_EQ(node.LocalScale(), glm::vec3(3, 3, 1));
    EXPECT_EQ(label.GetStyle().size, 60);
    EXPECT_EQ(label.material, "Greyscale");
    EXPECT_TRUE(light.IsActiveSelf());

    // Two looks of one name, or none at all, are scene errors: the entry is passed over.
    applier.sceneObjectThemes.push_back({&light, {{"Normal", true}, {"Normal", false}}});
    // Both faulty entries point at the same light as the good one. If the duplicate were applied
    // with its first look, the light would end up on.
    applier.sceneObjectThemes.push_back({&light, {}});
    test::LogCapture log;
    applier.Apply("Normal");
    EXPECT_FALSE(light.IsActiveSelf()) << "the readable entry still applies";
    EXPECT_TRUE(log.Contains("two looks named Normal"));
    EXPECT_TRUE(log.Contains("has no looks"));
}

TEST_F(ThemeTest, APrefabListThatCannotBeReadIsAnErrorWithItsReason) {
    struct Case {
        const char* attributes;
        const char* why;
    };
    // An entry reads as a node, a colon, a look name and then its settings. Each case breaks one
    // part, and the reason has to name that part.
    const std::vector<Case> cases = {
        {R"(objects="Dot: Normal isOn=maybe")", "not true or false"},
        {R"(images="Dot: Normal sprite=no_such_sprite")", "no sprite no_such_sprite"},
        {R"(transforms="Dot: Normal spin=1,2,3")", "unknown setting spin"},
        {R"(texts="Normal colour=#fff")", "no ':'"},
    };
    for (const Case& c : cases) {
        // The box holds a child called Dot, so the node named in the first three cases exists and
        // the error comes from the setting.
        const std::string text =
            std::string("<prefab><node name=\"Box\"><node name=\"Dot\"/><ThemeApplier ") + c.attributes +
            "/></node></prefab>";
        std::vector<host::prefab::PrefabError> errors;
        EXPECT_FALSE(library.InstantiateText(text, "box.xml", canvas.Get(), &errors)) << c.attributes;
        // This has to stop the test, since reading the front of an empty list is undefined.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().message.find(c.why), std::string::npos) << errors.front().message;
    }
}

}  // namespace
