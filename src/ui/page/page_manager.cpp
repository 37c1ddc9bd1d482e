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
    return host::App::Get().Service<PageManager>();
}

bool PageManager::Add(const std::string& pageName, PageHandler& page) {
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
    host::App::Get().Tasks().Start(RunChange(name, std::move(param), enableTransition));
    return true;
}

void PageManager::Clear() {
    if (PageHandler* page = current_.Get()) {
        auto& events = foundation::GameSceneEvent::Instance();
        page->OnWillLeave();
        events.PublishOnWillLeave();
        page->OnDidLeave();
        events.PublishOnDidLeave();
    }
    current_.Reset();
    isChanging_ = false;
}

void PageManager::SetTransition(IPageTransition* transition) {
    transition_ = transition;
    auto* counted = dynamic_cast<host::Counted*>(transition);
    transitionLife_ = counted;
    transitionCounted_ = counted != nullptr;
}

IPageTransition* PageManager::Transition() const {
    if (transitionCounted_ && !transitionLife_) return nullptr;
    return transition_;
}

host::Task<> PageManager::RunChange(std::string name, HandlerParam param, bool enableTransition) {
    // Held for the whole change and released on every way out: the end, an error, or the app
    // closing the task.
    struct Hold {
        PageManager& manager;
        foundation::EscapeButtonHandler& escape;
        explicit Hold(PageManager& owner)
            : manager(owner), escape(foundation::EscapeButtonHandler::Instance()) {
            manager.isChanging_ = true;
            escape.Lock();
            foundation::ScreenLock::Lock();
        }
        ~Hold() {
            manager.isChanging_ = false;
            escape.Unlock();
            if (host::App::Exists()) foundation::ScreenLock::Unlock();
        }
        Hold(const Hold&) = delete;
    };

    PageManager& manager = Instance();
    Hold hold(manager);
    auto& events = foundation::GameSceneEvent::Instance();
    try {
        if (host::Ref<PageHandler> leaving = manager.current_.Lock()) {
            leaving->OnWillLeave();
            events.PublishOnWillLeave();
            if (IPageTransition* transition = manager.Transition(); transition && enableTransition)
                co_await transition->TransitionOut(*leaving);
            leaving->OnDidLeave();
            events.PublishOnDidLeave();
            leaving->Hide();
            if (std::exchange(manager.pageListening_, false) && hold.escape.Count() > 0)
                hold.escape.Remove(0);
        }
        host::Ref<PageHandler> entering(manager.Find(name));
        if (!entering) throw std::runtime_error("the page is no longer registered");
        manager.current_ = entering.Get();
        entering->Show();
        entering->OnWillEnter(param);
        events.PublishOnWillEnter();
        if (IPageTransition* transition = manager.Transition(); transition && enableTransition)
            co_await transition->TransitionIn(*entering);
        hold.escape.Insert(0, *entering);
        manager.pageListening_ = true;
        entering->OnDidEnter(param);
        events.PublishOnDidEnter();
    } catch (const std::exception& error) {
        host::LogError(kCategory, "The change to page \"{}\" failed: {}", name, error.what());
        manager.onChangeFailed(name);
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
