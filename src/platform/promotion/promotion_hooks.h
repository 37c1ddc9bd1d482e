#pragma once
// What the ads ask of features above the platform, and their logs. An empty member is that
// feature switched off: no item counts, nobody has paid.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::promotion {

struct PromotionHooks {
    // The wallet's count of an item, 0 without it.
    std::function<int(const std::string& itemId)> itemCount;
    // The store: whether the player has ever paid.
    std::function<bool()> isPayingPlayer;

    static PromotionHooks& Instance();

    // An analytics event with its values in order, to the default senders.
    void LogEvent(const std::string& name, const std::vector<std::string>& values) const;
    // An event for the attribution sender alone.
    void LogAttributionEvent(const std::string& name, const std::map<std::string, std::string>& params) const;
    // A user property of every sender, as invariant-culture text.
    void SetUserProperty(const std::string& key, const std::string& value) const;
    // An action event counted per player ("AEO_INADS", "AEO_RVADS").
    void AddActionEvent(const std::string& name, int count) const;
};

}  // namespace platform::promotion
