/*
 * Ties the episodes' prefab tags to their C++ classes and plugs the episodes into start-up.
 * InstallEpisodes first fills the prefab library's registry through RegisterEpisodeComponents,
 * then sets up the popups' folder, the pool of flying jigsaw pieces, the renovation page's text
 * and the splash's drawing hook. The registration reads as a table: a tag, then attribute names
 * bound to members, with lambdas where text is parsed or a click is passed on. The quoted names
 * are the ones prefabs must use, so a renamed tag or attribute has to change on both sides.
 * AddSceneKeeper stands apart and works on one scene.
 */
#include "game/episodes/episodes_setup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/scene/asset_pool.h"
#include "foundation/utility/text.h"
#include "game/economy/reward_view/gauges.h"
#include "game/episodes/episode_cheats.h"
#include "game/episodes/episode_events.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_picture.h"
#include "game/episodes/episode_popups.h"
#include "game/episodes/episode_story_popup.h"
#include "game/episodes/episode_tab.h"
#include "game/episodes/episode_unlock.h"
#include "game/episodes/herbology_class.h"
#include "game/episodes/jigsaw.h"
#include "game/episodes/renovation_button.h"
#include "game/episodes/renovation_page.h"
#include "game/episodes/renovation_scene.h"
#include "game/episodes/renovation_tutorials.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/startup/director.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game::episode {

