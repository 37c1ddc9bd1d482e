/*
 * Lists one folder at a time as clickable rows and hands the choice back through a callback. Show
 * fills the roots and the callback first, then Open checks the folder against those roots, reads
 * it and rebuilds the rows. A folder row only leaves a path in pending_, which Update later passes
 * to Open; a level row and "Use folder" both end in Pick, which closes the popup before it calls
 * back. The static FileBrowser functions read the disk and hold no state, so the popup's path,
 * entries and rows change together in Open alone.
 */
#include "devtools/editor/file_browser.h"

#include <algorithm>
#include <cctype>

#include "devtools/editor/edit_inspector.h"
#include "devtools/editor/edit_page.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "Editor";
constexpr float kRowHeight = 64;

// The number in a level file's name: "12.json" gives 12, while ".json", "a1.json" and
// "1234567.json" give nothing.
std::optional<int> LevelNumber(const std::string& name) {
    if (name.size() <= 5 || name.substr(name.size() - 5) != ".json") return std::nullopt;
    const std::string stem = name.substr(0, name.size() - 5);
    // At most six digits are let through, so std::stoi below cannot overflow or meet a sign.
    if (stem.empty() || stem.size() > 6 ||
        !std::all_of(stem.begin(), stem.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return std::stoi(stem);
}

// Links are followed as far as the path exists and the rest is only normalised, so a folder not
// yet made can still be compared. When that fails, the path is tidied as text.
std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path.lexically_normal() : resolved;
}

}  // namespace

std::vector<FileBrowser::Entry> FileBrowser::List(const std::filesystem::path& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    // The error_code forms do not throw: a folder that cannot be opened runs the loop zero times,
    // and a failed step ends it with the entries read so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code kind;
        if (it->is_directory(kind)) {
            entries.push_back({name, true});
        } else if (LevelNumber(name)) {
            entries.push_back({name, false});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const auto left = LevelNumber(a.name);
        const auto right = LevelNumber(b.name);
        // Level files compare by number, since as text "10.json" would come before "2.json".
        if (left && right) return *left < *right;
        return a.name < b.name;
    });
    return entries;
}

bool FileBrowser::Inside(const std::filesystem::path& path, const std::vector<std::filesystem::path>& roots) {
    const auto target = Resolved(path);
    for (const auto& root : roots) {
        const auto base = Resolved(root);
        // Compared part by part, not as a string prefix. Against the root /data/levels,
        // /data/levels/a gives "a" and the root itself gives ".", both inside; /data/levels2 gives
        // "../levels2" and is refused. An empty result means no relative path exists.
        const auto relative = target.lexically_relative(base);
        if (!relative.empty() && *relative.begin() != "..") return true;
    }
    return false;
}

std::vector<std::filesystem::path> FileBrowser::Roots() {
    std::vector<std::filesystem::path> roots{EditPage::LevelsRoot()};
    const std::string open = EditInspector::SavePath();
    // The levels root is in the list from the start, so it is never empty and Open can fall back
    // on its front.
    if (!open.empty() && !Inside(open, roots)) roots.emplace_back(open);
    return roots;
}

// --- the popup

FileBrowserPopup* FileBrowserPopup::Show(const std::string& folder, FilePicked picked) {
    auto* popup = PopupUtility::Instance().CreatePopup<FileBrowserPopup>(kPrefab);
    if (!popup) return nullptr;
    popup->roots_ = FileBrowser::Roots();
    popup->picked_ = std::move(picked);
    popup->Open(folder);
    return popup;
}

