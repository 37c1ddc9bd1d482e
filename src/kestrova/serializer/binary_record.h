#pragma once
// The length-prefixed binary records that level files are made of.
//
// A record is an int32 total length (its own 4 bytes included) followed by its items in
// declaration order, little-endian, with no tags, names, padding or version. Records grow only by
// appending items: a reader leaves the items that a shorter record lacks at zero and skips those
// of a longer one by moving on by the stored length. A record type lists its items once, in a
// free function `Fields(visitor, record)` that reading and writing share; the visitor is called
// as `v("name", member)` for each item.
//
// Item layouts: int32, float (binary32, bit for bit) and enumerations take 4 bytes; bool one byte
// (any non-zero byte reads as true). A string is an int32 byte count and the UTF-8 bytes, an array
// an int32 element count and the elements; both are -1 when absent. A list of records is an int32
// count and the records; an absent list is written as 0 and always reads back as a list.
//
// Reading is hardened against damaged and hostile bytes: every read stays inside the buffer and
// fails with BinaryFormatError, positions are checked in 64 bits, a list count above (bytes
// left / 4) is refused, arrays above 64 MiB are refused, and every read of one load draws on one
// budget, so that records whose lengths point back into bytes already read cannot multiply the
// work or the memory of a load.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrova {

using Bytes = std::vector<std::uint8_t>;

class BinaryFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class RecordForm { Binary, Json };

// What every read of one load may take: bytes read (a byte read twice counts twice). A well-formed
// file reads each byte once, so a multiple of its size is room enough.
class BinaryReadBudget {
  public:
    static constexpr std::uint64_t kFactor = 16;
    static constexpr std::uint64_t kSlack = 1 << 16;

    explicit BinaryReadBudget(std::uint64_t bytes) : left_(bytes) {}
    static BinaryReadBudget ForInput(std::size_t size) { return BinaryReadBudget(size * kFactor + kSlack); }

    void Take(std::uint64_t bytes) {
        if (bytes > left_)
            throw BinaryFormatError("binary data refused: it reads far more bytes than it holds");
        left_ -= bytes;
    }
    std::uint64_t Left() const { return left_; }

  private:
    std::uint64_t left_;
};

class BinaryWriter {
  public:
    Bytes& Buffer() { return bytes_; }
    Bytes Take() { return std::move(bytes_); }
    std::size_t Size() const { return bytes_.size(); }

    void Int(std::int32_t value) {
        const auto raw = static_cast<std::uint32_t>(value);
        const std::uint8_t le[4] = {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
                                    static_cast<std::uint8_t>(raw >> 16),
                                    static_cast<std::uint8_t>(raw >> 24)};
        bytes_.insert(bytes_.end(), le, le + 4);
    }
    void Bool(bool value) { bytes_.push_back(value ? 1 : 0); }
    void Float(float value) { Int(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value))); }
    void String(const std::optional<std::string>& value);
    void ByteArray(const std::optional<Bytes>& value);
    void IntArray(const std::optional<std::vector<std::int32_t>>& value);
    void BoolArray(const std::optional<std::vector<bool>>& value);
    // Count prefix of a list; an absent list is written as an empty one.
    void Count(std::size_t count);

    // A record reserves its length and patches it when its items are written: one forward pass.
    std::size_t BeginRecord() {
        const auto start = bytes_.size();
        Int(0);
        return start;
    }
    void EndRecord(std::size_t start);

  private:
    Bytes bytes_;
};

class BinaryReader {
  public:
    // Arrays whose elements take more than this are refused before anything is made for them.
    static constexpr std::int64_t kMaxArrayBytes = 64 * 1024 * 1024;

    BinaryReader(std::span<const std::uint8_t> bytes, BinaryReadBudget& budget)
        : bytes_(bytes), budget_(budget) {}

    std::int64_t Position() const { return pos_; }
    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Left() const { return pos_ < Size() ? Size() - pos_ : 0; }
    // Moves to start + length; a negative result is refused, one past the end fails at the next read.
    void MoveTo(std::int64_t start, std::int64_t length);

    std::int32_t Int() {
        const auto* p = Take(4);
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    }
    bool Bool() { return *Take(1) != 0; }
    float Float() { return std::bit_cast<float>(static_cast<std::uint32_t>(Int())); }
    std::optional<std::string> String();
    std::optional<Bytes> ByteArray();
    std::optional<std::vector<std::int32_t>> IntArray();
    std::optional<std::vector<bool>> BoolArray();
    // Count prefix of a list: 0 for a count of 0 or below; refused above (bytes left / 4), since
    // every element takes at least its 4-byte length.
    std::size_t Count();

    BinaryReadBudget& Budget() { return budget_; }

  private:
    const std::uint8_t* Take(std::int64_t count);
    // Element count of an array, -1 for absent; refuses counts below -1 and arrays over the cap.
    std::int64_t ArrayCount(std::int64_t elementSize);

    std::span<const std::uint8_t> bytes_;
    BinaryReadBudget& budget_;
    std::int64_t pos_ = 0;
};

// A type is a record when it has a Fields function.
struct FieldProbe {
    static constexpr RecordForm kForm = RecordForm::Binary;
    template <class T>
    void operator()(const char*, T&) {}
};
template <class T>
concept BinaryRecord = requires(T& record, FieldProbe& probe) { Fields(probe, record); };

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};

