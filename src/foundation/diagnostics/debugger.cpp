/*
 * Routes log lines from host::Log through HostSink to the current writer or to the forwarding
 * listeners. An ordinary line gets a thread mark, then goes to the writer if it reaches the level
 * and to the listeners if it does not. The console writer reports lines it has shown to
 * OnConsoleMessage, which forwards them once Initialize has run. All of this shares one
 * process-wide state, whose mutex is released before a writer, initializer or listener is called,
 * because those may come back into the facade.
 */
#include "foundation/diagnostics/debugger.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/app.h"
#include "host/core/scheduler.h"

namespace foundation {
namespace {

// LogAssert travels through host::Log under this category so that a test's capture sees it too.
constexpr std::string_view kAssertChannel =
    "\x1f"
    "assert";

// Gives each host::Subscription a counted object to refer to. It carries no data: the unsubscribe
// function finds its entry by id.
struct ForwardToken : host::Counted {};

struct ForwardEntry {
    std::uint64_t id;
    // Shared so that copying the list copies pointers, and a listener removed during a walk lives
    // until that walk ends.
    std::shared_ptr<Debugger::ForwardListener> listener;
};
using ForwardList = std::vector<ForwardEntry>;

// The mutex guards the writer, initializer, listeners, listener id and categories. The atomics are
// read without it, so the level check on each line takes no lock.
struct DebuggerState {
    std::mutex mutex;
    std::shared_ptr<IDebuggerWriter> writer = std::make_shared<ConsoleLogWriter>();
    std::shared_ptr<IDebuggerInitializer> initializer;
    // Replaced whole on every change, so that a line being forwarded walks a stable list.
    std::shared_ptr<const ForwardList> listeners = std::make_shared<ForwardList>();
    std::uint64_t nextListenerId = 0;
    host::Ref<ForwardToken> token = host::MakeRef<ForwardToken>();
    // Absent until Initialize runs, then an empty set. std::less<> lets a string_view be looked up
    // without building a string.
    std::optional<std::set<std::string, std::less<>>> categories;
    std::atomic<LogLevel> level = LogLevel::Verbose;
    std::atomic<bool> localLog = false;
    std::atomic<bool> consoleRegistered = false;
    std::atomic<std::thread::id> mainThread{};
};

DebuggerState& State() {
    static DebuggerState* state = new DebuggerState();  // outlives every thread that logs
    return *state;
}

// Hands out a shared copy so that the lock is gone before the writer runs. The console writer can
// reach InvokeSendAllowedLog, which takes the same non-recursive mutex.
std::shared_ptr<IDebuggerWriter> CurrentWriter() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.writer;
}

int ThreadNumber() {
    static std::atomic<int> next = 0;
    // Set once per thread, on its first call, so numbers start at 1 and follow the order in which
    // threads first ask.
    thread_local const int number = ++next;
    return number;
}

// The central step: below the level a line is only forwarded, otherwise only written.
void WriteLine(LogLevel level, std::string_view message) {
    std::string line = Debugger::GetLogPrefix();
    line += message;
    // The mark is already in place here, so forwarded lines carry it too. With the level at Info,
    // a Debug line goes to the listeners and a Warning to the writer.
    if (level < Debugger::CurrentLogLevel()) {
        Debugger::InvokeSendAllowedLog(level, line);
        return;
    }
    // SetWriter accepts null, and lines that reach this point are then dropped.
    if (auto writer = CurrentWriter()) writer->Log(level, line);
}

// Assertions get no thread mark. The level decides only whether the writer sees them; they are
// offered for forwarding either way.
void WriteAssert(std::string_view message) {
    if (Debugger::CurrentLogLevel() <= LogLevel::Assert) {
        if (auto writer = CurrentWriter()) writer->Log(LogLevel::Assert, message);
    }
    Debugger::InvokeSendAllowedLog(LogLevel::Assert, message);
}

std::string_view DropFirstLine(std::string_view text) {
    // Text without a line break comes back unchanged.
    const auto at = text.find('\n');
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

}  // namespace

LogLevel FromLogType(ConsoleType type) noexcept {
    switch (type) {
        case ConsoleType::Error:
            return LogLevel::Error;
        case ConsoleType::Assert:
        case ConsoleType::Exception:
            return LogLevel::Assert;
        case ConsoleType::Warning:
            return LogLevel::Warning;
        case ConsoleType::Log:
            return LogLevel::Info;
    }
    return LogLevel::Verbose;
}

// Not the inverse of FromLogType: Verbose, Debug and Info all become Log, which maps back to Info,
// and no level gives Exception.
ConsoleType ToLogType(LogLevel level) noexcept {
    switch (level) {
        case LogLevel::Warning:
            return ConsoleType::Warning;
        case LogLevel::Error:
            return ConsoleType::Error;
        case LogLevel::Assert:
            return ConsoleType::Assert;
        default:
            return ConsoleType::Log;
    }
}

std::string_view ToPrefix(LogLevel level) noexcept {
    static constexpr std::string_view prefixes[] = {"V", "D", "I", "W", "E", "A", "S"};
    // The range check lets a level outside the table print as "?" instead of reading past the
    // array.
    const auto index = static_cast<int>(level);
    return index >= 0 && index < 7 ? prefixes[index] : "?";
}

void ConsoleLogWriter::Log(LogLevel level, std::string_view message) {
    // Errors and assertions go to the console's error stream, which reports them as errors.
    const ConsoleType shownAs = level == LogLevel::Warning                              ? ConsoleType::Warning
                                : level == LogLevel::Error || level == LogLevel::Assert ? ConsoleType::Error
                                                                                        : ConsoleType::Log;
    // Outside developer mode the terminal shows warnings too, but only errors and assertions
    // come back as what the console reported.
    const bool all = showAll_;
    // Uses the copy of showAll_ taken above, so this test and the echo below agree even if ShowAll
    // is called in between.
    if (!all && shownAs == ConsoleType::Log) return;
    std::string text(message);
    // Looks up the mode by ToLogType and not by shownAs, so assertions keep their own setting
    // although they are shown as errors.
    if (modes_[static_cast<int>(ToLogType(level))] != StackTraceMode::None) {
        text += '\n';
        text += Debugger::BuildStackTrace(2);
    }
    fmt::print(stderr, "[{}] {}\n", ToPrefix(level), text);
    // The echoed text includes any stack trace but not the "[E]" style tag, which is only printed.
    if (all || shownAs == ConsoleType::Error) Debugger::OnConsoleMessage(text, shownAs);
}

void ConsoleLogWriter::SetStackTraceLogType(LogLevel level, StackTraceMode mode) {
    modes_[static_cast<int>(ToLogType(level))] = mode;
}

host::LogSink Debugger::Install() {
    return host::SetLogSink(&Debugger::HostSink);
}

void Debugger::Attach(host::App& app) {
    Install();
    // The sink works at once but the main thread is recorded only at this stage, so lines logged
    // earlier carry a "T" mark even on the main thread.
    app.OnStartup(host::StartupStage::BeforeSplashScreen, &Debugger::RecordMainThread);
}

// Leaves nextListenerId alone, so a subscription made before the reset cannot remove a listener
// added after it.
void Debugger::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.writer = std::make_shared<ConsoleLogWriter>();
        state.initializer.reset();
        state.listeners = std::make_shared<ForwardList>();
        state.categories.reset();
    }
    state.level = LogLevel::Verbose;
    state.localLog = false;
    state.consoleRegistered = false;
    state.mainThread = std::thread::id{};
}

