#include "ui/popup/popup_manager.h"

#include <algorithm>
#include <exception>

#include "foundation/core/subjects.h"
#include "foundation/scene/escape_button.h"
#include "foundation/scene/screen_lock.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_animation.h"
#include "ui/popup/popup_handler.h"

namespace ui {
namespace {

constexpr std::string_view kCategory = "PopupManager";

void Verbose(std::string_view message) {
    host::Log(host::LogLevel::Verbose, kCategory, message);
}

void LogFailure(std::string_view what, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        host::LogError(kCategory, "{}: {}", what, e.what());
    } catch (...) {
        host::LogError(kCategory, "{}: unknown error", what);
    }
}

// Runs one step of a change; a failing step is logged and the change goes on, so that the popup
// still ends closed and its caller answered.
template <class Step>
bool Guarded(std::string_view what, Step&& step) {
    try {
        step();
        return true;
    } catch (...) {
        LogFailure(what, std::current_exception());
        return false;
    }
}

foundation::PopupEvent& Events() {
    return foundation::PopupEvent::Instance();
}
foundation::EscapeButtonHandler& Escape() {
    return foundation::EscapeButtonHandler::Instance();
}

// The app's manager. The services it locks are made first, so that they outlive it, and the
// routines still running when the app ends are closed before the manager goes.
struct ManagerHolder {
    ManagerHolder() {
        (void)Escape();
        (void)foundation::ScreenMultiLock::LockCount();
        (void)Events();
        manager = host::MakeRef<PopupManager>();
    }
    ~ManagerHolder() { manager->Tasks().Close(); }
    host::Ref<PopupManager> manager;
};

}  // namespace

// ---- PopupItem

PopupItem::PopupItem(PopupHandler& popup, HandlerParam param, CloseCallback closeCallback)
    : popup_(&popup), param_(std::move(param)), closeCallback_(std::move(closeCallback)) {}

PopupItem::~PopupItem() = default;

PopupHandler& PopupItem::Popup() const {
    if (popup_->IsExpired()) throw host::DeadReference("the popup of a request is gone");
    return *popup_;
}

bool PopupItem::IsPopupAlive() const noexcept {
    return !popup_->IsExpired();
}

void PopupItem::QueuePopup(host::Ref<PopupItem> item) {
    PopupItem* last = this;
    while (last->next_)
        last = last->next_.Get();
    last->next_ = std::move(item);
}

void PopupItem::Answer(const HandlerParam& result) {
    if (std::exchange(answered_, true)) return;
    CloseCallback callback = std::move(closeCallback_);
    closeCallback_ = nullptr;
    if (callback) Guarded("close callback", [&] { callback(result); });
}

void PopupItem::CallCloseCallback(const HandlerParam& result) {
    host::Ref<PopupItem> keep(this);
    Answer(result);
    for (host::Ref<PopupItem> follower = next_; follower; follower = follower->next_)
        follower->Answer(result);
}

bool PopupItem::ChainRefers(const PopupHandler& popup) const {
    for (const PopupItem* item = this; item; item = item->next_.Get()) {
        if (item->Refers(popup)) return true;
    }
    return false;
}

// ---- a change: IsChanging and both locks, given back on every way out

