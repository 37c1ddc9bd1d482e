#pragma once
// Pages: full-screen screens of which exactly one is current. The page manager knows them by the
// name of their node and changes between them one change at a time: the current page leaves, the
// named page enters, a transition may play in between, and the back key and the screen are locked
// meanwhile. The current page sits at the bottom of the back-key stack, so it hears the key only
// when no popup is open.
//
// A change to a name that is not registered is refused before the current page is touched, and a
// change that fails in a hook or a transition is logged and still releases the changing flag and
// both locks, so input never stays blocked.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/scene/escape_button.h"
#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/interface_handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/page/handler.h"

namespace ui {

class PageHandler;

// What plays between two pages; each call is awaited by the change.
class IPageTransition {
  public:
    virtual ~IPageTransition() = default;
    virtual host::Task<> TransitionIn(PageHandler& page) = 0;
    virtual host::Task<> TransitionOut(PageHandler& outPage) = 0;
};

// The base of every page. Its name is its node's name.
class PageHandler : public host::Component, public IHandler, public foundation::IEscapeListener {
  public:
    void Show();
    void Hide();
    const std::string& GetName() const;
    void OnEscape() override {}
};

// Ownership as in the popup manager: the pages belong to their scenes, so the registry, the
// current page and the transition are weak links that turn empty when their objects go; a change
// runs as the manager's own routine, which keeps the manager alive.
class PageManager : public host::Counted {
  public:
    // The app's manager.
    static PageManager& Instance();

    // Refused with a logged error when the name is taken; the first entry stays.
    bool Add(const std::string& pageName, PageHandler& page);
    // Leaves CurrentPage alone, even when it is the page removed.
    void Remove(std::string_view pageName);
    // Removes the entry only while it still names `page` (which may be gone already).
    void Remove(std::string_view pageName, const host::Handle<PageHandler>& page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PageHandler* Find(std::string_view pageName) const;

    // Starts a change and returns at once. Ignored while a change runs; refused, logged, for a
    // name that is not registered. Answers whether the change started.
    bool Change(const std::string& name, HandlerParam param = {});
    bool ChangeImmediate(const std::string& name, HandlerParam param = {});
    // The current page leaves without a new one entering; the changing flag is cleared.
    void Clear();

    // Any counted object (a component or a counted transition) that implements IPageTransition;
    // dropped when it is destroyed.
    void SetTransition(host::InterfaceHandle<IPageTransition> transition) {
        transition_ = std::move(transition);
    }
    IPageTransition* Transition() const { return transition_.Get(); }
    bool IsChanging() const noexcept { return isChanging_; }
    PageHandler* CurrentPage() const noexcept { return current_.Get(); }

    // Raised after a change that failed part way, with the page name asked for.
    host::Signal<const std::string&> onChangeFailed;

  private:
    friend struct PageManagerHolder;
    class Changing;

    bool Start(const std::string& name, HandlerParam param, bool enableTransition);
    host::Task<> RunChange(std::string name, HandlerParam param, bool enableTransition);

    std::map<std::string, host::Handle<PageHandler>, std::less<>> pages_;
    host::Handle<PageHandler> current_;
    host::InterfaceHandle<IPageTransition> transition_;
    bool isChanging_ = false;
    bool pageListening_ = false;  // the current page holds the bottom of the back-key stack
    host::TaskScope tasks_{"PageManager"};
};

// Registers and hides every page on its node and below (inactive ones too) as it wakes, and
// unregisters them when it goes.
class PageParent : public host::Component {
  public:
    std::vector<host::Handle<PageHandler>> pages;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    std::vector<std::string> names_;  // kept, since the handles are false by the time it goes
};

}  // namespace ui
