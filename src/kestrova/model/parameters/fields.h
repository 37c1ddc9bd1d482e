#pragma once
// The field tables of stored records. Every record lists its stored members once, in its Fields
// function, under the names the level files use; the JSON and binary readers and writers, the
// editor's inspector and the tests all walk that one list through a FieldVisitor.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/parameters/parameter_enums.h"

namespace kestrova {

class FieldVisitor;
class BoosterGlobalSettingIndex;

// Anything with a field table: parameter records and the small records nested in them.
class Record {
  public:
    virtual ~Record() = default;
    // The record's stored name, as the level files write it.
    virtual std::string_view TypeName() const = 0;
    // Visits the stored members in their stored order, inherited members first.
    virtual void Fields(FieldVisitor& visitor) = 0;

  protected:
    Record() = default;
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;
};

// A list of nested records seen through its element type, so that a reader can size it and fill
// each element through that element's own field table.
class RecordList {
  public:
    virtual ~RecordList() = default;
    virtual std::size_t Size() const = 0;
    // Grows with default elements or drops elements from the end.
    virtual void Resize(std::size_t size) = 0;
    virtual Record& At(std::size_t index) = 0;
    virtual std::string_view ElementType() const = 0;
};

template <class R>
class RecordListOf final : public RecordList {
  public:
    explicit RecordListOf(std::vector<R>& list) : list_(list) {}
    std::size_t Size() const override { return list_.size(); }
    void Resize(std::size_t size) override { list_.resize(size); }
    Record& At(std::size_t index) override { return list_.at(index); }
    std::string_view ElementType() const override { return R::kTypeName; }

  private:
    std::vector<R>& list_;
};

// One overload per kind of stored member. Absent values are empty optionals or empty Refs; lists
// of references and of records have no absent form and read back empty.
class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, std::int32_t& value) = 0;
    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, std::optional<std::string>& value) = 0;
    virtual void Field(std::string_view name, std::optional<ColorIndex>& value) = 0;
    virtual void Field(std::string_view name, host::Ref<Entity>& value) = 0;
    virtual void Field(std::string_view name, EntityList& value) = 0;
    virtual void Field(std::string_view name, host::Ref<Mission>& value) = 0;
    virtual void Field(std::string_view name, std::vector<host::Ref<Mission>>& value) = 0;
    virtual void Field(std::string_view name, std::vector<std::int32_t>& value) = 0;
    virtual void Field(std::string_view name, std::optional<std::vector<std::int32_t>>& value) = 0;
    virtual void Field(std::string_view name, std::optional<std::vector<bool>>& value) = 0;
    virtual void Field(std::string_view name,
                       std::optional<std::vector<NormalPieceColorPriority>>& value) = 0;
    virtual void Field(std::string_view name, std::optional<BoosterGlobalSettingIndex>& value) = 0;
    // A nested record held by value.
    virtual void Field(std::string_view name, Record& value) = 0;
    virtual void Field(std::string_view name, RecordList& value) = 0;
    // An enumeration, stored as its 32-bit value; enumName says which one.
    virtual void Enum(std::string_view name, std::int32_t& value, std::string_view enumName) = 0;

    template <class E>
        requires std::is_enum_v<E>
    void Field(std::string_view name, E& value) {
        auto raw = static_cast<std::int32_t>(value);
        Enum(name, raw, EnumName(value));
        value = static_cast<E>(raw);
    }

    template <class R>
        requires std::is_base_of_v<Record, R>
    void Field(std::string_view name, std::vector<R>& list) {
        RecordListOf<R> view(list);
        Field(name, static_cast<RecordList&>(view));
    }

  private:
    static constexpr std::string_view EnumName(Direction) { return "Direction"; }
    static constexpr std::string_view EnumName(LineDirection) { return "LineDirection"; }
    static constexpr std::string_view EnumName(PathType) { return "PathType"; }
    static constexpr std::string_view EnumName(CameraType) { return "CameraType"; }
    static constexpr std::string_view EnumName(SearchDirection) { return "SearchDirection"; }
};

}  // namespace kestrova
