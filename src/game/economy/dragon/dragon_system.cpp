/*
 * Holds the dragon catalogue, the rules that unlock each dragon and the player's stored choice.
 * DragonInitializer builds the fixed lists, DragonSystemModel copies them and restores the choice
 * from preferences, and the static DragonSystemHelper works on the one model kept in the running
 * app. A new model has no opened dragons: UpdateDragonInfo must run before SelectDragon can accept
 * one. Changes of choice update the model, the preferences and the OnSelected listeners, and
 * rocket and bomb dragons also go through BoosterData.
 */
#include "game/economy/dragon/dragon_system.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>

#include "foundation/config/game_constants.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/ability.h"

namespace game {
namespace {

// These names are written to the preferences and form part of the popup keys, so changing one
// orphans data already stored. The array size is explicit and has to grow with the enum.
constexpr std::array<std::pair<DragonType, std::string_view>, 4> kTypeNames = {{
    {DragonType::NONE, "NONE"},
    {DragonType::Dovurid, "Dovurid"},
    {DragonType::Zavuvudi, "Zavuvudi"},
    {DragonType::Vodevivo, "Vodevivo"},
}};

// The model of the running app, made on first use.
struct DragonHome {
    std::unique_ptr<DragonSystemModel> model;
};

// The model lives in an app service rather than a static variable, so its lifetime is that of the
// app.
DragonHome& Home() {
    return host::App::Get().Service<DragonHome>();
}

// The main page's record that the unlock popup of a dragon was seen.
std::string UnlockPopupShownKey(DragonType type) {
    // For Dovurid the key is "DragonUnlockPopupShown_Dovurid".
    return fmt::format("DragonUnlockPopupShown_{}", DragonTypeName(type));
}

}  // namespace

std::string_view DragonTypeName(DragonType type) {
    for (const auto& [value, name] : kTypeNames) {
        if (value == type) return name;
    }
    // A value outside the table, such as 9 parsed from stored text, also reads as "NONE".
    return "NONE";
}

// Tries the names first, matching case exactly, then a whole decimal number.
std::optional<DragonType> ParseDragonType(std::string_view text) {
    for (const auto& [value, name] : kTypeNames) {
        if (name == text) return value;
    }
    int number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // Both tests are needed: "3" gives Vodevivo, "3x" stops before the end and is refused, and
    // empty text fails with an error code. "9" passes and yields a value no dragon has, so callers
    // must still look it up.
    if (result.ec == std::errc() && result.ptr == text.data() + text.size())
        return static_cast<DragonType>(number);
    return std::nullopt;
}

// ---- abilities

AddMoveDragonAbility::AddMoveDragonAbility(BoosterType type, int extraMove)
    : DragonAbility(type), extraMove(extraMove) {
    description = fmt::format("Add {} Move", extraMove);
    description_short = fmt::format("+{} Move", extraMove);
}

// The one ability that acts on the controller. Rocket and bomb abilities inherit the empty Run and
// take effect through the booster that UseAbility selects.
void AddMoveDragonAbility::Run(kestrova::IGameController& controller) {
    controller.AddAllowedMove(extraMove);
}

AddRocketDragonAbility::AddRocketDragonAbility(BoosterType type, int bonusRocket)
    : DragonAbility(type), bonusRocket(bonusRocket) {
    description = fmt::format("Add {} Rocket", bonusRocket);
    description_short = fmt::format("+{} Rocket", bonusRocket);
}

AddBombDragonAbility::AddBombDragonAbility(BoosterType type, int bonusBomb)
    : DragonAbility(type), bonusBomb(bonusBomb) {
    description = fmt::format("Add {} Bomb", bonusBomb);
    description_short = fmt::format("+{} Bomb", bonusBomb);
}

// ---- DragonInfo

DragonInfo::DragonInfo(DragonType type, std::shared_ptr<DragonAbility> ability, std::string modelName,
                       std::string faceSpriteName, std::string typeSpriteName)
    : Type(type),
      dragonAbility(std::move(ability)),
      ModelName(std::move(modelName)),
      ModelPath("Dragon/" + ModelName),
      FaceSpriteName(std::move(faceSpriteName)),
      TypeSpriteName(std::move(typeSpriteName)) {}

// The copy shares the ability object, so a change to the ability through one is seen by the other.
// ModelPath is rebuilt from the name rather than copied, with the same result.
DragonInfo::DragonInfo(const DragonInfo& other)
    : IDragonInfo(),
      Type(other.Type),
      dragonAbility(other.dragonAbility),
      ModelName(other.ModelName),
      ModelPath("Dragon/" + other.ModelName),
      FaceSpriteName(other.FaceSpriteName),
      TypeSpriteName(other.TypeSpriteName) {}

// Decides by the concrete class of the ability, so a further booster-like ability class would have
// to be added here to be handed to BoosterData.
bool DragonInfo::IsBoosterAbility() const {
    return dynamic_cast<const AddRocketDragonAbility*>(dragonAbility.get()) ||
           dynamic_cast<const AddBombDragonAbility*>(dragonAbility.get());
}

// Must agree with the booster type given to each ability in DragonInitializer: for Zavuvudi both
// are DRAGON_ROCKET1.
BoosterType DragonInfo::GetMatchBoosterType() const {
    switch (Type) {
        case DragonType::Dovurid:
            return BoosterType::DRAGON_MOVE1;
        case DragonType::Zavuvudi:
            return BoosterType::DRAGON_ROCKET1;
        case DragonType::Vodevivo:
            return BoosterType::DRAGON_BOMB1;
        default:
            return BoosterType::NONE;
    }
}

// Returns this object itself, not a copy, so the pointer is valid only as long as the dragon. The
// nil dragon answers to BoosterType::NONE.
IDragonInfo* DragonInfo::TryGetInfoByBoosterType(BoosterType boosterType) {
    return boosterType == GetMatchBoosterType() ? this : nullptr;
}

// ---- unlock checkers

int DefaultDragonUnlockChecker::UnlockLevel() const {
    return foundation::BoosterUnlockLevel::kDragon;
}

// UnlockLevel is virtual, so this text and IsOpen both follow the level of the derived checker. If
// that level were 20, the text would ask for level 20 and IsOpen would turn true once
// HighestClearedLevelIndex reaches 20.
std::string DefaultDragonUnlockChecker::UnlockCondition() const {
    return fmt::format("<color=#FEC441>Clear level {}</color>\nto Unlock!", UnlockLevel());
}

bool DefaultDragonUnlockChecker::IsOpen() const {
    return PlayerInfo::HighestClearedLevelIndex() >= UnlockLevel();
}

int DovuridDragonUnlockChecker::UnlockLevel() const {
    return foundation::BoosterUnlockLevel::kDragon;
}
int ZavuvudiDragonUnlockChecker::UnlockLevel() const {
    return foundation::BoosterUnlockLevel::kDragonRocket;
}
int VodevivoDragonUnlockChecker::UnlockLevel() const {
    return foundation::BoosterUnlockLevel::kDragonBomb;
}

// The nil dragon has to come first, because the model takes the front entry as NilDragon and the
// rest as real dragons. Its ability is a plain DragonAbility rather than null, so Ability() can be
// dereferenced for it too.
DragonInitializer::DragonInitializer() {
    catalogue = {
        std::make_shared<DragonInfo>(DragonType::NONE, std::make_shared<DragonAbility>(BoosterType::NONE), "",
                                     "ui_dragon_comingsoon_bg", "ui_empty"),
        std::make_shared<DragonInfo>(DragonType::Dovurid,
                                     std::make_shared<AddMoveDragonAbility>(BoosterType::DRAGON_MOVE1, 1),
                                     "DragonDovurid", "img_thumb_dragon01", "icon_MovePlus"),
        std::make_shared<DragonInfo>(DragonType::Zavuvudi,
                                     std::make_shared<AddRocketDragonAbility>(BoosterType::DRAGON_ROCKET1, 1),
                                     "DragonZavuvudi", "img_thumb_dragon02", "icon_readybooster01"),
        std::make_shared<DragonInfo>(DragonType::Vodevivo,
                                     std::make_shared<AddBombDragonAbility>(BoosterType::DRAGON_BOMB1, 1),
                                     "DragonVodevivo", "img_thumb_dragon03", "icon_readybooster02"),
    };
    // Checkers are matched to dragons by type, not by position. Their order still matters: it is
    // the order in which UpdateDragonInfo appends dragons that open together.
    checkers = {std::make_shared<NilDragonUnlockChecker>(), std::make_shared<DovuridDragonUnlockChecker>(),
                std::make_shared<ZavuvudiDragonUnlockChecker>(),
                std::make_shared<VodevivoDragonUnlockChecker>()};
}

// ---- DragonSystemModel

DragonSystemModel::DragonSystemModel(const DragonInitializer& initializer) {
    NilDragon = initializer.catalogue.front();
    Dragons.assign(initializer.catalogue.begin() + 1, initializer.catalogue.end());
    UnlockCheckers = initializer.checkers;
    // NilDragon and Dragons must be filled first, since the stored choice is resolved against
    // them. While this constructor runs on first use the app holds no model yet, so code reached
    // from here must not call DragonSystemHelper::Model(), which would start building another.
    SelectedDragon = ReadStoredSelection();
    for (const auto& dragon : Dragons)
        BoosterData::RefreshLazyDragonInfo(*dragon);
}

void DragonSystemModel::SetDataOfSelectedDragonToPlayerPrefs(DragonType type) {
    foundation::StoredPreferences().SetString(kSelectedDragonKey, std::string(DragonTypeName(type)));
}

// Searches real dragons only, so NONE gives null and callers wanting the nil dragon must use
// NilDragon.
std::shared_ptr<DragonInfo> DragonSystemModel::FindDragon(DragonType type) const {
    for (const auto& dragon : Dragons) {
        if (dragon->Type == type) return dragon;
    }
    return nullptr;
}

std::shared_ptr<DragonInfo> DragonSystemModel::FindOpened(DragonType type) const {
    for (const auto& dragon : OpendDragons) {
        if (dragon->Type == type) return dragon;
    }
    return nullptr;
}

// Turns the stored text into a dragon of the catalogue, never null. It looks in Dragons rather
// than OpendDragons, which is still empty at this point.
std::shared_ptr<DragonInfo> DragonSystemModel::ReadStoredSelection() {
    auto& prefs = foundation::StoredPreferences();
    const std::string stored = prefs.GetString(kSelectedDragonKey, "NONE");
    std::optional<DragonType> type = ParseDragonType(stored);
    // A missing key reads as "NONE", which parses, so only text that is neither a name nor a whole
    // number, such as "abc", gets here.
    if (!type) {
        foundation::Debugger::Assert(false, "첫 Selected Dragon Data가 없음");
        prefs.DeleteKey(kSelectedDragonKey);
        type = DragonType::Dovurid;
    }
    if (*type == DragonType::NONE) return NilDragon;
    std::shared_ptr<DragonInfo> dragon = FindDragon(*type);
    // Reached by a number without a dragon, such as "9". The stored choice is reset to NONE so
    // that the next start does not meet it again.
    if (!dragon) {
        foundation::Debugger::Error("Error : This Dragon does NOT exist");
        SetDataOfSelectedDragonToPlayerPrefs(DragonType::NONE);
        return NilDragon;
    }
    // Gives BoosterData the restored dragon's booster, as SelectDragon does for a fresh choice.
    // OnSelected is not raised, as nothing can be connected to a model under construction.
    if (dragon->IsBoosterAbility()) BoosterData::AddDragonBooster(dragon->Ability().type);
    return dragon;
}

// ---- DragonSystemHelper

void DragonSystemHelper::Initiate() {
    // Replaces any existing model, which ends references taken from it and starts with an empty
    // opened list. The temporary initializer may go, because the model shares ownership of its
    // dragons and checkers.
    Home().model = std::make_unique<DragonSystemModel>(DragonInitializer());
}

DragonSystemModel& DragonSystemHelper::Model() {
    DragonHome& home = Home();
    if (!home.model) Initiate();
    return *home.model;
}

DragonInfo& DragonSystemHelper::SelectedDragon() {
    return *Model().SelectedDragon;
}

bool DragonSystemHelper::HasSelectedDragonBoosterAbility() {
    return SelectedDragon().IsBoosterAbility();
}

// Counts opened dragons; ExistingDragonCount counts the whole catalogue without the nil dragon.
int DragonSystemHelper::DragonCount() {
    return static_cast<int>(Model().OpendDragons.size());
}

int DragonSystemHelper::ExistingDragonCount() {
    return static_cast<int>(Model().Dragons.size());
}

std::vector<std::shared_ptr<DragonInfo>> DragonSystemHelper::OpendDragons() {
    return Model().OpendDragons;
}

std::shared_ptr<DragonInfo> DragonSystemHelper::GetDragonInfo(DragonType type) {
    return Model().FindDragon(type);
}

// With three dragons the valid indexes are 0 to 2. Where the assertion lets execution continue, -1
// or 3 yields the last dragon, so the result is not null.
std::shared_ptr<DragonInfo> DragonSystemHelper::PickDragonFromCollection(int index) {
    const auto& dragons = Model().Dragons;
    if (index < 0 || index >= static_cast<int>(dragons.size())) {
        foundation::Debugger::Assert(false, "Error : out of range of existing dragons");
        return dragons.back();
    }
    return dragons[index];
}

// Compares pointers, which works because SelectedDragon is set to the NilDragon object itself and
// not to a copy.
bool DragonSystemHelper::IsDragonDeselected() {
    return Model().SelectedDragon == Model().NilDragon;
}

bool DragonSystemHelper::IsOpen() {
    return PlayerInfo::HighestClearedLevelIndex() >= UnlockLevel();
}

int DragonSystemHelper::UnlockLevel() {
    return foundation::BoosterUnlockLevel::kDragon;
}

std::shared_ptr<DragonInfo> DragonSystemHelper::NilDragonInfo() {
    return Model().NilDragon;
}

// The opened list only grows at its end, so the last entry is the latest one added by
// UpdateDragonInfo. With none opened the nil dragon is returned, not null.
std::shared_ptr<DragonInfo> DragonSystemHelper::LastNestedDragon() {
    const auto& opened = Model().OpendDragons;
    return opened.empty() ? Model().NilDragon : opened.back();
}

// Takes any copy of a dragon and finds the model's own object by type. A dragon not yet opened, or
// the nil dragon, leaves everything as it was; clearing the choice is the job of DeselectDragon.
void DragonSystemHelper::SelectDragon(const DragonInfo& dragon) {
    DragonSystemModel& model = Model();
    std::shared_ptr<DragonInfo> opened = model.FindOpened(dragon.Type);
    if (!opened) return;
    model.SelectedDragon = opened;
    DragonSystemModel::SetDataOfSelectedDragonToPlayerPrefs(opened->Type);
    // Listeners run after the model and the preferences hold the new choice, so SelectedDragon()
    // already answers with it, but before the booster is added.
    model.OnSelected(*opened);
    if (opened->IsBoosterAbility()) BoosterData::AddDragonBooster(opened->Ability().type);
}

void DragonSystemHelper::DeselectDragon() {
    DragonSystemModel& model = Model();
    // Has to look at the old choice, so it comes before SelectedDragon is replaced by the nil
    // dragon, which has no booster.
    if (model.SelectedDragon->IsBoosterAbility()) BoosterData::RemoveDragonBooster();
    model.SelectedDragon = model.NilDragon;
    DragonSystemModel::SetDataOfSelectedDragonToPlayerPrefs(DragonType::NONE);
    model.OnSelected(*model.NilDragon);
}

host::Subscription DragonSystemHelper::AddOnSelected(std::function<void(DragonInfo&)> handler) {
    return Model().OnSelected.Connect(std::move(handler));
}

// The nil dragon never counts as selected, even when nothing is chosen and the types would be
// equal.
bool DragonSystemHelper::IsSelectedDragon(const DragonInfo& dragon) {
    return dragon.Type != DragonType::NONE && dragon.Type == SelectedDragon().Type;
}

// Dovurid adds one move through Run and selects DRAGON_MOVE1; for Zavuvudi Run does nothing and
// DRAGON_ROCKET1 is selected. With no dragon chosen, Run is empty and NONE is passed on.
void DragonSystemHelper::UseAbility(kestrova::IGameController& controller) {
    DragonInfo& dragon = SelectedDragon();
    dragon.Ability().Run(controller);
    BoosterData::SelectAbility(dragon.GetMatchBoosterType());
}

bool DragonSystemHelper::IsBreeding(const DragonInfo& dragon) {
    return Model().FindOpened(dragon.Type) != nullptr;
}

// Appends each newly opened dragon once; the FindOpened test makes repeated calls harmless.
// Nothing is removed here, so a dragon stays opened for the life of the model.
void DragonSystemHelper::UpdateDragonInfo() {
    DragonSystemModel& model = Model();
    for (const auto& checker : model.UnlockCheckers) {
        if (!checker->IsOpen() || model.FindOpened(checker->DragonType())) continue;
        if (auto dragon = model.FindDragon(checker->DragonType())) model.OpendDragons.push_back(dragon);
    }
}

// Brings the popup records in line with the current progress: open dragons count as already shown,
// and closed ones lose the record. It does not touch OpendDragons.
void DragonSystemHelper::UpdateDragonInfoAfterDataSync() {
    auto& prefs = foundation::StoredPreferences();
    for (const auto& checker : Model().UnlockCheckers) {
        const std::string key = UnlockPopupShownKey(checker->DragonType());
        if (checker->IsOpen()) {
            prefs.SetInt(key, 1);
        } else {
            prefs.DeleteKey(key);
        }
    }
}

// Returns the unlock text whether or not the dragon is open; the callback runs only for the nil
// dragon or one not yet opened. For the nil dragon the text is "Update Soon".
std::string DragonSystemHelper::GetUnlockDescText(const DragonInfo& dragon,
                                                  const UnnestedCall& onUnnestedCall) {
    std::string text;
    for (const auto& checker : Model().UnlockCheckers) {
        if (checker->DragonType() == dragon.Type) {
            text = checker->UnlockCondition();
            break;
        }
    }
    if (onUnnestedCall && (dragon.Type == DragonType::NONE || !IsBreeding(dragon)))
        onUnnestedCall(dragon.Type, text);
    return text;
}

// The nil checker has no level, so the cast fails for it and NONE gives INT_MAX, as does a type
// without a checker.
int DragonSystemHelper::GetUnlockLevelOf(DragonType type) {
    for (const auto& checker : Model().UnlockCheckers) {
        if (checker->DragonType() != type) continue;
        if (auto* unlock = dynamic_cast<const DefaultDragonUnlockChecker*>(checker.get()))
            return unlock->UnlockLevel();
    }
    return INT_MAX;
}

// True for the nil dragon or one not yet opened. The callback, if set, gets an empty text here,
// unlike the one in GetUnlockDescText.
bool DragonSystemHelper::FindUnnestedDragonType(const DragonInfo& dragon,
                                                const UnnestedCall& onUnnestedCall) {
    if (dragon.Type != DragonType::NONE && IsBreeding(dragon)) return false;
    if (onUnnestedCall) onUnnestedCall(dragon.Type, {});
    return true;
}

}  // namespace game
