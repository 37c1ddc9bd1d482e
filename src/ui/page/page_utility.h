#pragma once
// How the game changes page: PageUtility::Change(name, param) raises the curtain, loads the page
// from its prefab when it is not there yet, lets the page manager change to it with the curtain's
// transition, and destroys the page that was left, so that only the current page (and the
// scene's pages never left) stays in memory.
//
// The curtain is the scene's "[TransitionCanvas]" (BackgroundTransition, built from the
// "ui/transition_canvas" prefab): it covers the screen and takes every tap from the request until
// the new page has had its will-enter. Every way a change can fail (a page name the game does not
// know, a missing prefab, a prefab without a page, an error in a hook) is logged and leaves the
// curtain down, the locks released and the current page in place.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/page/page_manager.h"

namespace host {
class Scene;
}

namespace ui {

// Where page-specific work before and after a change goes.
class ITransitionLoader {
  public:
    virtual ~ITransitionLoader() = default;
    virtual host::Task<> LoadAfterEnter(PageHandler& page) = 0;
    virtual host::Task<> LoadBeforeEnter(PageHandler& page) = 0;
};
class ITransitionUnloader {
  public:
    virtual ~ITransitionUnloader() = default;
    virtual host::Task<> Unload(PageHandler& page) = 0;
};

// The loader pair of the main page and of the play page; neither has work yet.
class MainPageLoader : public ITransitionLoader {
  public:
    host::Task<> LoadAfterEnter(PageHandler&) override { return host::Task<>::Done(); }
    host::Task<> LoadBeforeEnter(PageHandler&) override;
};
class PlayPageLoader : public ITransitionLoader {
  public:
    host::Task<> LoadAfterEnter(PageHandler&) override { return host::Task<>::Done(); }
    host::Task<> LoadBeforeEnter(PageHandler&) override { return host::Task<>::Done(); }
};
class PageUnloader : public ITransitionUnloader {
  public:
    host::Task<> Unload(PageHandler&) override { return host::Task<>::Done(); }
};

// The curtain: the game's page transition.
class BackgroundTransition : public host::Component, public IPageTransition {
  public:
    static constexpr std::string_view kPrefab = "ui/transition_canvas";
    static constexpr std::string_view kNodeName = "[TransitionCanvas]";

    host::Handle<host::Node> fadeCanvas;         // the curtain itself
    host::Handle<host::Node> backgroundCurtain;  // the part shown only on the way to the play page
    host::Handle<host::Node> loading;
    ITransitionLoader* Loader = nullptr;
    ITransitionUnloader* Unloader = nullptr;

    // The curtain of a scene, built from its prefab as a root of `scene` and named
    // "[TransitionCanvas]"; null, logged, when the prefab does not load.
    static BackgroundTransition* Create(host::Scene& scene);

    // Raises the curtain at once.
    void Show(std::string_view pageName);
    void Hide();
    bool IsShown() const;
    host::Task<> TransitionOut(PageHandler& outPage) override;
    host::Task<> TransitionIn(PageHandler& page) override;

  protected:
    void Awake() override;
};

class PageChanger {
  public:
    static constexpr std::string_view kBackgroundTransition = "BackgroundTransition";

    static PageChanger& Instance();

    // Refused, logged, when the key is taken.
    bool AddTransition(const std::string& keyName, BackgroundTransition& transition);
    bool IsReadyForTransition() const;
    // The curtain cached for `pageName`, choosing it first; null for a page the game has no
    // curtain for, or when the scene has none.
    BackgroundTransition* TransitionFor(const std::string& pageName);
    // Raises the curtain of `pageName`; false when there is none for it.
    bool TransitionOut(const std::string& pageName);
    bool ChangeWithAutoTransition(const std::string& pageName, HandlerParam param);

  private:
    BackgroundTransition* SetBackgroundTransition();

    std::map<std::string, host::Handle<BackgroundTransition>, std::less<>> pageTransition_;
    MainPageLoader mainPageLoader_;
    PageUnloader mainPageUnloader_;
    PlayPageLoader playPageLoader_;
    PageUnloader playPageUnloader_;
};

class PageUtility {
  public:
    // Makes the node of a page by name under `parent`; the default instantiates the prefab of that
    // name. Null when there is none.
    using PageLoader = std::function<host::Ref<host::Node>(const std::string& name, host::Node& parent)>;

    PageUtility();
    static PageUtility& Instance();
    static void Change(const std::string& name, HandlerParam param = {});
    // A change asked for here has not ended: its page may still be loading, before the page
    // manager's own change begins.
    bool IsChangePending() const noexcept { return pending_ > 0; }

    void SetLoader(PageLoader loader) { loader_ = std::move(loader); }
    // The pages the utility knows by name: the scene's and the loaded ones.
    std::size_t PageInstanceCount() const { return pageInstances_.size(); }
    bool HasPageInstance(std::string_view name) const { return pageInstances_.contains(std::string(name)); }

    // Raised when a change could not be made, with the page name asked for.
    host::Signal<const std::string&> onChangeFailed;

  private:
    static host::Task<> Run(std::string name, HandlerParam param);
    bool HasLoadedPage(const std::string& name);
    bool LoadOrCreate(const std::string& name);
    host::Node* PageParentNode();
    void DestroyPage(PageHandler& page);
    void Fail(const std::string& name, const std::string& why);

    host::Handle<host::Node> pageParent_;
    host::Handle<PageHandler> prevPage_;
    std::map<std::string, host::Handle<host::Node>, std::less<>> pageInstances_;
    PageLoader loader_;
    bool listed_ = false;
    bool managerFailed_ = false;
    int pending_ = 0;
    host::Subscription managerFailures_;
};

}  // namespace ui
