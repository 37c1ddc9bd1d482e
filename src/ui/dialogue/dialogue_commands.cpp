/*
 * Turns the keywords of a dialogue script into work on the display roots, and fills the table in
 * which the manager looks them up. Apart from InputInfo, a command finds its root by name, sets it
 * from the line's positional arguments and, where it animates, returns a task bound to the line's
 * token. Plain functions go through Immediate, which hands back a finished task. A command that
 * resets a kind of root does so before looking up its own, so a line that then fails on a missing
 * root or argument has already cleared that kind.
 */
#include "ui/dialogue/dialogue_commands.h"

#include <fmt/format.h>

#include <stdexcept>

#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "ui/dialogue/dialogue_roots.h"

namespace ui::dialogue {

namespace {

using Handler = host::InterfaceHandle<IDialogueObjectHandler>;

// The root of kind T that the line names, held for the line's waits.
template <class T>
host::Ref<T> Root(const Handler& handler, const std::string& value, const char* defaultName) {
    // GetObjectRoot swaps an empty value for the default name, and the message below picks its
    // name by the same rule, so a failure reports the name that was searched for.
    T* root = handler->template GetObjectRoot<T>(value, defaultName);
    if (!root)
        throw std::runtime_error(
            fmt::format("The dialogue has no root named \"{}\"", value.empty() ? defaultName : value));
    return host::Ref<T>(root);
}

// A command whose work needs no wait: a plain function of the line.
template <void (*Run)(DialogueManager&, const Handler&, const Dialogue&)>
class Immediate final : public IDialogueCommand {
  public:
    // Run is called before any task exists, so an exception leaves Execute directly. TaskCommand
    // calls Execute inside its own coroutine, so the line fails just the same.
    host::Task<> Execute(DialogueManager& manager, Handler handler, Dialogue dialogue,
                         host::CancellationToken) override {
        Run(manager, handler, dialogue);
        return host::Task<>::Done();
    }
};

// The handler and the line are taken by value because a coroutine keeps its parameters in its own
// frame; references could dangle once Execute has returned.
host::Task<> ShowBackground(Handler handler, Dialogue line, host::CancellationToken token) {
    const auto root = Root<BackgroundRoot>(handler, line.Value(0), "Background_1");
    const std::string sprite = line.Value(1);
    co_await root->LoadImage(sprite);
    co_await root->ShowBackground(token);
}

class Background final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line,
                         host::CancellationToken token) override {
        handler->InitObjectRoots<NarrationRoot>();
        handler->InitObjectRoots<CharacterRoot>();
        handler->InitObjectRoots<SentenceRoot>();
        handler->InitObjectRoots<NameRoot>();
        return ShowBackground(std::move(handler), std::move(line), std::move(token));
    }
};

class BackgroundOnly final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line,
                         host::CancellationToken token) override {
        return ShowBackground(std::move(handler), std::move(line), std::move(token));
    }
};

class Narration final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line,
                         host::CancellationToken token) override {
        handler->InitObjectRoots<CharacterRoot>();
        handler->InitObjectRoots<SentenceRoot>();
        handler->InitObjectRoots<NameRoot>();
        const auto root = Root<NarrationRoot>(handler, line.Value(0), "Narration_1");
        return root->ShowNarration(line.Value(1), std::move(token));
    }
};

class Talk final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line,
                         host::CancellationToken token) override {
        handler->InitObjectRoots<NarrationRoot>();
        // Names, sentences and characters get Sleep here, each just before its own root is looked
        // up and set. A Sleep placed after SetName, SetSentence or SetCharacter would also reach
        // the root just filled.
        handler->SleepObjectRoots<NameRoot>();
        Root<NameRoot>(handler, line.Value(0), "Name_1")->SetName(line.Value(1));
        handler->SleepObjectRoots<SentenceRoot>();
        const auto sentence = Root<SentenceRoot>(handler, line.Value(2), "Sentence_1");
        sentence->SetSentence();
        // Read before the character roots are touched, so a line without its text fails while the
        // previous character still stands.
        const std::string text = line.Value(3);
        handler->SleepObjectRoots<CharacterRoot>();
        const auto character = Root<CharacterRoot>(handler, line.Value(4), "Character_1");
        character->SetCharacter(line.Value(5));
        // The sentence starts only after the wait for the character's scale tween, and both waits
        // share the line's one token.
        co_await character->ShowCharacter(token);
        co_await sentence->ShowSentence(text, token);
    }
};

