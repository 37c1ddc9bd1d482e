/*
 * Binds the main page's C++ components to the tags and attribute names that prefabs use, and makes
 * its two pages and its popups findable. InstallMainPage is the start-up path: it fills the
 * library's registry through RegisterMainPageComponents, then assigns the popups' folder and
 * serves the page texts by name. RegisterMainPageComponents also works alone on a bare registry,
 * and it pulls in the side bars, the popups, the dragons' components and the tutorial's. A binding
 * pairs a string with a member or a handler; the compiler checks the C++ side, while the string
 * has to agree with the prefab.
 */
#include "game/main_page/main_page_setup.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/utility/text.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/dragon/dragon_setup.h"
#include "game/economy/reward_popup/reward_video_popup.h"
#include "game/economy/reward_view/gauges.h"
#include "game/main_page/exit_popups.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_widgets.h"
#include "game/main_page/main_play_button.h"
#include "game/main_page/page_tutorial.h"
#include "game/main_page/setting_popup.h"
#include "game/main_page/side_bar.h"
#include "game/main_page/star_reward_banner.h"
#include "game/play/popups/fail_popup.h"
#include "host/animation/animator_component.h"
#include "host/controls/layout.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "ui/effects/button_scale.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/theme/title_holder.h"

namespace game {

namespace {

using host::prefab::Attribute;
using host::prefab::Registry;

// Relative to the prefab folder; it is handed over for each popup name in InstallMainPage's loop.
constexpr const char* kPopupFolder = "main_page";
// Written without the extension, because ServePage appends ".xml" itself.
constexpr const char* kEmptyPagePrefab = "main_page/empty_page";

// Pages are found by their names: a page's prefab is served under its name as it stands, so that
// its paths keep their root.
void ServePage(host::prefab::PrefabLibrary& library, const char* name, const char* prefab) {
    // For "main_page/empty_page" this gives "main_page/empty_page.xml", looked up below the
    // library's own folder.
    const std::string file = std::string(prefab) + ".xml";
    // Binary mode hands the bytes on as they are stored, with no newline translation on any
    // platform.
    std::ifstream in(std::filesystem::path(library.Folder()) / file, std::ios::binary);
    if (!in) {
        // A missing file is logged and start-up goes on; nothing is added under the name, so the
        // trouble would otherwise show up first when the page is opened.
        host::LogError("MainPage", "The page's prefab {} is missing", file);
        return;
    }
    // The whole file is read now and kept as text under the page's name, not its path, so a later
    // edit of the file on disk does not reach this entry.
    library.AddText(name, std::string(std::istreambuf_iterator<char>(in), {}));
}

// Shared binding for popups with the same four buttons. C has to provide kName and the four
// handlers; a class lacking one of them fails to compile here rather than at a click.
template <class C>
void AddYesNoPopup(Registry& registry) {
    ui::AddPopupType<C>(registry, C::kName)
        .Action("OnClickYes", [](C& c) { c.OnClickYes(); })
        .Action("OnClickNo", [](C& c) { c.OnClickNo(); })
        .Action("OnClickQuit", [](C& c) { c.OnClickQuit(); })
        .Action("OnClickObject", [](C& c) { c.OnClickObject(); });
}

// Each popup is registered under its own kName, the same constant InstallMainPage uses to assign
// the folder, so tag and folder cannot drift apart through a typing slip.
void RegisterPopups(Registry& registry) {
    // The nodes bound here are handles on the popup, filled from the prefab's references, while
    // the actions are looked up by name from its buttons. Renaming a C++ member therefore leaves
    // the prefab working as long as the string beside it stays.
    ui::AddPopupType<SettingPopup>(registry, SettingPopup::kName)
        .Reference<host::Node>("loginButton", &SettingPopup::loginButton)
        .Reference<host::Node>("logoutButton", &SettingPopup::logoutButton)
        .Reference<host::Node>("noConnectButton", &SettingPopup::noConnectButton)
        .Reference<host::render::UiImage>("logoutBadgeImage", &SettingPopup::logoutBadgeImage)
        .Reference<host::text::Label>("userIdText", &SettingPopup::userIdText)
        .Action("OnClickConnect", [](SettingPopup& c) { c.OnClickConnect(); })
        .Action("OnClickDisconnect", [](SettingPopup& c) { c.OnClickDisconnect(); })
        .Action("OnClickNoConnection", [](SettingPopup& c) { c.OnClickNoConnection(); })
        .Action("OnClickUID", [](SettingPopup& c) { c.OnClickUID(); })
        .Action("OnClickDeleteAccount", [](SettingPopup& c) { c.OnClickDeleteAccount(); })
        .Reference<host::Node>("changeNameButton", &SettingPopup::changeNameButton)
        .Action("OnClickChangeName", [](SettingPopup& c) { c.OnClickChangeName(); })
        .Reference<host::Node>("hapticButton", &SettingPopup::hapticButton)
        .Reference<host::Node>("debugRoot", &SettingPopup::debugRoot)
        .Reference<host::text::Label>("usedMemory", &SettingPopup::usedMemory)
        .Reference<host::Node>("changeConsentButton", &SettingPopup::changeConsentButton)
        .Reference<host::Node>("consentCurtain", &SettingPopup::consentCurtain)
        .Action("OnClickChangeConsentStatue", [](SettingPopup& c) { c.OnClickChangeConsentStatue(); })
        .Action("OnClickRateUs", [](SettingPopup& c) { c.OnClickRateUs(); })
        .Action("OnClickQuit", [](SettingPopup& c) { c.OnClickQuit(); })
        .Action("OnClickObject", [](SettingPopup& c) { c.OnClickObject(); })
        .Action("OnClickQuitGame", [](SettingPopup& c) { c.OnClickQuitGame(); });
    // Bound by hand instead of through AddYesNoPopup: its closing action is called
    // OnClickQuitPopup, and it has no yes or no handler.
    ui::AddPopupType<ExitPopup>(registry, ExitPopup::kName)
        .Action("OnClickQuitPopup", [](ExitPopup& c) { c.OnClickQuitPopup(); })
        .Action("OnClickObject", [](ExitPopup& c) { c.OnClickObject(); })
        .Action("OnClickQuitGame", [](ExitPopup& c) { c.OnClickQuitGame(); });
    // These three differ in class and name but answer the same four actions, so one template
    // serves them.
    AddYesNoPopup<HavingFunPopup>(registry);
    AddYesNoPopup<RateUsPopup>(registry);
    AddYesNoPopup<SendUsFeedbackPopup>(registry);
    // Besides plain nodes and images this popup refers to whole components, FailInfoHolder and
    // TitleHolder; such a reference needs a node that carries that component, not just any node.
    ui::AddPopupType<QuitPopup>(registry, QuitPopup::kName)
        .Reference<host::Node>("defaultDescription", &QuitPopup::defaultDescription)
        .Reference<host::Node>("heartInfo", &QuitPopup::heartInfo)
        .Reference<FailInfoHolder>("failInfo", &QuitPopup::failInfo)
        .Reference<ui::TitleHolder>("titleHolder", &QuitPopup::titleHolder)
        .Reference<host::render::UiImage>("popupBG", &QuitPopup::popupBG)
        .Reference<host::render::UiImage>("popupInnerBG", &QuitPopup::popupInnerBG)
        .Reference<host::render::UiImage>("closeButton", &QuitPopup::closeButton)
        .Action("OnClickQuit", [](QuitPopup& c) { c.OnClickQuit(); })
        .Action("OnClickPlayOn", [](QuitPopup& c) { c.OnClickPlayOn(); });
}

// Split off from RegisterMainPageComponents and run behind its guard, so it has no check for
// repeated registration of its own.
void RegisterSideBars(Registry& registry) {
    registry.Add<RewardVideoButton>("RewardVideoButton")
        .Action("OnClickRewardVideo", [](RewardVideoButton& b) { b.OnClickRewardVideo(); });
    // A plain value goes through Field with a setter that parses the attribute, here as a bool;
    // links to other nodes or components go through Reference.
    registry.Add<PageBannerHandler>("PageBannerHandler")
        .Field("isLeft", [](PageBannerHandler& c, const Attribute& a) { c.isLeft = a.Bool(); });
    // The seven "anim" fields at the end take member pointers of EventBannerAnimHolder, not of the
    // banner. AnimHolderField turns each into a setter for the banner, so a new animated part
    // needs a member in the holder and a field line here.
    registry.Add<StarRewardBanner>("StarRewardBanner")
        .Reference<host::text::Label>("normalText", &StarRewardBanner::normalText)
        .Reference<host::text::Label>("fullText", &StarRewardBanner::fullText)
        .Reference<host::render::UiImage>("bgImage", &StarRewardBanner::bgImage)
        .Reference<host::Node>("gainIcon", &StarRewardBanner::gainIcon)
        .Reference<host::text::Label>("gainCountText", &StarRewardBanner::gainCountText)
        .Reference<GaugeWithText>("gauge", &StarRewardBanner::gauge)
        .Reference<host::animation::AnimatorComponent>("animator", &StarRewardBanner::animator)
        .Field("animIcon", AnimHolderField<StarRewardBanner>(&EventBannerAnimHolder::icon))
        .Field("animTimeBG", AnimHolderField<StarRewardBanner>(&EventBannerAnimHolder::timeBG))
        .Field("animFullRoot", AnimHolderField<StarRewardBanner>(&EventBannerAnimHolder::fullRoot))
        .Field("animGain", AnimHolderField<StarRewardBanner>(&EventBannerAnimHolder::gain))
        .Field("animGainCount", AnimHolderField<StarRewardBanner>(&EventBannerAnimHolder::gainCount))
        .Field("animProgress", AnimHolderField<StarRewardBanner>(&EventBannerAnimHolder::progress))
        .Field("animFlareParticle", AnimHolderField<StarRewardBanner>(&EventBannerAnimHolder::flareParticle))
        .Action("OnClickPopup", [](StarRewardBanner& c) { c.OnClickPopup(); });
}

}  // namespace

// Can be called repeatedly with one registry, for instance by a tool and then by InstallMainPage;
// the calls after the first change nothing.
void RegisterMainPageComponents(Registry& registry) {
    // The tag tested is the first one added below, and it stands for the whole set. If "MainPage"
    // were registered from elsewhere beforehand, none of the other tags would be added, so that
    // tag must stay with this function.
    if (registry.Find("MainPage")) return;  // once per registry
    registry.Add<MainPage>("MainPage")
        .Reference<TabSwiperMainPage>("MainTab", &MainPage::MainTab)
        .Reference<HomeTab>("homeTab", &MainPage::homeTab)
        .Reference<host::Node>("tabsRoot", &MainPage::tabsRoot);
    // Of these three references only "selected" is declared by the derived class; the two parents
    // are inherited from ui::TabSwiper and bound here because the prefab uses the derived tag.
    registry.Add<TabSwiperMainPage>("TabSwiperMainPage")
        .Reference<host::Node>("tabParent", &TabSwiperMainPage::tabParent)
        .Reference<host::Node>("tabButtonParent", &TabSwiperMainPage::tabButtonParent)
        .Reference<host::Node>("selected", &TabSwiperMainPage::selected);
    // The tab type is stored as text and not checked while the prefab loads. A misspelt name
    // surfaces later, when MainPageTabButton::GetTabType cannot convert it and throws.
    registry.Add<MainPageTabButton>("MainPageTabButton")
        .Field("tabType", [](MainPageTabButton& c, const Attribute& a) { c.tabType = std::string(a.Text()); })
        .Reference<host::Node>("iconImage", &MainPageTabButton::iconImage)
        .Reference<host::text::Label>("titleText", &MainPageTabButton::titleText)
        .Reference<host::controls::LayoutElement>("layoutElement", &MainPageTabButton::layoutElement);
    // All five are optional to the code: HomeTab tests each handle before use, so a prefab that
    // leaves one out loses that part and nothing else.
    registry.Add<HomeTab>("HomeTab")
        .Reference<MainPlayButtonHolder>("playButton", &HomeTab::playButton)
        .Reference<host::Node>("playButtonRoot", &HomeTab::playButtonRoot)
        .Reference<host::Node>("leftUIRoot", &HomeTab::leftUIRoot)
        .Reference<host::Node>("rightUIRoot", &HomeTab::rightUIRoot)
        .Reference<host::Node>("episodeRoot", &HomeTab::episodeRoot);
    // The disabled look is a sprite resource and not a node of the prefab, hence the Field with
    // a.Sprite() among the references.
    registry.Add<MainPlayButtonHolder>("MainPlayButtonHolder")
        .Reference<host::text::Label>("levelTitle", &MainPlayButtonHolder::levelTitle)
        .Reference<host::render::ParticleSystem>("buttonFlare", &MainPlayButtonHolder::buttonFlare)
        .Reference<host::controls::Button>("playButton", &MainPlayButtonHolder::playButton)
        .Reference<host::render::UiImage>("playButtonImage", &MainPlayButtonHolder::playButtonImage)
        .Reference<ui::ButtonTweener>("playButtonTweener", &MainPlayButtonHolder::playButtonTweener)
        .Field("disableButtonSprite",
               [](MainPlayButtonHolder& c, const Attribute& a) { c.disableButtonSprite = a.Sprite(); })
        .Reference<DoubleScoreHolder>("doubleScoreHolder", &MainPlayButtonHolder::doubleScoreHolder)
        .Reference<ui::FireHolder>("fireHolder", &MainPlayButtonHolder::fireHolder)
        .Action("OnClickPlay", [](MainPlayButtonHolder& c) { c.OnClickPlay(); });
    using Kind = SettingButtonHandler::SettingType;
    using Music = SettingButtonHandler::BgmSubType;
    registry.Add<SettingButtonHandler>("SettingButtonHandler")
        .Field("settingType",
               [](SettingButtonHandler& c, const Attribute& a) {
                   // The attribute is matched against these names, so a new SettingType needs a
                   // pair here before a prefab can select it.
                   c.settingType = a.Enum<Kind>({{"BGM", Kind::BGM},
                                                 {"SFX", Kind::SFX},
                                                 {"NOTIF", Kind::NOTIF},
                                                 {"SETTING", Kind::SETTING},
                                                 {"HAPTIC", Kind::HAPTIC}});
               })
        .Field("bgmSubType",
               [](SettingButtonHandler& c, const Attribute& a) {
                   // A second choice beside settingType, with its own table; the two attributes
                   // are set independently of each other.
                   c.bgmSubType =
                       a.Enum<Music>({{"NONE", Music::NONE}, {"MAIN", Music::MAIN}, {"PLAY", Music::PLAY}});
               })
        .Reference<host::Node>("iconOn", &SettingButtonHandler::iconOn)
        .Reference<host::Node>("iconOff", &SettingButtonHandler::iconOff)
        .Action("OnClickSettingButton", [](SettingButtonHandler& c) { c.OnClickSettingButton(); });
    RegisterSideBars(registry);
    // "parent" refers to the tab button this component accompanies. It is still empty at the first
    // enabling, which is why the component registers itself in Start as well as in OnEnable.
    registry.Add<AnimatableMainPageTabButton>("AnimatableMainPageTabButton")
        .Reference<MainPageTabButton>("parent", &AnimatableMainPageTabButton::parent)
        .Reference<host::render::ParticleSystem>("gainEffect", &AnimatableMainPageTabButton::gainEffect)
        .Reference<host::Node>("gainDestPosition", &AnimatableMainPageTabButton::gainDestPosition)
        .Reference<host::Node>("newBadgeObject", &AnimatableMainPageTabButton::newBadgeObject);
    registry.Add<MainPageOverlay>("MainPageOverlay")
        .Reference<host::Node>("rootTransform", &MainPageOverlay::rootTransform);
    // "paths" is one attribute holding a comma-separated list: "a,b" is split into the two entries
    // a and b. A path can therefore not contain a comma.
    registry.Add<BadgeDataAssignor>("BadgeDataAssignor")
        .Field("type", [](BadgeDataAssignor& c, const Attribute& a) { c.type = std::string(a.Text()); })
        .Field("size", [](BadgeDataAssignor& c, const Attribute& a) { c.size = std::string(a.Text()); })
        .Field("paths", [](BadgeDataAssignor& c,
                           const Attribute& a) { c.paths = foundation::SplitList(a.Text(), ','); })
        .Field("isShownCount", [](BadgeDataAssignor& c, const Attribute& a) { c.isShownCount = a.Bool(); });
    // Has nothing to bind, but the tag itself must be known for the page's prefab to be built from
    // it.
    registry.Add<EmptyPage>("EmptyPage");
    registry.Add<BackgroundLoader>("BackgroundLoader")
        .Reference<host::Node>("rootTr", &BackgroundLoader::rootTr);

    // This and the calls below also sit behind the guard at the top, so they run once per registry
    // when reached from here.
    RegisterPopups(registry);
    RegisterDragonComponents(registry);  // the nest tab is the dragons'
    // The page's own tutorial, with the nest's cells and display as it points at them.
    RegisterTutorialDragonViews(registry);
    RegisterPageTutorialComponents(registry);
}

// Expects the app to hold its PrefabLibrary service already, since everything here is written into
// that library or its registry.
void InstallMainPage(host::App& app) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    // The tags go in ahead of the page texts, so the registry is complete before any page can be
    // asked for by name.
    RegisterMainPageComponents(library.GetRegistry());
    // Lists the same six popups as RegisterPopups. A popup added there needs its name here too, or
    // its folder is left unassigned.
    for (const char* popup : {SettingPopup::kName, ExitPopup::kName, HavingFunPopup::kName,
                              RateUsPopup::kName, SendUsFeedbackPopup::kName, QuitPopup::kName})
        ui::SetPopupPrefabFolder(popup, kPopupFolder);
    // The main page brings its prefab path as a class constant, while the empty page's path is the
    // constant at the top of this namespace.
    ServePage(library, MainPage::kName, MainPage::kPrefab);
    ServePage(library, EmptyPage::kName, kEmptyPagePrefab);
}

}  // namespace game
