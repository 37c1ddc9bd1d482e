#include "game/main_page/tutorial_chain.h"

#include <functional>

#include "game/economy/dragon/dragon_system.h"
#include "game/economy/popups/popup_names.h"
#include "game/main_page/main_page.h"
#include "game/main_page/page_tutorial.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

constexpr const char* kCategory = "MainPageTutorialChain";

struct ChainHolder {
    host::Ref<MainPageTutorialChain> chain = host::MakeRef<MainPageTutorialChain>();
    // A chain waiting on a tutorial holds itself through its running task: the app's end closes it.
    ~ChainHolder() { chain->Stop(); }
};

bool MainPageIsCurrent() {
    return dynamic_cast<MainPage*>(ui::PageManager::Instance().CurrentPage()) != nullptr;
}

// A feature's tutorial when it is due and the game has its popup; false when the chain ends here.
host::Task<bool> ShowFeatureTutorial(bool due, std::string popup, std::function<void()> seen,
                                     host::CancellationToken token) {
    if (!due || !PopupAvailable(popup)) co_return true;
    if (!co_await MainPageTutorialChain::CanTutorial(token)) co_return false;
    (void)co_await ui::PopupManager::Instance().ShowAsync(popup);
    if (seen) seen();
    co_return true;
}

}  // namespace

MainPageTutorialChain& MainPageTutorialChain::Instance() {
    return *host::App::Get().Service<ChainHolder>().chain;
}

void MainPageTutorialChain::Stop() {
    tasks_.Close();
}

host::Task<bool> MainPageTutorialChain::CanTutorial(host::CancellationToken token) {
    co_await host::WaitUntil([] { return ui::PopupManager::Instance().GetPopupStackCount() == 0; });
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    co_return MainPageIsCurrent() && !token.IsCancellationRequested();
}

host::Task<> MainPageTutorialChain::RunForEntry(host::CancellationToken token) {
    // An earlier entry's chain ends here, at whatever it waits for.
    tasks_.Close();
    const int run = ++runs_;
    tasks_.Start(Run(token, run));
    const host::Handle<MainPageTutorialChain> self(this);
    co_await host::WaitUntil(
        [self, run, token] { return !self || self->finished_ >= run || token.IsCancellationRequested(); });
}

host::Task<> MainPageTutorialChain::Run(host::CancellationToken token, int run) {
    running_ = run;
    // However the chain ends (its last step, a step that fails, a later entry's chain), the
    // entry that waits for it goes on.
    struct End {
        MainPageTutorialChain& chain;
        int run;
        ~End() {
            chain.finished_ = std::max(chain.finished_, run);
            if (chain.running_ == run) chain.running_ = 0;
        }
    } end{*this, run};
    try {
        co_await Chain(token);
    } catch (const host::Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        host::LogError(kCategory, "the tutorial chain stopped: {}", error.what());
    }
}

host::Task<> MainPageTutorialChain::Chain(host::CancellationToken token) {
    // The page's own tutorial: the nest, once dragons are open.
    if (DragonSystemHelper::IsOpen()) {
        for (int frame = 0; frame < 4; ++frame)
            co_await host::NextFrame();
        co_await host::WaitUntil([] { return ui::PopupManager::Instance().GetPopupStackCount() == 0; });
        if (!MainPageIsCurrent() || token.IsCancellationRequested()) co_return;
        (void)co_await MainPageTutorialHelper::ShowTutorial();
    }
    // Then each feature's, in the seam's order, while it is due (each is asked when the chain
    // reaches it, so a tutorial may change what the ones after it find).
    const std::vector<TutorialStep> steps = MainPageSeam::Get().tutorials.Entries();
    for (const TutorialStep& step : steps) {
        bool due = step.due && step.due();
        if (step.dueAsync) due = co_await step.dueAsync();
        if (!co_await ShowFeatureTutorial(due, step.popup, step.seen, token)) co_return;
    }
}

}  // namespace game