void Debugger::SetInitializer(std::shared_ptr<IDebuggerInitializer> initializer) {
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.initializer = std::move(initializer);
    }
    // Called after the lock's scope has closed, since Initialize locks the same mutex.
    Initialize();
}

void Debugger::Initialize() {
    // Replaces any level chosen earlier through SetCurrentLogLevel.
    InitializeLogLevel();
    auto& state = State();
    state.consoleRegistered = true;
    std::lock_guard lock(state.mutex);
    state.categories.emplace();
}

void Debugger::InitializeLogLevel() {
    State().level = State().localLog ? LogLevel::Verbose : LogLevel::Info;
}

void Debugger::SetWriter(std::shared_ptr<IDebuggerWriter> writer) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.writer = std::move(writer);
}

ConsoleLogWriter* Debugger::Console() {
    // The pointer does not own the writer and is valid only while that writer stays installed. It
    // is null when another kind of writer is set.
    return dynamic_cast<ConsoleLogWriter*>(CurrentWriter().get());
}

bool Debugger::EnableLocalLog() {
    return State().localLog;
}

void Debugger::SetEnableLocalLog(bool enable) {
    // Must be stored first, because InitializeLogLevel derives the level from it.
    State().localLog = enable;
    InitializeLogLevel();
}

LogLevel Debugger::CurrentLogLevel() {
    return State().level;
}

void Debugger::SetCurrentLogLevel(LogLevel level) {
    State().level = level;
}

void Debugger::RecordMainThread() {
    State().mainThread = std::this_thread::get_id();
}

bool Debugger::IsMainThread() {
    // Until RecordMainThread has run, the stored id matches no running thread and this is false
    // everywhere.
    return State().mainThread.load() == std::this_thread::get_id();
}

std::string Debugger::GetLogPrefix() {
    // The scheduler is asked for its frame only on the main thread. Frame 120 gives "M|120|", the
    // third numbered thread "T3|".
    if (IsMainThread()) return fmt::format("M|{}|", host::Scheduler::Current().Time().frameCount);
    return fmt::format("T{}|", ThreadNumber());
}

