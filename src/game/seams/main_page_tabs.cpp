/*
 * Finds one of the five main page tabs by its name or by a kit tab type, walking one list of
 * pointers for both, and finds the main page through the page manager.
 */
#include "game/seams/main_page_tabs.h"

#include "ui/page/page_manager.h"

namespace game {

namespace {

const MainPageTabType* const kAllTypes[] = {&MainPageTabType::Shop, &MainPageTabType::Episode,
                                            &MainPageTabType::Home, &MainPageTabType::Team,
                                            &MainPageTabType::Nest};

}  // namespace

std::optional<MainPageTabType> MainPageTabType::ToMainPageTabType(std::string_view tabName) {
    for (const MainPageTabType* type : kAllTypes) {
        if (type->ToString() == tabName) return *type;
    }
    return std::nullopt;
}

std::optional<MainPageTabType> MainPageTabType::From(const ui::TabType& type) {
    for (const MainPageTabType* known : kAllTypes) {
        if (*known == type) return *known;
    }
    return std::nullopt;
}

IMainPageView* IMainPageView::Current() {
    // The cast gives null when no page is current and when the current page is not a main page.
    return dynamic_cast<IMainPageView*>(ui::PageManager::Instance().CurrentPage());
}

}  // namespace game
