#pragma once
// The binary level form: the level files that ship with the game. A file is one level record
// (level_records.h) and nothing before or after it; each entity, mission and setting holds its
// parameter as the bytes of one parameter record, laid out by its Fields (parameter_layouts.h).

#include <memory>
#include <optional>
#include <span>
#include <typeinfo>

#include "kestrova/contracts/fwd.h"
#include "kestrova/serializer/binary_record.h"

namespace kestrova {

class Parameter;
class Record;

// Parameters hold entities, whose parameters hold entities: deeper than this is unreadable.
inline constexpr int kMaxParameterDepth = 32;

// The parameter serializer of the binary form, made for one load or save.
class BinarySerializer {
  public:
    using Carrier = Bytes;

    // `budget` is what every parameter read of the load draws on; none gives each read its own.
    explicit BinarySerializer(IGameInitializer& initializer, BinaryReadBudget* budget = nullptr)
        : initializer_(initializer), budget_(budget) {}

    IGameInitializer& Initializer() { return initializer_; }

    // The bytes of the parameter's record; throws for a record without a binary form.
    Bytes Serialize(const Parameter& value);
    // A new parameter of `type` read from `value`; throws when it cannot be read.
    std::unique_ptr<Parameter> Deserialize(const std::optional<Bytes>& value, const std::type_info* type);

    // One record in the layout of its kind, at the writer's or reader's position.
    void WriteParameterRecord(BinaryWriter& out, Record& record);
    void ReadParameterRecord(BinaryReader& in, Record& record);

  private:
    // Reads the items of the record at the reader's position; answers its stored length.
    std::int64_t ReadItems(BinaryReader& in, Record& record);

    IGameInitializer& initializer_;
    BinaryReadBudget* budget_;
    int depth_ = 0;
};

// Loads and saves whole levels in the binary form.
namespace binary_level {

// Fills the controller from the bytes of one level file: InitializeBeforeLoad, the level,
// InitializeAfterLoad. A file that does not decode fails with BinaryFormatError and leaves the
// controller as InitializeBeforeLoad made it.
void Load(IGameController& controller, std::span<const std::uint8_t> bytes);
Bytes Save(IGameController& controller);

}  // namespace binary_level

}  // namespace kestrova
