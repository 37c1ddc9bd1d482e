#pragma once
// The game's currency logs as the in-house sender would get them: a recording sender takes the
// in-house sender's place for the life of the object.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_support.h"

namespace logs_test {

class RecordedLogs {
  public:
    RecordedLogs() {
        foundation::Debugger::RecordMainThread();
        auto& analytics = platform::analytics::AnalyticsManager::Instance();
        analytics.RemoveSender(*sender_);
        analytics.AddSender(sender_);
    }
    // One currency transaction: its status, place, item, count and the balance after it.
    struct Transaction {
        std::string status, where, item, count, total;
        bool operator==(const Transaction&) const = default;
    };
    std::vector<Transaction> Transactions() const {
        std::vector<Transaction> found;
        for (const auto& event : sender_->events) {
            if (event.name != "Ombrick") continue;
            auto value = [&](const char* key) { return Value(event, key).value_or(""); };
            found.push_back({value("v2"), value("v3"), value("v5"), value("v6"), value("v8")});
        }
        return found;
    }
    // The values of every event of this name, in the order they came.
    std::vector<std::vector<std::string>> Events(const std::string& name) const {
        std::vector<std::vector<std::string>> found;
        for (const auto& event : sender_->events) {
            if (event.name != name) continue;
            std::vector<std::string> values;
            for (int i = 1; const auto v = Value(event, "v" + std::to_string(i)); ++i)
                values.push_back(*v);
            found.push_back(std::move(values));
        }
        return found;
    }
    void Clear() { sender_->events.clear(); }

  private:
    static std::optional<std::string> Value(const test::RecordingSender::Event& event,
                                            const std::string& key) {
        for (const auto& [name, value] : event.parameters)
            if (name == key) return value;
        return std::nullopt;
    }
    std::shared_ptr<test::RecordingSender> sender_ =
        std::make_shared<test::RecordingSender>(platform::analytics::ANALYTICS_TYPE::PEMMICK);
};

inline std::ostream& operator<<(std::ostream& out, const RecordedLogs::Transaction& t) {
    return out << t.status << "/" << t.where << "/" << t.item << "/" << t.count << "/" << t.total;
}

}  // namespace logs_test
