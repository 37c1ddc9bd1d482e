// The game's words, held to its glossary (content/glossary.json): every text a screen can show
// (the prefabs' labels, the data tables, the titles drawn into the art and the code's string
// literals) writes each word in its one form, and every button's label starts with a capital.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/json.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = GF_SOURCE_DIR;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Text {
    std::string file;  // relative to the source folder
    std::string text;
};

std::string DecodeXml(std::string text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&#10;", "\n"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string_view(entity).size(), plain);
    return text;
}

void Collect(std::vector<Text>& out, const fs::path& root, const std::vector<std::string>& extensions,
             const std::regex& pattern, bool skipLogLines = false) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / root)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) continue;
        const std::string file = fs::relative(entry.path(), kSource).string();
        std::istringstream lines(Read(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            // What only a developer reads: comments, and the lines a log or an assertion writes.
            const auto code = line.find_first_not_of(' ');
            if (skipLogLines &&
                (code == std::string::npos || line.compare(code, 2, "//") == 0 ||
                 std::regex_search(line, std::regex(R"(Log|Debugger::|Assert|Trace\(|Verbose\()"))))
                continue;
            for (std::sregex_iterator match(line.begin(), line.end(), pattern), end; match != end; ++match)
                out.push_back({file, DecodeXml((*match)[1].str())});
        }
    }
}

// Every text a screen can show, with the file it comes from.
const std::vector<Text>& ShownTexts() {
    static const std::vector<Text> texts = [] {
        std::vector<Text> all;
        Collect(all, "content/prefabs", {".xml"}, std::regex(R"((?:^|\s)(?:[\w.]*\.)?text="([^"]*)\")"));
        Collect(all, "content/data", {".json"}, std::regex(R"re(:\s*"((?:[^"\\]|\\.)*)")re"));
        Collect(all, "content/art", {".svg"}, std::regex(R"(<text[^>]*>([^<]*)</text>)"));
        for (const char* code : {"src/game", "src/ui", "src/devtools"})
            Collect(all, code, {".cpp", ".h"}, std::regex(R"re("((?:[^"\\]|\\.)*)")re"), true);
        return all;
    }();
    return texts;
}

// `word` stands in `text` as a word of its own, not inside a longer one.
bool HasWord(const std::string& text, const std::string& word) {
    const auto isWordCharacter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]);
        const std::size_t after = at + word.size();
        if (startsWord && (after == text.size() || !isWordCharacter(text[after]))) return true;
    }
    return false;
}

host::json::Value Glossary() {
    return host::json::ParseOrThrow(Read(kSource / "content/glossary.json"));
}

TEST(Glossary, ReadsAndCoversTheTexts) {
    const host::json::Value glossary = Glossary();
    ASSERT_FALSE(glossary["words"].Items().empty());
    for (const auto& word : glossary["words"].Items()) {
        EXPECT_FALSE(word["use"].AsString().empty());
        EXPECT_FALSE(word["not"].Items().empty()) << word["use"].AsString();
    }
    // The reading finds texts of each kind, so a rule below cannot pass for finding none.
    for (const char* from : {"content/prefabs/", "content/data/", "content/art/", "src/game/"})
        EXPECT_TRUE(std::any_of(ShownTexts().begin(), ShownTexts().end(),
                                [&](const Text& text) { return text.file.starts_with(from); }))
            << "no texts read from " << from;
    EXPECT_TRUE(HasWord("the Fire Ball!", "Fire Ball"));
    EXPECT_FALSE(HasWord("BoosterFireball", "Fireball"));
    EXPECT_FALSE(HasWord("seasonpass_thunderbolt", "thunderbolt"));
}

TEST(Glossary, EveryTextWritesEachWordInItsOneForm) {
    const host::json::Value glossary = Glossary();
    for (const auto& word : glossary["words"].Items()) {
        const std::string use = word["use"].AsString();
        std::vector<std::string> within;
        for (const auto& feature : word["within"].Items())
            within.push_back(feature.AsString());
        for (const Text& text : ShownTexts()) {
            if (!within.empty() &&
                std::none_of(within.begin(), within.end(), [&](const std::string& feature) {
                    return text.file.find(feature) != std::string::npos;
                }))
                continue;
            for (const auto& wrong : word["not"].Items())
                EXPECT_FALSE(HasWord(text.text, wrong.AsString()))
                    << text.file << ": \"" << text.text << "\" says " << wrong.AsString() << " for " << use;
        }
    }
}

TEST(Glossary, EveryButtonLabelStartsWithACapital) {
    // The buttons of the widget kit, given their label where a prefab includes them.
    const std::regex button(R"(<include prefab="widgets/button_[^"]*"[^>]*?Label\.text="([^"]*)\")");
    int seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "content/prefabs")) {
        if (entry.path().extension() != ".xml") continue;
        // An include's attributes may run over several lines.
        std::string prefab = Read(entry.path());
        std::replace(prefab.begin(), prefab.end(), '\n', ' ');
        for (std::sregex_iterator match(prefab.begin(), prefab.end(), button), end; match != end; ++match) {
            const std::string label = DecodeXml((*match)[1].str());
            ++seen;
            const auto first = std::find_if(label.begin(), label.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c));
            });
            if (first != label.end())
                EXPECT_TRUE(std::isupper(static_cast<unsigned char>(*first)))
                    << fs::relative(entry.path(), kSource).string() << ": \"" << label << "\"";
        }
    }
    EXPECT_GT(seen, 20);
}

}  // namespace
