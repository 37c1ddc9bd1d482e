/*
 * Decides which items a parameter record stores, under which names and in which order, for the
 * binary and the JSON form. A table built once holds the exceptions by type name; StoredItems uses
 * the list for the requested form if there is one, and otherwise asks the record's own Fields for
 * its member names in order. Since the two forms are looked up separately, a record can have a
 * special list in one and follow its members in the other.
 */
#include "kestrova/serializer/parameter_layouts.h"

#include <initializer_list>
#include <map>

namespace kestrova {

namespace {

// "name" stores the member of that name; "stored=member" renames it; "#int:name", "#ints:name"
// and "#bool:name" are placeholders written as zero, absent and false.
std::vector<StoredItem> Items(std::initializer_list<std::string_view> entries) {
    std::vector<StoredItem> items;
    for (const auto entry : entries) {
        StoredItem item;
        if (entry.starts_with('#')) {
            // For "#int:index" the colon is at 4, so the kind is the three characters from 1,
            // "int", and the stored name is "index". Every '#' entry must have its colon.
            const auto colon = entry.find(':');
            const auto kind = entry.substr(1, colon - 1);
            // Any kind other than int and ints becomes Bool, so a new kind needs its own branch
            // here. The item's field is left unset, as a placeholder has no member behind it.
            item.placeholder = kind == "int"    ? Placeholder::Int
                               : kind == "ints" ? Placeholder::Ints
                                                : Placeholder::Bool;
            item.stored = std::string(entry.substr(colon + 1));
        } else if (const auto equals = entry.find('='); equals != std::string_view::npos) {
            // "missionDatas=missions" splits at 12: "missionDatas" is the stored name and
            // "missions" the member that supplies the value. Swapping the sides would look for a
            // member under the stored name.
            item.stored = std::string(entry.substr(0, equals));
            item.field = std::string(entry.substr(equals + 1));
        } else {
            item.stored = item.field = std::string(entry);
        }
        items.push_back(std::move(item));
    }
    return items;
}

struct LayoutTable {
    // std::less<> lets LayoutOf search with a string_view without building a std::string first.
    std::map<std::string, RecordLayout, std::less<>> byName;

