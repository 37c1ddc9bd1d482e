/*
 * Converts parameters and whole levels to and from binary records. For a parameter, the stored
 * layout decides which items are visited and in what order, and a writing or reading visitor moves
 * each value between the record's fields and the byte stream. Entities and missions inside a
 * parameter go through converters that build intermediate records first. Loading a level shares
 * one read budget between the level and the parameters read through its serializer, while a
 * standalone parameter read makes its own; a depth counter limits how far parameter reads may
 * nest.
 */
#include "kestrova/serializer/binary_serializer.h"

#include <fmt/format.h>

#include <stdexcept>

#include "host/core/log.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/serializer/level_converter.h"
#include "kestrova/serializer/parameter_layouts.h"

namespace kestrova {

namespace {

// Built on first use and then shared by later reads; initialization of a function-local static is
// thread-safe.
const ParameterRegistry& Parameters() {
    static const ParameterRegistry registry = [] {
        ParameterRegistry made;
        RegisterModelParameters(made);
        return made;
    }();
    return registry;
}

// Used in both directions, for a value that can be neither written nor replaced by a default.
// Being noreturn, it lets callers dereference the value right after the check.
[[noreturn]] void Missing(std::string_view name) {
    throw std::invalid_argument(fmt::format("'{}' must be present", name));
}

// Appends values in the order the fields are visited and stores no names; a name serves only to
// report an absent value. It holds references, so the writer and serializer must outlive it.
class BinaryParameterOut final : public FieldVisitor {
  public:
    BinaryParameterOut(BinaryWriter& out, BinarySerializer& serializer)
        : out_(out), serializer_(serializer) {}

    void Field(std::string_view, std::int32_t& value) override { out_.Int(value); }
    void Field(std::string_view, bool& value) override { out_.Bool(value); }
    void Field(std::string_view, float& value) override { out_.Float(value); }
    void Field(std::string_view, std::optional<std::string>& value) override { out_.String(value); }
    void Field(std::string_view name, std::optional<ColorIndex>& value) override {
        if (!value) Missing(name);
        out_.Int(value->Value());
    }
    void Field(std::string_view name, host::Ref<Entity>& value) override {
        if (!value) Missing(name);
        WriteEntity(*value);
    }
    void Field(std::string_view name, EntityList& value) override {
        // The count goes out before the entities are checked, so a null entity throws with part of
        // the list already in the buffer. Serialize drops its local buffer in that case.
        out_.Count(value.size());
        for (const auto& entity : value) {
            if (!entity) Missing(name);
            WriteEntity(*entity);
        }
    }
    void Field(std::string_view, host::Ref<Mission>& value) override {
        BinaryMission record;
        if (value) {
            MissionConverter<BinarySerializer>(serializer_).Serialize(record, *value);
        } else {
            // No mission: an empty mission record with an all-zero entity record, which reads back
            // as no mission.
            record.entityData.emplace();
        }
        WriteRecord(out_, record);
    }
    // Null missions are left out, so their positions are not kept: {A, null, B} is stored as two
    // records, and reading gives A and B first, with empty slots only at the end.
    void Field(std::string_view, std::vector<host::Ref<Mission>>& value) override {
        std::vector<BinaryMission> records;
        for (const auto& mission : value) {
            if (!mission) continue;
            MissionConverter<BinarySerializer>(serializer_).Serialize(records.emplace_back(), *mission);
        }
        detail::WriteItem(out_, records);
    }
    // The vector converts to an engaged optional, so an empty list is written as count 0 and not
    // as the -1 of an absent array.
    void Field(std::string_view, std::vector<std::int32_t>& value) override { out_.IntArray(value); }
    void Field(std::string_view name, std::optional<std::vector<std::int32_t>>& value) override {
        if (!value) Missing(name);
        out_.IntArray(value);
    }
    // The older colour flags are never written; readers still take them.
    void Field(std::string_view, std::optional<std::vector<bool>>&) override { out_.BoolArray(std::nullopt); }
    void Field(std::string_view name, std::optional<std::vector<NormalPieceColorPriority>>& value) override {
        if (!value) Missing(name);
        // Priorities are stored as int32 elements, so they are widened into a temporary list that
        // IntArray can write.
        std::vector<std::int32_t> values;
        for (const auto priority : *value)
            values.push_back(static_cast<std::int32_t>(priority));
        out_.IntArray(values);
    }
    void Field(std::string_view name, std::optional<BoosterGlobalSettingIndex>& value) override {
        if (!value) Missing(name);
        out_.Int(value->Value());
    }
    void Field(std::string_view, Record& value) override { serializer_.WriteParameterRecord(out_, value); }
    void Field(std::string_view, RecordList& value) override {
        out_.Count(value.Size());
        for (std::size_t i = 0; i < value.Size(); ++i)
            serializer_.WriteParameterRecord(out_, value.At(i));
    }
    void Enum(std::string_view, std::int32_t& value, std::string_view) override { out_.Int(value); }

