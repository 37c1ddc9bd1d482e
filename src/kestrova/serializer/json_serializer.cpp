/*
 * Turns parameter records into JSON texts and back, and loads or saves whole levels in that form.
 * A record shows its members to a visitor: one visitor inserts them into a JSON object, the other
 * looks them up by key. Entities and missions inside a parameter go through the level converters,
 * which call the same serializer again for the inner parameter, so each nesting step adds a JSON
 * text inside a JSON string. On reading, a depth count kept in the serializer bounds that
 * recursion. The converted flag of a record's layout decides how colours, missing keys and blank
 * texts are treated.
 */
#include "kestrova/serializer/json_serializer.h"

#include <fmt/format.h>

#include <stdexcept>

#include "host/core/json.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/serializer/json_record.h"
#include "kestrova/serializer/level_converter.h"
#include "kestrova/serializer/parameter_layouts.h"

namespace kestrova {

namespace {

using host::json::Value;

// Built on the first call and then shared by all serializers; Deserialize uses it to make an empty
// record from a type.
const ParameterRegistry& JsonParameters() {
    static const ParameterRegistry registry = [] {
        ParameterRegistry made;
        RegisterModelParameters(made);
        return made;
    }();
    return registry;
}

// Used in both directions for a member that has no way to say "none". ReadParameter catches it
// during a load, so there it costs one parameter and not the level.
[[noreturn]] void MustExist(std::string_view name) {
    throw std::invalid_argument(fmt::format("'{}' must be present", name));
}

// The entity is not const because the converter runs its parameter's OnSerialize hook before
// writing. The converter then calls back into `serializer`, and the inner parameter ends up as
// text in the record's extraParameter.
Value EntityToJson(JsonSerializer& serializer, Entity& entity) {
    JsonEntity record;
    EntityConverter<JsonSerializer>(serializer).Serialize(record, entity);
    return detail::RecordToJson(record);
}

// Needs a complete mission: the converter throws for one without a parameter or without its
// entity.
Value MissionToJson(JsonSerializer& serializer, const Mission& mission) {
    JsonMission record;
    MissionConverter<JsonSerializer>(serializer).Serialize(record, mission);
    return detail::RecordToJson(record);
}

// A value that is not an object throws, but an index without a template only logs a warning and
// gives a null reference, so callers can receive null.
host::Ref<Entity> EntityFromJson(JsonSerializer& serializer, std::string_view name, const Value& json) {
    JsonEntity record;
    detail::ItemFromJson(name, json, record);
    return EntityConverter<JsonSerializer>(serializer).CreateEntity(record);
}

// Null means an index without a template. A record without entity data still gives a mission, the
// template's clone unchanged, because the converter logs that failure and goes on.
host::Ref<Mission> MissionFromJson(JsonSerializer& serializer, std::string_view name, const Value& json) {
    JsonMission record;
    detail::ItemFromJson(name, json, record);
    return MissionConverter<JsonSerializer>(serializer).CreateMission(record);
}

// Inserts the members it visits into `object`. It holds the object and the serializer by
// reference, so it must not outlive the RecordToJson call that made it.
class JsonParameterOut final : public FieldVisitor {
  public:
    JsonParameterOut(Value& object, bool converted, JsonSerializer& serializer)
        : object_(object), converted_(converted), serializer_(serializer) {}

