#pragma once
// The level editor's undo history and its one-slot clipboard. Every edit is a command that can be
// done and undone; the history is two stacks (done, undone) without a size limit. The clipboard
// holds whatever the current editor view copied, and the view registers how it copies and
// pastes. Both are services of the app, driven by the editor's shortcuts.

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace devtools {

class ICommand {
  public:
    virtual ~ICommand() = default;
    // Performs the change, or performs it again after an undo.
    virtual void Redo() = 0;
    virtual void Undo() = 0;
};

// A command of two actions; the values an undo needs are captured when it is built.
class Command : public ICommand {
  public:
    Command(std::function<void()> redo, std::function<void()> undo)
        : redo_(std::move(redo)), undo_(std::move(undo)) {}
    void Redo() override {
        if (redo_) redo_();
    }
    void Undo() override {
        if (undo_) undo_();
    }

  private:
    std::function<void()> redo_;
    std::function<void()> undo_;
};

class RellunHelper {
  public:
    static RellunHelper& Instance();

    // Records the command as done, then performs it. What was undone before it is dropped: its
    // steps restore what the level held before the new edit, so performing one again on top would
    // leave the history undoing into a level that never was.
    void Do(std::shared_ptr<ICommand> command);
    void Do(std::function<void()> redo, std::function<void()> undo) {
        Do(std::make_shared<Command>(std::move(redo), std::move(undo)));
    }
    // Takes back the latest done command; nothing while the left Shift key is held (Shift with
    // the same keys redoes) or when nothing is done.
    void Undo();
    // Performs the latest undone command again; nothing when nothing is undone.
    void Redo();
    void Reset();

    std::size_t DoneCount() const noexcept { return done_.size(); }
    std::size_t UndoneCount() const noexcept { return undone_.size(); }
    const ICommand* TopDone() const { return done_.empty() ? nullptr : done_.back().get(); }
    const ICommand* TopUndone() const { return undone_.empty() ? nullptr : undone_.back().get(); }

  private:
    std::vector<std::shared_ptr<ICommand>> done_;
    std::vector<std::shared_ptr<ICommand>> undone_;
};

class CopyAndPasteHelper {
  public:
    using CopyStep = std::function<std::any()>;
    using PasteStep = std::function<void(const std::any&)>;

    static CopyAndPasteHelper& Instance();

    // The copy step keeps what `copy` answers as the clipboard (nothing without a function); a
    // new registration replaces the steps and keeps the clipboard.
    void Register(CopyStep copy, PasteStep paste);
    void Copy();
    // Runs the paste step with the clipboard, also when it is empty.
    void Paste();
    bool HasCopied() const noexcept { return copied_.has_value(); }
    const std::any& Clipboard() const noexcept { return copied_; }
    void RemoveClipboard() { copied_.reset(); }
    void Reset();

  private:
    std::any copied_;
    std::function<void()> copy_;
    PasteStep paste_;
};

}  // namespace devtools