  private:
    void WriteEntity(Entity& entity) {
        BinaryEntity record;
        EntityConverter<BinarySerializer>(serializer_).Serialize(record, entity);
        WriteRecord(out_, record);
    }

    BinaryWriter& out_;
    BinarySerializer& serializer_;
};

// Reads the items of one record. An item that the stored record does not reach (an older,
// shorter record) takes its zero value; the references that a record cannot do without fail.
class BinaryParameterIn final : public FieldVisitor {
  public:
    BinaryParameterIn(BinaryReader& in, std::int64_t start, std::int64_t length, BinarySerializer& serializer)
        : in_(in), start_(start), length_(length), serializer_(serializer) {}

    // The length counts from the record's start, its own 4 bytes included. With length 12, items
    // may begin at offsets 4 and 8 but not at 12; a length of 4 or less reaches none. Only the
    // beginning of an item is tested, so one that begins inside is read whole.
    bool Reached() const { return in_.Position() - start_ < length_; }

    void Field(std::string_view, std::int32_t& value) override { value = Reached() ? in_.Int() : 0; }
    // Short-circuiting matters here: an item out of reach must not consume a byte.
    void Field(std::string_view, bool& value) override { value = Reached() && in_.Bool(); }
    void Field(std::string_view, float& value) override { value = Reached() ? in_.Float() : 0.0f; }
    void Field(std::string_view, std::optional<std::string>& value) override {
        value = Reached() ? in_.String() : std::nullopt;
    }
    // The optional is engaged even when the item is out of reach, holding index 0, so a parameter
    // read from a short record passes the presence check when written again.
    void Field(std::string_view, std::optional<ColorIndex>& value) override {
        value = ColorIndex(Reached() ? in_.Int() : 0);
    }
    void Field(std::string_view name, host::Ref<Entity>& value) override {
        if (!Reached()) Missing(name);
        value = ReadEntity();
    }
    void Field(std::string_view, EntityList& value) override {
        value.clear();
        if (!Reached()) return;
        const auto count = in_.Count();
        for (std::size_t i = 0; i < count; ++i)
            value.push_back(ReadEntity());
    }
    void Field(std::string_view, host::Ref<Mission>& value) override {
        value = {};
        if (!Reached()) return;
        BinaryMission record;
        // The whole record is read, and the reader moved to its stored end, before the converter
        // sees it.
        ReadRecord(in_, record);
        value = MissionConverter<BinarySerializer>(serializer_).CreateMission(record);
    }
    void Field(std::string_view, std::vector<host::Ref<Mission>>& value) override {
        // An older record without missions keeps the list the record starts with.
        if (!Reached()) return;
        std::vector<BinaryMission> records;
        detail::ReadItem(in_, records);
        value.clear();
        MissionConverter<BinarySerializer> converter(serializer_);
        for (const auto& record : records)
            value.push_back(converter.CreateMission(record));
        // Pads with null references up to the level's mission count: two records and a count of 4
        // give two missions and two empty slots. Surplus records are kept. The max matters because
        // a negative count cast to size_t would become huge.
        const auto slots = static_cast<std::size_t>(std::max(0, serializer_.Initializer().MissionCount()));
        if (value.size() < slots) value.resize(slots);
    }
    void Field(std::string_view name, std::vector<std::int32_t>& value) override {
        // An item out of reach and a stored count of -1 both give nullopt, and both are refused; a
        // stored count of 0 is accepted as an empty list.
        auto read = Reached() ? in_.IntArray() : std::nullopt;
        if (!read) Missing(name);
        value = std::move(*read);
    }
    void Field(std::string_view, std::optional<std::vector<std::int32_t>>& value) override {
        // Absence is passed on here instead of refused, because FinishColorList tests for it to
        // recognise levels that carry only flags.
        value = Reached() ? in_.IntArray() : std::nullopt;
    }
    void Field(std::string_view, std::optional<std::vector<bool>>& value) override {
        value = Reached() ? in_.BoolArray() : std::nullopt;
    }
    void Field(std::string_view name, std::optional<std::vector<NormalPieceColorPriority>>& value) override {
        const auto read = Reached() ? in_.IntArray() : std::nullopt;
        if (!read) Missing(name);
        auto& priorities = value.emplace();
        for (const auto priority : *read)
            priorities.push_back(static_cast<NormalPieceColorPriority>(priority));
    }
    void Field(std::string_view, std::optional<BoosterGlobalSettingIndex>& value) override {
        value = BoosterGlobalSettingIndex(Reached() ? in_.Int() : 0);
    }
    void Field(std::string_view name, Record& value) override {
        if (!Reached()) Missing(name);
        serializer_.ReadParameterRecord(in_, value);
    }
    void Field(std::string_view name, RecordList& value) override {
        if (!Reached()) Missing(name);
        // Count refuses more records than the remaining bytes could hold, so the Resize below is
        // bounded by the input size.
        const auto count = in_.Count();
        value.Resize(count);
        for (std::size_t i = 0; i < count; ++i)
            serializer_.ReadParameterRecord(in_, value.At(i));
    }
    void Enum(std::string_view, std::int32_t& value, std::string_view) override {
        value = Reached() ? in_.Int() : 0;
    }

