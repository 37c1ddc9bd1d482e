/*
 * Keeps one tree of path segments per badge kind and turns the leaves below a path into a dot or a
 * number on screen. BadgeManager owns the trees: adding grows a branch, removing prunes it, and
 * queries walk down from the kind's root. Changing a tree redraws nothing by itself; a Badge
 * recounts when it wakes, is enabled, gets new paths or is reached by UpdateAllBadges. Save writes
 * the routes of flagged leaves as lists joined with '|', and Load feeds them back through
 * AddBadge. The badges at the end are handed their number or flag and use no tree.
 */
#include "ui/badge/badge.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace ui {

namespace {

constexpr std::string_view kSavedKeys = "badgeSavedKeys";

std::string PathKey(std::int32_t kind) {
    return "badgePath_" + std::to_string(kind);
}

// True for empty text as well, since there is no character to fail the test. The parameter is
// unsigned char because std::isspace is undefined for negative values, which a plain char can hold
// in UTF-8 text.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Keeps empty pieces: "a||b" gives "a", "" and "b", and empty text gives one empty piece, so the
// result is never empty. The pieces are views into `text` and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The segments of a path, or none when one of them is blank.
std::optional<std::vector<std::string_view>> Segments(std::string_view path) {
    auto parts = Split(path, '/');
    for (auto part : parts)
        if (IsBlank(part)) return std::nullopt;
    return parts;
}

// The whole text must be the number: "12" gives 12, while "12x", " 12" and a value too large for
// 32 bits give nothing.
std::optional<std::int32_t> ReadInt(std::string_view text) {
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

void CollectLeaves(const BadgeNode& node, std::vector<const BadgeNode*>& leaves) {
    if (node.IsLeaf()) {
        leaves.push_back(&node);
        return;
    }
    for (const auto& [key, child] : node.children)
        CollectLeaves(*child, leaves);
}

int CountLeaves(const BadgeNode& node) {
    if (node.IsLeaf()) return 1;
    int count = 0;
    for (const auto& [key, child] : node.children)
        count += CountLeaves(*child);
    return count;
}

}  // namespace

BadgeType BadgeType::Named(std::string_view name) {
    return name == "RedDot" ? RedDot() : GreenDot();
}
// A value other than 0 and 1 is kept, with its digits as the name: 7 becomes type 7 named "7".
BadgeType BadgeType::OfValue(std::int32_t value) {
    if (value == 0) return GreenDot();
    if (value == 1) return RedDot();
    return {value, std::to_string(value)};
}
BadgeSize BadgeSize::Named(std::string_view name) {
    return name == "Medium" ? Medium() : Small();
}

// The last segment of the route, "3" for "inbox/heart/3", which is also the node's key in its
// parent's map. The view points into `route`, so it is valid only while the node lives.
std::string_view BadgeNode::Key() const {
    const auto slash = route.rfind('/');
    return slash == std::string::npos ? std::string_view(route) : std::string_view(route).substr(slash + 1);
}

// ---- the trees

BadgeManager& BadgeManager::Instance() {
    return host::App::Get().Service<BadgeManager>();
}

// Finds the root of a kind or makes an empty one, so even a query can add a root. The nodes are
// held by pointer, so a reference to one survives growth of the vector.
BadgeNode& BadgeManager::Root(std::int32_t kind) {
    for (auto& [value, root] : rootBadgeNodes_)
        if (value == kind) return *root;
    rootBadgeNodes_.emplace_back(kind, std::make_unique<BadgeNode>());
    return *rootBadgeNodes_.back().second;
}

BadgeNode* BadgeManager::Walk(std::int32_t kind, std::string_view path) {
    const auto segments = Segments(path);
    BadgeNode* node = &Root(kind);
    if (!segments) return nullptr;
    for (auto segment : *segments) {
        auto it = node->children.find(segment);
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

void BadgeManager::AddBadge(BadgeKind type, std::string_view path, bool saveBadge, bool excuteSave) {
    const auto segments = Segments(path);
    BadgeNode* node = &Root(type.value);
    if (!segments) return;
    for (auto segment : *segments) {
        auto it = node->children.find(segment);
        if (it == node->children.end()) {
            auto child = std::make_unique<BadgeNode>();
            // The root's route is empty, so its children start without a slash: "inbox", then
            // "inbox/heart".
            child->route =
                node->route.empty() ? std::string(segment) : node->route + "/" + std::string(segment);
            child->parent = node;
            it = node->children.emplace(std::string(segment), std::move(child)).first;
        }
        node = it->second.get();
    }
    // Only the last node takes the flag; nodes made on the way keep false. Adding an existing path
    // again adds no node but overwrites its flag.
    node->saveBadge = saveBadge;
    if (excuteSave) Save();
}

void BadgeManager::RemoveBadge(BadgeKind type, std::string_view path, bool excuteSave) {
    BadgeNode* node = Walk(type.value, path);
    if (!node) return;
    node->children.clear();
    // With "inbox/heart/3" as the only branch, removing it also takes "heart" and "inbox"; with
    // "inbox/heart/4" beside it, the climb stops at "heart". The parent must be read before the
    // erase, which destroys the node.
    while (node->IsLeaf() && node->parent) {
        BadgeNode* parent = node->parent;
        parent->children.erase(parent->children.find(node->Key()));  // frees `node`
        node = parent;
    }
    if (excuteSave) Save();
}

void BadgeManager::ClearAllBadge(BadgeKind type, std::string_view path, bool excuteSave) {
    BadgeNode* node = Walk(type.value, path);
    if (!node) return;
    node->children.clear();
    if (BadgeNode* parent = node->parent) parent->children.erase(parent->children.find(node->Key()));
    if (excuteSave) Save();
}

bool BadgeManager::HasBadge(BadgeKind type, std::string_view path) {
    return Walk(type.value, path) != nullptr;
}

int BadgeManager::GetLastNodesCount(BadgeKind type, std::string_view path) {
    const BadgeNode* node = Walk(type.value, path);
    return node ? CountLeaves(*node) : 0;
}

void BadgeManager::UpdateAllBadges() {
    // A view may come or go while it redraws; the walk is over a copy.
    const auto views = managedBadges_;
    for (const auto& view : views)
        if (view) view->UpdateBadge();
}

void BadgeManager::Save() {
    auto& prefs = foundation::StoredPreferences();
    std::vector<std::int32_t> oldKinds;
    const std::string stored = prefs.GetString(kSavedKeys);
    if (!stored.empty()) {
        for (auto piece : Split(stored, '|'))
            if (auto kind = ReadInt(piece)) oldKinds.push_back(*kind);
    }
    std::vector<std::int32_t> saved;
    for (const auto& [kind, root] : rootBadgeNodes_) {
        std::vector<const BadgeNode*> leaves;
        CollectLeaves(*root, leaves);
        std::string routes;
        for (const BadgeNode* leaf : leaves) {
            // A tree without children offers its own root as a leaf; it has no route to store.
            if (!leaf->saveBadge || leaf == root.get()) continue;
            if (!routes.empty()) routes += '|';
            routes += leaf->route;
        }
        if (routes.empty()) continue;
        prefs.SetString(PathKey(kind), routes);
        saved.push_back(kind);
        // Kinds written now are struck from the old list, so what remains there had routes before
        // and has none now. With "0|1" stored and flagged leaves only in kind 1, kind 0 remains
        // and its entry is deleted below, which keeps Load from bringing its badges back.
        if (auto it = std::find(oldKinds.begin(), oldKinds.end(), kind); it != oldKinds.end())
            oldKinds.erase(it);
    }
    if (!saved.empty()) {
        std::string keys;
        for (std::int32_t kind : saved)
            keys += (keys.empty() ? "" : "|") + std::to_string(kind);
        prefs.SetString(kSavedKeys, keys);
    }
    for (std::int32_t kind : oldKinds)
        prefs.DeleteKey(PathKey(kind));
    prefs.Save();
}

void BadgeManager::Load() {
    // Badges that were never saved are dropped here too, even when nothing is stored. The roots
    // themselves stay.
    for (auto& [kind, root] : rootBadgeNodes_)
        root->children.clear();
    auto& prefs = foundation::StoredPreferences();
    const std::string stored = prefs.GetString(kSavedKeys);
    if (stored.empty()) return;
    for (auto piece : Split(stored, '|')) {
        const auto kind = ReadInt(piece);
        if (!kind) continue;
        const std::string routes = prefs.GetString(PathKey(*kind));
        if (IsBlank(routes)) continue;
        // The flag is set so that the next Save keeps these leaves. Saving is off because a Save
        // in mid-load would see only part of the trees and delete the entries of kinds not yet
        // read.
        for (auto route : Split(routes, '|'))
            AddBadge(*kind, route, true, false);
    }
}

void BadgeManager::Clear() {
    rootBadgeNodes_.clear();
    managedBadges_.clear();
}

void BadgeManager::AddToManagedBadgeList(Badge& badge) {
    managedBadges_.emplace_back(&badge);
}

void BadgeManager::RemoveFromManagedBadgeList(Badge& badge) {
    const host::Handle<Badge> gone(&badge);
    // Handles whose badge has already gone are swept out in the same pass.
    std::erase_if(managedBadges_, [&](const host::Handle<Badge>& view) { return view == gone || !view; });
}

// ---- the view

void Badge::Awake() {
    // Must come first: UpdateBadge does nothing until this handle is set.
    cachedTr_ = &GetNode();
    UpdateBadge();
    BadgeManager::Instance().AddToManagedBadgeList(*this);
}

void Badge::OnDestroy() {
    cachedTr_.Reset();
    // The manager is a service of the app, so it can't be reached once the app has gone.
    if (host::App::Exists()) BadgeManager::Instance().RemoveFromManagedBadgeList(*this);
}

void Badge::SetBadgePath(BadgeType kind, BadgeSize badgeSize, bool showCount,
                         std::vector<std::string> watched) {
    type = std::move(kind);
    size = std::move(badgeSize);
    isShownCount = showCount;
    paths = std::move(watched);
    UpdateBadge();
}

void Badge::Clear() {
    paths.clear();
    UpdateBadge();
}

// Each path is counted on its own, so overlapping paths add up: with two leaves under
// "inbox/heart" and no others, watching "inbox" and "inbox/heart" gives 4.
int Badge::GetCount() {
    int count = 0;
    auto& manager = BadgeManager::Instance();
    for (const auto& path : paths)
        count += manager.GetLastNodesCount(type, path);
    return count;
}

void Badge::UpdateBadge() {
    if (!cachedTr_) return;
    // With no paths left, a badge already drawn is only hidden; its node is kept for later use.
    if (paths.empty() && badgeNode) {
        badgeNode->SetActive(false);
        return;
    }
    const int count = GetCount();
    if (badgeNode) badgeNode->SetActive(count > 0);
    UpdateCount(count);
    if (count < 1 || badgeNode) return;
    // The drawn badge is made once, the first time there is something to show.
    const std::string name = std::string(kTemplateFolder) + type.ToString() + "_" + size.ToString();
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> made =
        host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(name, cachedTr_.Get(), &errors);
    if (!made) {
        host::LogError("Badge", "No badge template \"{}\"", name);
        return;  // the next update with a count tries again
    }
    badgeNode = made.Get();
    numText = made->GetComponentInChildren<host::text::Label>(true);
    // The UpdateCount above had no label to write to, so the number has to be set again now that
    // the template's label is known.
    const int recount = GetCount();
    badgeNode->SetActive(recount > 0);
    UpdateCount(recount);
}

void Badge::UpdateCount(int count) {
    if (!numText) return;
    numText->GetNode().SetActive(isShownCount);
    if (isShownCount) numText->SetText(std::to_string(count));
}

// ---- the simpler badges

void NumberBadge::SetNotiCount(int n) {
    if (numberText) numberText->SetText(std::to_string(n));
    if (badgeRoot) badgeRoot->SetActive(n > 0);
}

void LeafBadgeView::SetBadge(bool isOn) {
    // The leaf changes before the parent redraws, so a parent that counts its leaves' states sees
    // the new one.
    SetBadgeView(isOn);
    if (IParentBadge* parent = GetParentBadge()) parent->RedrawBadge();
}

void ParentBadgeView::RedrawBadge() {
    if (badge) badge->SetNotiCount(CalculateNotiCount());
}

}  // namespace ui
