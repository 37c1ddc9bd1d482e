#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "support/ui_scene.h"
#include "ui/dialogue/dialogue_commands.h"
#include "ui/dialogue/dialogue_manager.h"
#include "ui/dialogue/dialogue_roots.h"

namespace {

using ui::dialogue::Dialogue;
using ui::dialogue::DialogueManager;

// The handler of a run: the roots among its active children, and a count of its calls.
class RootsHandler : public host::Component, public ui::dialogue::IDialogueObjectHandler {
  public:
    void Init() override { ++inits; }
    void Release() override { ++releases; }
    std::vector<ui::dialogue::DialogueObjectRoot*> ObjectRoots() override {
        return GetNode().GetComponentsInChildren<ui::dialogue::DialogueObjectRoot>();
    }
    int inits = 0;
    int releases = 0;
};

// A command that records when it runs and waits until its token fires or `frames` pass.
class Probe final : public ui::dialogue::IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler>,
                         Dialogue line, host::CancellationToken token) override {
        ran.push_back(line.Value(0));
        const int frames = line.values.size() > 1 ? std::stoi(line.values[1]) : 0;
        for (int i = 0; i < frames && !token.IsCancellationRequested(); ++i)
            co_await host::NextFrame();
        if (token.IsCancellationRequested()) cut.push_back(line.Value(0));
    }
    std::vector<std::string> ran;
    std::vector<std::string> cut;
};

Dialogue Line(std::string command, std::vector<std::string> values, bool skipable = true,
              bool autoNext = false) {
    return {std::move(command), std::move(values), skipable, autoNext};
}

class DialogueTest : public test::UiScene {
  protected:
    DialogueTest() {
        root = &Ui("Dialogue", *canvas, {720, 1280});
        handler = &root->AddComponent<RootsHandler>();
        probe = host::MakeRef<Probe>();
        DialogueManager::InitCommandList({{"Probe", probe}});
    }

    host::Node& RootNode(const char* name) { return Ui(name, *root, {600, 200}); }
    host::render::UiImage& Image(host::Node& parent, const char* name) {
        return Ui(name, parent, {100, 100}).AddComponent<host::render::UiImage>();
    }
    host::text::Label& Text(host::Node& parent, const char* name) {
        return Ui(name, parent, {500, 100}).AddComponent<host::text::Label>();
    }
    ui::dialogue::SentenceRoot& Sentence(const char* name = "Sentence_1") {
        host::Node& node = RootNode(name);
        auto& sentence = node.AddComponent<ui::dialogue::SentenceRoot>();
        sentence.imageBackground = &Image(node, "Box");
        sentence.textSentence = &Text(node, "Text");
        return sentence;
    }
    ui::dialogue::CharacterRoot& Character(const char* name = "Character_1") {
        host::Node& node = RootNode(name);
        auto& character = node.AddComponent<ui::dialogue::CharacterRoot>();
        character.imageCharacter = &Image(node, "Image");
        return character;
    }
    ui::dialogue::NameRoot& Name(const char* name = "Name_1") {
        host::Node& node = RootNode(name);
        auto& plate = node.AddComponent<ui::dialogue::NameRoot>();
        plate.imageBackground = &Image(node, "Plate");
        plate.textName = &Text(node, "Text");
        return plate;
    }

    // Starts a run of `lines`; `run` holds it.
    void Start(std::vector<Dialogue> lines, bool isAuto = false) {
        manager = host::MakeRef<DialogueManager>();
        manager->SetAuto(isAuto);
        manager->Load(std::move(lines));
        run.emplace(manager->ShowDialogue(handler));
    }
    bool Finished() const { return run && run->IsDone(); }
    // Nothing may wait on the frame loop once a run is over.
    std::size_t Waiting() const { return host::Scheduler::Current().WaiterCount(); }

    host::Node* root = nullptr;
    RootsHandler* handler = nullptr;
    host::Ref<Probe> probe;
    host::Ref<DialogueManager> manager;
    std::optional<host::Task<>> run;
};