    // Reads a value and discards it, so that the next item starts at the right byte. An integer
    // list has a variable size, so it has to go through IntArray for its count to be honoured.
    void SkipPlaceholder(Placeholder kind) {
        if (!Reached()) return;
        switch (kind) {
            case Placeholder::Int:
                (void)in_.Int();
                break;
            case Placeholder::Ints:
                (void)in_.IntArray();
                break;
            case Placeholder::Bool:
                (void)in_.Bool();
                break;
            case Placeholder::None:
                break;
        }
    }

  private:
    host::Ref<Entity> ReadEntity() {
        BinaryEntity record;
        ReadRecord(in_, record);
        return EntityConverter<BinarySerializer>(serializer_).CreateEntity(record);
    }

    BinaryReader& in_;
    std::int64_t start_;
    std::int64_t length_;
    BinarySerializer& serializer_;
};

// The colour lists of older levels carry one flag per colour slot instead of the indices.
void FinishColorList(Record& record) {
    auto* list = dynamic_cast<ColorListAndRectParameter*>(&record);
    if (!list) return;
    if (!list->colorIndices) {
        host::LogError(
            kLevelLog,
            "CollectColorPiece의 colorIndices가 null입니다. 레벨을 에디터로 열어서 저장을 한 번 하고 "
            "PrepareBuild를 돌려주세요!");
        list->OnDeserialize();  // takes the indices of the set flags, or refuses fewer than six
    }
    // For this type the flags that were read are replaced by one true per index, so six indices
    // give six true flags. Other colour lists keep their flags, or get an empty list when none
    // were stored.
    if (dynamic_cast<ColorListAndRectAndDurabilityParameter*>(&record)) {
        list->colors = std::vector<bool>(list->colorIndices->size(), true);
    } else if (!list->colors) {
        list->colors.emplace();
    }
}

// Counts the nesting of parameters inside parameters for the length of one read.
class DepthGuard {
  public:
    explicit DepthGuard(int& depth) : depth_(depth) {
        if (++depth_ > kMaxParameterDepth) {
            // A constructor that throws gets no destructor call, so the increment is undone by
            // hand; otherwise the serializer's depth would stay too high after a refusal.
            --depth_;
            throw BinaryFormatError(fmt::format("parameters nest deeper than {}", kMaxParameterDepth));
        }
    }
    ~DepthGuard() { --depth_; }
    // A copy would decrement the shared counter a second time.
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

