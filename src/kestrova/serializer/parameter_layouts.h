#pragma once
// How each parameter record is laid out in the two level forms. A record's Fields lists its
// members once; most records store exactly that list in both forms. This table holds the
// exceptions, by record name: a form that orders the members differently, stores them under
// other names, leaves one out, or keeps zero-valued placeholders that older readers expect at a
// fixed place in the bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrova/model/parameters/fields.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/serializer/binary_record.h"

namespace kestrova {

enum class Placeholder { None, Int, Ints, Bool };

struct StoredItem {
    std::string stored;  // the name in the form (a JSON key)
    std::string field;   // the member in Fields; empty for a placeholder
    Placeholder placeholder = Placeholder::None;
};

struct RecordLayout {
    // Empty: the members as Fields lists them.
    std::optional<std::vector<StoredItem>> binary;
    std::optional<std::vector<StoredItem>> json;
    // The JSON form converts the record to a plain record first: colours are numbers and a missing
    // key reads as zero. Other records are written as themselves: colours are {"Value": n} and a
    // missing key keeps the value the record starts with.
    bool jsonConverted = false;
    // Some records have no binary form at all.
    bool binaryStorable = true;
};

// The layout of a record by its stored name; the default layout for a name not in the table.
const RecordLayout& LayoutOf(std::string_view typeName);

// The items of one form for a record: the table's, else the members of its Fields in order.
std::vector<StoredItem> StoredItems(Record& record, RecordForm form);

// Forwards one member of a record's Fields to another visitor, under its stored name.
class SelectedField final : public FieldVisitor {
  public:
    SelectedField(std::string_view field, std::string_view stored, FieldVisitor& inner)
        : field_(field), stored_(stored), inner_(inner) {}
    bool Found() const { return found_; }

#define KESTROVA_SELECT(Type)                                \
    void Field(std::string_view name, Type value) override { \
        if (name != field_) return;                          \
        found_ = true;                                       \
        inner_.Field(stored_, value);                        \
    }
    KESTROVA_SELECT(std::int32_t&)
    KESTROVA_SELECT(bool&)
    KESTROVA_SELECT(float&)
    KESTROVA_SELECT(std::optional<std::string>&)
    KESTROVA_SELECT(std::optional<ColorIndex>&)
    KESTROVA_SELECT(host::Ref<Entity>&)
    KESTROVA_SELECT(EntityList&)
    KESTROVA_SELECT(host::Ref<Mission>&)
    KESTROVA_SELECT(std::vector<host::Ref<Mission>>&)
    KESTROVA_SELECT(std::vector<std::int32_t>&)
    KESTROVA_SELECT(std::optional<std::vector<std::int32_t>>&)
    KESTROVA_SELECT(std::optional<std::vector<bool>>&)
    KESTROVA_SELECT(std::optional<std::vector<NormalPieceColorPriority>>&)
    KESTROVA_SELECT(std::optional<BoosterGlobalSettingIndex>&)
    KESTROVA_SELECT(Record&)
    KESTROVA_SELECT(RecordList&)
#undef KESTROVA_SELECT
    void Enum(std::string_view name, std::int32_t& value, std::string_view enumName) override {
        if (name != field_) return;
        found_ = true;
        inner_.Enum(stored_, value, enumName);
    }

  private:
    std::string_view field_;
    std::string_view stored_;
    FieldVisitor& inner_;
    bool found_ = false;
};

}  // namespace kestrova
