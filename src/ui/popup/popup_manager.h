#pragma once
// The popup manager: every popup of the game opens and closes here, by name.
//
//   ui::PopupManager::Instance().Show("NoticePopup", content);
//   ui::HandlerParam result = co_await ui::PopupManager::Instance().QueueAsync("RatePopup");
//
// - One change at a time: while a popup opens or closes, IsChanging() holds, the back key is
//   locked and screen input blocked; a show asked for meanwhile is refused, while a queued one
//   waits for the change to end. Every path out of a change, errors and cancellation included,
//   gives both locks back.
// - Queued popups wait behind the popup on top and open one after another, in the order they
//   were queued, each when the one before it has closed.
// - Every request is answered exactly once: with the value the popup was closed with, or with
//   nothing (an empty parameter) when it never opened: refused, not found, or dropped with the
//   popup it waited behind.
// - Each open popup listens to the back key, the top one first; a popup that closes, from
//   wherever it stands, takes out its own listener.
// - Popups that are not registered are loaded by the memory policy on first request; a close
//   with `destroy` frees a loaded popup again unless a stacked or queued request still names it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/interface_handle.h"
#include "host/core/task.h"
#include "ui/page/handler.h"
#include "ui/popup/popup_handler.h"

namespace ui {

class IGlobalPopupAnimation;
class IPopupMemoryPolicy;

using CloseCallback = std::function<void(const HandlerParam&)>;

// One request: a popup on the stack, or waiting behind one in a chain of followers. A request
// keeps its popup's component (not its node) while it stands, so that a popup destroyed with its
// scene is still told apart and its request answered.
class PopupItem : public host::Counted {
  public:
    PopupItem(PopupHandler& popup, HandlerParam param, CloseCallback closeCallback);
    ~PopupItem() override;

    // Throws host::DeadReference once the popup's node is gone; ask IsPopupAlive first.
    PopupHandler& Popup() const;
    // False once the popup's component has been destroyed.
    bool IsPopupAlive() const noexcept;
    const HandlerParam& GetParam() const noexcept { return param_; }
    // The first follower; followers form a chain through this link.
    const host::Ref<PopupItem>& Next() const noexcept { return next_; }
    host::Ref<PopupItem> TakeNext() noexcept { return std::move(next_); }

    // Appends `item` (with the followers it carries) at the end of the chain.
    void QueuePopup(host::Ref<PopupItem> item);
    // Answers this request; a request is answered once, later calls do nothing.
    void Answer(const HandlerParam& result);
    // Answers this request and every follower in chain order.
    void CallCloseCallback(const HandlerParam& result);
    bool IsAnswered() const noexcept { return answered_; }
    // Whether this item or a follower is a request for `popup`.
    bool ChainRefers(const PopupHandler& popup) const;
    bool Refers(const PopupHandler& popup) const noexcept { return popup_.Get() == &popup; }
    // The popup as a back-key listener, for taking it off the listener stack by identity, also
    // once it is gone.
    const foundation::IEscapeListener& Listener() const noexcept { return *popup_; }

  private:
    host::Ref<PopupHandler> popup_;
    HandlerParam param_;
    CloseCallback closeCallback_;
    host::Ref<PopupItem> next_;
    bool answered_ = false;
};

// Ownership: the manager owns its requests and its memory policy (host::Ref); popups belong to
// their scene or policy, so the registry and the global animation are weak links that turn
// empty when their objects go.
class PopupManager : public host::Counted {
  public:
    PopupManager();
    ~PopupManager() override;

    // The app's manager.
    static PopupManager& Instance();

    // --- state
    PopupHandler* CurrentPopup() const;
    bool IsChanging() const noexcept { return changing_ != 0; }
    int GetPopupStackCount() const noexcept { return static_cast<int>(stack_.size()); }
    const std::vector<host::Ref<PopupItem>>& Stack() const noexcept { return stack_; }

    // Made on first read when none is set: an instantiate policy with a parent of its own.
    IPopupMemoryPolicy& MemoryPolicy();
    void SetMemoryPolicy(host::Ref<IPopupMemoryPolicy> policy);
    // Null when none is set or its object is gone.
    IGlobalPopupAnimation* GlobalAnimation() const noexcept { return globalAnimation_.Get(); }
    // Any counted object (usually a component) that implements IGlobalPopupAnimation.
    void SetGlobalAnimation(host::InterfaceHandle<IGlobalPopupAnimation> animation) noexcept {
        globalAnimation_ = std::move(animation);
    }

    // --- opening: each is one request through the same path
    // Opens the popup on top of the stack now. With a callback and no parameter, pass `{}` for the
    // parameter: any value, a lambda too, can be a parameter.
    void Show(const std::string& popupName, HandlerParam param = {}, CloseCallback closeCallback = {});
    host::Task<HandlerParam> ShowAsync(std::string popupName, HandlerParam param = {});
    // Opens now when the stack is empty, else waits behind the top popup and its followers.
    void Queue(const std::string& popupName, HandlerParam param = {}, CloseCallback closeCallback = {});
    host::Task<HandlerParam> QueueAsync(std::string popupName, HandlerParam param = {});

