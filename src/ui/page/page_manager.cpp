/*
 * Runs the page registry and the one-at-a-time change between pages. Change and ChangeImmediate
 * both go through Start, which checks the name and hands the RunChange coroutine to the manager's
 * task scope. RunChange holds a Changing guard while it takes the old page out through hooks,
 * events and transition, then brings the new one in the same way. PageParent feeds the registry:
 * it adds the pages below its node as it wakes and removes them when it is destroyed.
 */
#include "ui/page/page_manager.h"

#include <stdexcept>

#include "foundation/core/subjects.h"
#include "foundation/scene/screen_lock.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/scene/node.h"

namespace ui {

namespace {
constexpr std::string_view kCategory = "Page";
}

// The app's manager. The services it locks are made first, so that they outlive it, and a change
// still running when the app ends is closed before the manager goes.
struct PageManagerHolder {
    PageManagerHolder() {
        (void)foundation::EscapeButtonHandler::Instance();
        (void)foundation::ScreenLock::IsLock();
        (void)foundation::GameSceneEvent::Instance();
        manager = host::MakeRef<PageManager>();
    }
    // Closing drops a suspended RunChange, whose Changing guard writes to the manager and unlocks
    // as it is destroyed, so this must happen while the manager is still held here.
    ~PageManagerHolder() { manager->tasks_.Close(); }
    host::Ref<PageManager> manager;
};

void PageHandler::Show() {
    GetNode().SetActive(true);
}
void PageHandler::Hide() {
    GetNode().SetActive(false);
}
const std::string& PageHandler::GetName() const {
    return GetNode().name;
}

PageManager& PageManager::Instance() {
    return *host::App::Get().Service<PageManagerHolder>().manager;
}

bool PageManager::Add(const std::string& pageName, PageHandler& page) {
    // try_emplace leaves an existing entry untouched, so a taken name falls into two cases: a live
    // page keeps it, while an empty handle is overwritten.
    auto [it, added] = pages_.try_emplace(pageName, &page);
    if (!added) {
        if (it->second) {
            host::LogError(kCategory, "A page named \"{}\" is already registered", pageName);
            return false;
        }
        it->second = &page;  // the earlier one is gone: its entry was only waiting to be removed
    }
    return true;
}

void PageManager::Remove(std::string_view pageName) {
    if (auto it = pages_.find(pageName); it != pages_.end()) pages_.erase(it);
}

void PageManager::Remove(std::string_view pageName, const host::Handle<PageHandler>& page) {
    // The comparison protects a newer page: if another page has taken over the name since, the
    // older owner's removal finds a different handle and erases nothing.
    if (auto it = pages_.find(pageName); it != pages_.end() && it->second == page) pages_.erase(it);
}

PageHandler* PageManager::Find(std::string_view pageName) const {
    auto it = pages_.find(pageName);
    return it == pages_.end() ? nullptr : it->second.Get();
}

bool PageManager::Change(const std::string& name, HandlerParam param) {
    return Start(name, std::move(param), true);
}
bool PageManager::ChangeImmediate(const std::string& name, HandlerParam param) {
    return Start(name, std::move(param), false);
}

bool PageManager::Start(const std::string& name, HandlerParam param, bool enableTransition) {
    if (isChanging_) return false;
    if (!Find(name)) {
        // Refused before the current page is touched, so it stays as it is and nothing is locked.
        host::LogError(kCategory, "No page named \"{}\" is registered; the change is refused", name);
        return false;
    }
    // RunChange takes the name and the parameter by value, so they live in the coroutine and the
    // caller's string may go while a transition is awaited.
    tasks_.Start(RunChange(name, std::move(param), enableTransition));
    return true;
}

void PageManager::Clear() {
    if (PageHandler* page = current_.Get()) {
        auto& events = foundation::GameSceneEvent::Instance();
        // Same order of hooks and events as the leaving half of RunChange, but with no transition
        // between them.
        page->OnWillLeave();
        events.PublishOnWillLeave();
        page->OnDidLeave();
        events.PublishOnDidLeave();
    }
    current_.Reset();
    isChanging_ = false;
}

// IsChanging and both locks, held for the whole change and given back on every way out: the end,
// an error, or the manager's routines closing with the app.
class PageManager::Changing {
  public:
    explicit Changing(PageManager& manager)
        : manager_(manager), escape_(foundation::EscapeButtonHandler::Instance()) {
        manager_.isChanging_ = true;
        escape_.Lock();
        foundation::ScreenLock::Lock();
    }
    Changing(const Changing&) = delete;
    Changing& operator=(const Changing&) = delete;
    ~Changing() {
        manager_.isChanging_ = false;
        escape_.Unlock();
        // The screen lock is reached through a static call, so it is skipped once the app is gone;
        // the escape handler was bound in the constructor and needs no lookup.
        if (host::App::Exists()) foundation::ScreenLock::Unlock();
    }
    foundation::EscapeButtonHandler& Escape() const noexcept { return escape_; }

