#pragma once
// The ad set-up the ad manager loads once a run: which network serves which format with which ad
// unit, the mediation in use, the banner size, and the interstitial zones with their intervals.
// The set-up is the text resource "data/adconfig.<store label>"; the zones come from the resource
// "data/InterstitialZone" and are kept in stored preferences under "InterstitialZone", read back
// from there until the app's version changes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/promotion/ad_formats.h"

namespace platform::promotion {

enum class WHEN { NONE = 0, IN = 1, OUT = 2 };
std::string_view ToString(WHEN when) noexcept;

// A zone the game asks with: IN for entering (the return from the background, "resume"), OUT for
// leaving (a popup closing, named after its class); NONE never matches.
struct InterstitialZone {
    std::string Name;
    WHEN When = WHEN::NONE;
    int Interval = 0;  // whole seconds since the last full-screen ad

    bool IsStatusMatch(const std::string& condition, WHEN when) const {
        return Name == condition && When == when;
    }
    std::string ToString() const;
};

struct Order {
    Order() = default;
    Order(std::string network, const std::string& type, std::vector<std::string> pids, std::string key);

    std::string adNetwork;
    AdType adType = AdType::NONE;
    std::string primaryKey;  // the ad unit; "none" or empty disables the order
    std::vector<std::string> placementID;
    std::string label;
};

// Refreshes zones after each load of the list (a remote source, for instance). None is shipped.
class IZoneUpdater {
  public:
    virtual ~IZoneUpdater() = default;
    virtual void UpdateZone() = 0;
};

class Configuration {
  public:
    static constexpr int ADMANAGER_VERSION = 3;
    static constexpr const char* kZoneResource = "data/InterstitialZone";
    static constexpr const char* kZonePrefsKey = "InterstitialZone";

    std::string mediation;
    std::string mediationKey;
    AdSize bannerSize = AdSize::None;
    std::vector<Order> order;
    std::optional<std::vector<InterstitialZone>> zoneList;

    // The set-up of the configured store with its zones, or none (logged).
    static std::shared_ptr<Configuration> GetConfig();
    static std::string ResourceName();
    static std::shared_ptr<Configuration> LoadFromJson(const std::string& json);
    static std::optional<std::vector<InterstitialZone>> LoadZoneListByJson(const std::string& json);
    static std::vector<std::shared_ptr<IZoneUpdater>>& ZoneUpdaters();

    void UpdateZoneList();
    void UpdateZoneListByPrefs();
    void UpdateZoneListByResource();
    // The first zone of that name for the direction (IN when entering), or none.
    const InterstitialZone* GetZoneByCondition(const std::string& zone, bool isEnter) const;
    bool IsMatchCondition(const std::string& zoneName, bool isEnter) const {
        return GetZoneByCondition(zoneName, isEnter) != nullptr;
    }
    // The orders of a type (and network, when given); none rather than an empty list.
    std::optional<std::vector<Order>> GetOrdersByFilter(
        AdType typeFilter, const std::optional<std::string>& networkFilter) const;
    std::string Validate() const;
    static bool GetVersionChanged();
};

}  // namespace platform::promotion
