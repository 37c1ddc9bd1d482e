#pragma once
// Customer support. `Help` is the facade any module calls (`Help::ShowHelp()` opens the FAQ with
// the player's purchase totals among the details sent along; `Help::SetCustomMetaData` adds a
// detail); the help desk's module context, `HelpShiftManager`, fills its hooks when it is made
// (before the first scene) and installs the help-desk client at the platform's fourth start-up
// step. Details set before then wait and are recorded at that step. Push tokens and the help
// desk's own pushes (data "origin" = "helpshift") come from the cloud SDK's events.
//
// On a desktop the client is `ServicesHelpDesk`: the services' "/helpdesk" routes record each
// opening with its details, and the FAQ page they serve opens in the browser.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/core/module.h"

namespace platform {

struct FirebaseMessageArgs;

using HelpSettings = std::map<std::string, std::string>;

struct Help {
    static void ShowHelp();
    static void ShowContact();
    static void SetCustomMetaData(const std::string& metaKey, const std::string& metaValue);

    // Filled by the help desk's context; empty: no help desk.
    struct Hooks {
        std::function<void()> OnShowHelp;
        std::function<void()> OnShowContact;
        std::function<void(const std::string&, const std::string&)> OnSetCustomMetaData;
    };
    static Hooks& GetHooks();
};

class IHelpDeskClient : public host::Counted {
  public:
    virtual void Install(const std::string& appId, const std::string& domain,
                         const HelpSettings& settings) = 0;
    virtual void RegisterPushToken(const std::string& token) = 0;
    virtual void HandlePush(const std::map<std::string, std::string>& data) = 0;
    virtual void RequestUnreadMessageCount() = 0;
    virtual void ShowFAQs(const std::map<std::string, std::string>& customMetadata) = 0;
    virtual void ShowConversation(const std::map<std::string, std::string>& customMetadata) = 0;
    // The client's "receivedUnreadMessageCount": from its cache or not, and the count.
    host::Signal<bool, int> unreadMessageCount;
};

class ServicesHelpDesk : public IHelpDeskClient {
  public:
    void Install(const std::string& appId, const std::string& domain, const HelpSettings& settings) override;
    void RegisterPushToken(const std::string& token) override;
    void HandlePush(const std::map<std::string, std::string>& data) override;
    void RequestUnreadMessageCount() override;
    void ShowFAQs(const std::map<std::string, std::string>& customMetadata) override;
    void ShowConversation(const std::map<std::string, std::string>& customMetadata) override;

  private:
    host::Task<> Open(std::string screen, std::map<std::string, std::string> metadata);
    host::Task<> AskUnreadCount();
    host::Task<> SendToken(std::string token);
    host::Task<> SendPush(std::map<std::string, std::string> data);
};

class HelpShiftManager : public IModuleContext {
  public:
    // The client this build carries; tests put their own in place before Initialize.
    using ClientFactory = std::function<host::Ref<IHelpDeskClient>()>;
    static ClientFactory& Factory();

    HelpShiftManager();
    ~HelpShiftManager() override;

    // The initialised context, or null.
    static HelpShiftManager* Instance();
    // Recorded now when a context is initialised, else at its initialisation.
    static void SetCustomMetaDataWithInitSafety(const std::string& metaKey, const std::string& metaValue);

    void Initialize() override;
    void SetCustomMetaData(const std::string& metaKey, const std::string& metaValue);
    void RegisterToken(const std::string& token);
    void OnMessageReceived(const FirebaseMessageArgs& message);
    void ShowHelp();
    void ShowContact();

    const std::map<std::string, std::string>& CustomMetaData() const { return customMetaData_; }
    const std::string& UnreadMessageCount() const { return unreadMessageCount_; }
    IHelpDeskClient* Client() const { return helpshiftSdk_.Get(); }

  private:
    void RecordOpening();

    host::Ref<IHelpDeskClient> helpshiftSdk_;
    std::map<std::string, std::string> customMetaData_;
    std::optional<std::string> receivedToken_;
    std::string unreadMessageCount_ = "0";
    host::Subscription token_;
    host::Subscription message_;
    host::Subscription unread_;
    host::Subscription signIn_;
};

}  // namespace platform
