#pragma once
// What the ads ask of features above the platform. An empty member is that feature switched
// off: nothing is logged, no item counts, nobody has paid, and the network is taken as there.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::promotion {

struct PromotionHooks {
    // Analytics: a named event with its values in order, and the attribution sender's events.
    std::function<void(const std::string& name, const std::vector<std::string>& values)> logEvent;
    std::function<void(const std::string& name, const std::map<std::string, std::string>& params)>
        logAttributionEvent;
    // The action events counted per player ("AEO_INADS", "AEO_RVADS").
    std::function<void(const std::string& name, int count)> addActionEvent;
    // The wallet's count of an item, 0 without it.
    std::function<int(const std::string& itemId)> itemCount;
    // The store: whether the player has ever paid.
    std::function<bool()> isPayingPlayer;

    static PromotionHooks& Instance();

    void LogEvent(const std::string& name, const std::vector<std::string>& values) const {
        if (logEvent) logEvent(name, values);
    }
    void LogAttributionEvent(const std::string& name,
                             const std::map<std::string, std::string>& params) const {
        if (logAttributionEvent) logAttributionEvent(name, params);
    }
    void AddActionEvent(const std::string& name, int count) const {
        if (addActionEvent) addActionEvent(name, count);
    }
};

}  // namespace platform::promotion
