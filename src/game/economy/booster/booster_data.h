#pragma once
// The booster catalogue: every booster kind with its wallet item, icon, unlock level and, for the
// in-level boosters, the board ability it fires and its hit animation; the coin prices; the
// boosters chosen for the next level's start; and the one in-level ability armed now.
//
//   if (game::BoosterData::IsBoosterUsable(BoosterType::FIREBALL, levelIndex)) ...
//   game::BoosterData::ToggleReadyBooster(BoosterType::BOMB);    // true: now selected
//   for (auto index : game::BoosterData::CloneReadyBoosters()) initializer.AddBooster(index);
//
// Level arguments are level indexes counted from 0; unlock levels are level numbers counted from
// 1. The state belongs to the running app (quitting it forgets the selections and the armed
// ability); the claimed free packs and the unlimited-use timers are stored. Boosters are goods the
// wallet holds, so the catalogue sits with the economy; the buttons that draw them belong to the
// level's screens, which find their records here.

#include <map>
#include <string>
#include <vector>

#include "game/economy/booster/booster_type.h"
#include "host/core/counted.h"

namespace kestrova {
class Ability;
}
namespace host::render {
struct Sprite;
}

namespace game {

// A booster picture by sprite name, null when no atlas has it.
const host::render::Sprite* FindBoosterSprite(const std::string& name);

// A dragon that grants a start booster; the dragons themselves answer it.
class IDragonInfo {
  public:
    virtual ~IDragonInfo() = default;
    // The dragon that grants `boosterType`, or null.
    virtual IDragonInfo* TryGetInfoByBoosterType(BoosterType boosterType) = 0;
};

struct Booster : host::Counted {
    BoosterType boosterType = BoosterType::NONE;
    // Whether the booster fires a board ability: only in-level boosters do.
    virtual bool HasAbility() const { return false; }
};

struct BoosterInfo : Booster {
    std::string inventoryItemId;
    std::string spriteName;
    // A level number despite its name: the first level the booster may be used on.
    int minLevelIndex = 0;

    // The held count of the booster's item in the wallet.
    int GetInventoryCount() const;
    // The icon from the sprite cache; null when it is missing.
    const host::render::Sprite* GetSprite() const;
    int GetMinLevelNumber() const { return minLevelIndex; }
};

struct IngameBoosterInfo : BoosterInfo {
    host::Ref<kestrova::Ability> ability;
    // The pooled hit animation's name.
    std::string effectName;
    bool HasAbility() const override { return static_cast<bool>(ability); }
};

struct DragonBoosterInfo : Booster {
    int UnlockLevel = 0;
    IDragonInfo* dragon = nullptr;  // the dragon model outlives the catalogue's use of it
    void SetDragonInfo(IDragonInfo* info) { dragon = info; }
};

struct FreeBoosterInfo {
    BoosterType boosterType = BoosterType::NONE;
    float probability = 0;  // weight in the free draw
};

// The booster store popup's parameter: a paid pack of the booster, or its free unlock gift.
struct BoosterItemInfo {
    BoosterType boosterType = BoosterType::NONE;
    std::string itemId;  // the booster's wallet item
    bool isFree = false;
};

// One build of the catalogue with its selections. Each build makes its own ability objects.
class BoosterDataModel : public host::Counted {
  public:
    BoosterDataModel();

    // Table order: FIREBALL, HORIZONTAL, VERTICAL, TORNADO, ROCKET, BOMB, SPELLBOOK, then the three
    // dragon boosters.
    std::vector<host::Ref<Booster>> AllBoosterInfosCached;
    std::vector<host::Ref<BoosterInfo>> PlayBoosterInfoValues;          // in-level and ready
    std::vector<host::Ref<IngameBoosterInfo>> IngameBoosterInfoValues;  // the four in-level
    std::vector<host::Ref<DragonBoosterInfo>> DragonBoosterInfoValues;

    std::vector<kestrova::BoosterIndex> SelectedReadyBoosters;  // in the order chosen
    std::vector<kestrova::BoosterIndex> SelectedFreeBoosters;
    std::vector<kestrova::BoosterIndex> SelectedDragonBoosters;  // at most one

    BoosterInfo* TryGetBoosterInfo(BoosterType type) const;
    IngameBoosterInfo* TryGetIngameBoosterInfo(BoosterType type) const;
    bool HasBoosterTypeAsIngameBooster(BoosterType type) const { return TryGetIngameBoosterInfo(type); }
    bool HasAbilityBoosterType(BoosterType type) const;
    kestrova::Ability* GetAbility(BoosterType type) const;
    // The records of the given kinds in table order, whatever the order asked.
    std::vector<BoosterInfo*> GetBoosterInfos(const std::vector<BoosterType>& types) const;
    bool IsBoosterUnlockMinLevel(BoosterType type, int levelIndex) const;
    bool IsBoosterUsable(BoosterType type, int levelIndex) const;
    void ClearAllBoosterIndices();
    void RefreshLazyDragonInfo(IDragonInfo& nestedDragon);
};

class BoosterData {
  public:
    static inline const std::string kFreeUnlockBoosterKey = "FREE_UNLOCK_BOOSTER_";
    static inline const std::string kReadyBoosterTutorialKey = "ready_popup_tutorial_shown";