// A skippable line is cut short by the first tap and waits for a second; a line that is not
// skippable ignores taps until it has finished, and the tap after it goes on; a line with
// `isAutoNext` goes on by itself.
TEST_F(DialogueTest, TapsCutSkippableLinesShortAndEndTheWaits) {
    const std::size_t idle = Waiting();
    Start({Line("Probe", {"a", "30"}), Line("Probe", {"b", "5"}, false),
           Line("Probe", {"c", "2"}, true, true), Line("Probe", {"d", "0"})});
    EXPECT_EQ(handler->inits, 1);
    EXPECT_TRUE(manager->IsActive());
    Frames(2);
    manager->Next();  // cuts "a" short
    Frames(1);
    EXPECT_EQ(probe->cut, std::vector<std::string>{"a"});
    EXPECT_EQ(probe->ran.size(), 1u) << "a cut line still waits for the player";
    manager->Next();
    Frames(1);
    ASSERT_EQ(probe->ran.size(), 2u);
    manager->Next();  // "b" is not skippable
    Frames(8);
    EXPECT_EQ(probe->cut.size(), 1u);
    EXPECT_EQ(probe->ran.size(), 2u) << "the wait after b needs a tap";
    manager->Next();
    Frames(4);
    EXPECT_EQ(probe->ran, (std::vector<std::string>{"a", "b", "c", "d"})) << "c went on to d by itself";
    EXPECT_FALSE(Finished());
    manager->Next();
    Frames(1);
    ASSERT_TRUE(Finished());
    run->Result();
    EXPECT_EQ(handler->releases, 1);
    EXPECT_FALSE(manager->IsActive());
    EXPECT_TRUE(manager->Dialogues().empty());
    EXPECT_EQ(Waiting(), idle);
}

// In auto mode each wait lasts the delay; a tap ends one early, and switching auto on during a
// manual wait ends it at the next frame.
TEST_F(DialogueTest, AutoModeWaitsTheDelay) {
    Start({Line("Probe", {"a"}), Line("Probe", {"b"}), Line("Probe", {"c"}), Line("Probe", {"d"})});
    Frames(90);
    EXPECT_EQ(probe->ran.size(), 1u) << "a manual wait";
    manager->SetAuto(true);
    Frames(2);
    EXPECT_EQ(probe->ran.size(), 2u);
    Frames(57);
    EXPECT_EQ(probe->ran.size(), 2u);
    Frames(4);
    EXPECT_EQ(probe->ran.size(), 3u) << "one second of 60 frames";
    manager->Next();
    Frames(1);
    EXPECT_EQ(probe->ran.size(), 4u);
    manager->AllSkip();
    Frames(1);
    EXPECT_TRUE(Finished());
}

// A skip at any moment (during a line, during a wait, before the run) ends the run at once and
// leaves nothing waiting: the handler is released and the manager empty.
TEST_F(DialogueTest, SkipAtEveryStepLeavesNothingWaiting) {
    const std::size_t idle = Waiting();
    for (int at = 0; at < 6; ++at) {
        SCOPED_TRACE(at);
        probe->ran.clear();
        Start({Line("Probe", {"a", "10"}), Line("Probe", {"b", "10"}, false), Line("Probe", {"c", "10"})});
        // Steps: a runs, wait, b runs (not skippable), wait, c runs, wait.
        for (int step = 0; step < at; ++step) {
            Frames(12);
            manager->Next();
        }
        Frames(3);
        manager->AllSkip();
        Frames(1);
        ASSERT_TRUE(Finished());
        EXPECT_NO_THROW(run->Result());
        EXPECT_FALSE(manager->IsActive());
        EXPECT_EQ(handler->releases, at + 1);
        EXPECT_EQ(Waiting(), idle);
    }
    // Skipped before it starts, the first line still runs in full, then the run ends.
    manager = host::MakeRef<DialogueManager>();
    manager->Load({Line("Probe", {"x", "2"}), Line("Probe", {"y"})});
    manager->AllSkip();
    probe->ran.clear();
    probe->cut.clear();
    run.emplace(manager->ShowDialogue(handler));
    Frames(3);
    EXPECT_TRUE(Finished());
    EXPECT_EQ(probe->ran, std::vector<std::string>{"x"});
    EXPECT_TRUE(probe->cut.empty());
}

