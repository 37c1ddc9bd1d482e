#pragma once
// A packed copy of the board for the parallel match search: per layer (a colour), one bit per
// cell. Cells are numbered column + row * width, rows counting upwards as on the board. Each
// layer takes Length / 32 + 1 words, layers in the order they were made.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

struct BitField {
    std::int32_t type = 0;    // the layer this word belongs to
    std::uint32_t value = 0;  // bit i is the word's first cell + i

    BitField() = default;
    explicit BitField(std::int32_t layerType) : type(layerType) {}
    void SetBits(int index) { value |= Bit(index); }
    void UnsetBits(int index) { value &= ~Bit(index); }
    bool IsSet(int index) const { return (value & Bit(index)) != 0; }

  private:
    static std::uint32_t Bit(int index) { return std::uint32_t{1} << (static_cast<unsigned>(index) % 32u); }
};

class BitBoard {
  public:
    static constexpr int CHUNK_SIZE = 32;

    BitBoard() = default;
    // `capacity` words are reserved up front, so that filling the layers does not reallocate.
    BitBoard(int width, int height, int capacity);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Length() const { return width_ * height_; }
    int FieldLength() const { return static_cast<int>(field_.size()); }
    int WordsPerLayer() const { return Length() / CHUNK_SIZE + 1; }

    // Appends an all-clear layer. A second layer of a type already present is never found.
    void CreateField(int type);
    bool HasField(int type) const { return GetOffset(type) >= 0; }
    // The position of the layer's first word, or -1.
    int GetOffset(int type) const;

    // A missing layer, or a cell outside the layer's block, reads false and is not written.
    bool IsSet(int type, int index) const;
    void SetBits(int type, int index);
    void UnsetBits(int type, int index);
    void ClearAllFields();

    BitField& GetField(int index) { return field_.at(static_cast<std::size_t>(index)); }
    void SetField(int index, BitField word) { field_.at(static_cast<std::size_t>(index)) = word; }

    int ToIndex(int column, int row) const { return column + row * width_; }
    std::pair<int, int> ToCoordinate(int index) const { return {index % width_, index / width_}; }

    // In every layer where fromIndex is set: clears it and sets toIndex.
    void Move(int fromIndex, int toIndex);
    void Dispose();

    // A picture of every layer, top row first; appended as a line to saveFilePath when given.
    static std::string ToString(const BitBoard& source, const std::string& saveFilePath = {});

  private:
    // The position of the word holding the layer's cell, or -1.
    int WordIndex(int type, int index) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<BitField> field_;
};

}  // namespace kestrova
