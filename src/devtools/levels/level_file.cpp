/*
 * Lays level JSON out for comparison line by line and writes it to disk. The text is parsed and
 * written again from the parsed value, so the spacing of the input has no effect on the result.
 * Saved boards and patched texts go through the same layout function; writing is a separate step
 * that takes its text as it is.
 */
#include "devtools/levels/level_file.h"

#include <fstream>
#include <system_error>

#include "host/core/json.h"
#include "kestrova/serializer/json_serializer.h"

namespace devtools {

namespace {

using host::json::Value;

// One value on one line, items apart by ", " and keys by ": ".
void WriteInline(const Value& value, std::string& out) {
    if (value.IsArray()) {
        out += '[';
        bool first = true;
        for (const auto& item : value.Items()) {
            if (!first) out += ", ";
            first = false;
            WriteInline(item, out);
        }
        out += ']';
    } else if (value.IsObject()) {
        out += '{';
        bool first = true;
        for (const auto& member : value.Members()) {
            if (!first) out += ", ";
            first = false;
            // The key goes through Dump as a string value to get its quotes and escapes.
            out += host::json::Dump(Value(member.key));
            out += ": ";
            WriteInline(member.value, out);
        }
        out += '}';
    } else {
        out += host::json::Dump(value);
    }
}

}  // namespace

std::string LevelFileLayout(std::string_view text) {
    const Value level = host::json::ParseOrThrow(text);
    // JSON that is no object has no members to spread over lines, so it stays on one.
    if (!level.IsObject()) {
        std::string out;
        WriteInline(level, out);
        return out + "\n";
    }
    // Members are indented by one space and tiles by two: {"a":1,"tiles":[5,6]} puts a on one
    // line, then 5 and 6 on a line each.
    std::string out = "{\n";
    bool first = true;
    for (const auto& member : level.Members()) {
        if (!first) out += ",\n";
        first = false;
        out += ' ';
        out += host::json::Dump(Value(member.key));
        out += ": ";
        // The tiles, one a line: the part of a level that a designer reads and compares.
        if (member.key == "tiles" && member.value.IsArray() && !member.value.Items().empty()) {
            out += "[\n";
            bool firstTile = true;
            for (const auto& tile : member.value.Items()) {
                if (!firstTile) out += ",\n";
                firstTile = false;
                out += "  ";
                WriteInline(tile, out);
            }
            out += "\n ]";
        } else {
            WriteInline(member.value, out);
        }
    }
    out += "\n}\n";
    return out;
}

std::string LevelFileText(kestrova::IEditGameController& level) {
    return LevelFileLayout(kestrova::json_level::Save(level));
}

bool WriteLevelFile(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    const auto partial = std::filesystem::path(file.string() + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) return false;
    }
    // The block above closes the stream first, since some platforms refuse to rename an open file.
    // The partial file lies in the same folder, so the rename need not cross file systems.
    std::filesystem::rename(partial, file, error);
    return !error;
}

}  // namespace devtools
