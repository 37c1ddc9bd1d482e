/*
 * Gathers log lines, assertions and unhandled errors and passes them to a crash reporter.
 * InitCrashlytics installs the two sources once, and what they deliver is moved to the main thread
 * and then through the init-safety queue to Reporter(). The default reporter turns each call into
 * an entry in a bounded queue, which a single task at a time drains in batches over HTTP. The
 * chosen reporter, the log subscription and the installed flag live in an app service.
 */
#include "platform/crash/crash_reports.h"

#include <typeinfo>

#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/core/task_runner.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/core/unobserved_error.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/backend_config.h"
#include "platform/request/request.h"

namespace platform {
namespace {

// The form of an entry as sent. The strings given to the visitor in Fields are the JSON names the
// receiving service sees, so renaming one changes the request.
struct CrashEntry {
    std::string kind;
    std::string name;
    std::string text;
    std::string stack;
    template <class V>
    void Fields(V& v) {
        v("kind", kind);
        v("name", name);
        v("text", text);
        v("stack", stack);
    }
};
struct RecordParam {
    std::string deviceId;
    std::vector<CrashEntry> entries;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
        v("entries", entries);
    }
};

// The address and time-out are read once, on construction, so the configuration has to be in place
// before the first batch goes out. Without a record the address is empty.
struct CrashClient {
    CrashClient() {
        auto& config = ServiceConfig<CrashConfig>::Instance();
        const CrashConfig* record = config.Record();
        client.emplace("Crash", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

struct CrashState {
    host::Ref<ICrashReporter> reporter;
    host::Subscription forwarded;
    bool installed = false;
};

CrashState& State() {
    return host::App::Get().Service<CrashState>();
}

// Texts within the bounds the services keep.
std::string Bounded(std::string text, std::size_t most) {
    if (text.size() > most) text.resize(most);
    return text;
}

}  // namespace

// At 1000 held entries the oldest is dropped to make room, so the latest events survive a long
// outage. Names are cut to 128 bytes, texts to 16384 and stacks to 65536, which bounds the size of
// a batch.
void ServicesCrashReporter::Add(std::string kind, std::string name, std::string text, std::string stack) {
    if (entries_.size() >= kKept) entries_.pop_front();
    entries_.push_back({std::move(kind), Bounded(std::move(name), 128), Bounded(std::move(text), 16 << 10),
                        Bounded(std::move(stack), 64 << 10)});
    // The flag is raised before the task starts, so entries added while it waits join its loop
    // instead of starting a second one.
    if (!flushing_) {
        flushing_ = true;
        host::App::Get().Tasks().Start(Flush());
    }
}

host::Task<> ServicesCrashReporter::Flush() {
    while (!entries_.empty()) {
        // Waiting before the first send lets a burst gather into one request.
        co_await host::Delay(kFlushSeconds, host::TimeKind::Unscaled);
        RecordParam param{foundation::Profile::Instance().VID(), {}};
        if (param.deviceId.empty()) param.deviceId = "unknown";
        // With 250 entries waiting and none added, three rounds send 100, 100 and 50.
        const std::size_t count = std::min(entries_.size(), kBatch);
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& entry = entries_[i];
            // Copied rather than moved, because the queue must still hold the batch if it does not
            // arrive.
            param.entries.push_back({entry.kind, entry.name, entry.text, entry.stack});
        }
        const auto answer = co_await host::App::Get().Service<CrashClient>().client->Post<BackendResult>(
            "/Record", foundation::ToJson(param));
        // A batch the services refuse as such would be refused again: it goes; one that did not
        // arrive waits for the next round.
        if (answer || answer.failure == BackendFailure::HttpStatus) {
            entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(count));
        } else {
            // This comes on top of the wait at the head of the loop, so a retry follows about 11
            // seconds after the failure.
            co_await host::Delay(kFlushSeconds * 10, host::TimeKind::Unscaled);
        }
    }
    flushing_ = false;
}

// The default reporter is made on first use, so a reporter set earlier means it is never created.
ICrashReporter& CrashlyticsInitializer::Reporter() {
    auto& state = State();
    if (!state.reporter) state.reporter = host::MakeRef<ServicesCrashReporter>();
    return *state.reporter;
}

void CrashlyticsInitializer::SetReporter(host::Ref<ICrashReporter> reporter) {
    State().reporter = std::move(reporter);
}

void CrashlyticsInitializer::InitCrashlytics() {
    if (foundation::Define::kIsEditor) return;
    auto& state = State();
    // A second call would subscribe to the log again and report every line twice.
    if (state.installed) return;
    state.installed = true;
    state.forwarded = foundation::Debugger::OnSendAllowedLog(
        [](host::LogLevel level, std::string_view message) { OnSendAllowedLog(level, message); });
    host::SetUnobservedErrorHandler([](std::exception_ptr error) {
        // The handler belongs to the process rather than to an app, so an error may turn up when
        // no app exists to take the report.
        if (host::App::Exists()) OnUnresolvedExceptionHandler(error);
    });
    // The profile is read when the queue runs this, not when it is handed over.
    FirebaseInitializer::InvokeWithInitSafety([] {
        auto& profile = foundation::Profile::Instance();
        auto& reporter = Reporter();
        reporter.SetUserId(profile.VID());
        reporter.SetCustomKey("it", UrlEscape(profile.InstallTime().Format("yyyy-MM-dd HH:mm:ss") + " GMT"));
        reporter.SetCustomKey("iv", profile.InstallVersion() + profile.InstallPrefix());
    });
}

void CrashlyticsInitializer::OnSendAllowedLog(host::LogLevel level, std::string_view message) {
    // Any thread may forward a line: the queue is the main thread's.
    foundation::TaskRunner::Instance().ExecuteOnMainThread([level, line = std::string(message)] {
        if (level == host::LogLevel::Assert) {
            ReportCrashlyticsNonFatal("Exception", line, "");
        } else {
            FirebaseInitializer::InvokeWithInitSafety([line] { Reporter().Log(line); });
        }
    });
}

// Rethrowing is the way to get at the error's type; the pointer must not be null. typeid sees the
// dynamic type, so a std::runtime_error is not reported here. Something thrown that is not a
// std::exception is only logged.
void CrashlyticsInitializer::OnUnresolvedExceptionHandler(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Only the base error type itself; what derives from it is reported where it is caught.
        if (typeid(e) == typeid(std::exception))
            foundation::TaskRunner::Instance().ExecuteOnMainThread(
                [what = std::string(e.what())] { ReportCrashlyticsNonFatal("Exception", what, ""); });
    } catch (...) {
        host::Log(host::LogLevel::Error, "Crash",
                  "CrashlyticsInitializer.OnUnresolvedExceptionHandler:: Failed to resolve exception");
    }
}

// The strings are moved into the closure because it may run long after this returns. Reporter() is
// looked up at that moment, so a reporter set in the meantime receives the report.
void CrashlyticsInitializer::ReportCrashlyticsNonFatal(std::string type, std::string message,
                                                       std::string stack) {
    FirebaseInitializer::InvokeWithInitSafety(
        [type = std::move(type), message = std::move(message), stack = std::move(stack)] {
            Reporter().RecordException(type, message, stack);
        });
}

}  // namespace platform