  private:
    int& depth_;
};

}  // namespace

// Calls record.Fields once for each stored item that is not a placeholder, through a SelectedField
// made from that item, so StoredItems sets the byte order. ReadItems walks the same list, and the
// two must stay in step.
void BinarySerializer::WriteParameterRecord(BinaryWriter& out, Record& record) {
    const auto start = out.BeginRecord();
    BinaryParameterOut items(out, *this);
    for (const auto& item : StoredItems(record, RecordForm::Binary)) {
        // Placeholders hold a position in the layout without a field behind them: four zero bytes,
        // a count of -1, or one zero byte. Inside the switch, continue goes on to the next item,
        // while break leaves the switch and writes the real field.
        switch (item.placeholder) {
            case Placeholder::Int:
                out.Int(0);
                continue;
            case Placeholder::Ints:
                out.IntArray(std::nullopt);
                continue;
            case Placeholder::Bool:
                out.Bool(false);
                continue;
            case Placeholder::None:
                break;
        }
        SelectedField selected(item.field, item.stored, items);
        record.Fields(selected);
    }
    out.EndRecord(start);
}

// For records embedded in a larger stream. Moving by the stored length skips items this layout
// does not know: a record at offset 100 with length 20 resumes at 120 even if its items took only
// 16 bytes.
void BinarySerializer::ReadParameterRecord(BinaryReader& in, Record& record) {
    const auto start = in.Position();
    const auto length = ReadItems(in, record);
    in.MoveTo(start, length);
}

std::int64_t BinarySerializer::ReadItems(BinaryReader& in, Record& record) {
    // Taken before the length is read, because the stored length includes its own 4 bytes.
    const auto start = in.Position();
    const std::int64_t length = in.Int();
    BinaryParameterIn items(in, start, length, *this);
    for (const auto& item : StoredItems(record, RecordForm::Binary)) {
        if (item.placeholder != Placeholder::None) {
            items.SkipPlaceholder(item.placeholder);
            continue;
        }
        SelectedField selected(item.field, item.stored, items);
        record.Fields(selected);
    }
    FinishColorList(record);
    return length;
}

Bytes BinarySerializer::Serialize(const Parameter& value) {
    try {
        if (!LayoutOf(value.TypeName()).binaryStorable)
            throw std::invalid_argument(fmt::format("{} has no binary form", value.TypeName()));
        BinaryWriter out;
        // The visitors share one interface that takes mutable references, so the const has to be
        // cast away even for writing.
        WriteParameterRecord(out, const_cast<Parameter&>(value));
        return out.Take();
    } catch (...) {
        // The failure is logged with the type name and then rethrown unchanged, so callers still
        // see the original exception type.
        host::LogError(kLevelLog, "BinarySerializer.Serialize Exception Catched: {}", value.TypeName());
        throw;
    }
}

// Checks the type and its layout before the bytes, so an unsupported type is reported as such even
// when the bytes are absent. Failures throw; a null result is not returned.
std::unique_ptr<Parameter> BinarySerializer::Deserialize(const std::optional<Bytes>& value,
                                                         const std::type_info* type) {
    if (!type) throw std::invalid_argument("no parameter type to read");
    auto parameter = Parameters().Create(*type);
    if (!parameter || !LayoutOf(parameter->TypeName()).binaryStorable)
        throw std::invalid_argument(fmt::format("{} has no binary form", type->name()));
    if (!value) throw BinaryFormatError("the parameter bytes are absent");
    DepthGuard depth(depth_);
    // Declared ahead of the reader, which keeps a reference to the budget. It is filled only when
    // the serializer was given none: 100 input bytes then allow 100 * 16 + 65536 = 67136 bytes of
    // reading.
    std::optional<BinaryReadBudget> own;
    auto* budget = budget_;
    if (!budget) budget = &own.emplace(BinaryReadBudget::ForInput(value->size()));
    BinaryReader in(*value, *budget);
    // Nothing follows the top-level record that needs reading, so the returned length is ignored
    // and the reader is not moved on.
    ReadItems(in, *parameter);
    return parameter;
}

namespace binary_level {

// The level bytes are fully decoded before LoadLevel runs, so a damaged level record throws before
// its contents reach the controller. InitializeBeforeLoad has already run by then, and
// InitializeAfterLoad is skipped on any exception.
void Load(IGameController& controller, std::span<const std::uint8_t> bytes) {
    controller.InitializeBeforeLoad();
    // One budget for the level and every parameter inside it.
    auto budget = BinaryReadBudget::ForInput(bytes.size());
    // The serializer gets a pointer to the local budget, so it must not be used after this
    // function returns.
    BinarySerializer serializer(controller.Initializer(), &budget);
    const auto level = DeserializeRecord<BinaryLevel>(bytes, budget);
    LevelConverter<BinarySerializer>(serializer).LoadLevel(level, controller);
    controller.InitializeAfterLoad();
}

// The converter fills a complete level record first and the bytes are made from that. Only reading
// draws on a budget, so the serializer is created without one.
Bytes Save(IGameController& controller) {
    BinarySerializer serializer(controller.Initializer());
    BinaryLevel level;
    LevelConverter<BinarySerializer>(serializer).Save(level, controller);
    return SerializeRecord(level);
}

}  // namespace binary_level

}  // namespace kestrova
