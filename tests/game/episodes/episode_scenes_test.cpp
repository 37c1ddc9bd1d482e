// The episodes' scenes on their own, over the game installed offline: every shipped prefab loads,
// each scene has a marker per task and the looks its animator is asked for, the office's windowed
// objects and the classroom's table draw as the tasks stand, the story plays each position once,
// and the scenes' clip events name real sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/storage/player_prefs.h"
#include "game/episodes/episode_events.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_story.h"
#include "game/episodes/herbology_class.h"
#include "game/episodes/jigsaw.h"
#include "game/episodes/renovation_scene.h"
#include "host/animation/animator_component.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "support/game_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/sound_catalogue.h"

namespace {

using game::episode::Data;
using game::episode::EpisodeManager;
using game::episode::EpisodeStoryManager;
using game::episode::RenovationHandler;

// Members are built in the order they are declared: the folder must exist before the app starts
// from its path, and the driver needs the running app. They go in reverse, so the app is gone
// before its folder. A new member that uses the app belongs below it. The stage is set up in the
// constructor's body, when the log capture already stands.
class EpisodeScenesTest : public testing::Test {
  protected:
    EpisodeScenesTest() : app(test::StartGameOffline(folder.Path())), driver(*app) { driver.Stage(); }

    static EpisodeManager& Episodes() { return EpisodeManager::Instance(); }
    // A scene of `episode` as the stored progress stands, under the stage's canvas.
    RenovationHandler* Scene(int episode) {
        auto* scene = RenovationHandler::GetInstance(episode, driver.Find("Canvas"));
        // Drawing is a separate step after loading, so call At() first when a test needs a given
        // position. A scene that fails to load comes back null for the caller to assert on; one
        // that loads is the caller's to Release().
        if (scene) scene->DrawObject();
        return scene;
    }
    // A missing node counts as inactive, so a false answer alone does not prove that the object
    // exists under that name. Only the node's own flag is read, not its parents'.
    static bool Active(RenovationHandler& scene, const std::string& object) {
        host::Node* node = scene.GetNode().Find("Objects/" + object);
        return node && node->IsActiveSelf();
    }
    // Gives an empty string when the scene has no animator or the animator is not running, so a
    // comparison with a state name fails instead of crashing.
    static std::string SceneState(RenovationHandler& scene) {
        auto* played = scene.animator ? scene.animator->GetAnimator() : nullptr;
        return played ? played->CurrentState() : std::string();
    }
    // Writes all three parts of a position together, so nothing is left over from the position a
    // test used before.
    static void At(int episode, int task, bool storyShown) {
        Episodes().SetCurrentEpisodeIndexValue(episode);
        Episodes().SetCurrentTaskIndexValue(task);
        Episodes().SetDidShowCurrentStory(storyShown);
    }
    // Drives frames until `done` holds, at 60 to the second: the default 10 seconds allow 600
    // frames. The condition is tested before each frame, so one that already holds costs none. It
    // is asked once more for the return value, so a condition with side effects must bear being
    // called again after it has held.
    template <class F>
    bool FramesUntil(F done, double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            driver.Frame();
        return done();
    }