void FileBrowserPopup::Open(std::filesystem::path folder) {
    // Covers a popup on which Open is called without Show having filled the roots.
    if (roots_.empty()) roots_ = FileBrowser::Roots();
    if (!FileBrowser::Inside(folder, roots_)) {
        host::LogInfo(kCategory, "{} is not one of the editor's folders", folder.string());
        folder = roots_.front();
    }
    folder_ = Resolved(folder);
    entries_ = FileBrowser::List(folder_);
    if (auto* label = pathText.Get()) label->SetText(folder_.string());
    host::Node* list = listRoot.Get();
    if (!list) return;
    // The old rows' click connections go before the rows themselves.
    rowClicks_.Clear();
    while (list->ChildCount() > 0)
        list->Child(list->ChildCount() - 1)->DestroyImmediate();
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    // The click handlers hold this handle and an index, not a bare pointer, so a click that comes
    // after the popup is gone does nothing.
    host::Handle<FileBrowserPopup> self(this);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::vector<host::prefab::PrefabError> errors;
        auto row = library.Instantiate(kRowPrefab, list, &errors);
        if (!row) {
            host::LogError(kCategory, "{} does not load: {}", kRowPrefab,
                           errors.empty() ? "" : errors.front().ToString());
            return;
        }
        row->name = entries_[i].name;
        auto& rect = row->EnsureRect();
        rect.anchorMin = rect.anchorMax = {0.5f, 1};
        rect.pivot = {0.5f, 1};
        // Rows hang from the top edge and step down: row 3 sits at -192 with rows 64 high.
        rect.anchoredPosition = {0, -static_cast<float>(i) * kRowHeight};
        if (auto* text = row->GetComponentInChildren<host::text::Label>())
            text->SetText(entries_[i].folder ? entries_[i].name + "/" : entries_[i].name);
        if (auto* button = row->GetComponent<host::controls::Button>()) {
            rowClicks_ += button->onClick.Connect([self, i] {
                if (auto* popup = self.Get()) popup->OnClickEntry(i);
            });
        }
    }
    list->EnsureRect().sizeDelta.y = static_cast<float>(entries_.size()) * kRowHeight;
}

void FileBrowserPopup::OnClickEntry(std::size_t index) {
    if (index >= entries_.size()) return;
    // A copy, so the entry does not depend on entries_, which Open replaces.
    const auto entry = entries_[index];
    if (entry.folder) {
        // The rows are made again, the one clicked among them: once its click has returned.
        pending_ = folder_ / entry.name;
        return;
    }
    Pick(LevelNumber(entry.name));
}

void FileBrowserPopup::OnClickUp() {
    // At the file system's root, parent_path gives the same path back, hence the comparison with
    // folder_.
    const auto above = folder_.parent_path();
    // The top of each of the editor's folders is as far up as it goes.
    if (above.empty() || above == folder_ || !FileBrowser::Inside(above, roots_)) return;
    Open(above);
}

void FileBrowserPopup::OnClickUseFolder() {
    Pick(std::nullopt);
}

void FileBrowserPopup::Pick(std::optional<int> level) {
    // The callback and the folder are taken out first, because ClosePopup destroys the node this
    // component sits on. Nothing after that call may touch a member.
    auto picked = std::move(picked_);
    const std::string folder = folder_.string();
    ClosePopup();
    if (picked) picked(folder, level);
}

void FileBrowserPopup::Update() {
    if (!pending_) return;
    const auto folder = std::move(*pending_);
    // A moved-from optional still counts as filled; without the reset, each Update would open a
    // folder again.
    pending_.reset();
    Open(folder);
}

void FileBrowserPopup::OnEnable() {
    foundation::EscapeButtonHandler::Instance().PushListener(*this);
}

void FileBrowserPopup::OnDisable() {
    foundation::EscapeButtonHandler::Instance().RemoveListener(*this);
}

void FileBrowserPopup::ClosePopup() {
    // Reached from escape, the close button and Pick. The popup utility is told first, while the
    // popup still exists; the node is destroyed only if there is one that has not expired.
    PopupUtility::Instance().Forget(this);
    if (HasNode() && !IsExpired()) GetNode().Destroy();
}

void RegisterFileBrowserComponents(host::prefab::Registry& registry) {
    registry.Add<FileBrowserPopup>("FileBrowserPopup")
        .Reference<host::Node>("popupTfm", &FileBrowserPopup::popupTfm)
        .Reference<host::text::Label>("pathText", &FileBrowserPopup::pathText)
        .Reference<host::Node>("listRoot", &FileBrowserPopup::listRoot)
        .Action("OnClickUp", [](FileBrowserPopup& popup) { popup.OnClickUp(); })
        .Action("OnClickUseFolder", [](FileBrowserPopup& popup) { popup.OnClickUseFolder(); })
        .Action("OnClickClose", [](FileBrowserPopup& popup) { popup.ClosePopup(); });
}

}  // namespace devtools
