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

PopupItem::PopupItem(IPopupHandler& popup, HandlerParam param, CloseCallback closeCallback)
    : popup_(&popup), param_(std::move(param)), closeCallback_(std::move(closeCallback)) {
    if (auto* counted = dynamic_cast<host::Counted*>(&popup)) {
        life_ = counted;
        keep_ = host::Ref<host::Counted>(counted);
    }
}

bool PopupItem::IsPopupAlive() const noexcept {
    return !keep_ || life_;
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

bool PopupItem::ChainRefers(const IPopupHandler& popup) const {
    for (const PopupItem* item = this; item; item = item->next_.Get()) {
        if (item->popup_ == &popup) return true;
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

IPopupHandler* PopupManager::CurrentPopup() const {
    return stack_.empty() ? nullptr : &stack_.back()->Popup();
}

IPopupMemoryPolicy& PopupManager::MemoryPolicy() {
    if (!memoryPolicy_) memoryPolicy_ = std::make_shared<PopupInstantiatePolicy>(false);
    return *memoryPolicy_;
}

void PopupManager::SetMemoryPolicy(std::shared_ptr<IPopupMemoryPolicy> policy) {
    memoryPolicy_ = std::move(policy);
}

// ---- registry

void PopupManager::Add(const std::string& popupName, IPopupHandler& popup) {
    auto it = popups_.find(popupName);
    if (it != popups_.end() && !it->second.IsGone()) {
        if (it->second.popup != &popup)
            host::LogError(kCategory, "Add: a popup named \"{}\" is registered already", popupName);
        return;
    }
    Entry entry{&popup, {}, false};
    if (auto* counted = dynamic_cast<host::Counted*>(&popup)) {
        entry.life = counted;
        entry.counted = true;
    }
    popups_.insert_or_assign(popupName, std::move(entry));
}

void PopupManager::Remove(const std::string& popupName) {
    popups_.erase(popupName);
}

void PopupManager::Remove(const std::string& popupName, const IPopupHandler& popup) {
    auto it = popups_.find(popupName);
    if (it != popups_.end() && it->second.popup == &popup) popups_.erase(it);
}

IPopupHandler* PopupManager::Find(const std::string& popupName) const {
    auto it = popups_.find(popupName);
    if (it == popups_.end() || it->second.IsGone()) return nullptr;
    return it->second.popup;
}

bool PopupManager::Contains(const std::string& popupName) const {
    return Find(popupName) != nullptr;
}

int PopupManager::GetPopupCount() const {
    return static_cast<int>(std::count_if(popups_.begin(), popups_.end(),
                                          [](const auto& entry) { return !entry.second.IsGone(); }));
}

void PopupManager::DestroyPopup(const std::string& popupName) {
    bool freed = false;
    Guarded("DestroyPopup", [&] { freed = MemoryPolicy().DestroyPopup(popupName); });
    if (freed) popups_.erase(popupName);
}

bool PopupManager::IsReferenced(const IPopupHandler& popup) const {
    return std::any_of(stack_.begin(), stack_.end(),
                       [&](const auto& item) { return item->ChainRefers(popup); });
}

void PopupManager::DestroyUnlessReferenced(const std::string& popupName) {
    // The close callback or a follower may have opened or queued the same popup again.
    if (IPopupHandler* popup = Find(popupName); popup && IsReferenced(*popup)) return;
    DestroyPopup(popupName);
}

host::Task<> PopupManager::LoadOrCreatePopup(std::string popupName) {
    if (Find(popupName)) co_return;
    IPopupHandler* popup = nullptr;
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
        Escape().RemoveListener(item->Popup());
        item->CallCloseCallback({});
    }
}

void PopupManager::QueueBehindTop(host::Ref<PopupItem> item) {
    if (!stack_.empty()) {
        stack_.back()->QueuePopup(std::move(item));
    } else {
        tasks_.Start(ShowInternal(std::move(item)));
    }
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
    IPopupHandler* popup = Find(popupName);
    if (!popup) {
        host::LogError(kCategory, "POPUP NOT EXIST: {}", popupName);
        if (closeCallback) Guarded("close callback", [&] { closeCallback(HandlerParam()); });
        co_return;
    }
    PruneDead();
    auto item = host::MakeRef<PopupItem>(*popup, std::move(param), std::move(closeCallback));
    if (behindTop && !stack_.empty()) {
        stack_.back()->QueuePopup(std::move(item));
        co_return;
    }
    co_await ShowInternal(std::move(item));
}

host::Task<> PopupManager::ShowInternal(host::Ref<PopupItem> item) {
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

host::Task<> PopupManager::AnimateIn(IPopupHandler& popup) {
    if (globalAnimation_ && globalAnimation_->CanAnimateIn(popup.GetName())) {
        if (auto* animation = dynamic_cast<IPopupAnimation*>(globalAnimation_))
            return animation->AnimationIn();
        return host::Task<>::Done();
    }
    if (IPopupAnimation* animation = popup.GetAnimation()) return animation->AnimationIn();
    return host::Task<>::Done();
}

host::Task<> PopupManager::AnimateOut(IPopupHandler& popup) {
    if (globalAnimation_ && globalAnimation_->CanAnimateOut(popup.GetName())) {
        if (auto* animation = dynamic_cast<IPopupAnimation*>(globalAnimation_))
            return animation->AnimationOut();
        return host::Task<>::Done();
    }
    if (IPopupAnimation* animation = popup.GetAnimation()) return animation->AnimationOut();
    return host::Task<>::Done();
}

host::Task<> PopupManager::ShowInternalAsync(host::Ref<PopupItem> item) {
    Verbose("PopupManager.ShowInternalAsync START");
    Change change(*this);
    IPopupHandler& popup = item->Popup();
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
    if (IsStacked(*item)) Escape().PushListener(popup);
    change.Release();
}

// ---- closing

void PopupManager::CloseBefore(PopupItem& item) {
    Guarded("OnWillLeave", [&] { item.Popup().OnWillLeave(); });
    Guarded("PopupEvent", [] { Events().PublishOnWillLeave(); });
}

void PopupManager::CloseAfter(PopupItem& item, const HandlerParam& param, Change& change) {
    Verbose("PopupManager.CloseAfter START");
    IPopupHandler& popup = item.Popup();
    if (item.IsPopupAlive()) {
        Guarded("OnDidLeave", [&] { popup.OnDidLeave(); });
        Guarded("PopupEvent", [] { Events().PublishOnDidLeave(); });
        Guarded("ResetSortingOrder", [&] { popup.ResetSortingOrder(); });
        Guarded("Hide", [&] { popup.Hide(); });
    }
    // Its own listener, wherever it stands: a popup closed below the top leaves the top's alone.
    Escape().RemoveListener(popup);
    change.Release();
    item.Answer(param);
}

host::Task<> PopupManager::CloseInternalAsync(host::Ref<PopupItem> item, HandlerParam param) {
    Verbose("PopupManager.CloseInternalAsync START");
    {
        Change change(*this);
        if (item->IsPopupAlive()) {
            CloseBefore(*item);
            try {
                co_await AnimateOut(item->Popup());
            } catch (...) {
                LogFailure("AnimationOut", std::current_exception());
            }
        }
        CloseAfter(*item, param, change);
    }
    host::Ref<PopupItem> next = item->TakeNext();
    if (!next) co_return;
    if (IsChanging()) {
        // A change began meanwhile (the close callback opened a popup): the followers wait
        // behind the new top.
        QueueBehindTop(std::move(next));
        co_return;
    }
    co_await ShowInternal(std::move(next));
}

host::Task<> PopupManager::CloseRoutine(host::Ref<PopupItem> item, std::string name, HandlerParam param,
                                        bool destroy) {
    co_await CloseInternalAsync(std::move(item), std::move(param));
    if (destroy) DestroyUnlessReferenced(name);
}

void PopupManager::Close(HandlerParam param, bool destroy) {
    PruneDead();
    if (IsChanging() || stack_.empty()) return;
    host::Ref<PopupItem> item = stack_.back();
    stack_.pop_back();
    std::string name = item->Popup().GetName();
    tasks_.Start(CloseRoutine(std::move(item), std::move(name), std::move(param), destroy));
}

void PopupManager::CloseByName(const std::string& popupName, HandlerParam param, bool destroy) {
    PruneDead();
    if (IsChanging()) return;
    auto it = std::find_if(stack_.begin(), stack_.end(),
                           [&](const auto& item) { return item->Popup().GetName() == popupName; });
    if (it == stack_.end()) return;
    host::Ref<PopupItem> item = *it;
    stack_.erase(it);
    tasks_.Start(CloseRoutine(std::move(item), popupName, std::move(param), destroy));
}

bool PopupManager::CloseTopImmediate(const HandlerParam& param) {
    PruneDead();
    if (IsChanging() || stack_.empty()) return false;
    host::Ref<PopupItem> item = stack_.back();
    stack_.pop_back();
    {
        Change change(*this);
        CloseBefore(*item);
        CloseAfter(*item, param, change);
    }
    // No next-popup step: the followers are dropped.
    if (host::Ref<PopupItem> next = item->TakeNext()) next->CallCloseCallback({});
    return true;
}

void PopupManager::CloseImmediate(HandlerParam param) {
    (void)CloseTopImmediate(param);
}

void PopupManager::CloseAll(HandlerParam param, bool destroy) {
    if (IsChanging()) return;
    tasks_.Start(CloseAllRoutine(std::move(param), destroy));
}

host::Task<> PopupManager::CloseAllRoutine(HandlerParam param, bool destroy) {
    for (;;) {
        PruneDead();
        if (stack_.empty()) co_return;
        host::Ref<PopupItem> item = stack_.back();
        stack_.pop_back();
        const std::string name = item->Popup().GetName();
        co_await CloseInternalAsync(item, param);
        if (destroy) DestroyUnlessReferenced(name);
        // A close callback may have started a change of its own: it ends before the next pass.
        if (IsChanging()) co_await host::WaitUntil([this] { return !IsChanging(); });
    }
}

void PopupManager::CloseAllImmediate(HandlerParam param, bool destroy) {
    const std::size_t count = stack_.size();
    for (std::size_t i = 0; i < count && !stack_.empty(); ++i) {
        const std::string name = stack_.back()->Popup().GetName();
        if (CloseTopImmediate(param) && destroy) DestroyUnlessReferenced(name);
    }
}

void PopupManager::Clear() {
    if (!stack_.empty()) {
        IPopupHandler& top = stack_.back()->Popup();
        if (stack_.back()->IsPopupAlive()) {
            Guarded("OnWillLeave", [&] { top.OnWillLeave(); });
            Guarded("PopupEvent", [] { Events().PublishOnWillLeave(); });
            Guarded("OnDidLeave", [&] { top.OnDidLeave(); });
            Guarded("PopupEvent", [] { Events().PublishOnDidLeave(); });
        }
    }
    std::vector<host::Ref<PopupItem>> dropped = std::move(stack_);
    stack_.clear();
    changing_ = 0;
    // The dropped popups no longer hear the back key, so it reaches what lies below them; nor
    // do they stay on screen, where nothing could close them and a new request would find them
    // open already.
    for (const auto& item : dropped) {
        Escape().RemoveListener(item->Popup());
        if (!item->IsPopupAlive()) continue;
        IPopupHandler& popup = item->Popup();
        Guarded("ResetSortingOrder", [&] { popup.ResetSortingOrder(); });
        Guarded("Hide", [&] { popup.Hide(); });
    }
    for (const auto& item : dropped)
        item->CallCloseCallback({});
}

}  // namespace ui
