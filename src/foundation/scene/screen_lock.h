#pragma once
// Input locks. While either lock holds, every press on the screen is swallowed (the input
// system's press filter refuses it) and an overlay covers the screen: invisible, or a dark
// curtain with a message and a spinner.
//
// - ScreenLock is on/off: one Unlock releases it however many Lock calls came before.
// - ScreenMultiLock counts: it holds until as many Unlock calls as Lock calls have come. Hold()
//   gives a guard that unlocks once when it goes, so every exit of a routine releases it.
//
// Each lock has an overlay of its own, made on first use and kept across scene loads; releasing
// one lock leaves the other's overlay as it is.

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host {
class Node;
namespace render {
class UiImage;
}
namespace text {
class Label;
}
}  // namespace host

namespace foundation {

// The lock overlay: a full-screen curtain, a message, a spinner and a blocker in front of the
// camera. Built in code until the interface has a designed overlay.
class IndicatorWithMessage : public host::Component {
  public:
    host::render::UiImage* curtain = nullptr;
    host::text::Label* message = nullptr;
    host::Node* indicator = nullptr;    // the spinner: shown only with the curtain
    host::Node* boxCollider = nullptr;  // the world blocker, moved to the camera on every show

    static constexpr std::string_view kTemplateName = "IndicatorWithMessage";
    static constexpr float kCurtainAlpha = 0.8f;

    // A new overlay, inactive, kept across scene loads.
    static host::Ref<host::Node> Create();

    // The shared overlay of the on/off lock, made when missing.
    static void Show(bool enableCurtain, std::string_view message);
    static void Hide();
    static std::string Text();
    static void SetText(std::string text);

    std::string InternalText() const;
    void SetInternalText(std::string text);
    void ShowInternal(bool enableCurtain, std::string_view showMessage);
    void HideInternal();
    bool IsShown() const;
};

// Marks a screen drawn over the lock (an ad, a consent window): presses on it and below it are
// taken while a lock holds, since it is what the lock waits for.
class AboveScreenLock : public host::Component {};

class ScreenLock {
  public:
    static constexpr std::string_view kDefaultMessage = "Loading...";

    static bool IsLock();
    static std::string Text();
    static void SetText(std::string text);
    // No curtain, no message: blocks input only.
    static void Lock() { Lock(false, ""); }
    static void Lock(bool enableCurtain) { Lock(enableCurtain, kDefaultMessage); }
    static void Lock(std::string_view message) { Lock(true, message); }
    static void Lock(const char* message) { Lock(true, std::string_view(message)); }  // not the bool one
    static void Lock(bool enableCurtain, std::string_view message);
    static void Unlock();
};

class ScreenMultiLock {
  public:
    static bool IsLock();
    static int LockCount();
    static std::string Text();
    static void SetText(std::string text);
    static void Lock() { Lock(false, ""); }
    static void Lock(bool enableCurtain) { Lock(enableCurtain, ScreenLock::kDefaultMessage); }
    static void Lock(std::string_view message) { Lock(true, message); }
    static void Lock(const char* message) { Lock(true, std::string_view(message)); }
    static void Lock(bool enableCurtain, std::string_view message);
    // At count 0 logs "Cannot Unlock: check your Lock,Unlock pair" and changes nothing.
    static void Unlock();

    // Locks now and unlocks once when the guard goes.
    class [[nodiscard]] Guard {
      public:
        Guard() = default;
        Guard(Guard&& other) noexcept
            : held_(std::exchange(other.held_, false)), holder_(std::exchange(other.holder_, 0)) {}
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                Release();
                held_ = std::exchange(other.held_, false);
                holder_ = std::exchange(other.holder_, 0);
            }
            return *this;
        }
        ~Guard() { Release(); }
        void Release() {
            if (!std::exchange(held_, false)) return;
            ForgetHolder(holder_);
            Unlock();
        }

      private:
        friend class ScreenMultiLock;
        explicit Guard(std::uint64_t holder) : held_(true), holder_(holder) {}
        bool held_ = false;
        std::uint64_t holder_ = 0;
    };
    static Guard Hold(bool enableCurtain = false, std::string_view message = "",
                      std::source_location where = std::source_location::current()) {
        Lock(enableCurtain, message);
        return Guard(RememberHolder(where));
    }
    // Where and when each guard that holds the lock now was taken ("file:line N frames ago", and
    // whether another clock than the app's was current then), for reports on a lock that never
    // lets go; locks taken by Lock() without a guard are not named.
    static std::vector<std::string> Holders();

  private:
    static std::uint64_t RememberHolder(const std::source_location& where);
    static void ForgetHolder(std::uint64_t holder);
};

}  // namespace foundation