    // --- closing: each picks its request and runs the same close; each does nothing while
    // changing or with nothing to close
    // The top popup, with animation; `param` is its close result.
    void Close(HandlerParam param = {}, bool destroy = true);
    // The lowest stacked popup of that name, wherever it stands.
    void CloseByName(const std::string& popupName, HandlerParam param = {}, bool destroy = true);
    // The top popup without animation; its followers are dropped.
    void CloseImmediate(HandlerParam param = {});
    // One by one with animation until the stack is empty, followers included.
    void CloseAll(HandlerParam param = {}, bool destroy = true);
    // CloseImmediate as many times as the stack held popups at the call.
    void CloseAllImmediate(HandlerParam param = {}, bool destroy = true);
    // Drops the whole stack at once (a scene came up): the top popup is told it left, every
    // request is answered with nothing, and every stacked popup loses its back-key listener and
    // is hidden. A change that runs on gives its own locks back.
    void Clear();

    // --- the registry
    // A name already registered is refused with a logged error; the first registration stays.
    void Add(const std::string& popupName, PopupHandler& popup);
    void Remove(const std::string& popupName);
    // Removes the name only while it is registered to `popup` (which may be gone already).
    void Remove(const std::string& popupName, const host::Handle<PopupHandler>& popup);
    bool Contains(const std::string& popupName) const;
    int GetPopupCount() const;
    void ClearPopups() { popups_.clear(); }
    PopupHandler* Find(const std::string& popupName) const;
    // Asks the policy to free the popup and unregisters it when the policy did.
    void DestroyPopup(const std::string& popupName);
    // Registers the popup through the memory policy unless it is registered already.
    host::Task<> LoadOrCreatePopup(std::string popupName);

    // Routines that nobody awaits: the shows, queues and closes asked for without waiting.
    host::TaskScope& Tasks() noexcept { return tasks_; }

  private:
    class Change;
    enum class CloseMode {
        Animated,   // plays the out animation, then opens the first follower
        Immediate,  // at once, within the call; the followers are dropped
    };

    // Opens on top now, or with `behindTop` waits behind the top popup when one is open.
    host::Task<> OpenRoutine(std::string popupName, HandlerParam param, CloseCallback closeCallback,
                             bool behindTop);
    host::Task<HandlerParam> OpenAsync(std::string popupName, HandlerParam param, bool behindTop);
    // The gate: refuses while changing or when the popup is open already, answering nothing.
    host::Task<> ShowInternal(host::Ref<PopupItem> item);
    host::Task<> ShowInternalAsync(host::Ref<PopupItem> item);
    host::Task<> ShowWhenSettled(host::Ref<PopupItem> item);
    host::Task<> AnimateIn(PopupHandler& popup);
    host::Task<> AnimateOut(PopupHandler& popup);

    // Takes a request off the stack for a close; null while changing or when there is none.
    host::Ref<PopupItem> TakeTop();
    host::Ref<PopupItem> TakeByName(const std::string& popupName);
    // Every close: the request, already off the stack, leaves; then frees its popup.
    host::Task<> CloseRoutine(host::Ref<PopupItem> item, std::string name, HandlerParam param, bool destroy,
                              CloseMode mode);
    host::Task<> CloseInternalAsync(host::Ref<PopupItem> item, HandlerParam param, CloseMode mode);
    host::Task<> CloseAllRoutine(HandlerParam param, bool destroy);
    // The "before" and "after" halves of a close.
    void CloseBefore(PopupItem& item);
    void CloseAfter(PopupItem& item, const HandlerParam& param, Change& change);
    void QueueBehindTop(host::Ref<PopupItem> item);
    // Frees the popup unless a stacked or queued request still refers to it.
    void DestroyUnlessReferenced(const std::string& popupName);
    bool IsReferenced(const PopupHandler& popup) const;
    void RemoveFromStack(const PopupItem& item);
    // Drops the requests of popups whose nodes are gone, answering them with nothing.
    void PruneDead();
    bool IsStacked(const PopupItem& item) const;

    std::map<std::string, host::Handle<PopupHandler>, std::less<>> popups_;
    std::vector<host::Ref<PopupItem>> stack_;  // the last is the top
    host::Ref<IPopupMemoryPolicy> memoryPolicy_;
    host::InterfaceHandle<IGlobalPopupAnimation> globalAnimation_;
    // The change that holds IsChanging, so that one which runs on after a Clear cannot end a
    // newer one's.
    std::uint64_t changing_ = 0;
    std::uint64_t nextChange_ = 0;
    host::TaskScope tasks_{"PopupManager"};
};

}  // namespace ui
