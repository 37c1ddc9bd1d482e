#pragma once
// Dragons: companions unlocked by clearing levels, of which the player chooses one in the nest.
// The chosen dragon gives a head start in every level: one extra move, or a rocket or bomb piece
// on the board. The catalogue is fixed; which dragons are unlocked is rebuilt by
// UpdateDragonInfo (the main page runs it each time it has entered), and the choice is stored.
//
// DragonSystemHelper is the facade every caller uses; it makes the model on first use. The model
// belongs to the running app, so a relaunch on the same data reads the stored choice afresh.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/economy/booster/booster_data.h"
#include "host/core/signal.h"

namespace kestrova {
class IGameController;
}

namespace game {

enum class DragonType { NONE = 0, Dovurid = 1, Zavuvudi = 2, Vodevivo = 3 };

std::string_view DragonTypeName(DragonType type);
// A name ("Vodevivo") or a number ("3") of a dragon type, as stored; none for anything else. A
// number need not name a dragon of the catalogue.
std::optional<DragonType> ParseDragonType(std::string_view text);

class IDragonAbility {
  public:
    virtual ~IDragonAbility() = default;
    virtual void Run(kestrova::IGameController& controller) = 0;
    virtual bool CanUseAbility() const = 0;
};

class DragonAbility : public IDragonAbility {
  public:
    explicit DragonAbility(BoosterType type = BoosterType::NONE) : type(type) {}
    BoosterType type;
    std::string description;
    std::string description_short;

    void Run(kestrova::IGameController&) override {}
    bool CanUseAbility() const override { return false; }
    virtual bool IsPlayBoosterType() const { return false; }
};

class AddMoveDragonAbility : public DragonAbility {
  public:
    AddMoveDragonAbility(BoosterType type, int extraMove);
    int extraMove;
    void Run(kestrova::IGameController& controller) override;
    bool CanUseAbility() const override { return true; }
};

class AddRocketDragonAbility : public DragonAbility {
  public:
    AddRocketDragonAbility(BoosterType type, int bonusRocket);
    int bonusRocket;
    bool CanUseAbility() const override { return true; }
    bool IsPlayBoosterType() const override { return true; }
};

class AddBombDragonAbility : public DragonAbility {
  public:
    AddBombDragonAbility(BoosterType type, int bonusBomb);
    int bonusBomb;
    bool CanUseAbility() const override { return true; }
    bool IsPlayBoosterType() const override { return true; }
};

class DragonInfo : public IDragonInfo {
  public:
    DragonInfo(DragonType type, std::shared_ptr<DragonAbility> ability, std::string modelName,
               std::string faceSpriteName, std::string typeSpriteName);
    DragonInfo(const DragonInfo& other);
    DragonInfo& operator=(const DragonInfo&) = delete;

    DragonType Type;
    std::shared_ptr<DragonAbility> dragonAbility;  // shared with its copies
    std::string ModelName;
    std::string ModelPath;  // "Dragon/" + ModelName
    std::string FaceSpriteName;
    std::string TypeSpriteName;

    std::string GetTypeString() const { return std::string(DragonTypeName(Type)); }
    DragonAbility& Ability() const { return *dragonAbility; }
    // A rocket or bomb ability: the dragon places a start booster.
    bool IsBoosterAbility() const;
    // The dragon booster of this dragon's kind: its type + 7, NONE for the nil dragon.
    BoosterType GetMatchBoosterType() const;
    IDragonInfo* TryGetInfoByBoosterType(BoosterType boosterType) override;
};

class IDragonUnlockChecker {
  public:
    virtual ~IDragonUnlockChecker() = default;
    virtual game::DragonType DragonType() const = 0;
    virtual std::string UnlockCondition() const = 0;
    virtual bool IsOpen() const = 0;
};

class DefaultDragonUnlockChecker : public IDragonUnlockChecker {
  public:
    explicit DefaultDragonUnlockChecker(game::DragonType type) : type_(type) {}
    game::DragonType DragonType() const override { return type_; }
    virtual int UnlockLevel() const;
    std::string UnlockCondition() const override;
    bool IsOpen() const override;