    // Coins for a pack of three; the dragon boosters have no price.
    static const std::map<BoosterType, int>& BoosterPrices();
    // Rocket 0.3, bomb 0.5, spell book 0.2: they add up to 1.
    static const std::vector<FreeBoosterInfo>& FreeBoosterInfos();

    // --- catalogue
    static BoosterDataModel& BoosterInfoModel();
    static host::Ref<BoosterDataModel> CreateBoosterDataModel();
    // A fresh model: empty selections, no bound buttons; an ability armed before stays armed but
    // belongs to no record of the new one.
    static void RefreshBoosterData();
    static BoosterInfo* GetBoosterInfo(BoosterType type);
    static int GetBoosterMinLevel(BoosterType type);
    static std::string GetBoosterItemId(BoosterType type);
    static const host::render::Sprite* GetBoosterSprite(BoosterType type);
    static const host::render::Sprite* GetBoosterSprite(const std::string& itemId);
    static BoosterType GetBoosterTypeFromId(const std::string& itemId);
    static bool HasInventoryIDMatchingWith(const std::string& rewardInfoItemId);
    static bool IsIngameboosterType(BoosterType type);
    static IngameBoosterInfo* GetIngameBoosterInfo(BoosterType type);
    static IngameBoosterInfo* GetIngameBoosterInfo(const kestrova::Ability* usedAbility);
    static BoosterType GetBoosterTypeFromAbility(const kestrova::Ability* ability);

    // --- unlocking and use
    // max(highest cleared index, levelIndex) + 1 reaches the unlock level.
    static bool IsBoosterUnlocked(BoosterType type, int levelIndex);
    // Past the unlock level, or on it once its free pack was claimed; progress does not count.
    static bool HasBoosterUnlocked(BoosterType type, int levelIndex);
    // On the unlock level itself, where an in-level booster is unlimited once claimed.
    static bool IsInfiniteBooster(BoosterType type, int levelIndex);
    // Unlocked and at least one held.
    static bool IsBoosterUsable(BoosterType type, int levelIndex);
    static bool DidReceivedFreeUnlockBooster(BoosterType type);
    static void SetFreeUnlockBoosterKey(BoosterType type);
    // The in-level booster unlocking on this level whose free pack is not claimed yet, or NONE.
    static BoosterType GetFreeUnlockBoosterType(int levelIndex);
    // The free unlock gift to offer before this level starts, if any (never to the solver).
    static bool TryGetBoosterItemInfo(int levelIndex, bool isSolver, BoosterItemInfo& targetBoosterInfo);

    // --- selections for the next level start
    static bool ToggleReadyBooster(kestrova::BoosterIndex index);
    static bool ToggleReadyBooster(BoosterType type) { return ToggleReadyBooster(GetBoosterIndex(type)); }
    static bool IsReadyBoosterSelected(kestrova::BoosterIndex index);
    static bool IsReadyBoosterSelected(BoosterType type) {
        return IsReadyBoosterSelected(GetBoosterIndex(type));
    }
    static int GetSelectedReadyBoosterCount();
    // Adds the booster to the free selection and one of it to the wallet.
    static void ListUpFreeBooster(BoosterType type, const std::string& logWhere);
    // Empties the ready and free selections; the dragon's stays.
    static void ClearBoosterIndices();
    static std::vector<kestrova::BoosterIndex> CloneReadyBoosters();
    static std::vector<kestrova::BoosterIndex> CloneFreeBoosters();
    static std::vector<kestrova::BoosterIndex> CloneDragonBoosters();
    // Rocket kinds give the line piece, bomb kinds the bomb, the spell book the rainbow; any other
    // kind throws std::out_of_range.
    static void AddDragonBooster(BoosterType type);
    static void RemoveDragonBooster();
    static bool HasDragonBooster();
    static void RefreshLazyDragonInfo(IDragonInfo& nestedDragon);

    // --- spending
    // Takes one of the item when one is held and saves the wallet.
    static void UseBoosterItem(const std::string& boosterItemId);
    // A ready booster placed at a level start: free while its unlimited timer runs.
    static void ConsumeBooster(kestrova::BoosterIndex usedBoosterIndex);

    // --- the armed in-level ability
    static kestrova::Ability* IngameBoosterAbility();
    static void SetIngameBoosterAbility(kestrova::Ability* ability);
    // Arms an in-level booster's ability; other kinds change nothing.
    static void SelectAbility(BoosterType type);
    // Disarms when `type` is NONE or is the armed kind.
    static void DeselectAbility(BoosterType type);
    static bool IsAbilityUsing(BoosterType type);
    static bool IsAbilityUsing(const kestrova::Ability* ability);
    static BoosterType GetIngameBoosterTypeFromSelectedAbilities();

    // --- the ready booster tutorial and its first gift
    static bool HasReadyBoosterTutorialShown();
    static void SetReadyBoosterTutorialShown(bool shown);
    static bool IsReadyBoosterTutorialTime(int lvIdx);
    // Three of each ready booster into the wallet (not saved here).
    static void CheckAndGiveFirstReadyBooster();
};

}  // namespace game
