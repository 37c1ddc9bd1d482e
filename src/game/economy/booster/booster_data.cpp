#include "game/economy/booster/booster_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "foundation/config/game_constants.h"
#include "foundation/scene/resource_caches.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/booster/infinite_boosters.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/abilities/shuffle.h"

namespace game {
namespace {

using kestrova::BoosterIndex;

// The catalogue and the armed ability of the running app.
struct BoosterState {
    host::Ref<BoosterDataModel> model;
    host::Ref<kestrova::Ability> armed;
};

BoosterState& State() {
    return host::App::Get().Service<BoosterState>();
}

host::Ref<IngameBoosterInfo> Ingame(BoosterType type, int unlockLevel, std::string itemId, std::string sprite,
                                    host::Ref<kestrova::Ability> ability, std::string effect) {
    auto info = host::MakeRef<IngameBoosterInfo>();
    info->boosterType = type;
    info->minLevelIndex = unlockLevel;
    info->inventoryItemId = std::move(itemId);
    info->spriteName = std::move(sprite);
    info->ability = std::move(ability);
    info->effectName = std::move(effect);
    return info;
}

host::Ref<BoosterInfo> Ready(BoosterType type, int unlockLevel, std::string itemId, std::string sprite) {
    auto info = host::MakeRef<BoosterInfo>();
    info->boosterType = type;
    info->minLevelIndex = unlockLevel;
    info->inventoryItemId = std::move(itemId);
    info->spriteName = std::move(sprite);
    return info;
}

host::Ref<DragonBoosterInfo> Dragon(BoosterType type, int unlockLevel) {
    auto info = host::MakeRef<DragonBoosterInfo>();
    info->boosterType = type;
    info->UnlockLevel = unlockLevel;
    return info;
}

template <class List, class T>
bool Contains(const List& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Held count; none before the wallet has loaded (a screen shown without the economy).
int Held(const std::string& itemId) {
    return itemId.empty() || !Wallet::IsValid() ? 0 : Wallet::GetItemCount(itemId);
}

}  // namespace

// ---- records

const host::render::Sprite* FindBoosterSprite(const std::string& name) {
    if (name.empty()) return nullptr;
    // The sprite cache once start-up has filled it; else every atlas the content build made.
    if (foundation::SpriteCacheHelper::Manager()) return foundation::SpriteCacheHelper::Get(name);
    return host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites().Find(name);
}

const host::render::Sprite* BoosterInfo::GetSprite() const {
    return FindBoosterSprite(spriteName);
}

int BoosterInfo::GetInventoryCount() const {
    return Held(inventoryItemId);
}

// ---- the model

BoosterDataModel::BoosterDataModel() {
    using Unlock = foundation::BoosterUnlockLevel;
    using kestrova::LineDirection;
    IngameBoosterInfoValues = {
        Ingame(BoosterType::FIREBALL, Unlock::kFireball, "fire_ball", "icon_booster_big_01",
               host::MakeRef<kestrova::HitOneTileAbility>(false, kestrova::HitType::ABILITY),
               "BoosterFireball"),
        Ingame(BoosterType::HORIZONTAL, Unlock::kHorizontal, "ice_arrow", "icon_booster_big_02",
               host::MakeRef<kestrova::RemoveLineAbility>(LineDirection::HORIZONTAL, true),
               "BoosterIceArrow"),
        Ingame(BoosterType::VERTICAL, Unlock::kVertical, "thunder_bolt", "icon_booster_big_03",
               host::MakeRef<kestrova::RemoveLineAbility>(LineDirection::VERTICAL, true),
               "BoosterThunderBolt"),
        Ingame(BoosterType::TORNADO, Unlock::kTornado, "tornado", "icon_booster_big_04",
               host::MakeRef<kestrova::ShuffleAllAbility>(false), "Tornado"),
    };
    for (const auto& info : IngameBoosterInfoValues)
        PlayBoosterInfoValues.push_back(info);
    PlayBoosterInfoValues.push_back(
        Ready(BoosterType::ROCKET, Unlock::kLine, "rocket", "icon_booster_lineblock"));
    PlayBoosterInfoValues.push_back(Ready(BoosterType::BOMB, Unlock::kBomb, "bomb", "icon_booster_bomb"));
    PlayBoosterInfoValues.push_back(
        Ready(BoosterType::SPELLBOOK, Unlock::kSpellbook, "spell_book", "icon_booster_rainbow"));
    DragonBoosterInfoValues = {
        Dragon(BoosterType::DRAGON_MOVE1, Unlock::kDragon),
        Dragon(BoosterType::DRAGON_ROCKET1, Unlock::kDragonRocket),
        Dragon(BoosterType::DRAGON_BOMB1, Unlock::kDragonBomb),
    };
    for (const auto& info : PlayBoosterInfoValues)
        AllBoosterInfosCached.push_back(info);
    for (const auto& info : DragonBoosterInfoValues)
        AllBoosterInfosCached.push_back(info);
    SelectedReadyBoosters.reserve(3);
    SelectedFreeBoosters.reserve(3);
    SelectedDragonBoosters.reserve(3);
}

BoosterInfo* BoosterDataModel::TryGetBoosterInfo(BoosterType type) const {
    for (const auto& info : PlayBoosterInfoValues)
        if (info->boosterType == type) return info.Get();
    return nullptr;
}

IngameBoosterInfo* BoosterDataModel::TryGetIngameBoosterInfo(BoosterType type) const {
    for (const auto& info : IngameBoosterInfoValues)
        if (info->boosterType == type) return info.Get();
    return nullptr;
}

bool BoosterDataModel::HasAbilityBoosterType(BoosterType type) const {
    for (const auto& info : AllBoosterInfosCached)
        if (info->boosterType == type) return info->HasAbility();
    return false;
}

kestrova::Ability* BoosterDataModel::GetAbility(BoosterType type) const {
    const auto* info = TryGetIngameBoosterInfo(type);
    return info ? info->ability.Get() : nullptr;
}

std::vector<BoosterInfo*> BoosterDataModel::GetBoosterInfos(const std::vector<BoosterType>& types) const {
    std::vector<BoosterInfo*> found;
    for (const auto& info : PlayBoosterInfoValues)
        if (Contains(types, info->boosterType)) found.push_back(info.Get());
    return found;
}

bool BoosterDataModel::IsBoosterUnlockMinLevel(BoosterType type, int levelIndex) const {
    const int level = std::max(PlayerInfo::HighestClearedLevelIndex(), levelIndex);
    return level + 1 >= BoosterData::GetBoosterMinLevel(type);
}

bool BoosterDataModel::IsBoosterUsable(BoosterType type, int levelIndex) const {
    const auto* info = TryGetBoosterInfo(type);
    return info && IsBoosterUnlockMinLevel(type, levelIndex) && info->GetInventoryCount() > 0;
}

void BoosterDataModel::ClearAllBoosterIndices() {
    SelectedReadyBoosters.clear();
    SelectedFreeBoosters.clear();
}

void BoosterDataModel::RefreshLazyDragonInfo(IDragonInfo& nestedDragon) {
    for (const auto& info : DragonBoosterInfoValues)
        if (IDragonInfo* dragon = nestedDragon.TryGetInfoByBoosterType(info->boosterType))
            info->SetDragonInfo(dragon);
}

// ---- catalogue

const std::map<BoosterType, int>& BoosterData::BoosterPrices() {
    static const std::map<BoosterType, int> prices{
        {BoosterType::FIREBALL, 1200},  {BoosterType::HORIZONTAL, 2400}, {BoosterType::VERTICAL, 2400},
        {BoosterType::TORNADO, 700},    {BoosterType::ROCKET, 700},      {BoosterType::BOMB, 1000},
        {BoosterType::SPELLBOOK, 1200},
    };
    return prices;
}

const std::vector<FreeBoosterInfo>& BoosterData::FreeBoosterInfos() {
    static const std::vector<FreeBoosterInfo> infos{
        {BoosterType::ROCKET, 0.3f}, {BoosterType::BOMB, 0.5f}, {BoosterType::SPELLBOOK, 0.2f}};
    return infos;
}

BoosterDataModel& BoosterData::BoosterInfoModel() {
    auto& state = State();
    if (!state.model) state.model = CreateBoosterDataModel();
    return *state.model;
}

host::Ref<BoosterDataModel> BoosterData::CreateBoosterDataModel() {
    return host::MakeRef<BoosterDataModel>();
}

void BoosterData::RefreshBoosterData() {
    State().model = CreateBoosterDataModel();
}

BoosterInfo* BoosterData::GetBoosterInfo(BoosterType type) {
    return BoosterInfoModel().TryGetBoosterInfo(type);
}

int BoosterData::GetBoosterMinLevel(BoosterType type) {
    const auto* info = GetBoosterInfo(type);
    return info ? info->GetMinLevelNumber() : 0;
}

std::string BoosterData::GetBoosterItemId(BoosterType type) {
    const auto* info = GetBoosterInfo(type);
    return info ? info->inventoryItemId : std::string();
}

const host::render::Sprite* BoosterData::GetBoosterSprite(BoosterType type) {
    const auto* info = GetBoosterInfo(type);
    return info ? info->GetSprite() : nullptr;
}

const host::render::Sprite* BoosterData::GetBoosterSprite(const std::string& itemId) {
    return GetBoosterSprite(GetBoosterTypeFromId(itemId));
}

BoosterType BoosterData::GetBoosterTypeFromId(const std::string& itemId) {
    for (const auto& info : BoosterInfoModel().PlayBoosterInfoValues)
        if (info->inventoryItemId == itemId) return info->boosterType;
    return BoosterType::NONE;
}

bool BoosterData::HasInventoryIDMatchingWith(const std::string& rewardInfoItemId) {
    return GetBoosterTypeFromId(rewardInfoItemId) != BoosterType::NONE;
}

bool BoosterData::IsIngameboosterType(BoosterType type) {
    return BoosterInfoModel().HasBoosterTypeAsIngameBooster(type);
}

IngameBoosterInfo* BoosterData::GetIngameBoosterInfo(BoosterType type) {
    return BoosterInfoModel().TryGetIngameBoosterInfo(type);
}

IngameBoosterInfo* BoosterData::GetIngameBoosterInfo(const kestrova::Ability* usedAbility) {
    if (!usedAbility) return nullptr;
    for (const auto& info : BoosterInfoModel().IngameBoosterInfoValues)
        if (info->ability.Get() == usedAbility) return info.Get();
    return nullptr;
}

BoosterType BoosterData::GetBoosterTypeFromAbility(const kestrova::Ability* ability) {
    const auto* info = GetIngameBoosterInfo(ability);
    return info ? info->boosterType : BoosterType::NONE;
}

// ---- unlocking

bool BoosterData::IsBoosterUnlocked(BoosterType type, int levelIndex) {
    return BoosterInfoModel().IsBoosterUnlockMinLevel(type, levelIndex);
}

bool BoosterData::HasBoosterUnlocked(BoosterType type, int levelIndex) {
    const int unlockLevel = GetBoosterMinLevel(type);
    return levelIndex >= unlockLevel || (levelIndex + 1 >= unlockLevel && DidReceivedFreeUnlockBooster(type));
}

bool BoosterData::IsInfiniteBooster(BoosterType type, int levelIndex) {
    return levelIndex + 1 == GetBoosterMinLevel(type);
}

bool BoosterData::IsBoosterUsable(BoosterType type, int levelIndex) {
    return BoosterInfoModel().IsBoosterUsable(type, levelIndex);
}

bool BoosterData::DidReceivedFreeUnlockBooster(BoosterType type) {
    return foundation::StoredPreferences().HasKey(kFreeUnlockBoosterKey + std::string(BoosterTypeName(type)));
}

void BoosterData::SetFreeUnlockBoosterKey(BoosterType type) {
    foundation::StoredPreferences().SetInt(kFreeUnlockBoosterKey + std::string(BoosterTypeName(type)), 1);
}

BoosterType BoosterData::GetFreeUnlockBoosterType(int levelIndex) {
    // Ascending kind order; the in-level unlock levels differ, so at most one qualifies.
    for (int value = 0; value <= static_cast<int>(BoosterType::DRAGON_BOMB1); ++value) {
        const auto type = static_cast<BoosterType>(value);
        if (!IsIngameboosterType(type)) continue;
        if (GetBoosterMinLevel(type) == levelIndex + 1 && !DidReceivedFreeUnlockBooster(type)) return type;
    }
    return BoosterType::NONE;
}

bool BoosterData::TryGetBoosterItemInfo(int levelIndex, bool isSolver, BoosterItemInfo& targetBoosterInfo) {
    const auto type = GetFreeUnlockBoosterType(levelIndex);
    if (type == BoosterType::NONE || isSolver) {
        targetBoosterInfo = {};
        return false;
    }
    targetBoosterInfo = BoosterItemInfo{type, GetBoosterItemId(type), true};
    return true;
}

// ---- selections

bool BoosterData::ToggleReadyBooster(BoosterIndex index) {
    auto& list = BoosterInfoModel().SelectedReadyBoosters;
    if (auto it = std::find(list.begin(), list.end(), index); it != list.end()) {
        list.erase(it);
        return false;
    }
    list.push_back(index);
    return true;
}

bool BoosterData::IsReadyBoosterSelected(BoosterIndex index) {
    return Contains(BoosterInfoModel().SelectedReadyBoosters, index);
}

int BoosterData::GetSelectedReadyBoosterCount() {
    return static_cast<int>(BoosterInfoModel().SelectedReadyBoosters.size());
}

void BoosterData::ListUpFreeBooster(BoosterType type, const std::string&) {
    BoosterInfoModel().SelectedFreeBoosters.push_back(GetBoosterIndex(type));
    Wallet::Gain(GetBoosterItemId(type), 1);
}

void BoosterData::ClearBoosterIndices() {
    BoosterInfoModel().ClearAllBoosterIndices();
}

std::vector<BoosterIndex> BoosterData::CloneReadyBoosters() {
    return BoosterInfoModel().SelectedReadyBoosters;
}
std::vector<BoosterIndex> BoosterData::CloneFreeBoosters() {
    return BoosterInfoModel().SelectedFreeBoosters;
}
std::vector<BoosterIndex> BoosterData::CloneDragonBoosters() {
    return BoosterInfoModel().SelectedDragonBoosters;
}

void BoosterData::AddDragonBooster(BoosterType type) {
    BoosterIndex index;
    switch (type) {
        case BoosterType::ROCKET:
        case BoosterType::DRAGON_ROCKET1:
            index = BoosterIndex::START_WITH_LINE_PIECE;
            break;
        case BoosterType::BOMB:
        case BoosterType::DRAGON_BOMB1:
            index = BoosterIndex::START_WITH_BOMB_PIECE;
            break;
        case BoosterType::SPELLBOOK:
            index = BoosterIndex::START_WITH_RAINBOW_PIECE;
            break;
        default:
            throw std::out_of_range(
                fmt::format("boosterType: {} gives no start piece", BoosterTypeName(type)));
    }
    auto& list = BoosterInfoModel().SelectedDragonBoosters;
    if (Contains(list, index)) return;
    list.clear();
    list.push_back(index);
}

void BoosterData::RemoveDragonBooster() {
    BoosterInfoModel().SelectedDragonBoosters.clear();
}
bool BoosterData::HasDragonBooster() {
    return !BoosterInfoModel().SelectedDragonBoosters.empty();
}
void BoosterData::RefreshLazyDragonInfo(IDragonInfo& nestedDragon) {
    BoosterInfoModel().RefreshLazyDragonInfo(nestedDragon);
}

// ---- spending

void BoosterData::UseBoosterItem(const std::string& boosterItemId) {
    if (Held(boosterItemId) <= 0) return;
    Wallet::Use(boosterItemId, 1);
    Wallet::Save();
}

void BoosterData::ConsumeBooster(BoosterIndex usedBoosterIndex) {
    const auto type = GetBoosterType(usedBoosterIndex);
    if (InfiniteBoosters::IsInfiniteBooster(type)) return;
    UseBoosterItem(GetBoosterItemId(type));
}

// ---- the armed ability

kestrova::Ability* BoosterData::IngameBoosterAbility() {
    return State().armed.Get();
}
void BoosterData::SetIngameBoosterAbility(kestrova::Ability* ability) {
    State().armed = host::Ref<kestrova::Ability>(ability);
}

void BoosterData::SelectAbility(BoosterType type) {
    auto* info = GetIngameBoosterInfo(type);
    if (!info || !info->HasAbility()) return;
    State().armed = info->ability;
}

void BoosterData::DeselectAbility(BoosterType type) {
    auto& state = State();
    if (!state.armed) return;
    if (type == BoosterType::NONE || IsAbilityUsing(type)) state.armed = nullptr;
}

bool BoosterData::IsAbilityUsing(BoosterType type) {
    auto* ability = BoosterInfoModel().GetAbility(type);
    return ability && ability == IngameBoosterAbility();
}

bool BoosterData::IsAbilityUsing(const kestrova::Ability* ability) {
    return ability && ability == IngameBoosterAbility();
}

BoosterType BoosterData::GetIngameBoosterTypeFromSelectedAbilities() {
    return GetBoosterTypeFromAbility(IngameBoosterAbility());
}

// ---- ready booster tutorial

bool BoosterData::HasReadyBoosterTutorialShown() {
    return foundation::StoredPreferences().GetInt(kReadyBoosterTutorialKey, 0) == 1;
}

void BoosterData::SetReadyBoosterTutorialShown(bool shown) {
    foundation::StoredPreferences().SetInt(kReadyBoosterTutorialKey, shown ? 1 : 0);
}

bool BoosterData::IsReadyBoosterTutorialTime(int lvIdx) {
    return !HasReadyBoosterTutorialShown() && IsBoosterUnlocked(BoosterType::ROCKET, lvIdx) &&
           IsBoosterUnlocked(BoosterType::BOMB, lvIdx) && IsBoosterUnlocked(BoosterType::SPELLBOOK, lvIdx);
}

void BoosterData::CheckAndGiveFirstReadyBooster() {
    for (auto type : {BoosterType::ROCKET, BoosterType::BOMB, BoosterType::SPELLBOOK})
        Wallet::Gain(GetBoosterItemId(type), foundation::InventoryInitialInfo::kReadyBooster);
}

}  // namespace game