class PopupManager::Change {
  public:
    explicit Change(PopupManager& manager)
        : manager_(manager), id_(++manager.nextChange_), escape_(Escape()) {
        manager_.changing_ = id_;
        escape_.Lock();
        foundation::ScreenMultiLock::Lock();
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    ~Change() { Release(); }

    // IsChanging ends only for the change that set it: one that runs on after a Clear leaves a
    // newer change alone.
    void EndChanging() noexcept {
        if (manager_.changing_ == id_) manager_.changing_ = 0;
    }
    void Release() {
        EndChanging();
        if (std::exchange(held_, false)) {
            escape_.Unlock();
            foundation::ScreenMultiLock::Unlock();
        }
    }

  private:
    PopupManager& manager_;
    std::uint64_t id_;
    foundation::EscapeButtonHandler& escape_;
    bool held_ = true;
};

// ---- PopupManager

PopupManager::PopupManager() = default;
PopupManager::~PopupManager() = default;

PopupManager& PopupManager::Instance() {
    return *host::App::Get().Service<ManagerHolder>().manager;
}

PopupHandler* PopupManager::CurrentPopup() const {
    if (stack_.empty() || !stack_.back()->IsPopupAlive()) return nullptr;
    return &stack_.back()->Popup();
}

IPopupMemoryPolicy& PopupManager::MemoryPolicy() {
    if (!memoryPolicy_) memoryPolicy_ = host::MakeRef<PopupInstantiatePolicy>(false);
    return *memoryPolicy_;
}

void PopupManager::SetMemoryPolicy(host::Ref<IPopupMemoryPolicy> policy) {
    memoryPolicy_ = std::move(policy);
}

// ---- registry

void PopupManager::Add(const std::string& popupName, PopupHandler& popup) {
    auto it = popups_.find(popupName);
    if (it != popups_.end() && it->second) {
        if (it->second.Get() != &popup)
            host::LogError(kCategory, "Add: a popup named \"{}\" is registered already", popupName);
        return;
    }
    popups_.insert_or_assign(popupName, host::Handle<PopupHandler>(&popup));
}

void PopupManager::Remove(const std::string& popupName) {
    popups_.erase(popupName);
}

void PopupManager::Remove(const std::string& popupName, const host::Handle<PopupHandler>& popup) {
    auto it = popups_.find(popupName);
    if (it != popups_.end() && it->second == popup) popups_.erase(it);
}

PopupHandler* PopupManager::Find(const std::string& popupName) const {
    auto it = popups_.find(popupName);
    return it == popups_.end() ? nullptr : it->second.Get();
}

bool PopupManager::Contains(const std::string& popupName) const {
    return Find(popupName) != nullptr;
}

int PopupManager::GetPopupCount() const {
    return static_cast<int>(std::count_if(popups_.begin(), popups_.end(),
                                          [](const auto& entry) { return entry.second.IsAlive(); }));
}

void PopupManager::DestroyPopup(const std::string& popupName) {
    bool freed = false;
    Guarded("DestroyPopup", [&] { freed = MemoryPolicy().DestroyPopup(popupName); });
    if (freed) popups_.erase(popupName);
}

bool PopupManager::IsReferenced(const PopupHandler& popup) const {
    return std::any_of(stack_.begin(), stack_.end(),
                       [&](const auto& item) { return item->ChainRefers(popup); });
}

void PopupManager::DestroyUnlessReferenced(const std::string& popupName) {
    // The close callback or a follower may have opened or queued the same popup again.
    if (PopupHandler* popup = Find(popupName); popup && IsReferenced(*popup)) return;
    DestroyPopup(popupName);
}

host::Task<> PopupManager::LoadOrCreatePopup(std::string popupName) {
    if (Find(popupName)) co_return;
    host::Handle<PopupHandler> popup;
    try {
        popup = co_await MemoryPolicy().LoadPopup(popupName);
    } catch (...) {
        LogFailure("LoadOrCreatePopup", std::current_exception());
    }
    if (!popup) {
        host::LogError(kCategory, "LoadOrCreatePopup: PopupHandler == null");
        co_return;
    }
    if (!Find(popupName)) Add(popupName, *popup);
}

// ---- the stack

bool PopupManager::IsStacked(const PopupItem& item) const {
    return std::any_of(stack_.begin(), stack_.end(),
                       [&](const auto& stacked) { return stacked.Get() == &item; });
}

void PopupManager::RemoveFromStack(const PopupItem& item) {
    std::erase_if(stack_, [&](const auto& stacked) { return stacked.Get() == &item; });
}

void PopupManager::PruneDead() {
    // A popup whose node went with its scene cannot open or close any more: its request and the
    // ones waiting behind it are answered with nothing.
    std::vector<host::Ref<PopupItem>> dead;
    for (const auto& item : stack_) {
        if (!item->IsPopupAlive()) dead.push_back(item);
    }
    if (dead.empty()) return;
    std::erase_if(stack_, [](const auto& item) { return !item->IsPopupAlive(); });
    for (const auto& item : dead) {
        Escape().RemoveListener(item->Listener());
        item->CallCloseCallback({});
    }
}

void PopupManager::QueueBehindTop(host::Ref<PopupItem> item) {
    if (!stack_.empty()) {
        stack_.back()->QueuePopup(std::move(item));
    } else {
        tasks_.Start(ShowWhenSettled(std::move(item)));
    }
}

host::Task<> PopupManager::ShowWhenSettled(host::Ref<PopupItem> item) {
    // A queued request waits behind whatever is on screen, also a popup still closing with the
    // stack already empty: it opens once that change has ended, never refused for it.
    while (IsChanging() && stack_.empty())
        co_await host::WaitUntil([this] { return !IsChanging() || !stack_.empty(); });
    if (!stack_.empty()) {
        stack_.back()->QueuePopup(std::move(item));
        co_return;
    }
    co_await ShowInternal(std::move(item));
}

// ---- opening

void PopupManager::Show(const std::string& popupName, HandlerParam param, CloseCallback closeCallback) {
    tasks_.Start(OpenRoutine(popupName, std::move(param), std::move(closeCallback), false));
}

host::Task<HandlerParam> PopupManager::ShowAsync(std::string popupName, HandlerParam param) {
    return OpenAsync(std::move(popupName), std::move(param), false);
}

void PopupManager::Queue(const std::string& popupName, HandlerParam param, CloseCallback closeCallback) {
    tasks_.Start(OpenRoutine(popupName, std::move(param), std::move(closeCallback), true));
}

host::Task<HandlerParam> PopupManager::QueueAsync(std::string popupName, HandlerParam param) {
    return OpenAsync(std::move(popupName), std::move(param), true);
}

host::Task<HandlerParam> PopupManager::OpenAsync(std::string popupName, HandlerParam param, bool behindTop) {
    co_await LoadOrCreatePopup(popupName);
    host::CompletionSource<HandlerParam> done;
    tasks_.Start(OpenRoutine(
        popupName, std::move(param),
        [done](const HandlerParam& result) mutable { done.TrySetResult(result); }, behindTop));
    co_return co_await done.GetTask();
}

host::Task<> PopupManager::OpenRoutine(std::string popupName, HandlerParam param, CloseCallback closeCallback,
                                       bool behindTop) {
    co_await LoadOrCreatePopup(popupName);
    PopupHandler* popup = Find(popupName);
    if (!popup) {
        host::LogError(kCategory, "POPUP NOT EXIST: {}", popupName);
        if (closeCallback) Guarded("close callback", [&] { closeCallback(HandlerParam()); });
        co_return;
    }
    PruneDead();
    auto item = host::MakeRef<PopupItem>(*popup, std::move(param), std::move(closeCallback));
    if (behindTop) {
        QueueBehindTop(std::move(item));
        co_return;
    }
    co_await ShowInternal(std::move(item));
}

host::Task<> PopupManager::ShowInternal(host::Ref<PopupItem> item) {
    // A follower may come to open over a popup that went with its scene meanwhile.
    PruneDead();
    if (IsChanging()) {
        host::LogWarning(kCategory, "Popup IsChanging");
        item->CallCloseCallback({});
        return host::Task<>::Done();
    }
    bool active = false;
    if (!item->IsPopupAlive() || !Guarded("IsActivePopup", [&] { active = item->Popup().IsActivePopup(); })) {
        host::LogError(kCategory, "the popup of a request is gone");
        item->CallCloseCallback({});
        return host::Task<>::Done();
    }
    if (active) {
        host::LogWarning(kCategory, "Target Popup is Active Already.");
        item->CallCloseCallback({});
        return host::Task<>::Done();
    }
    return ShowInternalAsync(std::move(item));
}

host::Task<> PopupManager::AnimateIn(PopupHandler& popup) {
    if (IGlobalPopupAnimation* global = GlobalAnimation(); global && global->CanAnimateIn(popup.GetName()))
        return global->AnimationIn();
    if (IPopupAnimation* animation = popup.GetAnimation()) return animation->AnimationIn();
    return host::Task<>::Done();
}

host::Task<> PopupManager::AnimateOut(PopupHandler& popup) {
    if (IGlobalPopupAnimation* global = GlobalAnimation(); global && global->CanAnimateOut(popup.GetName()))
        return global->AnimationOut();
    if (IPopupAnimation* animation = popup.GetAnimation()) return animation->AnimationOut();
    return host::Task<>::Done();
}

host::Task<> PopupManager::ShowInternalAsync(host::Ref<PopupItem> item) {
    Verbose("PopupManager.ShowInternalAsync START");
    Change change(*this);
    // The back key is locked while the popup opens. One pressed meanwhile is not lost: it is
    // handed on once the popup listens, so it closes the popup as soon as the opening allows,
    // unless the popup takes no back key from its opening.
    bool backWhileOpening = false;
    host::Subscription back =
        host::App::Get().Service<host::input::InputSystem>().onBack.Connect([&] { backWhileOpening = true; });
    PopupHandler& popup = item->Popup();
    std::exception_ptr failure;
    try {
        // Read before the push, so that it is the popup below that sets the offset.
        const int offset = stack_.empty() ? 1 : stack_.back()->Popup().GetSortingOrder() + 1;
        popup.AddSortingOrder(offset);
        stack_.push_back(item);
        popup.Show();
        popup.OnWillEnter(item->GetParam());
        Events().PublishOnWillEnter();
        co_await AnimateIn(popup);
        if (IsStacked(*item)) {
            popup.OnDidEnter(item->GetParam());
            Events().PublishOnDidEnter();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    back = {};
    if (failure) {
        // A popup that failed to open is taken down again, and its request and followers answered.
        LogFailure("ShowInternalAsync", failure);
        RemoveFromStack(*item);
        Guarded("ResetSortingOrder", [&] { popup.ResetSortingOrder(); });
        Guarded("Hide", [&] { popup.Hide(); });
        change.Release();
        item->CallCloseCallback({});
        co_return;
    }
    change.EndChanging();
    // Dropped by a Clear while it animated: it was answered then, and takes no back key.
    const bool listening = IsStacked(*item);
    if (listening) Escape().PushListener(popup);
    change.Release();
    if (backWhileOpening && listening && CurrentPopup() == &popup && popup.TakesBackKeyFromOpening())
        Escape().HandleBack();
}

// ---- closing

host::Ref<PopupItem> PopupManager::TakeTop() {
    PruneDead();
    if (IsChanging() || stack_.empty()) return nullptr;
    host::Ref<PopupItem> item = stack_.back();
    stack_.pop_back();
    return item;
}

host::Ref<PopupItem> PopupManager::TakeByName(const std::string& popupName) {
    PruneDead();
    if (IsChanging()) return nullptr;
    auto it = std::find_if(stack_.begin(), stack_.end(),
                           [&](const auto& item) { return item->Popup().GetName() == popupName; });
    if (it == stack_.end()) return nullptr;
    host::Ref<PopupItem> item = *it;
    stack_.erase(it);
    return item;
}

void PopupManager::CloseBefore(PopupItem& item) {
    Guarded("OnWillLeave", [&] { item.Popup().OnWillLeave(); });
    Guarded("PopupEvent", [] { Events().PublishOnWillLeave(); });
}

void PopupManager::CloseAfter(PopupItem& item, const HandlerParam& param, Change& change) {
    Verbose("PopupManager.CloseAfter START");
    if (item.IsPopupAlive()) {
        PopupHandler& popup = item.Popup();
        Guarded("OnDidLeave", [&] { popup.OnDidLeave(); });
        Guarded("PopupEvent", [] { Events().PublishOnDidLeave(); });
        Guarded("ResetSortingOrder", [&] { popup.ResetSortingOrder(); });
        Guarded("Hide", [&] { popup.Hide(); });
    }
    // Its own listener, wherever it stands: a popup closed below the top leaves the top's alone.
    Escape().RemoveListener(item.Listener());
    change.Release();
    item.Answer(param);
}

host::Task<> PopupManager::CloseInternalAsync(host::Ref<PopupItem> item, HandlerParam param, CloseMode mode) {
    Verbose("PopupManager.CloseInternalAsync START");
    {
        Change change(*this);
        if (item->IsPopupAlive()) {
            CloseBefore(*item);
            if (mode == CloseMode::Animated) {
                try {
                    co_await AnimateOut(item->Popup());
                } catch (...) {
                    LogFailure("AnimationOut", std::current_exception());
                }
            }
        }
        CloseAfter(*item, param, change);
    }
    host::Ref<PopupItem> next = item->TakeNext();
    if (!next) co_return;
    if (mode == CloseMode::Immediate) {
        // No next-popup step: the followers are dropped.
        next->CallCloseCallback({});
        co_return;
    }
    if (IsChanging()) {
        // A change began meanwhile (the close callback opened a popup): the followers wait
        // behind the new top.
        QueueBehindTop(std::move(next));
        co_return;
    }
    co_await ShowInternal(std::move(next));
}

host::Task<> PopupManager::CloseRoutine(host::Ref<PopupItem> item, std::string name, HandlerParam param,
                                        bool destroy, CloseMode mode) {
    co_await CloseInternalAsync(std::move(item), std::move(param), mode);
    if (destroy) DestroyUnlessReferenced(name);
}

void PopupManager::Close(HandlerParam param, bool destroy) {
    if (host::Ref<PopupItem> item = TakeTop()) {
        std::string name = item->Popup().GetName();
        tasks_.Start(
            CloseRoutine(std::move(item), std::move(name), std::move(param), destroy, CloseMode::Animated));
    }
}

void PopupManager::CloseByName(const std::string& popupName, HandlerParam param, bool destroy) {
    if (host::Ref<PopupItem> item = TakeByName(popupName))
        tasks_.Start(
            CloseRoutine(std::move(item), popupName, std::move(param), destroy, CloseMode::Animated));
}

void PopupManager::CloseImmediate(HandlerParam param) {
    // Runs to its end within the call: nothing in an immediate close waits.
    if (host::Ref<PopupItem> item = TakeTop())
        tasks_.Start(CloseRoutine(std::move(item), {}, std::move(param), false, CloseMode::Immediate));
}

void PopupManager::CloseAll(HandlerParam param, bool destroy) {
    if (IsChanging()) return;
    tasks_.Start(CloseAllRoutine(std::move(param), destroy));
}

host::Task<> PopupManager::CloseAllRoutine(HandlerParam param, bool destroy) {
    for (;;) {
        // Not refused while changing: a pass waits for any change a callback began (below).
        PruneDead();
        if (stack_.empty()) co_return;
        host::Ref<PopupItem> item = stack_.back();
        stack_.pop_back();
        std::string name = item->Popup().GetName();
        co_await CloseRoutine(std::move(item), std::move(name), param, destroy, CloseMode::Animated);
        // A close callback may have started a change of its own: it ends before the next pass.
        if (IsChanging()) co_await host::WaitUntil([this] { return !IsChanging(); });
    }
}

void PopupManager::CloseAllImmediate(HandlerParam param, bool destroy) {
    const std::size_t count = stack_.size();
    for (std::size_t i = 0; i < count; ++i) {
        host::Ref<PopupItem> item = TakeTop();
        if (!item) break;
        std::string name = item->Popup().GetName();
        tasks_.Start(CloseRoutine(std::move(item), std::move(name), param, destroy, CloseMode::Immediate));
    }
}

void PopupManager::Clear() {
    if (!stack_.empty() && stack_.back()->IsPopupAlive()) {
        PopupHandler& top = stack_.back()->Popup();
        Guarded("OnWillLeave", [&] { top.OnWillLeave(); });
        Guarded("PopupEvent", [] { Events().PublishOnWillLeave(); });
        Guarded("OnDidLeave", [&] { top.OnDidLeave(); });
        Guarded("PopupEvent", [] { Events().PublishOnDidLeave(); });
    }
    std::vector<host::Ref<PopupItem>> dropped = std::move(stack_);
    stack_.clear();
    changing_ = 0;
    // The dropped popups no longer hear the back key, so it reaches what lies below them; nor
    // do they stay on screen, where nothing could close them and a new request would find them
    // open already.
    for (const auto& item : dropped) {
        Escape().RemoveListener(item->Listener());
        if (!item->IsPopupAlive()) continue;
        PopupHandler& popup = item->Popup();
        Guarded("ResetSortingOrder", [&] { popup.ResetSortingOrder(); });
        Guarded("Hide", [&] { popup.Hide(); });
    }
    for (const auto& item : dropped)
        item->CallCloseCallback({});
}

}  // namespace ui