    void Field(std::string_view name, std::int32_t& value) override { Put(name, Value(value)); }
    void Field(std::string_view name, bool& value) override { Put(name, Value(value)); }
    void Field(std::string_view name, float& value) override { Put(name, Value(value)); }
    void Field(std::string_view name, std::optional<std::string>& value) override {
        Put(name, value ? Value(*value) : Value());
    }
    // A converted record stores a colour as a bare number and has no way to say "none"; a record
    // written as itself stores null or an object. Colour 3 becomes 3 in the first case and
    // {"Value":3} in the second.
    void Field(std::string_view name, std::optional<ColorIndex>& value) override {
        if (converted_) {
            if (!value) MustExist(name);
            Put(name, Value(value->Value()));
        } else if (!value) {
            Put(name, Value());
        } else {
            auto color = Value::MakeObject();
            color.Insert("Value", Value(value->Value()));
            Put(name, std::move(color));
        }
    }
    void Field(std::string_view name, host::Ref<Entity>& value) override {
        if (!value) MustExist(name);
        Put(name, EntityToJson(serializer_, *value));
    }
    // One empty reference fails the whole list, since the reader accepts no null element. The
    // mission list below drops its empty slots instead.
    void Field(std::string_view name, EntityList& value) override {
        auto array = Value::MakeArray();
        for (const auto& entity : value) {
            if (!entity) MustExist(name);
            array.PushBack(EntityToJson(serializer_, *entity));
        }
        Put(name, std::move(array));
    }
    void Field(std::string_view name, host::Ref<Mission>& value) override {
        // No mission: an empty mission object, which reads back as no mission.
        Put(name, value ? MissionToJson(serializer_, *value) : detail::RecordToJson(JsonMission{}));
    }
    // Empty slots are left out because the reader rejects a null element; it pads the list at the
    // end instead. With a mission count of 3, the slots A, empty, B therefore come back as A, B,
    // empty.
    void Field(std::string_view name, std::vector<host::Ref<Mission>>& value) override {
        auto array = Value::MakeArray();
        for (const auto& mission : value)
            if (mission) array.PushBack(MissionToJson(serializer_, *mission));
        Put(name, std::move(array));
    }
    void Field(std::string_view name, std::vector<std::int32_t>& value) override {
        Put(name, detail::ItemToJson(value));
    }
    // ItemToJson writes an absent list as null and an empty one as [], and reading keeps the two
    // apart in the same way.
    void Field(std::string_view name, std::optional<std::vector<std::int32_t>>& value) override {
        Put(name, detail::ItemToJson(value));
    }
    void Field(std::string_view name, std::optional<std::vector<bool>>& value) override {
        if (!value) return Put(name, Value());
        auto array = Value::MakeArray();
        // std::vector<bool> hands out proxy objects, so each flag is copied into a real bool
        // before it becomes a Value.
        for (const bool flag : *value)
            array.PushBack(Value(flag));
        Put(name, std::move(array));
    }
    void Field(std::string_view name, std::optional<std::vector<NormalPieceColorPriority>>& value) override {
        Put(name, detail::ItemToJson(value));
    }
    // A bare number whatever the converted flag says, unlike a colour.
    void Field(std::string_view name, std::optional<BoosterGlobalSettingIndex>& value) override {
        if (!value) MustExist(name);
        Put(name, Value(value->Value()));
    }
    // A nested record goes straight into the object, not into a string, and follows the converted
    // flag of its own layout, not the one held here.
    void Field(std::string_view name, Record& value) override { Put(name, serializer_.RecordToJson(value)); }
    void Field(std::string_view name, RecordList& value) override {
        auto array = Value::MakeArray();
        for (std::size_t i = 0; i < value.Size(); ++i)
            array.PushBack(serializer_.RecordToJson(value.At(i)));
        Put(name, std::move(array));
    }
    // The unnamed last argument plays no part: an enum is stored as its number.
    void Enum(std::string_view name, std::int32_t& value, std::string_view) override {
        Put(name, Value(value));
    }

  private:
    void Put(std::string_view name, Value value) { object_.Insert(std::string(name), std::move(value)); }

    Value& object_;
    bool converted_;
    JsonSerializer& serializer_;
};

// Reads members by key (exact, else in any letter case). A missing key keeps the member's value
// in a record written as itself and reads as zero in a converted one.
class JsonParameterIn final : public FieldVisitor {
  public:
    JsonParameterIn(const Value& object, bool converted, JsonSerializer& serializer)
        : object_(object), converted_(converted), serializer_(serializer) {}

