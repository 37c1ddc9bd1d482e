/*
 * Checks how texts, sprites and materials are looked up by key and language. LocalizationHelper
 * works on one manager at a time, which holds the string table and the current language; a change
 * is stored in the preferences and passed to the registered listeners, among them the label and
 * image components. Those components use the text found for their key either as the text itself or
 * as the name of a sprite or material in the caches, so the caches must be filled first. The last
 * tests cover a separate lookup that reads comma-separated tables.
 */
#include "foundation/scene/localization.h"

#include <gtest/gtest.h>

#include "foundation/scene/locale.h"
#include "foundation/scene/resource_caches.h"
#include "foundation/scene/scene_fixture.h"
#include "host/core/preferences.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace {

using foundation::DeviceLanguage;
using foundation::LocalizationHelper;

// The first row names the columns, so values are matched to languages by position, and a shorter
// row simply lacks the later ones. In a raw string the JSON parser sees an escaped backslash, so
// Title holds a backslash and an n, not a line break. Play appears twice to provoke the duplicate
// report, and two rows hold sprite and material names instead of text.
constexpr const char* kTable = R"([
  {"key": "Language", "values": ["English", "Korean"]},
  {"key": "Play", "values": ["Play", "플레이"]},
  {"key": "Title", "values": ["Big\\nWin"]},
  {"key": "button_en", "values": ["button_en", "button_ko"]},
  {"key": "LabelMaterial", "values": ["Default", "Greyscale"]},
  {"key": "Play", "values": ["Again"]}
])";

// Writes each change as "name:From>To" into a log shared with other listeners, so the order of
// entries shows who was told first. The log is not owned and must outlive the listener.
struct Heard : foundation::ILocalizationListener {
    Heard(std::vector<std::string>* heardLog, std::string heardName)
        : log(heardLog), name(std::move(heardName)) {}
    std::vector<std::string>* log;
    std::string name;
    void OnChangeLanguage(DeviceLanguage from, DeviceLanguage to) override {
        log->push_back(name + ":" + std::string(foundation::ToString(from)) + ">" +
                       std::string(foundation::ToString(to)));
    }
};

class LocalizationTest : public test::SceneFixture {
  protected:
    // A manager filled from the test table, as the helper's one manager.
    foundation::BaseLocalizationManager& UseTable(DeviceLanguage device) {
        auto manager = std::make_unique<foundation::LoadAllLocalizationManager>(device);
        manager->localizationString.LoadStringInfosFromJson(kTable);
        // The reference is taken before the move, which empties the unique_ptr. The manager itself
        // stays where it is, so the reference holds for as long as the helper keeps it.
        auto& result = *manager;
        LocalizationHelper::SetManager(std::move(manager));
        return result;
    }
};

TEST_F(LocalizationTest, LookupFallsBackToEnglishThenToTheKey) {
    auto& manager = UseTable(DeviceLanguage::Korean);
    EXPECT_EQ(LocalizationHelper::GetString("Play"), "플레이");
    EXPECT_EQ(log->Count("exception: stringKey: '[English, Play]'"), 1) << "the first text stays";
    // The table has no Japanese column, so the English text is used; a key that is in no row comes
    // back as itself and is logged.
    LocalizationHelper::ChangeLanguage(DeviceLanguage::Japanese);
    EXPECT_EQ(LocalizationHelper::GetString("Play"), "Play");
    EXPECT_EQ(LocalizationHelper::GetString("Missing"), "Missing");
    EXPECT_TRUE(log->Contains("LocalizationString Not Found: Missing"));

    std::string message;
    EXPECT_FALSE(LocalizationHelper::TryGetString("Play", message)) << "no fallback";
    EXPECT_EQ(message, "Play");
    // Asking for a language by name ignores the current one, which is still Japanese.
    EXPECT_TRUE(manager.localizationString.TryGetString(DeviceLanguage::Korean, "Play", message));
    EXPECT_EQ(message, "플레이");
    EXPECT_THROW(LocalizationHelper::SetManager(nullptr), foundation::LocalizationHelperInitializedException);
}

TEST_F(LocalizationTest, ChangingTheLanguageStoresItAndTellsEachListenerOnceInOrder) {
    auto& manager = UseTable(DeviceLanguage::Korean);
    std::vector<std::string> heard;
    Heard a(&heard, "a"), b(&heard, "b");
    manager.AddListener(a);
    manager.AddListener(b);
    manager.ChangeLanguage(DeviceLanguage::Korean);  // already current: nothing
    EXPECT_TRUE(heard.empty());
    // A change to the current language returns before anything is stored, so a missing key means
    // that the device's language applies.
    EXPECT_FALSE(run.App().Service<host::Preferences>().HasKey(
        foundation::BaseLocalizationManager::kCurrentLanguageKey));
    manager.ChangeLanguage(DeviceLanguage::English);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:Korean>English", "b:Korean>English"}));
    manager.RemoveListener(a);

    // The stored language wins over the device's after a relaunch.
    run.Relaunch();
    // The device says Korean, but English was stored before the relaunch and wins. The stored
    // number is the enum value, 10 for English.
    foundation::LoadOnlyLocalizationManager quiet(DeviceLanguage::Korean);
    EXPECT_EQ(quiet.GetLanguage(), DeviceLanguage::English);
    EXPECT_EQ(run.App().Service<host::Preferences>().GetInt(
                  foundation::BaseLocalizationManager::kCurrentLanguageKey),
              10);
    heard.clear();
    quiet.AddListener(a);
    quiet.ChangeLanguage(DeviceLanguage::German);
    // Initialising again keeps German instead of going back to the device's Korean or the earlier
    // English.
    quiet.Initialize();
    EXPECT_EQ(quiet.GetLanguage(), DeviceLanguage::German);
    EXPECT_TRUE(heard.empty()) << "a load-only manager tells nobody";
}