// A run that fails (unknown keyword, a missing argument, a root the handler lacks, a bad
// number) gives the handler and the manager back before the failure reaches the caller.
TEST_F(DialogueTest, AFailedRunReleasesEverything) {
    const std::size_t idle = Waiting();
    const std::vector<Dialogue> bad = {
        Line("Nothing", {}),          Line("HideCharacter", {}),   Line("HideCharacter", {"Character_9"}),
        Line("SetHand", {"", "1,x"}), Line("InputInfo", {"2,,5"}),
    };
    Character();
    int releases = 0;
    for (const auto& line : bad) {
        SCOPED_TRACE(line.command);
        Start({Line("Probe", {"first"}, true, true), line, Line("Probe", {"never"})});
        Frames(2);
        ASSERT_TRUE(Finished());
        EXPECT_ANY_THROW(run->Result());
        EXPECT_EQ(handler->releases, ++releases);
        EXPECT_FALSE(manager->IsActive());
        EXPECT_EQ(Waiting(), idle);
    }
    EXPECT_EQ(std::count(probe->ran.begin(), probe->ran.end(), "never"), 0);

    // The task dropped mid-line (its owner gone) releases too.
    Start({Line("Probe", {"long", "100"})});
    Frames(2);
    run.reset();
    EXPECT_EQ(handler->releases, ++releases);
    EXPECT_FALSE(manager->IsActive());
    EXPECT_EQ(Waiting(), idle);
}

TEST_F(DialogueTest, ScriptsLoadFromTextAndRefuseWhatIsNotAScript) {
    auto manager = host::MakeRef<DialogueManager>();
    EXPECT_ANY_THROW(manager->LoadJson("no/such/script"));
    EXPECT_TRUE(manager->Dialogues().empty());
}

TEST(DialogueInputTest, AcceptedInputsMustAllBeCovered) {
    host::App app{host::AppOptions{.virtualClock = true}};
    const auto manager = host::MakeRef<DialogueManager>();
    EXPECT_TRUE(manager->CheckInputInfo({}));
    manager->SetInputInfos(std::nullopt);
    manager->SetInputInfos("");
    EXPECT_FALSE(manager->InputInfos());
    manager->SetInputInfos("2,5");
    struct Case {
        std::vector<int> given;
        bool passes;
    };
    for (const auto& [given, passes] :
         std::vector<Case>{{{5, 2}, true}, {{2}, false}, {{2, 2}, true}, {{7}, false}}) {
        EXPECT_EQ(manager->CheckInputInfo(given), passes) << given.size();
    }
    EXPECT_THROW(manager->SetInputInfos("2;5"), std::invalid_argument);
}

// "Talk" shows the speaker's plate, pops the character in and reveals the sentence; a tap shows
// the whole text, an empty speaker hides the plate, and "TalkOnly" keeps the character there.
TEST_F(DialogueTest, TalkShowsSpeakerCharacterAndSentence) {
    auto& sentence = Sentence();
    auto& character = Character();
    auto& plate = Name();
    const std::string text = "Welcome to the Magic School, young one!";
    Start({Line("Talk", {"", "Nyx", "", text, "", "Nyx_happy"}), Line("TalkOnly", {"", "", "", "Hi"})});
    EXPECT_EQ(plate.textName->GetText(), "Nyx");
    EXPECT_TRUE(plate.imageBackground->IsEnabled());
    EXPECT_TRUE(character.imageCharacter->IsEnabled());
    Frames(6);
    EXPECT_NEAR(character.imageCharacter->GetNode().LocalScale().x, 0.75f, 0.1f)
        << "halfway through the pop-in";
    Frames(12);
    const std::string partial = sentence.textSentence->GetText();
    EXPECT_NE(partial, text);
    EXPECT_EQ(partial.rfind("W", 0), 0u);
    EXPECT_NE(partial.find("<color=#00000000>"), std::string::npos) << "the rest takes its place unseen";
    manager->Next();
    Frames(1);
    EXPECT_EQ(sentence.textSentence->GetText(), text);
    manager->Next();
    Frames(2);
    EXPECT_FALSE(plate.imageBackground->IsEnabled()) << "no speaker, no plate";
    EXPECT_EQ(sentence.textSentence->GetText(), "Hi");
    EXPECT_FALSE(character.IsDisabledOrHidden()) << "TalkOnly keeps the character";
    manager->Next();
    Frames(1);
    EXPECT_TRUE(Finished());
}

