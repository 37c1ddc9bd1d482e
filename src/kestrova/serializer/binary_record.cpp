/*
 * Writes and reads the variable-length items of the little-endian record format, together with the
 * length patching and cursor moves that frame a record. On the writing side, data is appended to
 * one growing buffer, and a size passes through CheckCount before it becomes a 32-bit prefix. On
 * the reading side, bytes are obtained through Take, which checks the bounds, charges the shared
 * budget and advances the position. Array readers validate the prefix first, then take the
 * payload, and only then build a container.
 */
#include "kestrova/serializer/binary_record.h"

#include <fmt/format.h>

#include <limits>

#include "kestrova/serializer/utf8.h"

namespace kestrova {

namespace {

// Prefixes are signed and -1 means absent, so a size of 2147483648 would turn negative when cast.
void CheckCount(std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw BinaryFormatError(fmt::format("{} elements do not fit a 32-bit count", count));
}

}  // namespace

void BinaryWriter::String(const std::optional<std::string>& value) {
    if (!value) {
        Int(-1);
        return;
    }
    // The prefix must count the bytes of the converted text, so the conversion comes before the
    // size is taken.
    const auto text = ValidUtf8(*value);
    CheckCount(text.size());
    Int(static_cast<std::int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void BinaryWriter::ByteArray(const std::optional<Bytes>& value) {
    if (!value) {
        Int(-1);
        return;
    }
    CheckCount(value->size());
    Int(static_cast<std::int32_t>(value->size()));
    bytes_.insert(bytes_.end(), value->begin(), value->end());
}

void BinaryWriter::IntArray(const std::optional<std::vector<std::int32_t>>& value) {
    if (!value) {
        Int(-1);
        return;
    }
    CheckCount(value->size());
    Int(static_cast<std::int32_t>(value->size()));
    const auto at = bytes_.size();
    bytes_.resize(at + value->size() * 4);
    // Fetched after the resize, which may move the buffer.
    auto* p = bytes_.data() + at;
    for (const auto element : *value) {
        const auto raw = static_cast<std::uint32_t>(element);
        p[0] = static_cast<std::uint8_t>(raw);
        p[1] = static_cast<std::uint8_t>(raw >> 8);
        p[2] = static_cast<std::uint8_t>(raw >> 16);
        p[3] = static_cast<std::uint8_t>(raw >> 24);
        p += 4;
    }
}

void BinaryWriter::BoolArray(const std::optional<std::vector<bool>>& value) {
    if (!value) {
        Int(-1);
        return;
    }
    CheckCount(value->size());
    Int(static_cast<std::int32_t>(value->size()));
    for (const bool element : *value)
        bytes_.push_back(element ? 1 : 0);
}

void BinaryWriter::Count(std::size_t count) {
    CheckCount(count);
    Int(static_cast<std::int32_t>(count));
}

// Needs the offset that BeginRecord returned; an offset stays valid while the buffer grows, where
// a pointer would not. A record holding one int32 gets length 8, stored as 08 00 00 00.
void BinaryWriter::EndRecord(std::size_t start) {
    const auto length = bytes_.size() - start;
    CheckCount(length);
    const auto raw = static_cast<std::uint32_t>(length);
    bytes_[start] = static_cast<std::uint8_t>(raw);
    bytes_[start + 1] = static_cast<std::uint8_t>(raw >> 8);
    bytes_[start + 2] = static_cast<std::uint8_t>(raw >> 16);
    bytes_[start + 3] = static_cast<std::uint8_t>(raw >> 24);
}

const std::uint8_t* BinaryReader::Take(std::int64_t count) {
    // Subtracting avoids overflow in pos_ + count. After MoveTo has gone past the end the
    // difference is negative, so even a zero-byte take fails.
    if (pos_ < 0 || count < 0 || count > Size() - pos_) {
        throw BinaryFormatError(
            fmt::format("binary data ends early: {} bytes needed at offset {} of {}", count, pos_, Size()));
    }
    budget_.Take(static_cast<std::uint64_t>(count));
    const auto* p = bytes_.data() + pos_;
    pos_ += count;
    return p;
}

// A negative length moves backwards: start 100 with length -40 gives 60. Bytes read again from
// there are charged to the budget again.
void BinaryReader::MoveTo(std::int64_t start, std::int64_t length) {
    const auto target = start + length;
    if (target < 0) {
        throw BinaryFormatError(
            fmt::format("binary data is damaged: a record at offset {} has length {}", start, length));
    }
    pos_ = target;
}

std::int64_t BinaryReader::ArrayCount(std::int64_t elementSize) {
    const std::int64_t count = Int();
    if (count < -1) throw BinaryFormatError(fmt::format("binary data is damaged: array count {}", count));
    // The product is computed in 64 bits. With 4-byte elements, 16777216 of them just pass and one
    // more is refused; -1 passes as absent.
    if (count * elementSize > kMaxArrayBytes) {
        throw BinaryFormatError(
            fmt::format("binary data refused: an array of {} bytes", count * elementSize));
    }
    return count;
}

std::optional<std::string> BinaryReader::String() {
    const auto count = ArrayCount(1);
    if (count < 0) return std::nullopt;
    const auto* p = Take(count);
    return ValidUtf8(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(count)));
}

std::optional<Bytes> BinaryReader::ByteArray() {
    const auto count = ArrayCount(1);
    if (count < 0) return std::nullopt;
    const auto* p = Take(count);
    return Bytes(p, p + count);
}

std::optional<std::vector<std::int32_t>> BinaryReader::IntArray() {
    const auto count = ArrayCount(4);
    if (count < 0) return std::nullopt;
    // Taking the bytes before sizing the vector means a false count fails without a large
    // allocation.
    const auto* p = Take(count * 4);
    std::vector<std::int32_t> values(static_cast<std::size_t>(count));
    for (auto& value : values) {
        value = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        p += 4;
    }
    return values;
}

std::optional<std::vector<bool>> BinaryReader::BoolArray() {
    const auto count = ArrayCount(1);
    if (count < 0) return std::nullopt;
    const auto* p = Take(count);
    std::vector<bool> values(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = p[i] != 0;
    return values;
}

std::size_t BinaryReader::Count() {
    const std::int64_t count = Int();
    if (count <= 0) return 0;
    // Left() no longer includes the prefix just read. With 40 bytes left, 10 records pass and 11
    // are refused, which bounds what callers reserve.
    if (count > Left() / 4) {
        throw BinaryFormatError(
            fmt::format("binary data is damaged: a list of {} records in {} bytes", count, Left()));
    }
    return static_cast<std::size_t>(count);
}

}  // namespace kestrova
