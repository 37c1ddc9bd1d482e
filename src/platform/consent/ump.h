#pragma once
// The ad-personalisation consent form, in two layers:
//
// - UmpHelper, what the game calls: the installed form service's Show (first start) and
//   ShowAgain (the settings), a missing answer turned into an error, every result told to the
//   OnChangeConsent listeners. A service that stays silent for kSilenceSeconds, or keeps its
//   form on screen past kFormSeconds, is answered ShowError: no form holds the start-up.
// - HouseUmpConsent, the game's own form: where personalised ads need consent and none is
//   stored it shows the consent window; the player's choice is stored as the framework's values
//   that CMPDataAccess reads.
//
//   const UmpResult result = co_await UmpHelper::ShowConsent();

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/scene/escape_button.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::prefab {
class Registry;
}

namespace platform::consent {

enum class UmpStatusType {
    NoInstance = 0,
    BeforeLoad = 1,
    UpdateError = 2,
    LoadError = 3,
    ShowError = 4,
    NotRequired = 5,
    Obtained = 6,
    ReadyToShow = 7,
    Agreed = 8,
    Rejected = 9
};
std::string_view ToString(UmpStatusType status) noexcept;

struct UmpResult {
    UmpStatusType status = UmpStatusType::NoInstance;
    std::string message;
    bool operator==(const UmpResult&) const = default;
};

class IUmpConsent {
  public:
    virtual ~IUmpConsent() = default;
    // Missing: the service had no answer.
    virtual host::Task<std::optional<UmpResult>> Show() = 0;
    virtual host::Task<std::optional<UmpResult>> ShowAgain() = 0;
    // A form is on screen, waiting for the player.
    virtual bool IsShowingForm() const = 0;
};

class UmpHelper {
  public:
    static constexpr double kSilenceSeconds = 10.0;
    static constexpr double kFormSeconds = 60.0;

    static bool UmpImplemented();
    static void SetUmpConsent(std::shared_ptr<IUmpConsent> consent);
    static host::Task<UmpResult> ShowConsent();
    static host::Task<UmpResult> ShowConsentAgain();
    static host::Signal<const UmpResult&>& OnChangeConsent();
};

// The game's own form service.
class HouseUmpConsent : public IUmpConsent, public std::enable_shared_from_this<HouseUmpConsent> {
  public:
    static constexpr const char* kPrefab = "consent/consent_form";

    // The consent information of this device: not needed outside the consent regions, obtained
    // when a choice is stored, else the form is ready. Once a run, at start-up.
    void Load();
    UmpStatusType Status() const noexcept { return status_; }
    const std::string& Message() const noexcept { return message_; }

    host::Task<std::optional<UmpResult>> Show() override;
    host::Task<std::optional<UmpResult>> ShowAgain() override;
    bool IsShowingForm() const override;

    // What the form's buttons store.
    static void StoreChoice(bool consented);

  private:
    static host::Task<std::optional<UmpResult>> ShowWhenLoaded(std::shared_ptr<HouseUmpConsent> self);
    static host::Task<std::optional<UmpResult>> ShowAgainAsync();
    // `again`: asked from the settings, where the back key leaves the form as it found it.
    static host::Task<std::optional<UmpResult>> ShowForm(bool again);

    UmpStatusType status_ = UmpStatusType::BeforeLoad;
    std::string message_;
};

// The form's window: the purposes, the partners' link, and the two answers. Opened again from
// the settings, it also takes the back key, which closes it and keeps the stored choice; the
// first ask has no such way out (only its answers, or its time limit).
class ConsentForm : public host::Component, public foundation::IEscapeListener {
  public:
    // Set once the player has answered (or the window was taken down).
    bool Answered() const noexcept { return answered_; }
    static ConsentForm* Current();

    void OnClickConsent();
    void OnClickDoNotConsent();
    // Puts the form on top of the back key's listeners until it goes.
    void TakeBackKey();
    void OnEscape() override;

  protected:
    void OnDestroy() override;

  private:
    void Answer(std::optional<bool> consented);
    bool answered_ = false;
    bool takesBackKey_ = false;
};

void RegisterConsentFormComponents(host::prefab::Registry& registry);

}  // namespace platform::consent
