#pragma once
// Badges: the dots and counts that tell the player something new waits behind a button. One tree
// of nodes per badge kind; a feature adds a node at a slash-separated path when something arrives
// ("inbox/heart/3") and removes it once seen. A badge view watches paths and shows its dot, with
// the number of leaves below them when asked, while any leaf exists. Nodes marked for saving are
// kept in the stored preferences ("badgeSavedKeys", "badgePath_<kind>") when a caller saves.
//
// A path with an empty or blank segment names no node: adds, removals and clears ignore it and
// queries answer false or 0.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/utility/enum_alt.h"
#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host::text {
class Label;
}

namespace ui {

struct BadgeType : foundation::EnumAlt<BadgeType> {
    BadgeType(std::int32_t value, std::string name) : EnumAlt(value, std::move(name)) {}
    static BadgeType GreenDot() { return {0, "GreenDot"}; }
    static BadgeType RedDot() { return {1, "RedDot"}; }
    // The game's kind of that name or value; GreenDot when there is none.
    static BadgeType Named(std::string_view name);
    static BadgeType OfValue(std::int32_t value);
};

struct BadgeSize : foundation::EnumAlt<BadgeSize> {
    BadgeSize(std::int32_t value, std::string name) : EnumAlt(value, std::move(name)) {}
    static BadgeSize Small() { return {0, "Small"}; }
    static BadgeSize Medium() { return {1, "Medium"}; }
    static BadgeSize Named(std::string_view name);
};

// A badge kind given as its type or its integer value.
struct BadgeKind {
    std::int32_t value;
    BadgeKind(std::int32_t kind) : value(kind) {}
    BadgeKind(const BadgeType& type) : value(type.Value()) {}
};

struct BadgeNode {
    std::string route;  // the segments from the root down to this node joined with "/"
    BadgeNode* parent = nullptr;
    bool saveBadge = false;
    std::map<std::string, std::unique_ptr<BadgeNode>, std::less<>> children;

    std::string_view Key() const;
    bool IsLeaf() const noexcept { return children.empty(); }
};

class Badge;

class BadgeManager {
  public:
    static BadgeManager& Instance();

    void AddBadge(BadgeKind type, std::string_view path, bool saveBadge = false, bool excuteSave = false);
    // Removes the node and every node above it that is left without children (never the root).
    void RemoveBadge(BadgeKind type, std::string_view path, bool excuteSave = false);
    // Removes the node and what is below it; the node above may become a leaf.
    void ClearAllBadge(BadgeKind type, std::string_view path, bool excuteSave = false);
    bool HasBadge(BadgeKind type, std::string_view path);
    // The leaves at or below the node of `path`: 1 for a leaf, 0 when there is no such node.
    int GetLastNodesCount(BadgeKind type, std::string_view path);

    void UpdateAllBadges();
    void Save();
    void Initialize() { Load(); }
    void Load();
    // Forgets the trees and views in memory; nothing stored changes.
    void Clear();

    void AddToManagedBadgeList(Badge& badge);
    void RemoveFromManagedBadgeList(Badge& badge);
    std::size_t ManagedBadgeCount() const { return managedBadges_.size(); }

  private:
    BadgeNode& Root(std::int32_t kind);
    BadgeNode* Walk(std::int32_t kind, std::string_view path);

    std::vector<std::pair<std::int32_t, std::unique_ptr<BadgeNode>>> rootBadgeNodes_;  // creation order
    std::vector<host::Handle<Badge>> managedBadges_;
};

// A badge view on a button: draws the kind's dot from its template ("ui/badges/RedDot_Small")
// the first time a leaf is found below its paths, and shows or hides it after that.
class Badge : public host::Component {
  public:
    static constexpr std::string_view kTemplateFolder = "ui/badges/";

    host::Handle<host::Node> badgeNode;
    host::Handle<host::text::Label> numText;
    BadgeType type = BadgeType::RedDot();
    BadgeSize size = BadgeSize::Small();
    bool isShownCount = false;
    std::vector<std::string> paths;

    void SetBadgePath(BadgeType kind, BadgeSize badgeSize, bool showCount, std::vector<std::string> watched);
    void Clear();
    int GetCount();
    void UpdateBadge();
    void UpdateCount(int count);

  protected:
    void Awake() override;
    void OnEnable() override { UpdateBadge(); }
    void OnDestroy() override;

  private:
    host::Handle<host::Node> cachedTr_;
};

// The simpler badges of list items that report to a parent counter.
class IParentBadge {
  public:
    virtual ~IParentBadge() = default;
    virtual int CalculateNotiCount() = 0;
    virtual void RedrawBadge() = 0;
};

class NumberBadge : public host::Component {
  public:
    host::Handle<host::Node> badgeRoot;
    host::Handle<host::text::Label> numberText;
    // Shows n, and the badge only while n > 0.
    void SetNotiCount(int n);
};

class LeafBadgeView : public host::Component {
  public:
    virtual bool IsBadgeOn() const = 0;
    virtual IParentBadge* GetParentBadge() = 0;
    virtual void SetBadgeView(bool isOn) = 0;
    void SetBadge(bool isOn);
};

class ParentBadgeView : public host::Component, public IParentBadge {
  public:
    host::Handle<NumberBadge> badge;
    void RedrawBadge() override;
};

}  // namespace ui
