/*
 * Moves shared commands between a done and an undone stack, and keeps one clipboard value filled
 * and read by registered steps.
 */
#include "devtools/undo/rellun_helper.h"

#include "host/core/app.h"
#include "host/input/input.h"

namespace devtools {

RellunHelper& RellunHelper::Instance() {
    return host::App::Get().Service<RellunHelper>();
}

void RellunHelper::Do(std::shared_ptr<ICommand> command) {
    // A null command returns before the undone stack is cleared, so it costs no redo steps.
    if (!command) return;
    undone_.clear();
    done_.push_back(command);
    command->Redo();
}

void RellunHelper::Undo() {
    if (host::App::Get().Service<host::input::InputSystem>().IsKeyHeld(host::render::KeyCode::LeftShift))
        return;
    if (done_.empty()) return;
    // Moved before it runs, so a step that throws leaves the command where it went.
    auto command = done_.back();
    done_.pop_back();
    undone_.push_back(command);
    command->Undo();
}

// With A and B done, two undos leave A on top of the undone stack, so A is performed again before
// B.
void RellunHelper::Redo() {
    if (undone_.empty()) return;
    auto command = undone_.back();
    undone_.pop_back();
    done_.push_back(command);
    command->Redo();
}

void RellunHelper::Reset() {
    done_.clear();
    undone_.clear();
}

CopyAndPasteHelper& CopyAndPasteHelper::Instance() {
    return host::App::Get().Service<CopyAndPasteHelper>();
}

void CopyAndPasteHelper::Register(CopyStep copy, PasteStep paste) {
    // The wrapper is set even when copy is empty, so Copy then clears the clipboard; before any
    // registration Copy leaves it alone.
    copy_ = [this, copy = std::move(copy)] {
        if (copy) {
            copied_ = copy();
        } else {
            copied_.reset();
        }
    };
    paste_ = std::move(paste);
}

void CopyAndPasteHelper::Copy() {
    if (copy_) copy_();
}

void CopyAndPasteHelper::Paste() {
    if (paste_) paste_(copied_);
}

void CopyAndPasteHelper::Reset() {
    copied_.reset();
    copy_ = nullptr;
    paste_ = nullptr;
}

}  // namespace devtools
