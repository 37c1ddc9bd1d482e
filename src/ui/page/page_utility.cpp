#include "ui/page/page_utility.h"

#include <algorithm>

#include "foundation/diagnostics/colored_debug.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/label.h"

namespace ui {

namespace {

constexpr std::string_view kCategory = "Page";
constexpr std::string_view kEditPage = "EditPage";
constexpr std::string_view kPlayPage = "PlayPage";

std::string Describe(const std::vector<host::prefab::PrefabError>& errors) {
    std::string text;
    for (const auto& error : errors)
        text += (text.empty() ? "" : "; ") + error.ToString();
    return text;
}

}  // namespace

host::Task<> MainPageLoader::LoadBeforeEnter(PageHandler&) {
    foundation::ColoredDebug::Log("MainPageLoader.LoadBeforeEnter", foundation::DebugColor::Orange);
    return host::Task<>::Done();
}

// ---- the curtain

BackgroundTransition* BackgroundTransition::Create(host::Scene& scene) {
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node =
        host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(kPrefab, nullptr, &errors);
    if (!node) {
        host::LogError(kCategory, "The curtain does not load: {}", Describe(errors));
        return nullptr;
    }
    node->name = std::string(kNodeName);
    node->SetActive(false);  // wakes once its fields are bound
    auto* transition = node->GetComponent<BackgroundTransition>();
    if (!transition) {
        transition = &node->AddComponent<BackgroundTransition>();
        transition->fadeCanvas = node->Find("FadeCanvas");
        transition->backgroundCurtain = node->Find("FadeCanvas/PlayBackground");
        transition->loading = node->Find("FadeCanvas/Loading");
    }
    // Its texts are laid out now, so that their glyphs are ready before the first change shows it.
    for (auto* label : node->GetComponentsInChildren<host::text::Label>(true))
        label->Layout();
    transition->Hide();
    scene.AddRoot(*node);
    node->SetActive(true);
    return transition;
}

void BackgroundTransition::Awake() {
    PageChanger::Instance().AddTransition(std::string(PageChanger::kBackgroundTransition), *this);
}

void BackgroundTransition::Show(std::string_view pageName) {
    if (!fadeCanvas) return;
    // In front of every page and popup.
    if (auto* canvas = fadeCanvas->GetComponent<host::render::Canvas>()) {
        canvas->sortingOrder = 1000;
        canvas->overrideSorting = true;
    }
    fadeCanvas->SetActive(true);
    if (backgroundCurtain) backgroundCurtain->SetActive(pageName == kPlayPage);
}

void BackgroundTransition::Hide() {
    if (fadeCanvas) fadeCanvas->SetActive(false);
}

bool BackgroundTransition::IsShown() const {
    return fadeCanvas && fadeCanvas->IsActiveInHierarchy();
}

host::Task<> BackgroundTransition::TransitionOut(PageHandler& outPage) {
    foundation::ColoredDebug::Log("TransitionOut", foundation::DebugColor::Orange);
    // The curtain is already up: Show raised it before the page was loaded.
    if (Loader) co_await Loader->LoadBeforeEnter(outPage);
}

host::Task<> BackgroundTransition::TransitionIn(PageHandler& page) {
    if (Unloader) co_await Unloader->Unload(page);
    if (Loader) co_await Loader->LoadAfterEnter(page);
    Hide();
}

// ---- choosing the curtain

PageChanger& PageChanger::Instance() {
    return host::App::Get().Service<PageChanger>();
}

bool PageChanger::AddTransition(const std::string& keyName, BackgroundTransition& transition) {
    auto [it, added] = pageTransition_.try_emplace(keyName, &transition);
    if (!added) {
        if (it->second) {
            host::LogError(kCategory, "A transition is already registered under \"{}\"", keyName);
            return false;
        }
        it->second = &transition;  // the earlier one went with its scene
    }
    return true;
}

bool PageChanger::IsReadyForTransition() const {
    for (const auto& [key, transition] : pageTransition_)
        if (transition) return true;
    return false;
}

BackgroundTransition* PageChanger::SetBackgroundTransition() {
    foundation::Debugger::Assert(
        IsReadyForTransition(),
        "Transition이 준비되지 않았습니다. Hierarchy의 [TransitionCanvas]가 없거나 안 켜져있을지도...");
    auto it = pageTransition_.find(kBackgroundTransition);
    if (it == pageTransition_.end() || !it->second) {
        foundation::Debugger::Assert(false, "Error : NOT exist this transition");
        return nullptr;
    }
    PageManager::Instance().SetTransition(it->second.Get());
    return it->second.Get();
}

BackgroundTransition* PageChanger::TransitionFor(const std::string& pageName) {
    if (auto it = pageTransition_.find(pageName); it != pageTransition_.end() && it->second)
        return it->second.Get();
    BackgroundTransition* transition = SetBackgroundTransition();
    if (!transition) return nullptr;
    if (pageName == "MainPage") {
        transition->Loader = &mainPageLoader_;
        transition->Unloader = &mainPageUnloader_;
    } else if (pageName == kPlayPage) {
        transition->Loader = &playPageLoader_;
        transition->Unloader = &playPageUnloader_;
    } else if (pageName != "RenovationPage" && pageName != "EmptyPage") {
        return nullptr;
    }
    pageTransition_[pageName] = transition;
    return transition;
}

bool PageChanger::TransitionOut(const std::string& pageName) {
    BackgroundTransition* transition = TransitionFor(pageName);
    if (!transition) return false;
    transition->Show(pageName);
    return true;
}

bool PageChanger::ChangeWithAutoTransition(const std::string& pageName, HandlerParam param) {
    return PageManager::Instance().Change(pageName, std::move(param));
}

// ---- the utility

PageUtility::PageUtility() {
    managerFailures_ =
        PageManager::Instance().onChangeFailed.Connect([this](const std::string&) { managerFailed_ = true; });
}

PageUtility& PageUtility::Instance() {
    return host::App::Get().Service<PageUtility>();
}

void PageUtility::Change(const std::string& name, HandlerParam param) {
    host::App::Get().Tasks().Start(Run(name, std::move(param)));
}

void PageUtility::Fail(const std::string& name, const std::string& why) {
    host::LogError(kCategory, "Cannot change to page \"{}\": {}", name, why);
    onChangeFailed(name);
}

host::Task<> PageUtility::Run(std::string name, HandlerParam param) {
    PageUtility& utility = Instance();
    struct Pending {
        int& count;
        explicit Pending(int& pending) : count(++pending) {}
        ~Pending() { --count; }
        Pending(const Pending&) = delete;
    };
    const Pending pending(utility.pending_);
    PageManager& manager = PageManager::Instance();
    PageChanger& changer = PageChanger::Instance();
    if (PageHandler* current = manager.CurrentPage()) utility.prevPage_ = current;

    // Every target is checked before anything is shown or left.
    BackgroundTransition* curtain = nullptr;
    if (name != kEditPage) {
        curtain = changer.TransitionFor(name);
        if (!curtain) {
            utility.Fail(name, changer.IsReadyForTransition() ? "the game has no such page"
                                                              : "the scene has no curtain");
            co_return;
        }
        curtain->Show(name);
    }
    host::Handle<BackgroundTransition> shown = curtain;
    // The curtain takes the taps while the page loads; the back key is held as long, so that it
    // cannot start something on the page being left.
    struct BackKeyHold {
        foundation::EscapeButtonHandler& escape = foundation::EscapeButtonHandler::Instance();
        BackKeyHold() { escape.Lock(); }
        ~BackKeyHold() { escape.Unlock(); }
        BackKeyHold(const BackKeyHold&) = delete;
    } backKey;
    auto lowerCurtain = [&] {
        if (shown && shown->IsShown() && !manager.IsChanging()) shown->Hide();
    };

    // A page's prefab is read while the curtain is up, and the curtain is drawn at least once
    // before the page is built under it.
    if (!utility.HasLoadedPage(name)) {
        co_await host::NextFrame();
        co_await host::NextFrame();
    }
    if (!utility.LoadOrCreate(name)) {
        lowerCurtain();
        co_return;
    }
    utility.managerFailed_ = false;
    changer.ChangeWithAutoTransition(name, std::move(param));
    co_await host::WaitUntil([&manager] { return !manager.IsChanging(); });

    if (utility.managerFailed_) utility.onChangeFailed(name);
    // Once no change runs, nothing may keep the curtain up: a change that failed before its
    // transition in lowers it here.
    lowerCurtain();
    if (host::Ref<PageHandler> previous = utility.prevPage_.Lock();
        previous && previous != manager.CurrentPage())
        utility.DestroyPage(*previous);
}

host::Node* PageUtility::PageParentNode() {
    if (!pageParent_) {
        auto* scenes = host::SceneManager::Current();
        if (auto* parent = scenes->FindComponent<PageParent>()) {
            pageParent_ = &parent->GetNode();
        } else {
            // A root canvas of its own, so that the pages lay out over the screen.
            host::Ref<host::Node> node = host::Node::Create("PageParent");
            node->AddComponent<host::render::Canvas>();
            node->EnsureRect();
            if (host::Scene* scene = scenes->ActiveScene()) scene->AddRoot(*node);
            node->AddComponent<PageParent>();
            pageParent_ = node.Get();
        }
        listed_ = false;
    }
    if (!listed_) {
        // The scene's own pages are destroyed like loaded ones once they are left.
        for (const auto& child : pageParent_->Children())
            pageInstances_.try_emplace(child->name, child.Get());
        listed_ = true;
    }
    return pageParent_.Get();
}

bool PageUtility::HasLoadedPage(const std::string& name) {
    PageParentNode();
    auto it = pageInstances_.find(name);
    return it != pageInstances_.end() && it->second && PageManager::Instance().Find(name);
}

bool PageUtility::LoadOrCreate(const std::string& name) {
    host::Node* parent = PageParentNode();
    if (auto it = pageInstances_.find(name); it != pageInstances_.end()) {
        if (it->second && PageManager::Instance().Find(name)) return true;
        pageInstances_.erase(it);  // gone with its scene: load it anew
    }
    host::Ref<host::Node> node;
    std::string why = "no prefab of that name";
    if (loader_) {
        node = loader_(name, *parent);
    } else {
        std::vector<host::prefab::PrefabError> errors;
        node = host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(name, parent, &errors);
        if (!errors.empty()) why = Describe(errors);
    }
    if (!node) {
        Fail(name, why);
        return false;
    }
    node->name = name;  // the registry knows the page by the name it was asked for
    auto* page = node->GetComponentInChildren<PageHandler>(true);
    if (!page) {
        node->Destroy();
        Fail(name, "its prefab holds no page");
        return false;
    }
    if (!PageManager::Instance().Add(name, *page)) {
        node->Destroy();
        Fail(name, "another page is registered under its name");
        return false;
    }
    pageInstances_[name] = node.Get();
    return true;
}

void PageUtility::DestroyPage(PageHandler& page) {
    // Known by the node it was loaded as, which holds the page on itself or below it: a page's
    // own node may carry another name than the one it was asked for by.
    auto it = pageInstances_.find(page.GetName());
    auto holds = [&page](const host::Handle<host::Node>& node) {
        for (const host::Node* at = &page.GetNode(); at; at = at->Parent())
            if (at == node.Get()) return true;
        return false;
    };
    if (it == pageInstances_.end() || !holds(it->second))
        it = std::find_if(pageInstances_.begin(), pageInstances_.end(),
                          [&](const auto& entry) { return entry.second && holds(entry.second); });
    if (it == pageInstances_.end()) return;  // a page the utility does not know is left alone
    const std::string name = it->first;
    host::Handle<host::Node> node = it->second;
    pageInstances_.erase(it);
    PageManager::Instance().Remove(name, host::Handle<PageHandler>(&page));
    if (node) node->Destroy();
}

}  // namespace ui
