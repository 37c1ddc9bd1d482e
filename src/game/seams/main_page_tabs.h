#pragma once
// The main page's tabs as features see them: the tab types (a type's value is its place in the
// strip: shop, episode, home, team, nest), and the page itself while it is current, for what a
// feature's popup or tutorial asks of it.

#include <optional>
#include <string_view>

#include "ui/list/tab_swiper.h"

namespace game {

struct MainPageTabType : ui::TabType {
    using TabType::TabType;

    static const MainPageTabType Shop;
    static const MainPageTabType Episode;
    static const MainPageTabType Home;
    static const MainPageTabType Team;
    static const MainPageTabType Nest;
    static constexpr int Count = 5;

    // The value named exactly `tabName` (case counts), or none.
    static std::optional<MainPageTabType> ToMainPageTabType(std::string_view tabName);
    // The main page's value of a kit tab type, or none for a value that is not one.
    static std::optional<MainPageTabType> From(const ui::TabType& type);

    friend bool operator==(const MainPageTabType& type, std::string_view name) {
        return type.ToString() == name;
    }
};

inline const MainPageTabType MainPageTabType::Shop{0, "Shop"};
inline const MainPageTabType MainPageTabType::Episode{1, "Episode"};
inline const MainPageTabType MainPageTabType::Home{2, "Home"};
inline const MainPageTabType MainPageTabType::Team{3, "Team"};
inline const MainPageTabType MainPageTabType::Nest{4, "Nest"};

struct CustomTabSwiperType : ui::TabSwiperType {
    using TabSwiperType::TabSwiperType;
    static const CustomTabSwiperType MainPage;
};

inline const CustomTabSwiperType CustomTabSwiperType::MainPage{1, "MainPage"};

// What the main page does for a feature, while it is the current page.
class IMainPageView {
  public:
    virtual ~IMainPageView() = default;
    // The current main page, or null.
    static IMainPageView* Current();

    // The current tab, or none.
    virtual std::optional<MainPageTabType> CurrentTab() const = 0;
    // Starts an animated switch to the tab unless it is already the current one; false when the
    // page has no tabs.
    virtual bool GoToTab(const MainPageTabType& type) = 0;
    // Whether the tabs may be swiped and their buttons pressed; false when the page has none.
    virtual bool SetTabsEnabled(bool enabled) = 0;
    // Leaves the home tab's scene alone on screen, for a story told over it: the page's bars go
    // off screen, as before its entry animation, and the home's other widgets (side columns,
    // banners, badges) are hidden. They come back at the page's next entry, or with ShowBars.
    virtual void HideBars() = 0;
    // Brings back what HideBars took away, the bars sliding in as at an entry.
    virtual void ShowBars() = 0;
    // The page's tutorial chain shows nothing more in this entry.
    virtual void CancelTutorials() = 0;
    // Each tab button's dot shown again by its tab's badges, for a feature whose badges changed
    // while the page stands.
    virtual void RedrawTabBadges() = 0;
};

}  // namespace game