TEST_F(LocalizationTest, LiveLabelsAndImagesFollowTheLanguage) {
    UseTable(DeviceLanguage::English);
    // The sprite names match the button_en row of the table, so a change to Korean leads from
    // button_en to button_ko.
    auto atlas = host::render::SpriteAtlas::FromImage(
        host::render::Image(4, 4), {{"button_en", nullptr, 0, 0, 2, 2}, {"button_ko", nullptr, 2, 0, 2, 2}},
        100);
    foundation::SpriteCacheAsset sprites{{atlas}, {}};
    foundation::SpriteCacheHelper::AddSpriteCacheScriptable(sprites);
    foundation::MaterialCacheAsset materials{
        {&host::render::FindMaterial("Default"), &host::render::FindMaterial("Greyscale")}};
    foundation::MaterialCacheHelper::AddMaterialCacheScriptable(materials);

    host::Ref<host::Node> play = host::Node::Create("Play", canvas.Get());
    auto& label = play->AddComponent<host::text::Label>();
    // Set before the component is added, because the component takes its material key from the
    // label at that moment and drops the " (Instance)" ending.
    label.material = "LabelMaterial (Instance)";
    auto& localized = play->AddComponent<foundation::LocalizationText>();
    EXPECT_EQ(localized.textKey, "Play") << "the node's name";
    EXPECT_EQ(localized.fontMaterialKey, "LabelMaterial");
    EXPECT_EQ(label.GetText(), "Play");

    host::Ref<host::Node> title = host::Node::Create("Title", canvas.Get());
    auto& titleLabel = title->AddComponent<host::text::Label>();
    titleLabel.SetText("authored");
    // Kept inactive while the keys are set. On an active node the component would localise at
    // once, as it did for Play, with the node name "Title" as its key, and the authored text would
    // be lost.
    title->SetActive(false);
    auto& titleText = title->AddComponent<foundation::LocalizationText>();
    titleText.textKey = std::string(foundation::kNoTextKey);
    titleText.fontMaterialKey = "LabelMaterial";
    title->SetActive(true);

    host::Ref<host::Node> button = host::Node::Create("Button", canvas.Get());
    auto& image = button->AddComponent<host::render::UiImage>();
    // The image also needs its sprite first: its name is the key that is looked up when the
    // language changes.
    image.sprite = atlas->Find("button_en");
    button->AddComponent<foundation::LocalizationImage>();

    LocalizationHelper::ChangeLanguage(DeviceLanguage::Korean);
    EXPECT_EQ(label.GetText(), "플레이");
    EXPECT_EQ(label.material, "Greyscale");
    EXPECT_EQ(titleLabel.GetText(), "authored") << "__NONE__ keeps the text";
    EXPECT_EQ(titleLabel.material, "Greyscale") << "but still localises the material";
    EXPECT_EQ(image.sprite, atlas->Find("button_ko"));

    // A disabled label is no longer a listener; enabling it catches up.
    play->SetActive(false);
    LocalizationHelper::ChangeLanguage(DeviceLanguage::English);
    EXPECT_EQ(label.GetText(), "플레이");
    play->SetActive(true);
    EXPECT_EQ(label.GetText(), "Play");
    titleText.textKey = "Title";
    // Assigning a key does not change the label by itself; Reload applies it. The backslash and n
    // from the table arrive as a real line break.
    titleText.Reload();
    EXPECT_EQ(titleLabel.GetText(), "Big\nWin");
}