    void Field(std::string_view name, std::int32_t& value) override { Scalar(name, value); }
    void Field(std::string_view name, bool& value) override { Scalar(name, value); }
    // Only the spawn condition converts a float, and its record starts at 1, as the member does.
    void Field(std::string_view name, float& value) override {
        if (const auto* json = object_.FindAnyCase(name)) detail::ItemFromJson(name, *json, value);
    }
    // Null clears the text in both kinds of record; the flag matters only when the key is missing.
    void Field(std::string_view name, std::optional<std::string>& value) override {
        const auto* json = object_.FindAnyCase(name);
        if (!json) {
            if (converted_) value.reset();
            return;
        }
        detail::ItemFromJson(name, *json, value);
    }
    void Field(std::string_view name, std::optional<ColorIndex>& value) override {
        const auto* json = object_.FindAnyCase(name);
        // In a converted record a missing key gives colour 0, while null fails because
        // ItemFromJson wants an integer.
        if (converted_) {
            std::int32_t number = 0;
            if (json) detail::ItemFromJson(name, *json, number);
            value = ColorIndex(number);
            return;
        }
        if (!json) return;
        if (json->IsNull()) {
            value.reset();
            return;
        }
        if (!json->IsObject()) detail::ThrowJsonKind(name, "an object", *json);
        std::int32_t number = 0;
        // An object without the inner key, such as {}, reads as colour 0.
        if (const auto* inner = json->FindAnyCase("Value")) detail::ItemFromJson("Value", *inner, number);
        value = ColorIndex(number);
    }
    void Field(std::string_view name, host::Ref<Entity>& value) override {
        const auto* json = object_.FindAnyCase(name);
        // Null counts as a missing key. Unless the name check throws, the member is cleared even
        // in a record written as itself, where other members would keep their value.
        if (!json || json->IsNull()) {
            // A parameter that is nothing but its entity cannot do without it.
            if (name == "entity" || name == "Entity") MustExist(name);
            value = {};
            return;
        }
        value = EntityFromJson(serializer_, name, *json);
    }
    void Field(std::string_view name, EntityList& value) override {
        const auto* json = object_.FindAnyCase(name);
        // Missing or null keeps the list the record starts with; an empty array empties it.
        if (!json || json->IsNull()) return;
        if (!json->IsArray()) detail::ThrowJsonKind(name, "an array", *json);
        value.clear();
        for (const auto& element : json->Items()) {
            if (element.IsNull()) detail::ThrowJsonKind(name, "an object", element);
            // EntityFromJson gives null for an index without a template, and that null is pushed
            // as it is, not skipped.
            value.push_back(EntityFromJson(serializer_, name, element));
        }
    }
    // A missing key, null and an index without a template all end as no mission; the earlier value
    // is not kept.
    void Field(std::string_view name, host::Ref<Mission>& value) override {
        const auto* json = object_.FindAnyCase(name);
        value = json && !json->IsNull() ? MissionFromJson(serializer_, name, *json) : host::Ref<Mission>();
    }
    void Field(std::string_view name, std::vector<host::Ref<Mission>>& value) override {
        const auto* json = object_.FindAnyCase(name);
        if (!json || json->IsNull()) return;  // the list the record starts with, not padded
        if (!json->IsArray()) detail::ThrowJsonKind(name, "an array", *json);
        value.clear();
        for (const auto& element : json->Items()) {
            if (element.IsNull()) detail::ThrowJsonKind(name, "an object", element);
            value.push_back(MissionFromJson(serializer_, name, element));
        }
        // A negative count is raised to 0, since the cast would make a huge size of it. The list
        // only grows here: with a count of 4, two missions become four entries and six stay six,
        // while the level's own mission list is also cut.
        const auto slots = static_cast<std::size_t>(std::max(0, serializer_.Initializer().MissionCount()));
        if (value.size() < slots) value.resize(slots);
    }
    void Field(std::string_view name, std::vector<std::int32_t>& value) override {
        const auto* json = object_.FindAnyCase(name);
        if (!json) return;
        // ItemFromJson rejects null for a plain vector, so null is turned into an empty list
        // before it gets there.
        if (json->IsNull()) {
            value.clear();
            return;
        }
        detail::ItemFromJson(name, *json, value);
    }
    // A missing key keeps the member even in a converted record; null resets it through the
    // optional branch of ItemFromJson. The two optional lists below follow the same rule.
    void Field(std::string_view name, std::optional<std::vector<std::int32_t>>& value) override {
        if (const auto* json = object_.FindAnyCase(name)) detail::ItemFromJson(name, *json, value);
    }
    void Field(std::string_view name, std::optional<std::vector<bool>>& value) override {
        if (const auto* json = object_.FindAnyCase(name)) detail::ItemFromJson(name, *json, value);
    }
    void Field(std::string_view name, std::optional<std::vector<NormalPieceColorPriority>>& value) override {
        if (const auto* json = object_.FindAnyCase(name)) detail::ItemFromJson(name, *json, value);
    }
    void Field(std::string_view name, std::optional<BoosterGlobalSettingIndex>& value) override {
        // Starting from the present value lets a missing key keep it in a record written as
        // itself. The member always holds an index afterwards, 0 at the least known, which the
        // writing visitor requires.
        std::int32_t number = value ? value->Value() : 0;
        if (const auto* json = object_.FindAnyCase(name)) {
            detail::ItemFromJson(name, *json, number);
        } else if (converted_) {
            number = 0;
        }
        value = BoosterGlobalSettingIndex(number);
    }
    // Fills the nested record in place, so what happens to its members without a key depends on
    // its own layout.
    void Field(std::string_view name, Record& value) override {
        const auto* json = object_.FindAnyCase(name);
        if (!json || json->IsNull()) return;
        if (!json->IsObject()) detail::ThrowJsonKind(name, "an object", *json);
        serializer_.RecordFromJson(*json, value);
    }
    void Field(std::string_view name, RecordList& value) override {
        const auto* json = object_.FindAnyCase(name);
        if (!json || json->IsNull()) {
            // creatorSelections has to be there. For other lists, missing or null means empty in a
            // converted record and unchanged in one written as itself.
            if (name == "creatorSelections") MustExist(name);
            if (converted_) value.Resize(0);
            return;
        }
        if (!json->IsArray()) detail::ThrowJsonKind(name, "an array", *json);
        // Resized first because At(i) hands out an item to fill. Null elements fail below, as they
        // are not objects.
        value.Resize(json->Size());
        for (std::size_t i = 0; i < json->Size(); ++i) {
            const auto& element = (*json)[i];
            if (!element.IsObject()) detail::ThrowJsonKind(name, "an object", element);
            serializer_.RecordFromJson(element, value.At(i));
        }
    }
    void Enum(std::string_view name, std::int32_t& value, std::string_view) override { Scalar(name, value); }

