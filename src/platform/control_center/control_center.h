#pragma once
// The control center: at the end of the platform's start-up and at every return to the app, the
// device's profile is fetched from the operator's service (the encrypted query request): the
// user level, handed to the profile, and the operator's messages. Each new message shows in a
// one-button alert; confirming it grants its item (coins, an inventory item, a package or a shop
// item) and marks it used, in one write, so that it is granted once, also across relaunches and
// when a push brings it again. Used ids are kept under keys of their own
// ("ControlCenter.UsedMessage.<idx>"), so no id reaches another stored value. A confirmed message
// is kept with a receipt of the device's own making ("ControlCenter.PendingUses") from before the
// services are asked to mark it until the write that grants it; one left by a kill or a lost
// answer is settled at the next fetch by sending its receipt again, which the services answer as
// marked when they had marked it, so a message is neither lost nor paid twice. Push messages take
// the same alert and grant. A link with "UserLv" sets the user level in a development build only.
// In the countries where targeted ads need consent the service is not asked and the level is 1024.
//
// The catalogue and the wallet are the game's: it fills `ControlCenterHooks`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/core/task.h"
#include "platform/core/action_runner.h"
#include "platform/deep_link/deep_link.h"

namespace platform {

struct FirebaseMessageArgs;

struct ControlCenterHooks {
    static ControlCenterHooks& Instance();

    struct ContentLine {
        std::string itemId;
        int count = 0;
    };
    struct CatalogueEntry {
        std::string id;
        std::string name;                  // may be empty
        std::vector<ContentLine> content;  // a shop item's package list
    };
    std::function<std::optional<CatalogueEntry>(const std::string& id)> findInventoryItem;
    std::function<std::optional<CatalogueEntry>(const std::string& id)> findShopItem;
    // Grants without saving; the control center saves once after.
    std::function<void(const std::string& itemId, int count, const std::string& reason)> gain;
    // Writes the wallet and every stored value with it.
    std::function<void()> saveWallet;
};

// The body of the services' mark of a message used.
struct UseMessageParam {
    std::string idx;
    // The device's token for this mark; the same token sent again is answered as marked.
    std::string receipt;
    template <class V>
    void Fields(V& v) {
        v("idx", idx);
        v("receipt", receipt);
    }
};

class ControlCenter {
  public:
    static constexpr const char* protocolVersion = "2.1";
    static constexpr const char* kProfilePath = "/api/v1/profile?data=";
    static constexpr const char* kUsedKeyPrefix = "ControlCenter.UsedMessage.";
    static constexpr const char* kPendingUsesKey = "ControlCenter.PendingUses";
    static constexpr std::int32_t kConsentCountryUserLv = 1024;

    // An operator message; every member is text, the numbers too.
    struct Msg {
        std::string idx;
        std::string title;  // URL-escaped
        std::string desc;   // URL-escaped
        std::string source;
        std::string item;
        std::string amount;
        std::string needAck;
        std::string url;
        template <class V>
        void Fields(V& v) {
            v("idx", idx);
            v("title", title);
            v("desc", desc);
            v("source", source);
            v("item", item);
            v("amount", amount);
            v("needAck", needAck);
            v("url", url);
        }
        std::string ToString() const;
    };
    struct Data {
        std::string protocolVer;
        std::int32_t userLv = 0;
        std::vector<Msg> message;
        template <class V>
        void Fields(V& v) {
            v("protocolVer", protocolVer);
            v("userLv", userLv);
            v("message", message);
        }
    };

    // When set, gets every message in place of the alert.
    static std::function<void(const Msg&)>& OnMessageArrived();
    static const std::optional<Data>& LastData();

    // Before the first scene: the launch link, the start-up's last step, returns to the app and
    // push messages.
    static void BeforeSceneLoad();
    static void OnDeepLink(const std::string& host, const DeepLinkQuery& queryParams);
    static host::Task<> OnCompleteInitialize(ProgressSink progress);
    static void OnEnterFromApplicationPause();
    static void OnFIRMessageReceived(const FirebaseMessageArgs& message);

    static host::Task<> GetControlCenterInfo();
    static void ShowAlert(Msg msg);
    // Marks the message used on the services, then grants it: a message used already (on another
    // device of the account) is kept as used and pays nothing, and one whose mark had no answer
    // stays pending for the next fetch.
    static host::Task<> UseMessageOnce(Msg msg);
    // Grants the message and marks it used on the device, in one write.
    static void UseMessage(const Msg* msg);

    static bool IsUsed(const std::string& idx);
    static std::optional<Data> ParseControlCenterInfo(const std::string& json);

  private:
    static void InvokeMessageCallback(const Msg& msg);
    static void GainInventoryItem(const Msg& msg, int count);
    static void GainShopItem(const Msg& msg, int count);
    static bool HandlePackageItem(const ControlCenterHooks::CatalogueEntry& item, int count, const Msg& msg);
};

}  // namespace platform
