/*
 * Loads the ad setup for the current store and the zones where interstitials may appear, and
 * answers queries on both. GetConfig reads the shipped JSON, builds the orders, then fills the
 * zone list from either the shipped resource or the copy in the preferences. Two kinds of failure
 * are kept apart: text that is not JSON, and JSON whose values have the wrong shape. The second is
 * milder and mostly keeps what was loaded before it. After a zone update the registered updaters
 * are told.
 */
#include "platform/promotion/ad_configuration.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "foundation/config/profile.h"
#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/resources.h"
#include "platform/core/module.h"
#include "platform/native/native_interface.h"

namespace platform::promotion {
namespace {

using foundation::Debugger;
using host::json::Value;

// A value of the wrong shape inside text that parses: logged, and the load keeps what it has.
struct ShapeError {
    // The type has no base class, so handlers for std::exception or JsonError do not catch it;
    // code that parses must name it.
    std::string message;
};

std::optional<std::string> LoadResource(std::string_view name) {
    return host::App::Get().Service<host::Resources>().LoadText(name);
}

std::string Text(const Value& value, const char* what) {
    if (!value.IsString()) throw ShapeError{fmt::format("{} is not a string", what)};
    return *value.GetString();
}

// Takes a whole number from 0 to 2 or one of the exact names; "in" in small letters is refused,
// and so is null.
WHEN ParseWhen(const Value& value) {
    if (value.IsInteger()) {
        const auto n = value.AsInt();
        // The range is tested before the cast, so a number outside the enum's values cannot slip
        // into a zone.
        if (n >= 0 && n <= 2) return static_cast<WHEN>(n);
    } else if (value.IsString()) {
        for (WHEN when : {WHEN::NONE, WHEN::IN, WHEN::OUT})
            if (ToString(when) == *value.GetString()) return when;
    }
    throw ShapeError{"When is not a WHEN value"};
}

// The zones of a JSON array; throws foundation::JsonError for text that is not JSON and
// ShapeError for values of the wrong shape.
std::optional<std::vector<InterstitialZone>> ParseZones(const std::string& json) {
    // JSON null gives none and [] gives an empty list; both callers treat the two alike, as no
    // zones.
    const Value parsed = foundation::ParseJson(json);
    if (parsed.IsNull()) return std::nullopt;
    if (!parsed.IsArray()) throw ShapeError{"the zone list is not an array"};
    std::vector<InterstitialZone> zones;
    for (const Value& item : parsed.Items()) {
        // A single bad item throws the whole list away, since the zones gathered so far are local
        // to this call.
        if (!item.IsObject()) throw ShapeError{"a zone is not an object"};
        InterstitialZone zone;
        // A null name becomes an empty one, while null for When or Interval is a shape error. A
        // member that is absent keeps the zone's default.
        if (const Value* name = item.Find("Name")) zone.Name = name->IsNull() ? "" : Text(*name, "Name");
        if (const Value* when = item.Find("When")) zone.When = ParseWhen(*when);
        if (const Value* interval = item.Find("Interval")) {
            if (!interval->IsInteger()) throw ShapeError{"Interval is not a whole number"};
            // Clamped before the narrowing cast: an interval of 3000000000 becomes 2147483647 and
            // does not wrap to a negative number.
            zone.Interval =
                static_cast<int>(std::clamp<std::int64_t>(interval->AsInt(), INT32_MIN, INT32_MAX));
        }
        zones.push_back(std::move(zone));
    }
    return zones;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char may hold.
std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct ZoneUpdaterList {
    std::vector<std::shared_ptr<IZoneUpdater>> list;
};

}  // namespace

// ParseWhen compares against these texts, so changing one also changes what the zone JSON may
// contain.
std::string_view ToString(WHEN when) noexcept {
    switch (when) {
        case WHEN::IN:
            return "IN";
        case WHEN::OUT:
            return "OUT";
        case WHEN::NONE:
            break;
    }
    return "NONE";
}

std::string InterstitialZone::ToString() const {
    // The qualifier is needed: inside the struct, the member ToString hides the free function that
    // names a WHEN.
    return fmt::format("Zone ({}) When ({}) Interval ({})", Name, promotion::ToString(When), Interval);
}

Order::Order(std::string network, const std::string& type, std::vector<std::string> pids, std::string key)
    : adNetwork(std::move(network)), primaryKey(std::move(key)), placementID(std::move(pids)) {
    Debugger::Assert(!adNetwork.empty(), "Order network is null");
    Debugger::Assert(!type.empty(), "Order type is null");
    Debugger::Assert(!primaryKey.empty(), "Order key is null");
    const auto parsed = ParseAdType(type);
    // An unknown ad type ends the construction with an exception, which LoadFromJson turns into no
    // configuration at all.
    if (!parsed) throw std::invalid_argument("adType names no AdType: " + type);
    adType = *parsed;
}

// Hands out the app's own list by reference, so what is added here is what UpdateZoneList calls.
// Add an updater before GetConfig to have it told of the first load.
std::vector<std::shared_ptr<IZoneUpdater>>& Configuration::ZoneUpdaters() {
    return host::App::Get().Service<ZoneUpdaterList>().list;
}

std::string Configuration::ResourceName() {
    return "data/adconfig." + StoreTypeExtensions::ToLabel(PlatformContext::storeType());
}

// Returns null when the resource is missing, when LoadFromJson rejects it, or when the shipped
// zones are not JSON. Zones of the wrong shape are no reason for null: the configuration comes
// back without them, and Validate reports that.
std::shared_ptr<Configuration> Configuration::GetConfig() {
    const std::string name = ResourceName();
    const auto text = LoadResource(name);
    if (!text) {
        Debugger::Error("adconfig not found - " + name);
        return nullptr;
    }
    auto config = LoadFromJson(*text);
    if (config) {
        try {
            config->UpdateZoneList();
        } catch (const foundation::JsonError& error) {
            // Shipped zones that are not JSON at all: the run goes on without ads rather than
            // without its start.
            Debugger::Error(std::string("Configuration.GetConfig zone list : ") + error.what());
            return nullptr;
        }
    } else {
        Debugger::Info("Configuration.GetConfig is null");
    }
    return config;
}

// Three outcomes: the full configuration, null for text that cannot be used, or a partly filled
// one after a shape error. A caller cannot take a non-null result as complete.
std::shared_ptr<Configuration> Configuration::LoadFromJson(const std::string& json) {
    Debugger::Verbose("json: " + json);
    if (json.empty()) return nullptr;
    auto config = std::make_shared<Configuration>();
    try {
        const Value root = foundation::ParseJson(json);
        if (!root.IsObject()) return nullptr;
        const Value* orders = root.Find("order");
        const Value* mediation = root.Find("mediation");
        if (!orders || !mediation) return nullptr;  // both are required
        try {
            if (!orders->IsArray()) throw ShapeError{"order is not an array"};
            for (const Value& item : orders->Items()) {
                if (!item.IsObject()) throw ShapeError{"an order is not an object"};
                // A missing or non-text member reads as empty and raises no shape error; the Order
                // constructor then judges it.
                const auto member = [&](const char* name) -> std::string {
                    const Value* value = item.Find(name);
                    return value && value->IsString() ? *value->GetString() : std::string();
                };
                std::vector<std::string> pids;
                if (const Value* ids = item.Find("placementID")) {
                    if (!ids->IsArray()) throw ShapeError{"placementID is not an array"};
                    for (const Value& id : ids->Items())
                        pids.push_back(Text(id, "a placement id"));
                }
                // Orders are added one by one, so a shape error in the third leaves the first two
                // in place.
                config->order.emplace_back(member("adNetwork"), member("adType"), std::move(pids),
                                           member("primaryKey"));
            }
            Debugger::Assert(root.Find("networks") != nullptr,
                             "AdManager.LoadFromJson adconfig should have 'networks' colume");
            // Read after the orders, so a shape error among them leaves the mediation, banner size
            // and key at their defaults.
            if (mediation->IsString()) config->mediation = *mediation->GetString();
            if (const Value* size = root.Find("bannerSize")) {
                const auto parsed = ParseAdSize(size->IsString() ? *size->GetString() : size->AsString());
                // The size may be left out, but one that is given and not recognised rejects the
                // whole configuration.
                if (!parsed) return nullptr;
                config->bannerSize = *parsed;
            }
            if (const Value* key = root.Find("mediationKey"); key && key->IsString())
                config->mediationKey = *key->GetString();
        } catch (const ShapeError& error) {
            Debugger::Error("AdManager.LoadFromJson JsonSerializationException : " + error.message);
            // Returned as far as it was filled, unlike the handlers below, which give up
            // everything.
            return config;
        }
    } catch (const foundation::JsonError& error) {
        Debugger::Error(std::string("AdManager.LoadFromJson : ") + error.what());
        return nullptr;
    } catch (const std::invalid_argument& error) {
        Debugger::Error(std::string("AdManager.LoadFromJson : ") + error.what());
        return nullptr;
    }
    Debugger::Verbose(fmt::format("Configuration.LoadFromJson Mediation:{}, Order Count:{}, ",
                                  config->mediation, config->order.size()));
    return config;
}

// Only shape errors are handled here. Text that is not JSON passes through UpdateZoneList up to
// GetConfig, and the updaters are then not called.
std::optional<std::vector<InterstitialZone>> Configuration::LoadZoneListByJson(const std::string& json) {
    if (json.empty()) {
        Debugger::Assert(false, "Configuration.LoadZoneList zonelist is null or empty!!");
        return std::nullopt;
    }
    try {
        auto zones = ParseZones(json);
        if (!zones || zones->empty()) {
            Debugger::Assert(false, "Configuration.LoadZoneList zone is null or empty!!");
            return std::nullopt;
        }
        return zones;
    } catch (const ShapeError& error) {
        Debugger::Error("AdManager.LoadFromJson JsonSerializationException : " + error.message);
        return std::nullopt;
    }
}

void Configuration::UpdateZoneList() {
    auto& prefs = foundation::StoredPreferences();
    // The stored copy is used only within one version; a new version reads the shipped zones
    // again, so that changes to them take effect.
    if (!prefs.HasKey(kZonePrefsKey) || foundation::Profile::Instance().IsVersionChanged()) {
        UpdateZoneListByResource();
    } else {
        UpdateZoneListByPrefs();
    }
    // Told even when no zones could be read, as long as nothing was thrown. An updater must not
    // add to or remove from this list while the loop walks it.
    for (const auto& updater : ZoneUpdaters())
        if (updater) updater->UpdateZone();
}

void Configuration::UpdateZoneListByResource() {
    const auto text = LoadResource(kZoneResource);
    if (!text) {
        Debugger::Assert(false, "Configuration.LoadZoneList zonelist is null !!");
        return;
    }
    auto zones = LoadZoneListByJson(*text);
    // Checked before anything is stored, so a resource without usable zones replaces neither the
    // current list nor the saved copy.
    if (!zones) {
        Debugger::Assert(false, "Configuration.LoadZoneList zonelist Load done and empty!!");
        return;
    }
    zoneList = std::move(zones);
    auto& prefs = foundation::StoredPreferences();
    // The raw text is stored, not the parsed zones, so UpdateZoneListByPrefs can read it with the
    // same parser.
    prefs.SetString(kZonePrefsKey, *text);
    prefs.Save();
}

void Configuration::UpdateZoneListByPrefs() {
    const std::string text = foundation::StoredPreferences().GetString(kZonePrefsKey);
    try {
        auto zones = ParseZones(text);
        if (!zones || zones->empty()) {
            Debugger::Assert(false, "Configuration.LoadZoneList zone is null or empty!!");
            return;
        }
        zoneList = std::move(zones);
    } catch (const ShapeError& error) {
        Debugger::Error("Promotion.UpdateZoneListByPrefs JsonSerializationException : " + error.message);
    } catch (const foundation::JsonError& error) {
        // A stored copy that is not JSON at all: the zones stay as they were, and the next
        // version's start replaces it from the resource.
        Debugger::Error(std::string("Promotion.UpdateZoneListByPrefs : ") + error.what());
    }
}

// The first match in list order wins. The pointer leads into the zone list itself, so it must not
// be kept across a zone update, which replaces the list.
const InterstitialZone* Configuration::GetZoneByCondition(const std::string& zone, bool isEnter) const {
    const WHEN wanted = isEnter ? WHEN::IN : WHEN::OUT;
    Debugger::Verbose(fmt::format("Configuration.GetZoneByCondition {}, {}", zone, ToString(wanted)));
    if (!zoneList) return nullptr;
    for (const auto& candidate : *zoneList)
        if (candidate.IsStatusMatch(zone, wanted)) return &candidate;
    return nullptr;
}

// Without a network filter, orders of the type from all networks pass. The result holds copies,
// and no match gives none, not an empty list.
std::optional<std::vector<Order>> Configuration::GetOrdersByFilter(
    AdType typeFilter, const std::optional<std::string>& networkFilter) const {
    std::vector<Order> found;
    for (const auto& item : order)
        if (item.adType == typeFilter && (!networkFilter || item.adNetwork == *networkFilter))
            found.push_back(item);
    if (found.empty()) return std::nullopt;
    return found;
}

// Only the mediation name is lowered, so an order's network must already be in small letters:
// mediation "Abc" agrees with "abc" but not with "Abc". Orders of type NONE are exempt, and the
// first mismatch is the one reported.
std::string Configuration::Validate() const {
    if (!zoneList) return "Error: zoneList is null";
    const std::string lowered = Lower(mediation);
    for (const auto& item : order) {
        if (item.adType != AdType::NONE && item.adNetwork != lowered)
            return fmt::format(
                "Error: Order AdType:{}, Network:{}, Mediation:{} order's network must be equal to "
                "mediation!",
                promotion::ToString(item.adType), item.adNetwork, lowered);
    }
    return "success";
}

bool Configuration::GetVersionChanged() {
    // A missing entry counts as 1.0.0. Any difference is a change, an older version included:
    // stored 1.3.0 against bundle 1.2.0 gives true.
    const std::string stored = foundation::StoredPreferences().GetString("CurrentVersion", "1.0.0");
    return stored != NativeInterface::GetBundleVersion();
}

}  // namespace platform::promotion
