/*
 * Supplies popup instances by name, either built from prefabs or taken from the asset pool. Both
 * policies follow the same path: LoadPopup hands back the live instance recorded under the name,
 * or else makes one, checks that its root has a popup handler, leaves it inactive and records it.
 * DestroyPopup drops the record and gives the node up. So each policy records at most one instance
 * per name, and a load that fails records nothing, which lets the next request try again. Prefab
 * paths come from the popup name, with a folder that a feature can register beforehand.
 */
#include "ui/popup/memory_policy.h"

#include <cctype>

#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "ui/popup/popup_handler.h"

namespace ui {
namespace {

constexpr std::string_view kCategory = "PopupMemoryPolicy";

PopupHandler* HandlerOn(host::Node& node) {
    return node.GetComponent<PopupHandler>();
}

// Wraps a result that is already known, as the loads here do their work before returning. A null
// popup becomes an empty handle, which is how both policies report failure.
host::Task<host::Handle<PopupHandler>> Loaded(PopupHandler* popup) {
    return host::Task<host::Handle<PopupHandler>>::FromResult(host::Handle<PopupHandler>(popup));
}

// Popups kept in a feature's folder, by name; an app service so that a relaunch starts empty.
struct PopupFolders {
    std::map<std::string, std::string, std::less<>> folders;
};

}  // namespace

void SetPopupPrefabFolder(const std::string& popupName, std::string folder) {
    // The folder is given without a trailing slash, since PopupPrefabPath adds one. Registering a
    // name again replaces its folder, which affects only paths built afterwards.
    host::App::Get().Service<PopupFolders>().folders[popupName] = std::move(folder);
}

// Turns the popup name into a snake case path: "NoticePopup" gives "popups/notice_popup". A
// registered folder takes the place of "popups", not a spot below it.
std::string PopupPrefabPath(const std::string& popupName) {
    std::string path = "popups/";
    if (host::App::Exists()) {
        const auto& folders = host::App::Get().Service<PopupFolders>().folders;
        if (auto it = folders.find(popupName); it != folders.end()) path = it->second + "/";
    }
    for (std::size_t i = 0; i < popupName.size(); ++i) {
        // The cctype functions are undefined for negative values, which a plain char can hold,
        // hence the cast to unsigned char.
        const auto c = static_cast<unsigned char>(popupName[i]);
        if (std::isupper(c)) {
            const bool afterWord = i > 0 && popupName[i - 1] != '/';
            // A capital after a lower-case letter or a digit starts a new word: "Level2Popup"
            // gives "level2_popup".
            const bool prevLower = afterWord && (std::islower(static_cast<unsigned char>(popupName[i - 1])) ||
                                                 std::isdigit(static_cast<unsigned char>(popupName[i - 1])));
            // The last capital of a run belongs to the next word when a lower-case letter follows
            // it: in "HTTPErrorPopup" only the E qualifies within "HTTPE", giving
            // "http_error_popup".
            const bool endsAcronym =
                afterWord && std::isupper(static_cast<unsigned char>(popupName[i - 1])) &&
                i + 1 < popupName.size() && std::islower(static_cast<unsigned char>(popupName[i + 1]));
            if (prevLower || endsAcronym) path += '_';
            path += static_cast<char>(std::tolower(c));
        } else {
            path += static_cast<char>(c);
        }
    }
    return path;
}

// ---- PopupInstantiatePolicy

PopupInstantiatePolicy::PopupInstantiatePolicy(bool willUseExistingParent) {
    auto* scenes = host::SceneManager::Current();
    if (willUseExistingParent && scenes) {
        if (auto* existing = scenes->FindComponent<PopupParent>()) {
            // The scene's parent is only referred to, and owned_ stays empty. Once that node is
            // gone, Instantiate finds parent_ empty and refuses.
            parent_ = &existing->GetNode();
            return;
        }
        host::LogError(kCategory, "no PopupParent in the loaded scenes: popups get a parent of their own");
    }
    // A canvas over the screen that outlives scene changes; each popup sorts on its own canvas.
    host::Ref<host::Node> parent = host::Node::Create("Popup Parent");
    parent->EnsureRect();
    parent->AddComponent<host::render::Canvas>();
    if (scenes) scenes->KeepAcrossLoads(*parent);
    // Taken before the move below, which leaves the local Ref empty. parent_ only points at the
    // node; owned_ is what holds it for the policy.
    parent_ = parent.Get();
    owned_ = std::move(parent);
}

PopupInstantiatePolicy::~PopupInstantiatePolicy() = default;

host::Node* PopupInstantiatePolicy::Instantiate(const std::string& popupName) {
    if (!parent_) {
        host::LogError(kCategory, "the parent of the popups is gone: \"{}\" cannot be placed", popupName);
        return nullptr;
    }
    // Built under an inactive holder, so that no component of the copy wakes before the popup is
    // shown, then moved under the parent still inactive.
    host::Ref<host::Node> holder = host::Node::Create("Loading");
    holder->SetActive(false);
    std::vector<host::prefab::PrefabError> errors;
    const std::string path = PopupPrefabPath(popupName);
    host::Ref<host::Node> copy =
        host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(path, holder.Get(), &errors);
    if (!copy) {
        for (const auto& error : errors)
            host::LogError(kCategory, "{}", error.ToString());
        // The library may fail without giving a reason; this line keeps such a failure from
        // passing unlogged.
        if (errors.empty()) host::LogError(kCategory, "req.asset == null: {}", path);
        return nullptr;
    }
    if (!HandlerOn(*copy)) {
        host::LogError(kCategory, "{} is not a popup: its root has no popup handler", path);
        copy->DestroyImmediate();
        return nullptr;
    }
    // Must come before SetParent: the inactive holder is what has kept the copy asleep so far, and
    // moving it out with its own flag still set could wake its components.
    copy->SetActive(false);
    // The close button finds a popup by its name, so the node carries the name asked for and not
    // the prefab's.
    copy->name = popupName;
    copy->SetParent(parent_.Get(), false);
    return copy.Get();
}

host::Task<host::Handle<PopupHandler>> PopupInstantiatePolicy::LoadPopup(std::string popupName) {
    auto it = popupInstances_.find(popupName);
    if (it != popupInstances_.end()) {
        // A second request for the same name gets the same instance, not another copy.
        if (it->second) return Loaded(HandlerOn(*it->second));
        popupInstances_.erase(it);  // went with its scene
    }
    host::Node* copy = Instantiate(popupName);
    if (!copy) return Loaded(nullptr);
    popupInstances_.insert_or_assign(popupName, copy);
    return Loaded(HandlerOn(*copy));
}

bool PopupInstantiatePolicy::DestroyPopup(const std::string& popupName) {
    auto it = popupInstances_.find(popupName);
    if (it == popupInstances_.end()) return false;
    // The handle is moved out first because erasing the entry destroys the one in the map. The
    // result says whether there was a record, so it is true even when the node had already gone.
    host::Handle<host::Node> node = std::move(it->second);
    popupInstances_.erase(it);
    if (node) node->Destroy();
    return true;
}

// ---- PopupPoolPolicy

host::Task<host::Handle<PopupHandler>> PopupPoolPolicy::LoadPopup(std::string popupName) {
    auto it = popupInstances_.find(popupName);
    if (it != popupInstances_.end()) {
        if (it->second) return Loaded(HandlerOn(*it->second));
        popupInstances_.erase(it);
    }
    host::Lease<foundation::Recycler> item = foundation::Pool::GetItem(popupName);
    // Nothing is logged here when the pool has no item; the caller just gets an empty handle.
    if (!item) return Loaded(nullptr);
    host::Node& node = item->GetNode();
    PopupHandler* popup = HandlerOn(node);
    if (!popup) {
        host::LogError(kCategory, "pooled \"{}\" is not a popup: its root has no popup handler", popupName);
        // The item is given up before returning, as it was never recorded and DestroyPopup could
        // not find it later.
        foundation::Pool::AbandonImmediate(node);
        return Loaded(nullptr);
    }
    // The pool hands its objects out active, and the manager refuses to show an active popup.
    node.SetActive(false);
    popupInstances_.insert_or_assign(popupName, &node);
    return Loaded(popup);
}

bool PopupPoolPolicy::DestroyPopup(const std::string& popupName) {
    auto it = popupInstances_.find(popupName);
    if (it == popupInstances_.end()) return false;
    host::Handle<host::Node> node = std::move(it->second);
    popupInstances_.erase(it);
    // The node came from the pool, so it is given up through the pool and not destroyed directly
    // as in PopupInstantiatePolicy.
    if (node) foundation::Pool::AbandonImmediate(*node);
    return true;
}

}  // namespace ui
