#pragma once
// The JSON level form: the level editor's text. A level is one compact JSON object
// (level_records.h); each entity, mission and setting holds its parameter as a JSON text of its
// own inside a JSON string, laid out by its Fields (parameter_layouts.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "kestrova/contracts/fwd.h"

namespace host::json {
class Value;
}

namespace kestrova {

class Parameter;
class Record;

class JsonSerializer {
  public:
    using Carrier = std::string;

    explicit JsonSerializer(IGameInitializer& initializer) : initializer_(initializer) {}

    IGameInitializer& Initializer() { return initializer_; }

    // The compact JSON text of the parameter.
    std::string Serialize(const Parameter& value);
    // A new parameter of `type` read from the text; null for a text that reads as nothing (empty,
    // or the literal null) when the record is written as itself; throws when it cannot be read.
    std::unique_ptr<Parameter> Deserialize(const std::optional<std::string>& value,
                                           const std::type_info* type);

    // One record as a JSON object in the layout of its kind, and back.
    host::json::Value RecordToJson(Record& record);
    void RecordFromJson(const host::json::Value& object, Record& record);

  private:
    IGameInitializer& initializer_;
    int depth_ = 0;
};

// Loads and saves whole levels in the JSON form.
namespace json_level {

// Fills the controller from a level text: InitializeBeforeLoad, the level, InitializeAfterLoad.
// The editor's controller also takes the level's description ("" when it has none).
void Load(IGameController& controller, std::string_view text);
void Load(IEditGameController& controller, std::string_view text);
// The level text; the editor's controller also writes its description.
std::string Save(IGameController& controller);
std::string Save(IEditGameController& controller);

}  // namespace json_level

}  // namespace kestrova