TEST_F(LocalizationTest, TheSpriteCacheSearchesListsThenAtlasesAndForgetsWhatItsAssetsBrought) {
    auto first =
        host::render::SpriteAtlas::FromImage(host::render::Image(2, 2), {{"coin", nullptr, 0, 0, 1, 1}}, 100);
    auto second = host::render::SpriteAtlas::FromImage(
        host::render::Image(2, 2), {{"coin", nullptr, 1, 0, 1, 1}, {"gem", nullptr, 0, 1, 1, 1}}, 100);
    EXPECT_EQ(foundation::SpriteCacheHelper::Get("coin"), nullptr) << "no cache yet";
    // Both atlases have a coin, so the answer shows which was searched first; gem exists only in
    // the second.
    foundation::SpriteCacheAsset a{{first}, {}}, b{{second}, {second->Find("gem")}};
    const foundation::SpriteCacheAsset* both[] = {&a, &b};
    foundation::SpriteCacheHelper::InitializeManually(both);
    EXPECT_EQ(foundation::SpriteCacheHelper::Get("coin"), first->Find("coin"))
        << "atlases in the order added";
    EXPECT_EQ(foundation::SpriteCacheHelper::Get("gem"), second->Find("gem"));
    // b is already in the cache, and adding it a second time throws instead of being ignored.
    EXPECT_THROW(foundation::SpriteCacheHelper::AddSpriteCacheScriptable(b), foundation::DuplicateNameError);

    foundation::SpriteCacheHelper::RemoveSpriteCacheScriptable(a);
    // The coin was already answered from the first atlas above, so this also shows that no earlier
    // answer survives the removal.
    EXPECT_EQ(foundation::SpriteCacheHelper::Get("coin"), second->Find("coin"))
        << "what the removed atlas found is gone";
    EXPECT_EQ(foundation::SpriteCacheHelper::Get("nothing"), nullptr);

    // Materials: a new initialisation replaces what was added.
    foundation::MaterialCacheAsset added{{&host::render::FindMaterial("Greyscale")}};
    foundation::MaterialCacheHelper::AddMaterialCacheScriptable(added);
    foundation::MaterialCacheAsset fresh{{&host::render::FindMaterial("Default")}};
    const foundation::MaterialCacheAsset* one[] = {&fresh};
    foundation::MaterialCacheHelper::InitializeManually(one);
    EXPECT_EQ(foundation::MaterialCacheHelper::Get("Greyscale"), nullptr);
    EXPECT_NE(foundation::MaterialCacheHelper::Get("Default"), nullptr);
}

TEST(DeviceLanguageTest, NamesNumbersAndLocales) {
    EXPECT_EQ(foundation::ParseDeviceLanguage("Korean"), DeviceLanguage::Korean);
    EXPECT_EQ(foundation::ParseDeviceLanguage("23"), DeviceLanguage::Korean);
    // Names must match in case, and a failed parse gives nullopt, not Unknown.
    EXPECT_EQ(foundation::ParseDeviceLanguage("korean"), std::nullopt);
    // The region decides which Chinese is meant, and the encoding after the dot has no effect. The
    // bare "C" locale names no language and gives Unknown.
    EXPECT_EQ(foundation::DeviceLanguageFromLocale("zh_TW.UTF-8"), DeviceLanguage::ChineseTraditional);
    EXPECT_EQ(foundation::DeviceLanguageFromLocale("ko_KR.UTF-8"), DeviceLanguage::Korean);
    EXPECT_EQ(foundation::DeviceLanguageFromLocale("C"), DeviceLanguage::Unknown);
    // The language is saved in the preferences as this number, so renumbering the enum would
    // change what existing settings mean.
    EXPECT_EQ(static_cast<int>(DeviceLanguage::English), 10);
    EXPECT_EQ(static_cast<int>(DeviceLanguage::Unknown), 43);
}

}  // namespace

namespace {

class LocaleTest : public test::SceneFixture {
  protected:
    // Installs a source that answers a table name with its text, or nullopt for a name it does not
    // know. The first row holds the keys and each later row starts with a locale code. The EN row
    // of StringTable stops after Play, leaving Quit without an English text.
    void Use(DeviceLanguage device) {
        foundation::Locale::SetSource(
            [](std::string_view name) -> std::optional<std::string> {
                if (name == "platformCommonText") return "key,OK,Cancel\nEN,OK,Cancel\nDE,Gut,Abbrechen\n";
                if (name == "StringTable") return "key,Play,Quit\nEN,Play\nDE,Spielen,Ende\n";
                return std::nullopt;
            },
            device);
    }
};

TEST_F(LocaleTest, AGermanDeviceReadsTheGermanRowsAndOthersTheEnglishOnes) {
    Use(DeviceLanguage::German);
    EXPECT_EQ(foundation::Locale::Name(), "DE");
    // Cancel stands in platformCommonText and Quit in StringTable, so one lookup covers both
    // tables.
    EXPECT_EQ(foundation::Locale::GetString("Cancel"), "Abbrechen");
    EXPECT_EQ(foundation::Locale::GetString("Quit"), "Ende");
    EXPECT_EQ(foundation::Locale::GetString("Missing"), "Missing");
    foundation::LocaleString text;
    // SetAll fills every locale and Set then replaces DE alone; the conversion to a string picks
    // the current locale, here DE.
    text.SetAll("all");
    text.Set("DE", "deutsch");
    EXPECT_EQ(std::string(text), "deutsch");
}

TEST_F(LocaleTest, AKoreanDeviceReadsEnglishAndShortRowsAreReported) {
    Use(DeviceLanguage::Korean);
    EXPECT_EQ(foundation::Locale::Current(), foundation::LocaleType::EN);
    EXPECT_EQ(foundation::Locale::GetString("Play"), "Play");
    // The result is the key itself, and unlike an ordinary text it leaves a mismatch message in
    // the log.
    EXPECT_EQ(foundation::Locale::GetString("Quit"), "Quit") << "the English row has no text for it";
    EXPECT_TRUE(log->Contains("Miss match Locale String Table : Quit"));
}

}  // namespace
