/*
 * Builds a throwaway directory tree for each test and checks how host::Resources maps
 * extensionless paths to files below its root. SetUp fills root and puts one file beside it, so a
 * lookup that escaped would have something to find. TearDown deletes the whole tree.
 */
#include "host/core/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class ResourcesTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "content-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so pattern must be writable and is copied
        // to folder only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        root = folder / "content";
        Write(root / "Kestrova/Configuration.json", "\xEF\xBB\xBF{\"a\":1}");
        Write(root / "Kestrova/Configuration.txt", "shadowed by the .json");
        // The explicit length of 3 is needed because the leading zero byte would otherwise end the
        // string at once.
        Write(root / "Levels/level_001.bytes", std::string("\x00\x01\xFF", 3));
        Write(root / "Notes.txt", "plain");
        Write(folder / "secret.txt", "outside the root");
        fs::create_directories(root / "Folder.json");  // a folder is not a resource
    }
    void TearDown() override { fs::remove_all(folder); }

    static void Write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path folder;
    fs::path root;
};

TEST_F(ResourcesTest, FindsFilesByPathWithoutExtension) {
    host::Resources resources(root);
    EXPECT_EQ(resources.Find("Kestrova/Configuration"), root / "Kestrova/Configuration.json");
    EXPECT_EQ(resources.LoadText("Kestrova/Configuration"), "{\"a\":1}");  // byte order mark dropped
    EXPECT_EQ(resources.LoadText("Notes"), "plain");
    EXPECT_EQ(resources.LoadBytes("Levels/level_001"), (std::vector<std::uint8_t>{0x00, 0x01, 0xFF}));
    // Three mark bytes plus the seven of {"a":1} make 10.
    EXPECT_EQ(resources.LoadBytes("Kestrova/Configuration")->size(), 10u);  // bytes are left as they are
}

TEST_F(ResourcesTest, PathsThatMissOrLeaveTheRootFindNothing) {
    host::Resources resources(root);
    // With an extension added, ../secret would reach secret.txt and ./Notes would reach Notes.txt,
    // so these must miss because of their form, not for want of a file.
    const char* paths[] = {
        "Missing",
        "Kestrova",
        "Folder",
        "",
        "Notes.txt",
        "../secret",
        "Kestrova/../../secret",
        "/etc/passwd",
        "Kestrova//Configuration",
        "./Notes",
        "Kestrova\\Configuration",
    };
    for (const char* path : paths) {
        EXPECT_FALSE(resources.Find(path)) << path;
        EXPECT_FALSE(resources.LoadText(path)) << path;
    }
}

TEST_F(ResourcesTest, TheRootCanBeMoved) {
    host::Resources resources(folder);
    EXPECT_FALSE(resources.Exists("Notes"));
    EXPECT_TRUE(resources.Exists("content/Notes"));
    // The same object must now answer from the new root, without the content/ prefix.
    resources.SetRoot(root);
    EXPECT_TRUE(resources.Exists("Notes"));
    EXPECT_EQ(host::Resources::DefaultRoot().filename(), "content");
}

}  // namespace
