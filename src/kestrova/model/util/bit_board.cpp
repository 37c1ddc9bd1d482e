/*
 * Stores the layers in one flat vector, each as a run of WordsPerLayer() consecutive words made
 * with the same type. Access by type goes through GetOffset, a linear search for the run's first
 * word, and WordIndex, which adds the cell's word and turns an unknown layer or an outlying cell
 * into -1. Move and ToString step over the vector run by run instead, so they rely on it holding
 * whole runs.
 */
#include "kestrova/model/util/bit_board.h"

#include <fmt/format.h>

#include <fstream>

namespace kestrova {

BitBoard::BitBoard(int width, int height, int capacity) : width_(width), height_(height) {
    if (capacity > 0) field_.reserve(static_cast<std::size_t>(capacity));
}

void BitBoard::CreateField(int type) {
    field_.insert(field_.end(), static_cast<std::size_t>(WordsPerLayer()), BitField(type));
}

int BitBoard::GetOffset(int type) const {
    for (std::size_t i = 0; i < field_.size(); ++i)
        if (field_[i].type == type) return static_cast<int>(i);
    return -1;
}

int BitBoard::WordIndex(int type, int index) const {
    const int offset = GetOffset(type);
    // Division truncates toward zero, so -5 / 32 is 0 and negative indexes need their own test. On
    // a 9 by 9 board a layer has 81 / 32 + 1 = 3 words: index 40 lands in word 1, and 96 is the
    // first index refused.
    if (offset < 0 || index < 0 || index / CHUNK_SIZE >= WordsPerLayer()) return -1;
    return offset + index / CHUNK_SIZE;
}

bool BitBoard::IsSet(int type, int index) const {
    const int word = WordIndex(type, index);
    return word >= 0 && field_[static_cast<std::size_t>(word)].IsSet(index);
}

void BitBoard::SetBits(int type, int index) {
    const int word = WordIndex(type, index);
    if (word >= 0) field_[static_cast<std::size_t>(word)].SetBits(index);
}

void BitBoard::UnsetBits(int type, int index) {
    const int word = WordIndex(type, index);
    if (word >= 0) field_[static_cast<std::size_t>(word)].UnsetBits(index);
}

void BitBoard::ClearAllFields() {
    // Only the bits go; the types stay, so GetOffset still finds each layer.
    for (auto& word : field_)
        word.value = 0;
}

void BitBoard::Move(int fromIndex, int toIndex) {
    const int words = WordsPerLayer();
    if (fromIndex < 0 || toIndex < 0 || fromIndex / CHUNK_SIZE >= words || toIndex / CHUNK_SIZE >= words)
        return;
    for (std::size_t layer = 0; layer + static_cast<std::size_t>(words) <= field_.size();
         layer += static_cast<std::size_t>(words)) {
        BitField& from = field_[layer + static_cast<std::size_t>(fromIndex / CHUNK_SIZE)];
        if (!from.IsSet(fromIndex)) continue;
        // Clearing before setting keeps the bit when fromIndex equals toIndex.
        from.UnsetBits(fromIndex);
        field_[layer + static_cast<std::size_t>(toIndex / CHUNK_SIZE)].SetBits(toIndex);
    }
}

void BitBoard::Dispose() {
    field_.clear();
    field_.shrink_to_fit();
}

std::string BitBoard::ToString(const BitBoard& source, const std::string& saveFilePath) {
    std::string text;
    const auto words = static_cast<std::size_t>(source.WordsPerLayer());
    for (std::size_t layer = 0; layer + words <= source.field_.size(); layer += words) {
        std::string rows;
        for (int row = source.height_ - 1; row >= 0; --row) {
            if (!rows.empty()) rows += '\n';
            for (int column = 0; column < source.width_; ++column) {
                const int index = source.ToIndex(column, row);
                rows += source.field_[layer + static_cast<std::size_t>(index / CHUNK_SIZE)].IsSet(index)
                            ? '1'
                            : '0';
            }
        }
        text += fmt::format("type == {}\n{}\n\n", source.field_[layer].type, rows);
    }
    if (!saveFilePath.empty()) {
        std::ofstream file(saveFilePath, std::ios::app);
        file << text << '\n';
    }
    return text;
}

}  // namespace kestrova