  private:
    game::DragonType type_;
};

class DovuridDragonUnlockChecker : public DefaultDragonUnlockChecker {
  public:
    DovuridDragonUnlockChecker() : DefaultDragonUnlockChecker(game::DragonType::Dovurid) {}
    int UnlockLevel() const override;
};
class ZavuvudiDragonUnlockChecker : public DefaultDragonUnlockChecker {
  public:
    ZavuvudiDragonUnlockChecker() : DefaultDragonUnlockChecker(game::DragonType::Zavuvudi) {}
    int UnlockLevel() const override;
};
class VodevivoDragonUnlockChecker : public DefaultDragonUnlockChecker {
  public:
    VodevivoDragonUnlockChecker() : DefaultDragonUnlockChecker(game::DragonType::Vodevivo) {}
    int UnlockLevel() const override;
};

class NilDragonUnlockChecker : public IDragonUnlockChecker {
  public:
    game::DragonType DragonType() const override { return game::DragonType::NONE; }
    std::string UnlockCondition() const override { return "Update Soon"; }
    bool IsOpen() const override { return false; }
};

// The fixed catalogue, the nil dragon first.
struct DragonInitializer {
    std::vector<std::shared_ptr<DragonInfo>> catalogue;
    std::vector<std::shared_ptr<IDragonUnlockChecker>> checkers;
    DragonInitializer();
};

class DragonSystemModel {
  public:
    static constexpr const char* kSelectedDragonKey = "DragonSystem.SelectedDragonKey";

    explicit DragonSystemModel(const DragonInitializer& initializer);

    std::shared_ptr<DragonInfo> NilDragon;
    std::vector<std::shared_ptr<DragonInfo>> Dragons;
    std::vector<std::shared_ptr<IDragonUnlockChecker>> UnlockCheckers;
    std::vector<std::shared_ptr<DragonInfo>> OpendDragons;
    std::shared_ptr<DragonInfo> SelectedDragon;  // never null: the nil dragon for none
    host::Signal<DragonInfo&> OnSelected;

    static void SetDataOfSelectedDragonToPlayerPrefs(DragonType type);

    std::shared_ptr<DragonInfo> FindDragon(DragonType type) const;
    std::shared_ptr<DragonInfo> FindOpened(DragonType type) const;

  private:
    std::shared_ptr<DragonInfo> ReadStoredSelection();
};

struct DragonSystemHelper {
    using UnnestedCall = std::function<void(DragonType, const std::string&)>;

    static void Initiate();
    static DragonSystemModel& Model();

    static DragonInfo& SelectedDragon();
    static bool HasSelectedDragonBoosterAbility();
    static int DragonCount();
    static int ExistingDragonCount();
    static std::vector<std::shared_ptr<DragonInfo>> OpendDragons();
    static std::shared_ptr<DragonInfo> GetDragonInfo(DragonType type);
    static std::shared_ptr<DragonInfo> PickDragonFromCollection(int index);
    static bool IsDragonDeselected();
    static bool IsOpen();
    static int UnlockLevel();
    static std::shared_ptr<DragonInfo> NilDragonInfo();
    static std::shared_ptr<DragonInfo> LastNestedDragon();
    static void SelectDragon(const DragonInfo& dragon);
    static void DeselectDragon();
    // Connected once per call; drop the subscription to remove the handler.
    static host::Subscription AddOnSelected(std::function<void(DragonInfo&)> handler);
    static bool IsSelectedDragon(const DragonInfo& dragon);
    static void UseAbility(kestrova::IGameController& controller);
    static bool IsBreeding(const DragonInfo& dragon);
    static void UpdateDragonInfo();
    static void UpdateDragonInfoAfterDataSync();
    static std::string GetUnlockDescText(const DragonInfo& dragon, const UnnestedCall& onUnnestedCall = {});
    static int GetUnlockLevelOf(DragonType type);
    static bool FindUnnestedDragonType(const DragonInfo& dragon, const UnnestedCall& onUnnestedCall = {});
};

}  // namespace game
