/*
 * Plays a loaded script line by line: ShowDialogue guards the run, TaskDialogue walks the list,
 * TaskCommand runs a line's command and TaskDelay waits for the player or the auto delay. Each
 * command and each wait gets a fresh cancellation source, and Next and AllSkip act by cancelling
 * the current one. The flags decide whether a tap counts and whether the loop goes on. The command
 * table and the auto delay sit in an app service shared by the managers, while script, flags and
 * accepted inputs belong to one manager and are cleared by Release.
 */
#include "ui/dialogue/dialogue_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "foundation/data/json_record.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "ui/dialogue/dialogue_commands.h"
#include "ui/dialogue/dialogue_roots.h"

namespace ui::dialogue {

namespace {

// The command table and the auto delay live as long as the app.
struct DialogueCommandState {
    CommandTable commands = BuiltInCommands();
    int millisecondsDelay = DialogueManager::kDefaultMillisecondsDelay;
};

DialogueCommandState& CommandState() {
    return host::App::Get().Service<DialogueCommandState>();
}

}  // namespace

const std::string& Dialogue::Value(std::size_t position) const {
    if (position >= values.size())
        throw std::out_of_range(fmt::format("The dialogue line \"{}\" has no argument {} ({} given)", command,
                                            position, values.size()));
    return values[position];
}

// ---- the handler's roots

DialogueObjectRoot* IDialogueObjectHandler::FindRoot(const std::string& name,
                                                     bool (*isKind)(const DialogueObjectRoot&)) {
    // The kind test makes the static_cast in GetObjectRoot valid, since it lets through only
    // objects whose dynamic_cast to T succeeds. Among roots with the same kind and name the first
    // in the handler's order wins; null entries and roots without a node are passed over.
    for (DialogueObjectRoot* root : ObjectRoots())
        if (root && isKind(*root) && root->HasNode() && root->GetNode().name == name) return root;
    return nullptr;
}

void IDialogueObjectHandler::ForEachRoot(bool (*isKind)(const DialogueObjectRoot&), bool sleep) {
    for (DialogueObjectRoot* root : ObjectRoots()) {
        if (!root || !isKind(*root)) continue;
        if (sleep)
            root->Sleep();
        else
            root->Init();
    }
}

// ---- the manager

void DialogueManager::InitCommandList(const CommandTable& newCommandList) {
    auto& commands = CommandState().commands;
    for (const auto& [keyword, command] : newCommandList)
        commands.insert_or_assign(keyword, command);
}

const CommandTable& DialogueManager::CommandList() {
    return CommandState().commands;
}

int DialogueManager::MillisecondsDelay() {
    return CommandState().millisecondsDelay;
}

void DialogueManager::SetMillisecondsDelay(int milliseconds) {
    // A negative delay becomes 0. TaskDelay reads the value when a wait begins, so a change leaves
    // a running wait alone.
    CommandState().millisecondsDelay = std::max(0, milliseconds);
}

void DialogueManager::LoadJson(const std::string& fileName) {
    const auto text = host::App::Get().Service<host::Resources>().LoadText(fileName);
    if (!text) throw std::runtime_error(fmt::format("No dialogue script at \"{}\"", fileName));
    try {
        // The text is parsed in full before Load is called, so a missing or malformed script
        // leaves the earlier one in place.
        Load(foundation::FromJson<std::vector<Dialogue>>(*text));
    } catch (const foundation::JsonError& error) {
        throw std::runtime_error(
            fmt::format("The dialogue script \"{}\" does not read: {}", fileName, error.what()));
    }
}

void DialogueManager::Load(std::vector<Dialogue> dialogues) {
    // During a run the index is kept: if the command at index 2 loads a new list, play goes on at
    // index 3 of that list, or ends if it is shorter.
    dialogues_ = std::move(dialogues);
}

namespace {

// Gives the run back however it ends: returned, failed, or its task dropped.
class RunRelease {
  public:
    RunRelease(DialogueManager& manager, host::InterfaceHandle<IDialogueObjectHandler> handler)
        : manager_(&manager), handler_(std::move(handler)) {}
    RunRelease(const RunRelease&) = delete;
    RunRelease& operator=(const RunRelease&) = delete;
    ~RunRelease() {
        // The handler may be gone by now, so the handle is tested. Exceptions are swallowed
        // because one that escaped a destructor would terminate the program.
        if (auto* handler = handler_.Get()) {
            try {
                handler->Release();
            } catch (...) {
                // A handler torn down with its scene has nothing left to release.
            }
        }
        // The Ref member keeps the manager alive up to this call, even if the caller has dropped
        // it.
        manager_->Release();
    }