template <class T>
concept OptionalStored = IsOptional<T>::value && BinaryRecord<typename IsOptional<T>::Value>;
template <class T>
concept StoredList = IsVector<T>::value && BinaryRecord<typename IsVector<T>::Element>;
template <class T>
concept OptionalStoredList = IsOptional<T>::value && StoredList<typename IsOptional<T>::Value>;

template <BinaryRecord R>
void WriteRecord(BinaryWriter& out, const R& record);
template <BinaryRecord R>
void ReadRecord(BinaryReader& in, R& record);

namespace detail {

template <class T>
void WriteItem(BinaryWriter& out, const T& value) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        out.Int(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out.Bool(value);
    } else if constexpr (std::is_same_v<T, float>) {
        out.Float(value);
    } else if constexpr (std::is_enum_v<T>) {
        out.Int(static_cast<std::int32_t>(value));
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        out.String(value);
    } else if constexpr (std::is_same_v<T, std::optional<Bytes>>) {
        out.ByteArray(value);
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<std::int32_t>>>) {
        out.IntArray(value);
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<bool>>>) {
        out.BoolArray(value);
    } else if constexpr (BinaryRecord<T>) {
        WriteRecord(out, value);
    } else if constexpr (OptionalStored<T>) {
        if (!value) throw BinaryFormatError("an absent record cannot be written");
        WriteRecord(out, *value);
    } else if constexpr (StoredList<T>) {
        out.Count(value.size());
        for (const auto& element : value)
            WriteRecord(out, element);
    } else if constexpr (OptionalStoredList<T>) {
        if (!value) {
            out.Count(0);
        } else {
            WriteItem(out, *value);
        }
    } else {
        static_assert(sizeof(T) == 0, "no binary layout for this item type");
    }
}

template <class T>
void ReadItem(BinaryReader& in, T& value) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        value = in.Int();
    } else if constexpr (std::is_same_v<T, bool>) {
        value = in.Bool();
    } else if constexpr (std::is_same_v<T, float>) {
        value = in.Float();
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<T>(in.Int());
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        value = in.String();
    } else if constexpr (std::is_same_v<T, std::optional<Bytes>>) {
        value = in.ByteArray();
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<std::int32_t>>>) {
        value = in.IntArray();
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<bool>>>) {
        value = in.BoolArray();
    } else if constexpr (BinaryRecord<T>) {
        ReadRecord(in, value);
    } else if constexpr (OptionalStored<T>) {
        value.emplace();
        ReadRecord(in, *value);
    } else if constexpr (StoredList<T>) {
        value.clear();
        const auto count = in.Count();
        value.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            ReadRecord(in, value.emplace_back());
    } else if constexpr (OptionalStoredList<T>) {
        ReadItem(in, value.emplace());
    } else {
        static_assert(sizeof(T) == 0, "no binary layout for this item type");
    }
}

struct BinaryWriteFields {
    static constexpr RecordForm kForm = RecordForm::Binary;
    BinaryWriter& out;
    template <class T>
    void operator()(const char*, T& value) {
        WriteItem(out, static_cast<const T&>(value));
    }
};

struct BinaryReadFields {
    static constexpr RecordForm kForm = RecordForm::Binary;
    BinaryReader& in;
    std::int64_t start;
    std::int64_t length;
    template <class T>
    void operator()(const char*, T& value) {
        // The length is tested only before an item begins: an item that begins inside the record
        // is read whole.
        if (in.Position() - start < length) {
            ReadItem(in, value);
        } else {
            value = T{};
        }
    }
};

}  // namespace detail

template <BinaryRecord R>
void WriteRecord(BinaryWriter& out, const R& record) {
    const auto start = out.BeginRecord();
    detail::BinaryWriteFields fields{out};
    Fields(fields, const_cast<R&>(record));
    out.EndRecord(start);
}

// Reads the record at the reader's position and leaves the reader at its start plus its stored
// length, whatever its items took.
template <BinaryRecord R>
void ReadRecord(BinaryReader& in, R& record) {
    const auto start = in.Position();
    const std::int64_t length = in.Int();
    detail::BinaryReadFields fields{in, start, length};
    Fields(fields, record);
    in.MoveTo(start, length);
}

template <BinaryRecord R>
Bytes SerializeRecord(const R& record) {
    BinaryWriter out;
    WriteRecord(out, record);
    return out.Take();
}

// Reads one record from the start of `bytes`; what follows it is not looked at.
template <BinaryRecord R>
R DeserializeRecord(std::span<const std::uint8_t> bytes, BinaryReadBudget& budget) {
    BinaryReader in(bytes, budget);
    R record{};
    const auto start = in.Position();
    const std::int64_t length = in.Int();
    detail::BinaryReadFields fields{in, start, length};
    Fields(fields, record);
    return record;
}
template <BinaryRecord R>
R DeserializeRecord(std::span<const std::uint8_t> bytes) {
    auto budget = BinaryReadBudget::ForInput(bytes.size());
    return DeserializeRecord<R>(bytes, budget);
}

}  // namespace kestrova