namespace {

// Used for the popups only. The piece pool in InstallEpisodes spells out its own "episodes/" path,
// so moving the folder means changing both places.
constexpr const char* kFolder = "episodes";

using host::Node;
using host::animation::AnimatorComponent;
using host::prefab::Attribute;
using host::prefab::Registry;
using host::render::UiImage;
using host::text::Label;

// Shared by the renovation and jigsaw task markers. The member pointers are taken through C, so a
// class fits as soon as it has or inherits taskIcon, taskAmount and button. It returns nothing, so
// a marker that needs a further field cannot chain it at the call as objects and scenes do.
template <class C>
void AddMarker(Registry& registry, const std::string& tag) {
    // C is a template parameter, so the type of this chain is unknown until the template is used.
    // The word "template" before Reference tells the compiler that the following < opens an
    // argument list; without it the line would not parse as meant.
    registry.Add<C>(tag)
        .template Reference<UiImage>("taskIcon", &C::taskIcon)
        .template Reference<Label>("taskAmount", &C::taskAmount)
        .template Reference<host::controls::Button>("button", &C::button);
}

// Gives back the registration, so a caller can chain the fields its own class adds, as
// JigsawObjectHandler does with jigsawImage. A taskNumber read here is not final for a jigsaw
// piece: JigsawObjectHandler::Init overwrites it with the piece's place in the shuffled order.
template <class C>
auto AddObject(Registry& registry, const std::string& tag) {
    return registry.Add<C>(tag)
        .Field("taskNumber", [](C& c, const Attribute& a) { c.taskNumber = a.Int(); })
        .Field("stateName", [](C& c, const Attribute& a) { c.stateName = std::string(a.Text()); })
        .Field("hideInPicture", [](C& c, const Attribute& a) { c.hideInPicture = a.Bool(); })
        .template Reference<AnimatorComponent>("animator", &C::animator);
}

// The fields common to the episode scenes, given back for chaining like those of AddObject.
// episodeIndex matters most: a scene compares it with the player's current episode to choose its
// finished look or its look in progress, so a wrong number in a prefab shows the wrong state.
template <class C>
auto AddScene(Registry& registry, const std::string& tag) {
    // The text attributes are copied into std::string members, so the component owns its text and
    // does not depend on how long the attribute lives.
    return registry.Add<C>(tag)
        .Field("episodeIndex", [](C& c, const Attribute& a) { c.episodeIndex = a.Int(); })
        .template Reference<Node>("taskRoot", &C::taskRoot)
        .template Reference<Node>("objectRoot", &C::objectRoot)
        .template Reference<AnimatorComponent>("animator", &C::animator)
        .Field("episodeAtlas", [](C& c, const Attribute& a) { c.episodeAtlas = std::string(a.Text()); });
}

// Reads a prefab file from the library's folder and adds its text under another name, so the page
// can be asked for by `name` while its file keeps the name in `prefab`. The ".xml" ending is added
// here and must not be part of `prefab`.
void ServePage(host::prefab::PrefabLibrary& library, const char* name, const char* prefab) {
    const std::string file = std::string(prefab) + ".xml";
    // Binary mode passes the bytes on as they are, with no line-ending translation on Windows.
    std::ifstream in(std::filesystem::path(library.Folder()) / file, std::ios::binary);
    // A missing file is logged and start-up goes on; nothing is added under `name`, so the trouble
    // shows again only when the page is wanted.
    if (!in) {
        host::LogError("Episode", "The page's prefab {} is missing", file);
        return;
    }
    library.AddText(name, std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace

// Only describes classes to the registry and creates no component. It takes the registry alone,
// without the app, so it can be run against any registry that has to understand these prefabs.
void RegisterEpisodeComponents(Registry& registry) {
    AddMarker<RenovationTaskHandler>(registry, "RenovationTaskHandler");
    AddObject<RenovationObjectHandler>(registry, "RenovationObjectHandler");
    // The scenes of single episodes have their own tags although their fields are the shared ones:
    // the tag decides which subclass is made, and with it which overrides of drawing, hiding and
    // clip events run.
    AddObject<RenovationEpisode2ObjectHandler>(registry, "RenovationEpisode2ObjectHandler");
    registry.Add<RenovationEpisode3AnimationHandler>("RenovationEpisode3AnimationHandler")
        .Reference<Node>("door", &RenovationEpisode3AnimationHandler::door);
    AddScene<RenovationHandler>(registry, "RenovationHandler");
    AddScene<RenovationEpisode5Handler>(registry, "RenovationEpisode5Handler");
    AddObject<RenovationEpisode5ObjectHandler>(registry, "RenovationEpisode5ObjectHandler");
    // A tag without fields still has to be registered, since the entry is what links the name to
    // the class.
    registry.Add<EpisodeAnimationEventHandler>("EpisodeAnimationEventHandler");

    AddMarker<JigsawTaskHandler>(registry, "JigsawTaskHandler");
    // The extra image is the piece as it lies in the picture. The handler switches its material
    // and colour between placed and missing, and lends its sprite to the flying piece.
    AddObject<JigsawObjectHandler>(registry, "JigsawObjectHandler")
        .Reference<UiImage>("jigsawImage", &JigsawObjectHandler::jigsawImage);
    // The background goes from grey to coloured when the episode is finished, and the canvas group
    // is what JigsawHandler::OnClear fades out. The handler checks both for null, so a prefab
    // without them loses only that effect.
    AddScene<JigsawHandler>(registry, "JigsawHandler")
        .Reference<UiImage>("backgroundImage", &JigsawHandler::backgroundImage)
        .Reference<host::render::CanvasGroup>("rootCanvasGroup", &JigsawHandler::rootCanvasGroup);
    // The piece that flies into place, made from the pool that InstallEpisodes sets up. Both
    // images get the same sprite; the shadow is tinted black.
    registry.Add<JigsawPieceHandler>("JigsawPieceHandler")
        .Reference<UiImage>("jigsawImage", &JigsawPieceHandler::jigsawImage)
        .Reference<UiImage>("shadow", &JigsawPieceHandler::shadow);
    // The jigsaw plays in a popup, while the renovation page further down is a plain component.
    // Both refer to a RenovationStatusHandler, so a change to that handler's fields or behaviour
    // reaches both.
    ui::AddPopupType<JigsawPopup>(registry, JigsawPopup::kName)
        .Reference<Node>("jigsawRoot", &JigsawPopup::jigsawRoot)
        .Reference<RenovationStatusHandler>("status", &JigsawPopup::status)
        .Reference<Node>("closeButton", &JigsawPopup::closeButton)
        .Action("OnClickHowToPlayEpisode", [](JigsawPopup&) { HowToPlayEpisodePopup::Open(); });

    // An episode's card. The unlock popup below refers to one as its episodeItem, so its fields
    // serve that popup as well.
    registry.Add<EpisodeItem>("EpisodeItem")
        .Reference<Node>("root", &EpisodeItem::root)
        .Reference<Label>("episodeNumberText", &EpisodeItem::episodeNumberText)
        .Reference<Label>("episodeTitleText", &EpisodeItem::episodeTitleText)
        .Reference<UiImage>("episodeImage", &EpisodeItem::episodeImage)
        .Reference<Node>("comingsoonImage", &EpisodeItem::comingsoonImage)
        .Reference<UiImage>("episodeBadge", &EpisodeItem::episodeBadge)
        .Reference<AnimatorComponent>("locker", &EpisodeItem::locker)
        .Reference<AnimatorComponent>("completed", &EpisodeItem::completed)
        .Reference<Node>("line", &EpisodeItem::line)
        .Reference<Node>("unlockLevelHolder", &EpisodeItem::unlockLevelHolder);
    ui::AddPopupType<EpisodeUnlockPopup>(registry, EpisodeUnlockPopup::kName)
        .Reference<EpisodeItem>("episodeItem", &EpisodeUnlockPopup::episodeItem)
        .Reference<AnimatorComponent>("titleAnimator", &EpisodeUnlockPopup::titleAnimator)
        .Reference<Node>("continueButton", &EpisodeUnlockPopup::continueButton)
        .Action("OnClickContinue", [](EpisodeUnlockPopup& p) { p.OnClickContinue(); });
    ui::AddPopupType<Episode1LoadingPopup>(registry, Episode1LoadingPopup::kName)
        .Reference<AnimatorComponent>("animator", &Episode1LoadingPopup::animator);

    registry.Add<EpisodeTab>("EpisodeTab").Reference<ui::TableView>("tableView", &EpisodeTab::tableView);
    registry.Add<EpisodeTabTarget>("EpisodeTabTarget");

    // The chest actions count from 1 in the prefab and from 0 in code: "OnClickChest3" calls
    // OnClickChest(2). A fourth chest would need its own action here.
    registry.Add<RenovationStatusHandler>("RenovationStatusHandler")
        .Reference<Gauge>("gauge", &RenovationStatusHandler::gauge)
        .Reference<Label>("magicPowerCount", &RenovationStatusHandler::magicPowerCount)
        .Reference<Node>("chestRoot", &RenovationStatusHandler::chestRoot)
        .Action("OnClickChest1", [](RenovationStatusHandler& c) { c.OnClickChest(0); })
        .Action("OnClickChest2", [](RenovationStatusHandler& c) { c.OnClickChest(1); })
        .Action("OnClickChest3", [](RenovationStatusHandler& c) { c.OnClickChest(2); });
    registry.Add<RenovationPage>("RenovationPage")
        .Reference<Node>("canvas", &RenovationPage::canvas)
        .Reference<Node>("canvasEpisode", &RenovationPage::canvasEpisode)
        .Reference<Node>("topUI", &RenovationPage::topUI)
        .Reference<Node>("backButton", &RenovationPage::backButton)
        .Reference<RenovationStatusHandler>("status", &RenovationPage::status)
        .Action("OnClickBack", [](RenovationPage& c) { c.OnClickBack(); })
        .Action("OnClickHowToPlayEpisode", [](RenovationPage&) { HowToPlayEpisodePopup::Open(); });

    // The gain effect is a component of its own, which the button below reaches through its
    // gainHandler reference.
    registry.Add<RenovationGainHandler>("RenovationGainHandler")
        .Field("isLeft", [](RenovationGainHandler& c, const Attribute& a) { c.isLeft = a.Bool(); })
        .Reference<Node>("icon", &RenovationGainHandler::icon)
        .Reference<host::render::ParticleSystem>("gainEffect", &RenovationGainHandler::gainEffect)
        .Reference<Node>("gain", &RenovationGainHandler::gain)
        .Reference<Node>("iconTr", &RenovationGainHandler::iconTr);
    registry.Add<RenovationButton>("RenovationButton")
        .Reference<UiImage>("background", &RenovationButton::background)
        .Reference<Node>("textBG", &RenovationButton::textBG)
        .Reference<UiImage>("textBGImage", &RenovationButton::textBGImage)
        .Reference<Node>("badge", &RenovationButton::badge)
        .Reference<Label>("titleText", &RenovationButton::titleText)
        .Reference<Label>("badgeText", &RenovationButton::badgeText)
        .Reference<AnimatorComponent>("animator", &RenovationButton::animator)
        .Reference<RenovationGainHandler>("gainHandler", &RenovationButton::gainHandler);

    ui::AddPopupType<RenovationNotEnoughPopup>(registry, RenovationNotEnoughPopup::kName)
        .Action("OnClickPlay", [](RenovationNotEnoughPopup& p) { p.OnClickPlay(); });
    // The chest's looks and contents come from the prefab as lists in text, so they can be changed
    // there without touching code.
    ui::AddPopupType<RenovationRewardChestPopup>(registry, RenovationRewardChestPopup::kName)
        .Reference<RewardChest>("chest", &RenovationRewardChestPopup::chest)
        .Field("chestImages",
               [](RenovationRewardChestPopup& p, const Attribute& a) {
                   p.chestImagePaths = foundation::SplitList(a.Text(), ',');
               })
        .Field("chestSprites",
               [](RenovationRewardChestPopup& p, const Attribute& a) {
                   p.chestSprites = foundation::SplitList(a.Text(), ',');
               })
        .Field("rewardChests", [](RenovationRewardChestPopup& p, const Attribute& a) {
            // The steps are appended one by one, so the old ones must go first, or applying the
            // attribute twice would double them. The two lists above are assigned whole and need
            // no such step.
            p.rewardChests.clear();
            // Two levels of list: ";" parts the steps and "," the entries within one. "a,b;c"
            // gives two steps, the first with a and b, the second with c.
            for (const auto& step : foundation::SplitList(a.Text(), ';'))
                p.rewardChests.push_back(foundation::SplitList(step, ','));
        });
    ui::AddPopupType<EpisodeCompletePopup>(registry, EpisodeCompletePopup::kName)
        .Reference<AnimatorComponent>("animator", &EpisodeCompletePopup::animator);
    registry.Add<EpisodeStoryDialogue>("EpisodeStoryDialogue")
        .Reference<UiImage>("nameHolder", &EpisodeStoryDialogue::nameHolder)
        .Reference<Label>("nameText", &EpisodeStoryDialogue::nameText)
        .Reference<Label>("messageText", &EpisodeStoryDialogue::messageText);
    registry.Add<EpisodeStoryDialogueItem>("EpisodeStoryDialogueItem")
        .Field("isLeft", [](EpisodeStoryDialogueItem& c, const Attribute& a) { c.isLeft = a.Bool(); })
        .Reference<EpisodeStoryDialogue>("dialogue1", &EpisodeStoryDialogueItem::dialogue1)
        .Reference<EpisodeStoryDialogue>("dialogue2", &EpisodeStoryDialogueItem::dialogue2)
        .Reference<Node>("characterRoot", &EpisodeStoryDialogueItem::characterRoot);
    registry.Add<EpisodeStoryIllustItem>("EpisodeStoryIllustItem")
        .Reference<UiImage>("image", &EpisodeStoryIllustItem::image);
    // A story item holds a dialogue for the left, one for the right and an illustration. Each
    // dialogue item in turn has two dialogue boxes and a root for the character.
    registry.Add<EpisodeStoryItem>("EpisodeStoryItem")
        .Reference<EpisodeStoryDialogueItem>("left", &EpisodeStoryItem::left)
        .Reference<EpisodeStoryDialogueItem>("right", &EpisodeStoryItem::right)
        .Reference<EpisodeStoryIllustItem>("illust", &EpisodeStoryItem::illust);
    // The popup has both a table view and a story item of its own, along with separate actions for
    // next, skip and continue, each passed straight to the popup.
    ui::AddPopupType<EpisodeStoryPopup>(registry, EpisodeStoryPopup::kName)
        .Reference<UiImage>("curtain", &EpisodeStoryPopup::curtain)
        .Reference<ui::TableView>("tableView", &EpisodeStoryPopup::tableView)
        .Reference<Node>("continueButton", &EpisodeStoryPopup::continueButton)
        .Reference<Node>("tabToContinueButton", &EpisodeStoryPopup::tabToContinueButton)
        .Reference<EpisodeStoryItem>("storyItem", &EpisodeStoryPopup::storyItem)
        .Action("OnClickNext", [](EpisodeStoryPopup& p) { p.OnClickNext(); })
        .Action("OnClickSkip", [](EpisodeStoryPopup& p) { p.OnClickSkip(); })
        .Action("OnClickContinue", [](EpisodeStoryPopup& p) { p.OnClickContinue(); });
    ui::AddPopupType<EpisodeStoryEffectPopup>(registry, EpisodeStoryEffectPopup::kName)
        .Reference<Node>("effectRoot", &EpisodeStoryEffectPopup::effectRoot);

    // The tutorial popups and the how-to-play popup get their fields from helpers that take the
    // registration, so a change in such a helper reaches every popup passed through it.
    FeatureTutorialFields(
        ui::AddPopupType<RenovationButtonTutorialPopup>(registry, RenovationButtonTutorialPopup::kName));
    FeatureTutorialFields(
        ui::AddPopupType<RenovationPageTutorialPopup>(registry, RenovationPageTutorialPopup::kName));

    HowToPlayFields(ui::AddPopupType<HowToPlayEpisodePopup>(registry, HowToPlayEpisodePopup::kName));
    RegisterEpisodePicture(registry);
    RegisterEpisodeCheatViews(registry);  // the cheat panel's renovation tab
    ui::AddPopupType<EpisodeCompletePicturePopup>(registry, EpisodeCompletePicturePopup::kName)
        .Reference<Label>("episodeNumberText", &EpisodeCompletePicturePopup::episodeNumberText)
        .Reference<Label>("episodeTitleText", &EpisodeCompletePicturePopup::episodeTitleText)
        .Reference<Node>("root", &EpisodeCompletePicturePopup::root)
        .Reference<UiImage>("backCurtain", &EpisodeCompletePicturePopup::backCurtain)
        .Reference<UiImage>("frontCurtain", &EpisodeCompletePicturePopup::frontCurtain);
}

// Called once the prefab library is available as a service of the app. The tags go in first, so
// the classes are known before any prefab that uses them is named or served.
void InstallEpisodes(host::App& app) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    RegisterEpisodeComponents(library.GetRegistry());
    // Holds the name of each popup type registered above. A new episode popup needs both steps:
    // its type in RegisterEpisodeComponents, and its name here if its prefab lies in the same
    // folder.
    for (const char* popup :
         {RenovationNotEnoughPopup::kName, RenovationRewardChestPopup::kName, EpisodeCompletePopup::kName,
          EpisodeCompletePicturePopup::kName, JigsawPopup::kName, EpisodeUnlockPopup::kName,
          Episode1LoadingPopup::kName, EpisodeStoryPopup::kName, EpisodeStoryEffectPopup::kName,
          RenovationButtonTutorialPopup::kName, RenovationPageTutorialPopup::kName,
          HowToPlayEpisodePopup::kName})
        ui::SetPopupPrefabFolder(popup, kFolder);
    // JigsawObjectHandler::ShowAnimation asks the pool for this same key. When it gets no piece,
    // the jigsaw still works, but the piece appears in its place without flying.
    foundation::Pool::RegisterPrefabPool(JigsawObjectHandler::kPieceItem, "episodes/jigsaw_piece", "Episode");
    ServePage(library, RenovationPage::kName, RenovationPage::kPrefab);
    // The splash draws the picture of the episode behind the player while the game loads.
    platform::StartupHooks::Instance().drawEpisodePicture = [] {
        // Worked out when the hook is called, not when it is set, so it follows the progress known
        // by then. With current episode 4 it draws 3; with current episode 0 the clamp keeps it at
        // 0 instead of -1.
        const int finished = std::max(EpisodeManager::Instance().CurrentEpisodeIndex() - 1, 0);
        host::App::Get().Tasks().Start(EpisodeRenderTextureGenerator::Draw(finished));
    };
}

// Other code reaches this keeper through RenovationManager. The herbology objects' clip events,
// for one, look it up with Existing() and do nothing when it gives null.
void AddSceneKeeper(host::Scene& scene) {
    scene.CreateRoot("RenovationManager")->AddComponent<RenovationManager>();
}

}  // namespace game::episode
