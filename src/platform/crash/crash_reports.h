#pragma once
// Crash reports. `CrashlyticsInitializer`, at the before-scene-load hook, names the device to the
// crash reporter (its user id, the install time "it" and version "iv"), turns the lines the
// logging facade forwards off the device into breadcrumbs (assertions into non-fatal reports),
// and reports the process's unhandled errors. Every call waits in the cloud SDK's init-safety
// queue until the SDK is ready (and is dropped when its check fails). Lines may be forwarded from
// any thread; they reach the queue on the main thread.
//
// On a desktop `ServicesCrashReporter` sends what it is given to the services' "/crash/Record",
// in batches of up to 100 entries, at most once a second; a batch that fails waits for the next
// (up to 1000 entries are kept).

#include <deque>
#include <exception>
#include <string>

#include "foundation/diagnostics/debugger.h"
#include "host/core/counted.h"
#include "host/core/task.h"

namespace platform {

class ICrashReporter : public host::Counted {
  public:
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void Log(const std::string& line) = 0;
    virtual void RecordException(const std::string& type, const std::string& message,
                                 const std::string& stack) = 0;
};

class ServicesCrashReporter : public ICrashReporter {
  public:
    static constexpr std::size_t kBatch = 100;
    static constexpr std::size_t kKept = 1000;
    static constexpr double kFlushSeconds = 1;

    void SetUserId(const std::string& userId) override { Add("user", "", userId, ""); }
    void SetCustomKey(const std::string& key, const std::string& value) override {
        Add("key", key, value, "");
    }
    void Log(const std::string& line) override { Add("log", "", line, ""); }
    void RecordException(const std::string& type, const std::string& message,
                         const std::string& stack) override {
        Add("nonfatal", type, message, stack);
    }
    std::size_t Pending() const { return entries_.size(); }

  private:
    struct Entry {
        std::string kind, name, text, stack;
    };
    void Add(std::string kind, std::string name, std::string text, std::string stack);
    host::Task<> Flush();

    std::deque<Entry> entries_;
    bool flushing_ = false;
};

class CrashlyticsInitializer {
  public:
    // The reporter calls go to: the services' own unless a test puts another in place first.
    static ICrashReporter& Reporter();
    static void SetReporter(host::Ref<ICrashReporter> reporter);

    static void BeforeSceneLoad() { InitCrashlytics(); }
    static void InitCrashlytics();
    static void OnSendAllowedLog(host::LogLevel level, std::string_view message);
    static void OnUnresolvedExceptionHandler(std::exception_ptr error);
    static void ReportCrashlyticsNonFatal(std::string type, std::string message, std::string stack);
};

}  // namespace platform
