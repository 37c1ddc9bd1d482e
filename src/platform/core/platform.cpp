/*
 * Drives the platform's start-up and passes a few calls on to the platform context and the native
 * layer. InitAsync hands step numbers to the action runner, RunStep looks each one up in a fixed
 * table and awaits it, and the last step awaits the completion listeners in turn. Each level
 * narrows the caller's progress sink to its own share, so one sink sees the whole start-up as a
 * single range from 0 to 1. The steps reach shared state through Platform::Instance.
 */
#include "platform/core/platform.h"

#include <array>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/core/module.h"
#include "platform/native/native_interface.h"

namespace platform {

using foundation::Debugger;

namespace {

// Sizes the step table, bounds the runner's index and divides the progress, so a step added to the
// table needs this raised with it.
constexpr int kStepCount = 6;

// Culture calendars play no part in this build's date texts, which are all in the invariant form.
host::Task<> PreventInvalidCalendarException(ProgressSink progress) {
    Report(progress, 1);
    return host::Task<>::Done();
}

// Completes as soon as Emit returns; work that a handler leaves running is not awaited here.
host::Task<> InvokeInitBass(ProgressSink progress) {
    Platform::Instance().InitBAAS.Emit();
    Report(progress, 1);
    return host::Task<>::Done();
}

host::Task<> InitProfile(ProgressSink progress) {
    foundation::Profile::Instance().Init();
    Report(progress, 1);
    return host::Task<>::Done();
}

struct Step {
    std::string_view owner;
    std::string_view name;
    host::Task<> (*run)(ProgressSink);
};

}  // namespace

Platform& Platform::Instance() {
    return host::App::Get().Service<Platform>();
}

host::Task<> Platform::InitAsync(ProgressSink progress) {
    co_await AsyncUtility::RunActions(
        "InitAsync", kStepCount, [progress](int i) { return RunStep(i, progress); }, kBudgetSeconds);
    // Reached only when the runner finishes normally; an exception from a step leaves the flag
    // false.
    Instance().isInitialized_ = true;
}

host::Task<> Platform::RunStep(int index, ProgressSink progress) {
    static constexpr std::array<Step, kStepCount> kSteps = {{
        {"platform::Platform", "PreventInvalidCalendarException", PreventInvalidCalendarException},
        {"platform::Platform", "InitConsentAsync", Platform::InitConsentAsync},
        {"platform::Platform", "InvokeInitBass", InvokeInitBass},
        {"platform::Module", "InitAsync", Module::InitAsync},
        {"foundation::Profile", "Init", InitProfile},
        {"platform::Platform", "InvokeOnCompleteInitializeAsync", Platform::InvokeOnCompleteInitializeAsync},
    }};
    const Step& step = kSteps[static_cast<std::size_t>(index)];
    Debugger::Verbose(fmt::format("RunActions: Platform.InitAsync Called: {}.{}", step.owner, step.name));
    ProgressSink stepProgress;
    if (progress) {
        // Step 3 at half its work reports (3 + 0.5) / 6, about 0.58. Without a caller's sink the
        // step receives an empty one.
        stepProgress = [progress, index](float f) { progress((static_cast<float>(index) + f) / kStepCount); };
    }
    co_await step.run(std::move(stepProgress));
}

host::Task<> Platform::InvokeOnCompleteInitializeAsync(ProgressSink progress) {
    // Counted once, so the listeners' shares of the progress stay the same size throughout the
    // walk.
    const int count = static_cast<int>(Instance().onCompleteInitializeEvents.Count());
    co_await AsyncUtility::RunActions(
        "InvokeOnCompleteInitializeAsync", count,
        [count, progress](int i) { return RunCompletionListener(i, count, progress); }, kBudgetSeconds);
}

host::Task<> Platform::RunCompletionListener(int index, int count, ProgressSink progress) {
    // Copied out: the listener may change the list while it runs.
    const auto* entry = Instance().onCompleteInitializeEvents.At(static_cast<std::size_t>(index));
    // At answers null when the list has shrunk below this index; the action then ends without
    // reporting.
    if (!entry || !entry->function) co_return;
    const auto listener = entry->function;
    Debugger::Verbose(fmt::format("RunActions: Platform.InvokeOnCompleteInitializeAsync: Called {}: {}",
                                  index, entry->label));
    ProgressSink share;
    if (progress) {
        // The second of four listeners at half its work reports (1 + 0.5) / 4 = 0.375.
        share = [progress, index, count](float f) { progress((static_cast<float>(index) + f) / count); };
    }
    // The entry pointer may no longer be valid once the listener runs; the copy lives in this
    // coroutine until the listener's task completes.
    co_await listener(std::move(share));
}

void Platform::InvokeOnCompleteInitialize() {
    auto& tasks = host::App::Get().Tasks();
    // The count is read again on each pass, so a listener appended during the loop is started too.
    for (std::size_t i = 0; i < onCompleteInitializeEvents.Count(); ++i) {
        const auto* entry = onCompleteInitializeEvents.At(i);
        if (entry && entry->function) tasks.Start(entry->function({}));
    }
}

void Platform::SetRecoverPoint(const std::string& name) {
    Debugger::Assert(!name.empty(), "Platform.SetRecoverPoint is null or empty");
    // An empty name still counts as a recover point, because the resume tests whether one is set
    // and not its text.
    if (auto* context = PlatformContext::Instance()) context->recoverPoint = name;
}

void Platform::SystemAlert(const std::string& title, const std::string& message,
                           const std::string& positiveButton, const std::string& negativeButton,
                           std::function<void(bool)> callback) {
    Debugger::Assert(!title.empty(), "Platform.SystemAlert title instance is null or empty");
    Debugger::Assert(!message.empty(), "Platform.SystemAlert message instance is null or empty");
    Debugger::Assert(!positiveButton.empty(),
                     "Platform.SystemAlert positiveButton instance is null or empty");
    NativeInterface::SystemAlert(title, message, positiveButton, negativeButton, std::move(callback));
}

}  // namespace platform
