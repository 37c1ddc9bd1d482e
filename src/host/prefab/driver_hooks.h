#pragma once
// Hooks that a test driver calls by class and method name while the game runs ("call
// PurchaseTestHelper.GetInventoryToJson"): each answers text at once, or starts a routine and
// answers that it started. Builds that carry the developer tools register them; an app service.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {
class App;
}

namespace host::drive {

class DriverHooks {
  public:
    using Hook = std::function<std::string(const std::vector<std::string>& arguments)>;

    static DriverHooks& Of(App& app);

    // "Class.Method"; a second hook of one name replaces the first.
    void Add(const std::string& name, Hook hook);
    // The hook's answer; none, with the reason, for a name nobody registered or a hook that threw.
    std::optional<std::string> Call(const std::string& name, const std::vector<std::string>& arguments,
                                    std::string& error) const;
    bool Has(const std::string& name) const { return hooks_.count(name) > 0; }

    // The answer of the last call a script made.
    std::string lastAnswer;

  private:
    std::map<std::string, Hook> hooks_;
};

}  // namespace host::drive