TEST_F(DialogueTest, CurtainHandAndMasksFollowTheirArguments) {
    host::Node& curtainNode = RootNode("Curtain_1");
    auto& curtain = curtainNode.AddComponent<ui::dialogue::CurtainRoot>();
    curtain.imageCurtain = &Image(curtainNode, "Dim");
    host::Node& handNode = RootNode("Hand_1");
    auto& hand = handNode.AddComponent<ui::dialogue::HandRoot>();
    hand.imageHand = &Image(handNode, "Hand");
    Start({Line("SetCurtain", {"", "on"}), Line("SetCurtain", {"", "On"}), Line("SetHand", {"", "4"}),
           Line("SetHand", {"", "1,4,7"})});
    EXPECT_TRUE(curtain.imageCurtain->IsEnabled());
    manager->Next();
    Frames(1);
    EXPECT_FALSE(curtain.imageCurtain->IsEnabled()) << "only \"on\" switches it on";
    manager->Next();
    Frames(1);
    host::Node& pointer = hand.imageHand->GetNode();
    EXPECT_NEAR(pointer.WorldPosition().x, 0, 1e-4f);
    EXPECT_NEAR(pointer.WorldPosition().y, -1, 1e-4f);
    Frames(15);
    EXPECT_LT(pointer.LocalScale().x, 0.95f) << "one column: the hand pulses";
    manager->Next();
    Frames(1);
    EXPECT_LT(pointer.WorldPosition().x, -3.0f) << "from column 1";
    Frames(56);
    EXPECT_GT(pointer.WorldPosition().x, 3.0f) << "to column 7 in a second; the 4 is not a stop";
    Frames(4);
    EXPECT_LT(pointer.WorldPosition().x, -3.0f) << "and again from column 1";
    manager->AllSkip();
    Frames(1);
    hand.Init();
    EXPECT_EQ(host::Tween::KillId(ui::dialogue::HandRoot::kTweenID), 0) << "Init stopped the hand";
}

// The reveal: one step a frame, a tag with the letter after it in one step, a "<" without its
// ">" shows the rest at once, an empty or one-letter text ends without a frame, a letter of
// several bytes shows whole.
TEST_F(DialogueTest, TextRevealStepsThroughTags) {
    host::Node& node = Ui("Label", *canvas, {400, 100});
    auto& label = node.AddComponent<host::text::Label>();
    const auto reveal = [&](std::string text, bool fix, host::CancellationToken token = {}) {
        std::vector<std::string> frames;
        auto task = ui::dialogue::TextAnimation(&label, text, token, 1, fix);
        while (!task.IsDone()) {
            frames.push_back(label.GetText());
            Frames(1);
        }
        task.Result();
        frames.push_back(label.GetText());
        return frames;
    };
    EXPECT_EQ(reveal("", true), std::vector<std::string>{""});
    EXPECT_EQ(reveal("A", true), std::vector<std::string>{"A"});
    EXPECT_EQ(reveal("<b>Hi</b>", false),
              (std::vector<std::string>{"<b>H", "<b>Hi", "<b>Hi</b>", "<b>Hi</b>"}));
    EXPECT_EQ(reveal("<b>Hi</b>", true).front(), "<b>H<color=#00000000>i</color>");
    EXPECT_EQ(reveal("a<b", false), (std::vector<std::string>{"a", "a<b", "a<b"}));
    // A letter of several bytes shows whole in one step, never cut into its bytes.
    EXPECT_EQ(reveal("Ah\u2026!", false), (std::vector<std::string>{"A", "Ah", "Ah\u2026", "Ah\u2026!"}));
    EXPECT_EQ(reveal("\u00e9t\u00e9", true).front(), "\u00e9<color=#00000000>t\u00e9</color>");
    EXPECT_EQ(reveal("<b>\u00e9</b>t", false).front(), "<b>\u00e9");
    host::CancellationSource cut;
    cut.Cancel();
    EXPECT_EQ(reveal("Hello", false, cut.Token()), (std::vector<std::string>{"H", "Hello"}));
}

}  // namespace