bool Debugger::IsAllowedCategory(std::string_view category) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.categories && state.categories->contains(category);
}

void Debugger::LogWithCategory(std::string_view category, LogLevel level, std::string_view message) {
    // A line below the level is dropped here and not forwarded, unlike one passed to Log directly.
    if (level >= CurrentLogLevel() && IsAllowedCategory(category)) Log(level, message);
}

void Debugger::Log(LogLevel level, std::string_view message) {
    host::Log(level, {}, message);
}

void Debugger::Assert(bool condition, std::string_view message) {
    if (condition) return;
    std::string text(kAssertPrefix);
    // The message "count is wrong" becomes "[ASSERT]_count_is_wrong".
    for (const char c : message)
        text += c == ' ' ? '_' : c;
    text += '\n';
    const std::string stack = BuildStackTrace(2);
    text += DropFirstLine(DropFirstLine(stack));
    LogAssert(text);
}

void Debugger::LogAssert(std::string_view message) {
    host::Log(LogLevel::Assert, kAssertChannel, message);
}

host::Subscription Debugger::OnSendAllowedLog(ForwardListener listener) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Changes a copy and swaps it in, so a walk already under way keeps the list it started with.
    auto next = std::make_shared<ForwardList>(*state.listeners);
    const auto id = ++state.nextListenerId;
    next->push_back({id, std::make_shared<ForwardListener>(std::move(listener))});
    state.listeners = std::move(next);
    return host::Subscription(
        host::Ref<host::Counted>(state.token),
        [](host::Counted*, std::uint64_t id) {
            auto& state = State();
            std::lock_guard lock(state.mutex);
            auto next = std::make_shared<ForwardList>(*state.listeners);
            // An id that is no longer listed, for instance after Reset, removes nothing.
            std::erase_if(*next, [id](const ForwardEntry& entry) { return entry.id == id; });
            state.listeners = std::move(next);
        },
        id);
}

void Debugger::InvokeSendAllowedLog(LogLevel level, std::string_view message) {
    std::shared_ptr<IDebuggerInitializer> initializer;
    std::shared_ptr<const ForwardList> listeners;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        initializer = state.initializer;
        listeners = state.listeners;
    }
    // Without an initializer nothing is forwarded, and lines refused here are not kept for later.
    if (!initializer || initializer->IsDebuggerBlocked()) return;
    // A line a listener logs while it forwards (the main thread's queue notes each line it takes
    // from a worker) is not forwarded again: on a worker thread that would never end.
    thread_local bool forwarding = false;
    if (forwarding) return;
    forwarding = true;
    // Clears the flag even when a listener throws; otherwise this thread would forward nothing
    // more.
    struct Done {
        ~Done() { forwarding = false; }
    } done;
    for (const auto& entry : *listeners)
        (*entry.listener)(level, message);
}

void Debugger::OnConsoleMessage(std::string_view text, ConsoleType type) {
    if (State().consoleRegistered) InvokeSendAllowedLog(FromLogType(type), text);
}

std::string Debugger::BuildStackTrace(int skipLines) {
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    // The first frame is this function itself.
    for (int i = 1 + (skipLines > 0 ? skipLines : 0); i < count; ++i) {
        // At most 64 frames are captured. With skipLines 2 the loop starts at frame 3, so 10
        // frames give 7 lines. If the symbols cannot be allocated, each frame becomes "?".
        text += symbols ? symbols[i] : "?";
        text += '\n';
    }
    // backtrace_symbols returns one block holding the array and its strings, so a single free
    // releases it all.
    std::free(symbols);
    return text;
}

void Debugger::SetStackTraceLogType(LogLevel level, StackTraceMode mode) {
    // The mode is handed to the current writer only; one installed later does not receive it.
    if (auto writer = CurrentWriter()) writer->SetStackTraceLogType(level, mode);
}

void Debugger::HostSink(LogLevel level, std::string_view category, std::string_view message) {
    // Both level and category must match, so an Assert line logged under another category takes
    // the ordinary path and gets a thread mark.
    if (level == LogLevel::Assert && category == kAssertChannel) {
        WriteAssert(message);
        return;
    }
    if (category.empty()) {
        WriteLine(level, message);
        return;
    }
    // Category "net" and message "timeout" give "net - timeout", and WriteLine puts the thread
    // mark in front.
    WriteLine(level, fmt::format("{} - {}", category, message));
}

std::string WrapLog(std::string_view text, bool clearFixes) {
    auto& wrapper = host::App::Get().Service<GlobalLogWrapper>();
    std::string result = wrapper.prefix;
    result += text;
    result += wrapper.postfix;
    // Cleared after the result is built, so the closing line of a stretch still has its prefix and
    // postfix.
    if (clearFixes) wrapper.Reset();
    return result;
}

}  // namespace foundation
