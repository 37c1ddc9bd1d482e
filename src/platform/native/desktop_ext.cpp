#include "platform/native/desktop_ext.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#include "host/core/app.h"
#include "host/core/entropy.h"
#include "host/core/log.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/notice_popup.h"
#include "ui/popup/popup_manager.h"

extern char** environ;

namespace platform {

namespace {

constexpr std::string_view kCategory = "Native";

// The desktop's opener, started with the URL as its one argument and reaped when it ends.
bool SpawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool IsHexId(std::string_view text) {
    if (text.size() != 32) return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

host::Task<> AnswerNextFrame(std::function<void(bool)> callback, bool answer) {
    co_await host::NextFrame();
    callback(answer);
}

// The game's own notice, where its window can show one: the player reads the alert and
// confirms it with its button.
bool CanShowNotice() {
    auto& app = host::App::Get();
    auto* prefabs = app.FindService<host::prefab::PrefabLibrary>();
    return prefabs && (ui::PopupManager::Instance().Contains(ui::NoticePopup::kName) ||
                       prefabs->Contains(ui::PopupPrefabPath(ui::NoticePopup::kName)));
}

host::Task<> AnswerFromNotice(ui::NoticePopup::Content content, std::function<void(bool)> callback) {
    // Behind whatever popup is open, and over any loading curtain, as a phone's dialog stands. It
    // answers once its button is pressed: closed any other way (every popup closed by a change of
    // page), it opens again, so that nothing is confirmed that the player did not read.
    for (;;) {
        const ui::HandlerParam answer = co_await ui::PopupManager::Instance().QueueAsync(
            ui::NoticePopup::kName, ui::HandlerParam(content));
        if (const bool* pressed = std::any_cast<bool>(&answer); pressed && *pressed) break;
        if (host::App::Get().IsQuitting()) co_return;
        co_await host::NextFrame();
    }
    callback(true);
}

}  // namespace

DesktopExt::DesktopExt() : DesktopExt(host::DataFolder(), SpawnDetached) {}

DesktopExt::DesktopExt(std::filesystem::path dataFolder, Launcher launcher)
    : dataFolder_(std::move(dataFolder)), launcher_(std::move(launcher)) {}

std::string DesktopExt::LocaleIdOf(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]
    const auto end = locale.find_first_of(".@");
    if (end != std::string_view::npos) locale = locale.substr(0, end);
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    const auto split = locale.find_first_of("_-");
    if (split == std::string_view::npos) return std::string(locale);
    return std::string(locale.substr(split + 1));
}

std::string DesktopExt::GetCurrentLocaleID() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        auto id = LocaleIdOf(value);
        if (!id.empty()) return id;
    }
    return "US";
}

std::string DesktopExt::VendorIdentifier() {
    if (!deviceId_.empty()) return deviceId_;
    const auto path = dataFolder_ / kDeviceIdFile;
    {
        std::ifstream in(path);
        std::string stored;
        if (in >> stored && IsHexId(stored)) return deviceId_ = stored;
    }
    std::string id;
    for (int i = 0; i < 4; ++i)
        id += fmt::format("{:08x}", host::Entropy());
    // Written aside and renamed into place, so a kill never leaves half an id.
    std::error_code error;
    std::filesystem::create_directories(dataFolder_, error);
    const auto temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
    }
    std::filesystem::rename(temporary, path, error);
    if (error) host::LogWarning(kCategory, "device id not kept in {}: {}", path.string(), error.message());
    return deviceId_ = id;
}

float DesktopExt::GetUsedMemoryByMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<float>(static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                              (1024.0 * 1024.0));
}

bool DesktopExt::IsOpenableUrl(std::string_view url) {
    for (const std::string_view scheme : {"https://", "http://", "mailto:"}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) {
            for (const char c : url) {
                if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
            }
            return true;
        }
    }
    return false;
}

bool DesktopExt::CanOpenURL(const std::string& url) {
    return IsOpenableUrl(url);
}

void DesktopExt::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        host::LogWarning(kCategory, "not an address to open: {}", url);
        return;
    }
    if (!launcher_({"xdg-open", url})) host::LogWarning(kCategory, "no program opened {}", url);
}

void DesktopExt::MoveTaskToBack() {
    host::App::Get().Quit();
}

void DesktopExt::SystemAlert(const std::string& title, const std::string& message,
                             const std::string& positiveButton, const std::string& negativeButton,
                             std::function<void(bool)> callback) {
    host::LogInfo(kCategory, "alert \"{}\": {} [{}{}{}]", title, message, positiveButton,
                  negativeButton.empty() ? "" : " / ", negativeButton);
    // A one-button alert (a gift received, an operator's message, an account's end) is shown in
    // the game's window and confirmed by its button; a question is never answered for the player.
    if (negativeButton.empty() && CanShowNotice()) {
        host::App::Get().Tasks().Start(AnswerFromNotice(
            {.title = title, .message = message, .button = positiveButton, .overEverything = true},
            callback ? std::move(callback) : [](bool) {}));
        return;
    }
    if (!callback) return;
    host::App::Get().Tasks().Start(AnswerNextFrame(std::move(callback), negativeButton.empty()));
}

}  // namespace platform
