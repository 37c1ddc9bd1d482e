// The editor's file browser: what a folder lists, how far it may walk, and picking a folder or a
// level by pointer from the overview panel's "Folder" button.

#include "devtools/editor/file_browser.h"

#include <fstream>

#include "devtools/editor/editor_fixture.h"

namespace editor_test {
namespace {

// Makes the parent folders first, as opening the stream would not. Every file gets the same
// content, so the listing test can tell files apart by name alone.
void Touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{}";
}

TEST(EditorFileBrowser, ListsFoldersThenLevelFilesInTheirNaturalOrder) {
    test::TempFolder folder{"browser-list"};
    // Compared as text, "10.json" would come before "2.json"; the expected list puts it last, by
    // number. The text file, the hidden file and x.json, whose name is no number, are left out.
    for (const char* name : {"10.json", "2.json", "1.json", "notes.txt", ".hidden.json", "x.json"})
        Touch(folder / name);
    std::filesystem::create_directories(folder / "B");
    std::filesystem::create_directories(folder / "A");
    // A folder whose name starts with a dot is left out as well, while A and B are listed ahead of
    // the files.
    std::filesystem::create_directories(folder / ".git");
    using Entry = devtools::FileBrowser::Entry;
    EXPECT_EQ(devtools::FileBrowser::List(folder.Path()),
              (std::vector<Entry>{
                  {"A", true}, {"B", true}, {"1.json", false}, {"2.json", false}, {"10.json", false}}));
    // A folder that does not exist gives an empty list instead of an error.
    EXPECT_TRUE(devtools::FileBrowser::List(folder / "missing").empty());
}

TEST(EditorFileBrowser, StaysInsideItsRootsWhateverThePathSays) {
    test::TempFolder folder{"browser-roots"};
    std::filesystem::create_directories(folder / "levels" / "MASTER");
    std::filesystem::create_directories(folder / "other");
    // The link's own path lies under the root but its target does not, so Inside has to follow
    // links to refuse it.
    std::filesystem::create_directory_symlink(folder / "other", folder / "levels" / "away");
    const std::vector<std::filesystem::path> roots{folder / "levels"};
    struct Case {
        std::filesystem::path path;
        bool inside;
    };
    // Paths are judged by where they end up: MASTER/../MASTER comes back inside, while
    // MASTER/../../other climbs out. "levelsmore" begins with the root's text yet is a different
    // folder, so comparing the strings by prefix would wrongly accept it.
    for (const Case& each : std::vector<Case>{
             {folder / "levels", true},
             {folder / "levels" / "MASTER", true},
             {folder / "levels" / "MASTER" / ".." / "MASTER", true},
             {folder / "levels" / "..", false},
             {folder / "levels" / "MASTER" / ".." / ".." / "other", false},
             {folder / "levels" / "away", false},  // a link that leads out
             {folder / "levelsmore", false},
             {"/", false},
         })
        EXPECT_EQ(devtools::FileBrowser::Inside(each.path, roots), each.inside) << each.path;
}

TEST_F(EditorFixture, TheFolderButtonBrowsesToALevelAndOpensIt) {
    // The open folder holds level 1 and a sub-folder with level 7 in it.
    std::filesystem::create_directories(levels / "more");
    // Level 7 is 7 tiles wide and the level open at the start is 9, so the width alone shows later
    // which of them is open.
    std::filesystem::copy_file(std::filesystem::path(GF_SOURCE_DIR) / "content/levels/7.json",
                               levels / "more" / "7.json");
    ASSERT_TRUE(OpenEditor());
    ASSERT_EQ(Level()->Width(), 9);
    ASSERT_TRUE(TapBar("Browse"));
    auto* browser =
        dynamic_cast<devtools::FileBrowserPopup*>(devtools::PopupUtility::Instance().CurrentPopup());
    ASSERT_NE(browser, nullptr);
    // Both sides are compared in resolved form, because the scratch folder's path may itself run
    // through a link.
    EXPECT_EQ(browser->Folder(), std::filesystem::weakly_canonical(levels.Path()));
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        EXPECT_TRUE(driver.Screenshot((std::filesystem::path(out) / "editor_file_browser.png").string()));

    // The open folder is as far up as it goes.
    ASSERT_TRUE(TapBar("Up"));
    EXPECT_EQ(browser->Folder(), std::filesystem::weakly_canonical(levels.Path()));
    ASSERT_TRUE(TapBar("more"));
    EXPECT_EQ(browser->Folder(), std::filesystem::weakly_canonical(levels / "more"));
    // Picking a file does three things, checked in turn below: it closes the popup, moves the save
    // path to the file's folder and opens the level with that number.
    ASSERT_TRUE(TapBar("7.json"));
    EXPECT_EQ(devtools::PopupUtility::Instance().CurrentPopup(), nullptr);
    driver.Frames(3);
    EXPECT_EQ(devtools::EditInspector::SavePath(),
              std::filesystem::weakly_canonical(levels / "more").string());
    EXPECT_EQ(Inspector()->LevelIndex(), 7);
    EXPECT_EQ(Level()->Width(), 7) << "level 7 of the folder picked is open";

    // The back key puts the browser away and changes nothing.
    ASSERT_TRUE(TapBar("Browse"));
    ASSERT_NE(devtools::PopupUtility::Instance().CurrentPopup(), nullptr);
    driver.PressKey(KeyCode::Escape);
    EXPECT_EQ(devtools::PopupUtility::Instance().CurrentPopup(), nullptr);
    EXPECT_EQ(Inspector()->LevelIndex(), 7);
    ExpectNoErrors();
}

}  // namespace
}  // namespace editor_test
