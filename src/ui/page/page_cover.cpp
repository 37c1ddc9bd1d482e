#include "ui/page/page_cover.h"

#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "ui/popup/popup_manager.h"

namespace ui {
namespace {

// The covers held in the app; a guard keeps a weak link, so one left over from an app that has
// gone counts in no later one.
struct PageCovers {
    std::shared_ptr<int> held = std::make_shared<int>(0);

    static PageCovers& Get() { return host::App::Get().Service<PageCovers>(); }
};

double GameTime() {
    return host::Scheduler::Current().Time().time;
}

}  // namespace

bool PageCover::IsCovered() {
    const PopupManager& popups = PopupManager::Instance();
    return *PageCovers::Get().held > 0 || popups.GetPopupStackCount() > 0 || popups.IsChanging();
}

host::Task<> PageCover::WaitUncovered(host::CancellationToken token) {
    if (!IsCovered()) co_return;
    co_await host::WaitUntil([] { return !IsCovered(); }, std::move(token));
}

host::Task<> PageCover::SeenFor(double seconds, host::CancellationToken token) {
    double seen = 0;
    double last = GameTime();
    // Asked once a frame or more often: only the time moved since the last ask is added.
    co_await host::WaitUntil(
        [&seen, &last, seconds] {
            const double now = GameTime();
            if (!IsCovered()) seen += now - last;
            last = now;
            return seen >= seconds;
        },
        std::move(token));
}

PageCover::Guard PageCover::Hold() {
    PageCovers& covers = PageCovers::Get();
    ++*covers.held;
    return Guard(covers.held);
}

void PageCover::Guard::Release() {
    if (const std::shared_ptr<int> count = std::exchange(count_, {}).lock()) --*count;
}

}  // namespace ui