  private:
    PageManager& manager_;
    foundation::EscapeButtonHandler& escape_;
};

host::Task<> PageManager::RunChange(std::string name, HandlerParam param, bool enableTransition) {
    // Declared outside the try block, so the flag and both locks are still held while the catch
    // runs: a listener of onChangeFailed that calls Change at once gets false.
    Changing changing(*this);
    auto& escape = changing.Escape();
    auto& events = foundation::GameSceneEvent::Instance();
    try {
        // A strong reference, since the page has to survive the wait for the transition and the
        // calls after it.
        if (host::Ref<PageHandler> leaving = current_.Lock()) {
            leaving->OnWillLeave();
            events.PublishOnWillLeave();
            if (IPageTransition* transition = Transition(); transition && enableTransition)
                co_await transition->TransitionOut(*leaving);
            leaving->OnDidLeave();
            events.PublishOnDidLeave();
            leaving->Hide();
            // The flag is cleared whether or not an entry is removed, so a page is taken off the
            // stack at most once, even if the entering half fails later.
            if (std::exchange(pageListening_, false) && escape.Count() > 0) escape.Remove(0);
        }
        // Looked up again because the check in Start came before the hooks and the transition,
        // during which the page may have been removed.
        host::Ref<PageHandler> entering(Find(name));
        if (!entering) throw std::runtime_error("the page is no longer registered");
        // Set before the enter hooks, so they already see the new page as CurrentPage; if one of
        // them throws, it stays the current page.
        current_ = entering.Get();
        entering->Show();
        entering->OnWillEnter(param);
        events.PublishOnWillEnter();
        if (IPageTransition* transition = Transition(); transition && enableTransition)
            co_await transition->TransitionIn(*entering);
        // Index 0 puts the page beneath whatever is already on the stack, and only after the
        // transition in has finished.
        escape.Insert(0, *entering);
        pageListening_ = true;
        entering->OnDidEnter(param);
        events.PublishOnDidEnter();
    } catch (const std::exception& error) {
        host::LogError(kCategory, "The change to page \"{}\" failed: {}", name, error.what());
        onChangeFailed(name);
    }
}

void PageParent::Awake() {
    pages.clear();
    names_.clear();
    for (PageHandler* page : GetNode().GetComponentsInChildren<PageHandler>(true)) {
        pages.emplace_back(page);
        names_.push_back(page->GetName());
    }
    auto& manager = PageManager::Instance();
    for (auto& page : pages) {
        // Pages start hidden and stay so until RunChange shows them. If Add refuses a duplicate
        // name, the page stays in the list, but OnDestroy will not remove the other page's entry
        // because the handles differ.
        page->Hide();
        manager.Add(page->GetName(), *page);
    }
}

void PageParent::OnDestroy() {
    if (!host::App::Exists()) return;
    auto& manager = PageManager::Instance();
    for (std::size_t i = 0; i < pages.size(); ++i)
        manager.Remove(names_[i], pages[i]);
}

}  // namespace ui