  private:
    // Null is not a missing key: it reaches ItemFromJson and fails with JsonFormatError. Only a
    // key that is not there gives 0 or false in a converted record.
    template <class T>
    void Scalar(std::string_view name, T& value) {
        if (const auto* json = object_.FindAnyCase(name)) {
            detail::ItemFromJson(name, *json, value);
        } else if (converted_) {
            value = T{};
        }
    }

    const Value& object_;
    bool converted_;
    JsonSerializer& serializer_;
};

// Counts one running Deserialize for as long as it lives. Inner parameters are texts of their own,
// so the parser's depth limit starts afresh for each and cannot bound the chain. With a limit of
// 32, the 32nd nested text is read and the 33rd throws; ReadParameter catches that, so the
// innermost object keeps its template parameter and the outer ones are still read.
class JsonDepthGuard {
  public:
    explicit JsonDepthGuard(int& depth) : depth_(depth) {
        if (++depth_ > kMaxJsonDepth) {
            // The destructor does not run when a constructor throws, so the count is given back
            // here.
            --depth_;
            throw JsonFormatError(fmt::format("parameters nest deeper than {}", kMaxJsonDepth));
        }
    }
    ~JsonDepthGuard() { --depth_; }
    // A copy would take one off the count a second time.
    JsonDepthGuard(const JsonDepthGuard&) = delete;
    JsonDepthGuard& operator=(const JsonDepthGuard&) = delete;

  private:
    int& depth_;
};

// A blank text counts as the literal null. Whitespace around the word is ignored but its case is
// not: Null does not match and goes on to the parser.
bool ReadsAsNothing(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return true;
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1) == "null";
}

}  // namespace

// Fields runs once for each stored item, so the order of StoredItems, not that of Fields, decides
// how the members follow one another.
Value JsonSerializer::RecordToJson(Record& record) {
    auto object = Value::MakeObject();
    JsonParameterOut members(object, LayoutOf(record.TypeName()).jsonConverted, *this);
    for (const auto& item : StoredItems(record, RecordForm::Json)) {
        SelectedField selected(item.field, item.stored, members);
        record.Fields(selected);
    }
    return object;
}