  private:
    host::Ref<DialogueManager> manager_;
    host::InterfaceHandle<IDialogueObjectHandler> handler_;
};

}  // namespace

host::Task<> DialogueManager::ShowDialogue(host::InterfaceHandle<IDialogueObjectHandler> handler) {
    isActive_ = true;
    // Built before Init so that a failing Init is released too. Locals die in reverse order, so
    // keep lets go of the handler before this guard runs.
    const RunRelease release(*this, handler);
    const auto keep = handler.Lock();
    handler->Init();
    co_await TaskDialogue(handler);
}

host::Task<> DialogueManager::TaskDialogue(host::InterfaceHandle<IDialogueObjectHandler> handler) {
    // The list is walked by index: a command may load another script into this manager.
    for (std::size_t i = 0; i < dialogues_.size(); ++i) {
        // A copy, because a command that loads another script destroys the list this line came
        // from.
        const Dialogue line = dialogues_[i];
        isSkipable_ = line.isSkipable;
        co_await TaskCommand(handler, line);
        // Tested before isAutoNext, or a skip during an auto-next line would run on into the next
        // command.
        if (isAllSkip_) break;
        if (line.isAutoNext) continue;
        isSkipable_ = true;
        co_await TaskDelay();
        if (isAllSkip_) break;
        // Reached only after a wait, so auto-next lines hand the accepted inputs on to the line
        // after them.
        inputInfos_.reset();
    }
}

host::CancellationToken DialogueManager::NewSource() {
    // Replacing the source means that a tap which cut the line short does not also end the wait
    // after it; that takes a second tap.
    cancellationTokenSource_.emplace();
    return cancellationTokenSource_->Token();
}

host::Task<> DialogueManager::TaskCommand(host::InterfaceHandle<IDialogueObjectHandler> handler,
                                          Dialogue dialogue) {
    const auto token = NewSource();
    const auto& commands = CommandList();
    const auto it = commands.find(dialogue.command);
    if (it == commands.end())
        throw std::runtime_error(fmt::format("The dialogue command \"{}\" is unknown", dialogue.command));
    // Holding a Ref keeps the command alive if it replaces its own keyword in the table while it
    // runs.
    const host::Ref<IDialogueCommand> command = it->second;
    co_await command->Execute(*this, std::move(handler), std::move(dialogue), token);
}

host::Task<> DialogueManager::TaskDelay() {
    const auto token = NewSource();
    try {
        if (isAuto_) {
            // The division is in floating point, so 250 ms gives 0.25 s and not 0.
            co_await host::Delay(MillisecondsDelay() / 1000.0, host::TimeKind::Scaled, token);
        } else {
            const host::Handle<DialogueManager> self(this);
            // Switching auto mode on ends this wait at once, without the delay. The handle also
            // ends it if the manager is gone.
            co_await host::WaitUntil([self] { return !self || self->isAuto_; }, token);
        }
    } catch (const host::Cancelled&) {
        // Cancellation by this wait's own token is the normal way on and is swallowed; one from
        // elsewhere is passed up.
        if (!token.IsCancellationRequested()) throw;
    }
}

void DialogueManager::Next(std::optional<std::vector<int>> inputInfos) {
    if (!isSkipable_) return;
    // A call without identifiers skips this test, even while accepted inputs are set.
    if (inputInfos && !CheckInputInfo(*inputInfos)) return;
    if (cancellationTokenSource_) cancellationTokenSource_->Cancel();
}

void DialogueManager::AllSkip() {
    // Cancelling ends only the current step; this flag is what makes TaskDialogue leave its loop.
    // It is raised even when the line is not skippable.
    isAllSkip_ = true;
    if (cancellationTokenSource_) cancellationTokenSource_->Cancel();
}

void DialogueManager::SetInputInfos(const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    inputInfos_ = ParseNumberList(*text);
}

bool DialogueManager::CheckInputInfo(const std::vector<int>& given) const {
    if (!inputInfos_) return true;
    const auto covered = std::count_if(given.begin(), given.end(), [&](int id) {
        return std::find(inputInfos_->begin(), inputInfos_->end(), id) != inputInfos_->end();
    });
    return static_cast<std::size_t>(covered) == inputInfos_->size();
}

void DialogueManager::Release() {
    // The script and auto mode go as well, so another run needs a new Load, and SetAuto again if
    // wanted.
    dialogues_.clear();
    cancellationTokenSource_.reset();
    inputInfos_.reset();
    isSkipable_ = false;
    isAllSkip_ = false;
    isAuto_ = false;
    isActive_ = false;
}

}  // namespace ui::dialogue