    // operator[] creates an entry on first use and returns the same one afterwards, so the flags
    // and the lists set for one name in separate steps add up in a single RecordLayout. Setting
    // the same form's list twice would keep only the later one.
    LayoutTable() {
        // Records that the JSON form converts to plain records first.
        for (const char* name :
             {"BossParameter", "CameraParameter", "CameraDetailParameter", "CollectColorLockParameter",
              "ColorParameter", "ColorAndGoalParameter", "ColorAndLineDirectionParameter",
              "ColorAndRectAndDurabilityParameter", "DirectionClearParameter", "DurabilityAndColorParameter",
              "EntityParameter", "EntityAndGoalParameter", "TimeBombParameter", "CreatorParameter",
              "CreatorSelectionParameter", "SpawnConditionParameter", "BoosterGlobalSettingParameter"})
            byName[name].jsonConverted = true;

        auto both = [&](const char* name, std::initializer_list<std::string_view> items) {
            byName[name].binary = Items(items);
            byName[name].json = Items(items);
        };
        // The JSON list stays unset unless it is given separately, so that form then follows the
        // record's Fields.
        auto binary = [&](const char* name, std::initializer_list<std::string_view> items) {
            byName[name].binary = Items(items);
        };
        auto json = [&](const char* name, std::initializer_list<std::string_view> items) {
            byName[name].json = Items(items);
        };

        // Colour before durability, the reverse of the members' order.
        both("ColorAndRectAndDurabilityParameter", {"x", "y", "width", "height", "color", "durability"});
        // The goal's automatic flag is the mission's own business and is not stored.
        both("EntityAndGoalParameter", {"Entity", "Goal"});
        // The start of a camera window is derived after loading.
        binary("CameraDetailParameter", {"x", "y", "cameraType", "searchDirection", "offset", "missions"});
        json("CameraDetailParameter",
             {"x", "y", "cameraType", "searchDirection", "offset", "missionDatas=missions"});
        json("CameraParameter", {"cameraDetailDatas=cameraDetails"});
        json("BoosterGlobalSettingParameter",
             {"boosterIndex=index", "useCustomSetting", "missionData=boosterMission",
              "createEntities=createBoosters"});
        json("CollectColorLockParameter",
             {"X=x", "Y=y", "Width=width", "Height=height", "Color", "Durability", "Order"});
        json("DirectionClearParameter",
             {"X=x", "Y=y", "Width=width", "Height=height", "Durability", "Color", "Direction", "Order"});
        json("TimeBombParameter", {"timeCount", "Color"});

        // Placeholders that the binary records keep in place.
        binary("CreatorSelectionParameter", {"#int:index", "selected", "createdEntity"});
        // The leading zero keeps creatorIndex's place, so minCount is the second item and not the
        // first. Dropping the placeholder would shift everything after it.
        binary("SpawnConditionParameter",
               {"#int:creatorIndex", "minCount", "maxCount", "generateInterval", "spawnCountPerTurn",
                "creatorEntity", "maxRate", "spawnProbability"});
        binary("NormalPieceGlobalSettingParameter",
               {"#int:Type", "#ints:Probabilities", "#bool:IsAuto", "ColorPriorities"});
        binary("ZeroParameter", {"#int:value"});

        // Written as themselves, a record's own members come before the inherited ones.
        json("ColorAndRectParameter", {"color", "x", "y", "width", "height"});
        // These entries set only the JSON order; the binary form of the same records keeps the
        // order of Fields.
        json("ColorListAndRectAndDurabilityParameter",
             {"durability", "colors", "colorIndices", "x", "y", "width", "height"});
        json("ColorListAndRectParameter", {"colors", "colorIndices", "x", "y", "width", "height"});
        json("ConveyorParameter", {"targetIndex", "type", "input", "output"});
        json("CountAndDurabilityParameter", {"count", "Durability"});
        json("CoverParameter", {"isFixed", "Durability"});
        json("DurabilityAndRectParameter", {"durability", "x", "y", "width", "height"});
        json("PortalParameter", {"targetIndex", "direction"});
        json("RechargeableDurabilityAndRectParameter",
             {"durability", "rechargeCount", "x", "y", "width", "height"});
        json("RollUpParameter", {"isBegin", "type", "input", "output"});

        // No binary form.
        byName["CoverParameter"].binaryStorable = false;
        // This entry has no lists, so StoredItems still falls back to Fields for it. StoredItems
        // does not look at binaryStorable; a caller has to check the flag itself.
        byName["EntityListParameter"].binaryStorable = false;
    }
};

// Collects the member names of a record's Fields, in order.
class FieldNames final : public FieldVisitor {
  public:
    std::vector<StoredItem> items;

// The value parameter is unnamed because its type only selects the overload. A nested record or
// list adds its own name and is not entered.
#define KESTROVA_NAME(Type) \
    void Field(std::string_view name, Type) override { Add(name); }
    KESTROVA_NAME(std::int32_t&)
    KESTROVA_NAME(bool&)
    KESTROVA_NAME(float&)
    KESTROVA_NAME(std::optional<std::string>&)
    KESTROVA_NAME(std::optional<ColorIndex>&)
    KESTROVA_NAME(host::Ref<Entity>&)
    KESTROVA_NAME(EntityList&)
    KESTROVA_NAME(host::Ref<Mission>&)
    KESTROVA_NAME(std::vector<host::Ref<Mission>>&)
    KESTROVA_NAME(std::vector<std::int32_t>&)
    KESTROVA_NAME(std::optional<std::vector<std::int32_t>>&)
    KESTROVA_NAME(std::optional<std::vector<bool>>&)
    KESTROVA_NAME(std::optional<std::vector<NormalPieceColorPriority>>&)
    KESTROVA_NAME(std::optional<BoosterGlobalSettingIndex>&)
    KESTROVA_NAME(Record&)
    KESTROVA_NAME(RecordList&)
#undef KESTROVA_NAME
    void Enum(std::string_view name, std::int32_t&, std::string_view) override { Add(name); }

  private:
    void Add(std::string_view name) {
        StoredItem item;
        item.stored = item.field = std::string(name);
        items.push_back(std::move(item));
    }
};

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept. A type name without an entry gets the shared default layout, not an error.
const RecordLayout& LayoutOf(std::string_view typeName) {
    static const LayoutTable table;
    static const RecordLayout plain;
    const auto found = table.byName.find(typeName);
    return found == table.byName.end() ? plain : found->second;
}

std::vector<StoredItem> StoredItems(Record& record, RecordForm form) {
    const auto& layout = LayoutOf(record.TypeName());
    const auto& items = form == RecordForm::Binary ? layout.binary : layout.json;
    if (items) return *items;
    FieldNames names;
    record.Fields(names);
    // items is a member of a local, which a return would copy; std::move avoids that.
    return std::move(names.items);
}

}  // namespace kestrova