// Takes the same items and the same layout flag as RecordToJson, which keeps the two directions in
// step. A throw rolls nothing back: members read before it stay changed. Deserialize can live with
// that because it drops the half-filled parameter.
void JsonSerializer::RecordFromJson(const Value& object, Record& record) {
    JsonParameterIn members(object, LayoutOf(record.TypeName()).jsonConverted, *this);
    for (const auto& item : StoredItems(record, RecordForm::Json)) {
        SelectedField selected(item.field, item.stored, members);
        record.Fields(selected);
    }
}

std::string JsonSerializer::Serialize(const Parameter& value) {
    // The const is cast away because visitors take members by mutable reference. The writing
    // visitor assigns to none of them, though nested entities run their OnSerialize hook.
    return host::json::Dump(RecordToJson(const_cast<Parameter&>(value)));
}

std::unique_ptr<Parameter> JsonSerializer::Deserialize(const std::optional<std::string>& value,
                                                       const std::type_info* type) {
    if (!type) throw std::invalid_argument("no parameter type to read");
    if (!value) throw std::invalid_argument("the parameter text is absent");
    auto parameter = JsonParameters().Create(*type);
    if (!parameter) throw std::invalid_argument(fmt::format("{} is not a parameter record", type->name()));
    // The record is made before the text is looked at, because its type name leads to the flag
    // that decides what a blank text means.
    const bool converted = LayoutOf(parameter->TypeName()).jsonConverted;
    if (ReadsAsNothing(*value)) {
        if (converted)
            throw JsonFormatError(fmt::format("{}: the text reads as nothing", parameter->TypeName()));
        // Null makes ReadParameter keep the template parameter with at most a warning, where a
        // throw is logged as an error.
        return nullptr;
    }
    // Held until the return, so that the Deserialize calls made from within RecordFromJson count
    // on top of this one.
    JsonDepthGuard depth(depth_);
    const auto json = ParseJsonText(*value);
    if (!json.IsObject()) detail::ThrowJsonKind(parameter->TypeName(), "an object", json);
    RecordFromJson(json, *parameter);
    return parameter;
}

namespace json_level {

namespace {

// Keys missing from the text leave the members of a new JsonLevel at their defaults.
// LevelConverter then decides which of them the level cannot do without.
JsonLevel ReadLevel(std::string_view text) {
    return RecordFromJsonText<JsonLevel>(text);
}

}  // namespace

// InitializeBeforeLoad runs ahead of the parsing, so a text that does not parse leaves the
// controller as that call made it, and InitializeAfterLoad is not reached.
void Load(IGameController& controller, std::string_view text) {
    controller.InitializeBeforeLoad();
    JsonSerializer serializer(controller.Initializer());
    const auto level = ReadLevel(text);
    LevelConverter<JsonSerializer>(serializer).LoadLevel(level, controller);
    controller.InitializeAfterLoad();
}

void Load(IEditGameController& controller, std::string_view text) {
    controller.InitializeBeforeLoad();
    JsonSerializer serializer(controller.Initializer());
    const auto level = ReadLevel(text);
    LevelConverter<JsonSerializer>(serializer).LoadLevel(level, controller);
    // Set even when the text has no description, so that one from an earlier level does not
    // linger, and before InitializeAfterLoad, so that the hook finds the level complete.
    controller.SetDescription(level.description.value_or(std::string()));
    controller.InitializeAfterLoad();
}

// The whole record is built before any text is made, so an object that cannot be stored throws and
// no partial text is returned.
std::string Save(IGameController& controller) {
    JsonSerializer serializer(controller.Initializer());
    JsonLevel level;
    LevelConverter<JsonSerializer>(serializer).Save(level, controller);
    return RecordToJsonText(level);
}

std::string Save(IEditGameController& controller) {
    JsonSerializer serializer(controller.Initializer());
    JsonLevel level;
    LevelConverter<JsonSerializer>(serializer).Save(level, controller);
    // LevelConverter works on an IGameController and does not fill in the description, so it is
    // added here before the text is made.
    level.description = controller.Description();
    return RecordToJsonText(level);
}

}  // namespace json_level

}  // namespace kestrova