class TalkOnly final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line,
                         host::CancellationToken token) override {
        Root<NameRoot>(handler, line.Value(0), "Name_1")->SetName(line.Value(1));
        const auto sentence = Root<SentenceRoot>(handler, line.Value(2), "Sentence_1");
        sentence->SetSentence();
        // The returned task works on copies of the label handle, text and token, so it does not
        // need the local Ref, which ends with this return.
        return sentence->ShowSentence(line.Value(3), std::move(token));
    }
};

class ShowCharacter final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line,
                         host::CancellationToken token) override {
        const auto character = Root<CharacterRoot>(handler, line.Value(0), "Character_1");
        character->SetCharacter(line.Value(1));
        return character->ShowCharacter(std::move(token));
    }
};

class HideCharacter final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line,
                         host::CancellationToken token) override {
        return Root<CharacterRoot>(handler, line.Value(0), "Character_1")->HideCharacter(std::move(token));
    }
};

// Shared by both tutorial commands, so either kind of box also removes the other, together with
// the masks and the hand's endless tween.
void ClearTutorials(const Handler& handler) {
    handler->InitObjectRoots<TutorialRoot>();
    handler->InitObjectRoots<CharacterTutorialRoot>();
    handler->InitObjectRoots<MaskRoot>();
    handler->InitObjectRoots<HandRoot>();
}

void RunTutorial(DialogueManager&, const Handler& handler, const Dialogue& line) {
    ClearTutorials(handler);
    Root<TutorialRoot>(handler, line.Value(0), "Tutorial_1")->SetTutorial(line.Value(1), line.Value(2));
}

void RunCharacterTutorial(DialogueManager&, const Handler& handler, const Dialogue& line) {
    ClearTutorials(handler);
    Root<CharacterTutorialRoot>(handler, line.Value(0), "CharacterTutorial_1")
        ->SetTutorial(line.Value(1), line.Value(2), line.Value(3));
}

void RunSetCurtain(DialogueManager&, const Handler& handler, const Dialogue& line) {
    // Every curtain goes off first, so a line that names one curtain leaves no other one on.
    handler->InitObjectRoots<CurtainRoot>();
    Root<CurtainRoot>(handler, line.Value(0), "Curtain_1")->SetCurtain(line.Value(1) == "on");
}

void RunSetHand(DialogueManager&, const Handler& handler, const Dialogue& line) {
    // SetHand starts an endless tween and stops none, so this Init has to end the earlier one
    // first.
    handler->InitObjectRoots<HandRoot>();
    Root<HandRoot>(handler, line.Value(0), "Hand_1")->SetHand(line.Value(1));
}

class SetMask final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager&, Handler handler, Dialogue line, host::CancellationToken) override {
        // MaskRoot::SetMask only forgets its earlier masks; this Init is what destroys them, so it
        // must come first.
        handler->InitObjectRoots<MaskRoot>();
        return Root<MaskRoot>(handler, line.Value(0), "Mask_1")->SetMask(line.Value(1), line.Value(2));
    }
};

class InputInfo final : public IDialogueCommand {
  public:
    host::Task<> Execute(DialogueManager& manager, Handler, Dialogue line, host::CancellationToken) override {
        // Without values the accepted inputs stay as they are. A new set lasts until a wait after
        // a line has ended: if this line has isAutoNext, "2,5" also governs the next line and its
        // wait, otherwise only up to the end of the wait that follows here.
        manager.SetInputInfos(line.values.empty() ? std::nullopt
                                                  : std::optional<std::string>(line.values[0]));
        co_await host::NextFrame();
    }
};

}  // namespace

// Keys are compared exactly, case included, with a line's command, and they are what
// InitCommandList must repeat to replace a built-in command.
CommandTable BuiltInCommands() {
    CommandTable table;
    table.emplace("Background", host::MakeRef<Background>());
    table.emplace("BackgroundOnly", host::MakeRef<BackgroundOnly>());
    table.emplace("Narration", host::MakeRef<Narration>());
    table.emplace("Talk", host::MakeRef<Talk>());
    table.emplace("TalkOnly", host::MakeRef<TalkOnly>());
    table.emplace("ShowCharacter", host::MakeRef<ShowCharacter>());
    table.emplace("HideCharacter", host::MakeRef<HideCharacter>());
    table.emplace("Tutorial", host::MakeRef<Immediate<&RunTutorial>>());
    table.emplace("CharacterTutorial", host::MakeRef<Immediate<&RunCharacterTutorial>>());
    table.emplace("SetCurtain", host::MakeRef<Immediate<&RunSetCurtain>>());
    table.emplace("SetMask", host::MakeRef<SetMask>());
    table.emplace("SetHand", host::MakeRef<Immediate<&RunSetHand>>());
    table.emplace("InputInfo", host::MakeRef<InputInfo>());
    return table;
}

}  // namespace ui::dialogue
