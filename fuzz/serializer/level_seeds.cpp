// Writes a starting corpus for the level fuzz targets: a few real levels in both forms, into
// <folder>/binary and <folder>/json.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/serializer/level_fixture.h"

// Saves three sized sample levels and one level of every kind, giving both forms of a level the
// same file name. Any argument count but one prints the usage and returns 2 before the disk is
// touched. The folders are made before the first write, since an output file stream creates no
// missing folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: level_seeds <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder / "binary");
    std::filesystem::create_directories(folder / "json");
    test::LevelWorld world;
    const auto write = [&](const std::string& name, kestrova::IGameController& level) {
        const auto bytes = kestrova::binary_level::Save(level);
        std::ofstream(folder / "binary" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(folder / "json" / name) << kestrova::json_level::Save(level);
    };
    // The pair {3, 2} becomes SampleLevel(3, 2), saved as "3x2" in each subfolder.
    const int sizes[][2] = {{1, 1}, {3, 2}, {9, 9}};
    for (const auto& size : sizes)
        write(std::to_string(size[0]) + "x" + std::to_string(size[1]), *world.SampleLevel(size[0], size[1]));
    write("every_kind", *world.EveryKindLevel());
    return 0;
}
