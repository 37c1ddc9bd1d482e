#pragma once
// The editor's own file browser: the folders and level files of one folder, a row each; a folder
// row goes into it, a level file row picks that level, "Use folder" picks the folder shown and
// "Up" goes to the folder above. It walks only inside the folders the editor may use (the data
// sets' level folders and the folder open when it was shown), so neither a typed path nor a link
// leads it elsewhere.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devtools/editor/editor_popups.h"
#include "host/core/signal.h"

namespace host::text {
class Label;
}

namespace devtools {

class FileBrowser {
  public:
    struct Entry {
        std::string name;
        bool folder = false;
        bool operator==(const Entry&) const = default;
    };
    // Sub-folders first, then level files ("<n>.json"), each in their natural order (2 before
    // 10); hidden entries are left out. Empty for a folder that cannot be read.
    static std::vector<Entry> List(const std::filesystem::path& folder);
    // Whether `path` is one of `roots` or lies below one, links and ".." resolved.
    static bool Inside(const std::filesystem::path& path, const std::vector<std::filesystem::path>& roots);
    // The folders the editor may use: the data sets' level folders and the open folder.
    static std::vector<std::filesystem::path> Roots();
};

// What the browser hands back: the folder picked and, for a level file, its number.
using FilePicked = std::function<void(std::string folder, std::optional<int> level)>;

class FileBrowserPopup : public host::Component,
                         public ILevelEditorPopup,
                         public foundation::IEscapeListener {
  public:
    static constexpr const char* kPrefab = "editor/file_browser_popup";
    static constexpr const char* kRowPrefab = "editor/file_browser_row";

    host::Handle<host::Node> popupTfm;
    host::Handle<host::text::Label> pathText;
    host::Handle<host::Node> listRoot;

    // Opens the browser on `folder` (the first root when it lies outside them all).
    static FileBrowserPopup* Show(const std::string& folder, FilePicked picked);
    void Open(std::filesystem::path folder);
    const std::filesystem::path& Folder() const noexcept { return folder_; }
    const std::vector<FileBrowser::Entry>& Entries() const noexcept { return entries_; }

    void OnClickEntry(std::size_t index);
    void OnClickUp();
    void OnClickUseFolder();

    host::Node* GetPopupTransform() override { return popupTfm.Get(); }
    host::Node* GetRootTransform() override { return HasNode() ? &GetNode() : nullptr; }
    void ClosePopup() override;
    void OnEscape() override { ClosePopup(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void Pick(std::optional<int> level);
    std::vector<std::filesystem::path> roots_;
    std::filesystem::path folder_;
    std::vector<FileBrowser::Entry> entries_;
    FilePicked picked_;
    host::Subscriptions rowClicks_;
    std::optional<std::filesystem::path> pending_;
};

void RegisterFileBrowserComponents(host::prefab::Registry& registry);

}  // namespace devtools
