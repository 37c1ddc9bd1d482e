#pragma once
// Scripted dialogue: a list of lines, each naming a command and its arguments, played one after
// another on the display roots of one scene object. After each line the player taps on (or, in
// auto mode, a fixed delay passes); a tap during a skippable line cuts its animation short, and
// a skip ends the script.
//
//   auto manager = host::MakeRef<ui::dialogue::DialogueManager>();
//   manager->LoadJson("data/tutorial/MainPageTutorialCommand");
//   co_await manager->ShowDialogue(handlerComponent);  // forward taps to Next, a skip to AllSkip
//
// Script text: a JSON array of {"command", "values" (strings), "isSkipable", "isAutoNext"}; a
// missing flag reads as false. The command table is shared by every manager of the app: the
// built-in commands are there from the start, and `InitCommandList` merges more (the same keyword
// replaces the command). A run always gives everything back: the handler's `Release` and the
// manager's `Release` run on every way out, also when a command fails (the failure then goes on
// to the caller) or the run's task is dropped.

#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/interface_handle.h"
#include "host/core/task.h"

namespace ui::dialogue {

class DialogueManager;
class DialogueObjectRoot;
class IDialogueObjectHandler;

// One line of a script.
struct Dialogue {
    std::string command;
    std::vector<std::string> values;
    bool isSkipable = false;
    bool isAutoNext = false;

    template <class V>
    void Fields(V& v) {
        v("command", command);
        v("values", values);
        v("isSkipable", isSkipable);
        v("isAutoNext", isAutoNext);
    }

    // The argument at `position`; a line that lacks it fails its command.
    const std::string& Value(std::size_t position) const;
};

// One command keyword. Commands keep no state: one object serves every run.
class IDialogueCommand : public host::Counted {
  public:
    // Runs one line; completes when the line's command has finished. `token` is the line's: it
    // fires when the player cuts the line short or skips the script.
    virtual host::Task<> Execute(DialogueManager& manager,
                                 host::InterfaceHandle<IDialogueObjectHandler> handler, Dialogue dialogue,
                                 host::CancellationToken token) = 0;
};

// The owner of a run's display roots (a component that also derives from this).
class IDialogueObjectHandler {
  public:
    virtual ~IDialogueObjectHandler() = default;
    // Prepares the scene object for a run, and resets it after one.
    virtual void Init() = 0;
    virtual void Release() = 0;
    // Every display root the handler holds now, in its own order.
    virtual std::vector<DialogueObjectRoot*> ObjectRoots() = 0;

    // The root of kind T named `value`, or `defaultName` when `value` is empty; null when the
    // handler holds none.
    template <class T>
    T* GetObjectRoot(const std::string& value, const std::string& defaultName);
    // Init or Sleep on every root of kind T.
    template <class T>
    void InitObjectRoots();
    template <class T>
    void SleepObjectRoots();

  private:
    DialogueObjectRoot* FindRoot(const std::string& name, bool (*isKind)(const DialogueObjectRoot&));
    void ForEachRoot(bool (*isKind)(const DialogueObjectRoot&), bool sleep);
    template <class T>
    static bool IsKind(const DialogueObjectRoot& root) {
        return dynamic_cast<const T*>(&root) != nullptr;
    }
};

using CommandTable = std::map<std::string, host::Ref<IDialogueCommand>>;

class DialogueManager : public host::Counted {
  public:
    static constexpr int kDefaultMillisecondsDelay = 1000;

    // Merges commands into the app's table: a known keyword takes the new command, a new one is
    // added. The table is never cleared while the app runs.
    static void InitCommandList(const CommandTable& newCommandList);
    static const CommandTable& CommandList();
    // The length of a wait in auto mode, for every manager of the app.
    static int MillisecondsDelay();
    static void SetMillisecondsDelay(int milliseconds);

    // Loads a script from a text resource (a path under the content root, without extension);
    // throws when there is none or it is not an array of lines. Replaces any earlier script.
    void LoadJson(const std::string& fileName);
    void Load(std::vector<Dialogue> dialogues);
    const std::vector<Dialogue>& Dialogues() const noexcept { return dialogues_; }

    // Plays the loaded script with `handler`; completes once the run has ended and everything
    // is given back. A failing command fails this task after the release.
    host::Task<> ShowDialogue(host::InterfaceHandle<IDialogueObjectHandler> handler);

    // The player goes on: cuts the current line short or ends the wait after it. Ignored while
    // the line is not skippable, or when `inputInfos` does not cover the accepted inputs.
    void Next(std::optional<std::vector<int>> inputInfos = std::nullopt);
    // The player skips the rest of the script: the current line or wait ends at once.
    void AllSkip();
    void SetAuto(bool isValue) noexcept { isAuto_ = isValue; }
    bool IsAuto() const noexcept { return isAuto_; }
    bool IsActive() const noexcept { return isActive_; }

    // The accepted input identifiers, from "2,5"; none or empty text changes nothing, a piece
    // that is not a number throws.
    void SetInputInfos(const std::optional<std::string>& text);
    const std::optional<std::vector<int>>& InputInfos() const noexcept { return inputInfos_; }
    // Whether `given` covers every accepted identifier (always, when none are set).
    bool CheckInputInfo(const std::vector<int>& given) const;

    // Drops the script, the current token source and the accepted inputs; clears every flag.
    void Release();

  private:
    host::Task<> TaskDialogue(host::InterfaceHandle<IDialogueObjectHandler> handler);
    host::Task<> TaskCommand(host::InterfaceHandle<IDialogueObjectHandler> handler, Dialogue dialogue);
    host::Task<> TaskDelay();
    host::CancellationToken NewSource();

    std::vector<Dialogue> dialogues_;
    std::optional<host::CancellationSource> cancellationTokenSource_;
    std::optional<std::vector<int>> inputInfos_;
    bool isSkipable_ = false;
    bool isAllSkip_ = false;
    bool isAuto_ = false;
    bool isActive_ = false;
};

template <class T>
T* IDialogueObjectHandler::GetObjectRoot(const std::string& value, const std::string& defaultName) {
    return static_cast<T*>(FindRoot(value.empty() ? defaultName : value, &IsKind<T>));
}

template <class T>
void IDialogueObjectHandler::InitObjectRoots() {
    ForEachRoot(&IsKind<T>, false);
}

template <class T>
void IDialogueObjectHandler::SleepObjectRoots() {
    ForEachRoot(&IsKind<T>, true);
}

}  // namespace ui::dialogue