    test::TempFolder folder{"gf-episode-scenes"};
    std::unique_ptr<host::App> app;
    host::drive::Driver driver;
    test::LogCapture log;
};

TEST_F(EpisodeScenesTest, EveryShippedPrefabLoadsAndEachSceneHasAMarkerPerTask) {
    auto& library = app->Service<host::prefab::PrefabLibrary>();
    int checked = 0;
    for (const auto& name : library.List()) {
        if (!name.starts_with("episodes/")) continue;
        std::vector<host::prefab::PrefabError> errors;
        host::Ref<host::Node> node = library.Instantiate(name, nullptr, &errors);
        // A node alone is not enough: a prefab can come back together with errors, and either
        // failure is reported with the first error's text.
        EXPECT_TRUE(node && errors.empty())
            << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        if (node) node->DestroyImmediate();
        ++checked;
    }
    // A floor on the count, since an empty or shortened prefab list would otherwise let the loop
    // pass without checking anything.
    EXPECT_GE(checked, 19);
    // No position is set here, so the scenes are drawn at the progress the fresh install starts
    // with.
    for (int episode = 0; episode < EpisodeManager::EpisodeCount(); ++episode) {
        SCOPED_TRACE(episode);
        auto* scene = Scene(episode);
        ASSERT_NE(scene, nullptr);
        const auto& row = Data::Episodes()[static_cast<std::size_t>(episode)];
        EXPECT_EQ(scene->tasks.size(), row.tasks.size());
        EXPECT_EQ(scene->episodeIndex, episode);
        EXPECT_NE(scene->EpisodeAtlas(), nullptr);
        const bool jigsaw = row.type == game::episode::EpisodeType::Jigsaw;
        // Compared as two booleans, so it fails both for a jigsaw row without the jigsaw handler
        // and for another row that has it.
        EXPECT_EQ(dynamic_cast<game::episode::JigsawHandler*>(scene) != nullptr, jigsaw);
        if (jigsaw) EXPECT_EQ(scene->objects.size(), 15u);
        // A renovation drawn by task plays "open", "meta_00" and "meta_NN" for its tasks.
        if (!jigsaw && episode != 5 && scene->animator) {
            // Episode 5 is left out because its looks follow another naming, such as "meta03idle"
            // in the classroom test below. A scene without an animator is passed over as well.
            auto* played = scene->animator->GetAnimator();
            ASSERT_NE(played, nullptr);
            for (const char* state : {"open", "meta_00"})
                EXPECT_TRUE(played->HasState(state)) << state;
            // Counts from 1 with two digits: t = 3 asks for "meta_03" and "meta_03_idle", t = 11
            // for "meta_11". The last task needs no idle look here.
            for (std::size_t t = 1; t <= row.tasks.size(); ++t) {
                const std::string n = (t < 10 ? "0" : "") + std::to_string(t);
                EXPECT_TRUE(played->HasState("meta_" + n)) << n;
                if (t < row.tasks.size()) EXPECT_TRUE(played->HasState("meta_" + n + "_idle")) << n;
            }
        }
        scene->Release();
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(EpisodeScenesTest, ObjectsStandForTheirTasksAndTheOfficesShelfForItsWindow) {
    At(1, 2, true);
    auto* admission = Scene(1);
    ASSERT_NE(admission, nullptr);
    EXPECT_TRUE(Active(*admission, "Desk"));
    EXPECT_TRUE(Active(*admission, "Lanterns"));
    EXPECT_FALSE(Active(*admission, "Banner"));
    EXPECT_EQ(SceneState(*admission), "meta_02_idle");
    admission->Release();

    // One position in the office and which of its two shelf objects should stand there.
    struct Case {
        int task;
        bool tilted, upright;
    };
    // Neither shelf stands at task 0, the tilted one only at task 1, and the upright one from task
    // 2. Task 9 checks that the upright shelf stays long after its first showing.
    for (const Case c :
         {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{9, false, true}}) {
        At(2, c.task, true);
        auto* office = Scene(2);
        ASSERT_NE(office, nullptr);
        EXPECT_EQ(Active(*office, "ShelfTilted"), c.tilted) << "task " << c.task;
        EXPECT_EQ(Active(*office, "Shelf"), c.upright) << "task " << c.task;
        office->Release();
    }
    // The office seen finished from the next episode: every object stands, the shelf upright.
    At(3, 0, false);
    auto* finished = Scene(2);
    ASSERT_NE(finished, nullptr);
    EXPECT_TRUE(Active(*finished, "Shelf"));
    EXPECT_FALSE(Active(*finished, "ShelfTilted"));
    EXPECT_TRUE(Active(*finished, "Sign"));
    EXPECT_EQ(SceneState(*finished), "meta_11_idle");
    finished->Release();
}

TEST_F(EpisodeScenesTest, TheClassroomIsDrawnFromItsTableAndItsStepsFadeObjectsInAndOut) {
    At(5, 0, false);
    auto* classroom = Scene(5);
    ASSERT_NE(classroom, nullptr);
    for (const auto& object : classroom->objects)
        EXPECT_FALSE(object->GetNode().IsActiveSelf());
    EXPECT_EQ(SceneState(*classroom), "closed") << "before the first story the look is left alone";
    classroom->Release();

    At(5, 4, true);
    classroom = Scene(5);
    for (const auto& object : classroom->objects)
        EXPECT_FALSE(object->GetNode().IsActiveSelf());
    // At task 4 the look is number 03 and all objects stay hidden. Admission at task 2 uses look
    // 02, so the rule of the other scenes cannot be carried over to this one.
    EXPECT_EQ(SceneState(*classroom), "meta03idle");
    classroom->Release();

    At(5, 9, false);
    classroom = Scene(5);
    // Both objects are set by hand to the opposite of what the step should leave behind, so the
    // checks below can only pass if the step itself hides object 2 and shows object 8.
    classroom->objects[2]->GetNode().SetActive(true);
    classroom->objects[8]->GetNode().SetActive(false);
    auto step = classroom->ShowObjectAnimation(8, std::string("01"), false);
    ASSERT_TRUE(FramesUntil([&] { return step.IsDone(); }));
    EXPECT_FALSE(classroom->objects[2]->GetNode().IsActiveSelf());
    EXPECT_TRUE(classroom->objects[8]->GetNode().IsActiveSelf());
    // The image belongs to the scene's node and is read again after "hide", so both reads must
    // come before Release().
    auto* image = classroom->objects[8]->GetNode().GetComponentInChildren<host::render::UiImage>();
    EXPECT_FLOAT_EQ(image->GetColour().a, 1.0f);

    // "hide" at once: every object goes, whole again for its next showing.
    auto hide = classroom->ShowObjectAnimation(0, std::string("hide"), true);
    // A single frame is enough here, where the step above was given as many as it needed.
    driver.Frame();
    for (const auto& object : classroom->objects)
        EXPECT_FALSE(object->GetNode().IsActiveSelf());
    EXPECT_FLOAT_EQ(image->GetColour().a, 1.0f);
    classroom->Release();
}

TEST_F(EpisodeScenesTest, AStoryPlaysOnceAtItsPositionAndAMissingOneCountsAsPlayed) {
    EXPECT_EQ(game::episode::EpisodeStoryData::Map().size(), 98u);
    std::vector<game::episode::EpisodeStoryData::Info> steps;
    // Keys are written "episode/task", so this is episode 5 at task 14. The lookup tells by its
    // result whether the table has the key, as "2/13" shows below.
    ASSERT_TRUE(EpisodeStoryManager::TryGetInfos("5/14", steps));
    EXPECT_EQ(steps.size(), 7u);
    ASSERT_TRUE(steps[2].path.has_value());
    EXPECT_EQ(*steps[2].path, "") << "an empty state is passed on as empty, not absent";
    EXPECT_FALSE(EpisodeStoryManager::TryGetInfos("2/13", steps));

    // A jigsaw step: the current piece's scene step, then the flag.
    At(3, 7, false);
    auto* picture = Scene(3);
    auto story = EpisodeStoryManager::ShowStory(picture);
    ASSERT_TRUE(FramesUntil([&] { return story.IsDone(); }));
    EXPECT_TRUE(Episodes().DidShowCurrentStory());
    auto again = EpisodeStoryManager::ShowStory(picture);
    // Checked before another frame is driven, so the second call must be finished as soon as it
    // returns.
    EXPECT_TRUE(again.IsDone()) << "a played story does nothing";
    picture->Release();

    // The prologue without a scene (its effect, dialogue and effect, each closed as it comes),
    // and a position past the episode's end, which shows nothing.
    for (const auto& [episode, task] : {std::pair{0, 0}, std::pair{1, 9}}) {
        At(episode, task, false);
        auto prologue = EpisodeStoryManager::ShowStory({});
        std::vector<std::string> shown;
        // The condition also does the player's part: it notes the top popup and closes it, without
        // which the story would wait on. It acts only while the manager is not changing, so a
        // popup on its way in or out is not noted twice and the list can be compared exactly.
        ASSERT_TRUE(FramesUntil([&] {
            auto& popups = ui::PopupManager::Instance();
            if (auto* top = popups.CurrentPopup(); top && !popups.IsChanging()) {
                shown.push_back(top->GetName());
                popups.CloseByName(top->GetName());
            }
            return prologue.IsDone();
        }));
        EXPECT_TRUE(Episodes().DidShowCurrentStory()) << episode << "/" << task;
        if (episode == 0)
            EXPECT_EQ(shown, (std::vector<std::string>{"EpisodeStoryEffectPopup", "EpisodeStoryPopup",
                                                       "EpisodeStoryEffectPopup"}));
        else
            EXPECT_TRUE(shown.empty());
    }
    // Every dialogue step names a group of lines in the table.
    for (const auto& [key, infos] : game::episode::EpisodeStoryData::Map()) {
        for (const auto& info : infos) {
            if (info.type != game::episode::EpisodeStoryData::Type::Dialogue) continue;
            // A dialogue step must carry a path, as it is read here without a check. An unknown
            // group gives null and a known one may be empty; both fail.
            const auto* lines = EpisodeStoryManager::Lines(*info.path);
            EXPECT_TRUE(lines && !lines->empty()) << key << " names " << *info.path;
        }
    }
}

// The lookup from event to sound is static and runs without the fixture, so no game is started
// here.
TEST(EpisodeEventsTest, SoundEventsNameTheirSoundsAtTheirVolumes) {
    using Handler = game::episode::EpisodeAnimationEventHandler;
    struct Case {
        const char* event;
        const char* sound;
        float volume;
    };
    // Names cannot be derived from the events by rule: "PlayBoxDrop" gives "box_drop", but
    // "PlayMagicWand" gives "magiccircle" and "Ep5TonicShine" gives "ep5_mandrake_shine". The last
    // two cases cover volumes below 1.
    for (const Case c :
         {Case{"PlayBoxDrop", "box_drop", 1}, Case{"PlaySandglassEpBreak", "sandglass_ep_break", 1},
          Case{"Ep5CloudAppear1", "ep5_cloud_appear1", 1}, Case{"PlayEtc2", "etc2", 1},
          Case{"PlayMagicWand", "magiccircle", 1}, Case{"PlayBoolshelfFill", "bookshelf_fill", 1},
          Case{"Ep5TonicShine", "ep5_mandrake_shine", 1}, Case{"PlayShineFull", "shine_full", 0.2f},
          Case{"PlaySandglassEpPutback", "sandglass_ep_putback", 0.5f}}) {
        const auto sound = Handler::SoundOf(c.event);
        ASSERT_TRUE(sound) << c.event;
        EXPECT_EQ(sound->name, c.sound);
        EXPECT_FLOAT_EQ(sound->volume, c.volume) << c.event;
    }
    // An event that plays no sound and a name nobody knows both give an empty result, so callers
    // cannot tell them apart.
    EXPECT_FALSE(Handler::SoundOf("OnRenovationDraw"));
    EXPECT_FALSE(Handler::SoundOf("PlayNothing"));
}

TEST_F(EpisodeScenesTest, EverySoundEventOfTheScenesIsInTheSoundCatalogue) {
    int events = 0;
    for (const auto& name :
         {"PlayRewardAppear", "PlayDesk", "PlayPrincipal", "Ep5Report", "Ep5PlantpotWiden", "Ep5MandrakeMoan",
          "PlayCandlestic", "PlayOpenDoor", "PlaySealingwax", "Ep5TonicChange"}) {
        const auto sound = game::episode::EpisodeAnimationEventHandler::SoundOf(name);
        ASSERT_TRUE(sound) << name;
        const auto& effects = ui::SimpleSound::Instance().sfx;
        // Only the name is matched against the clips; volumes are covered by the test above.
        EXPECT_TRUE(std::any_of(effects.begin(), effects.end(), [&](const ui::AudioClip& clip) {
            return clip.name == sound->name;
        })) << sound->name;
        ++events;
    }
    EXPECT_EQ(events, 10);
}

}  // namespace
