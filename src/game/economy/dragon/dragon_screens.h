#pragma once
// Where the player meets the dragons: the cells of the nest's list and of the selection popup,
// the nest's large display of the chosen dragon, the dragon's model, the selection popup, and the
// unlock popup that hatches a newly unlocked dragon from its egg and sends it flying into the
// nest tab's button.
//
// A dragon model is the prefab "dragon/<model name in snake case>" (`DragonHandler::Instantiate`)
// with its animator states "nestIdle" and "readyOn". Cells are pooled by the list that shows
// them (dragon_selection_table.h).

#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "game/economy/dragon/dragon_system.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace host::animation {
class AnimatorComponent;
}
namespace host {
class CancellationToken;
}

namespace game {

class DragonSelectionTableHandler;

// Where a hatched dragon lands: the nest tab's button, registered with the gain targets under
// "NestTab". It shows its "new" marker once the flight has ended.
class IDragonTutorialHolder {
  public:
    virtual ~IDragonTutorialHolder() = default;
    virtual glm::vec3 GetDestPos() = 0;
    virtual void OnWillEnd() = 0;
};

// One cell of the nest's list: a dragon's face, or its lock, or "coming soon" for the last row.
class DragonDisplayHandler : public host::Component {
  public:
    host::Handle<host::render::UiImage> imgDragonFace;
    host::Handle<host::Node> imgSelectedFrame;
    host::Handle<host::Node> imgSelectedCheck;
    host::Handle<host::Node> trNewBadge;
    host::Handle<host::Node> goLockRoot;
    host::Handle<host::text::Label> txtLockDesc;  // optional
    host::Handle<host::Node> goConingSoonRoot;
    host::Handle<host::controls::Button> btnBody;

    std::shared_ptr<DragonInfo> dragon;
    bool isNested = false;  // unlocked when the cell was filled

    static std::string HasSeenKey(DragonType type);

    virtual void OnClickSelectDragon();
    // Keeps the dragon and draws the cell; `isFirstTabFocused` lets the new badge show once.
    virtual void Init(const std::shared_ptr<DragonInfo>& dragonInfo, bool isFirstTabFocused);
    virtual void DrawBody();
    virtual void DrawNewBadge(bool isFirstTabFocused);
    void RedrawFrame(const DragonInfo& selectedDragon);
    void DrawFrame();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The locked and nil cells answer with a toast; true when the tap stops there.
    bool ToastWhenUnnested();

  private:
    host::Subscription clicked_;
    host::Subscription selected_;
};

// A cell of the selection popup: taps choose for the popup only; OK makes the choice.
class PopupDragonDisplayHandler : public DragonDisplayHandler {
  public:
    host::Handle<DragonSelectionTableHandler> table;
    host::Handle<host::Node> abilityRoot;
    host::Handle<host::render::UiImage> imgAbility;
    host::Handle<host::text::Label> txtAbility;

    // The pending choice of the popup, shared by all its cells.
    static host::Signal<const DragonInfo&>& OnSelectedDragon();

    void Init(const std::shared_ptr<DragonInfo>& dragonInfo);
    void Init(const std::shared_ptr<DragonInfo>& dragonInfo, bool) override { Init(dragonInfo); }
    void DrawNewBadge(bool) override {}
    void OnClickSelectDragon() override;

  protected:
    void OnDisable() override;

  private:
    host::Subscription pending_;
};

// The dragon's model on screen.
class DragonHandler : public host::Component {
  public:
    static constexpr const char* kFallbackModelPath = "Dragon/DragonDovurid";

    DragonType type = DragonType::NONE;
    host::Handle<host::animation::AnimatorComponent> animator;

    // The prefab of a model path: "Dragon/DragonDovurid" is "dragon/dragon_dovurid".
    static std::string PrefabOf(const std::string& modelPath);
    // Makes the dragon's model under `parent`; a missing model is the Dovurid's, with a warning.
    static DragonHandler* Instantiate(const DragonInfo& dragonInfo, host::Node* parent);

    void PlayNestIdle();
    void PlayReadyOn();
    DragonType GetDragonType() const noexcept { return type; }
};

// The nest's large display: the chosen dragon, its name and what it does.
class SelectedDragonDisplayHandler : public host::Component {
  public:
    host::Handle<host::Node> dragonRoot;
    host::Handle<host::render::UiImage> imgAbilityType;
    host::Handle<host::text::Label> txtAbility;
    host::Handle<host::text::Label> txtDragonName;

    std::shared_ptr<DragonInfo> dragon;
    std::shared_ptr<DragonInfo> prevDragon;
    host::Handle<DragonHandler> dragonHandler;

    void OnWillLoad();
    void Init(const std::shared_ptr<DragonInfo>& selected);
    void Redraw();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void LoadDragon();
    void ReleaseDragon();
    host::Subscription selected_;
    host::Subscription keys_;
};

// The hatching scene of the unlock popup: the egg cracks, the dragon grows out of it and flies
// to the nest tab's button.
class DragonOpenHandler : public host::Component {
  public:
    host::Handle<host::animation::AnimatorComponent> animator;  // "ready", "open"
    host::Handle<host::text::Label> nameText;
    host::Handle<host::Node> dragonPivot;
    host::Handle<host::Node> eggRoot;
    host::Handle<host::Node> eggPivot;
    glm::vec3 endDragonPosition{0};
    host::Handle<DragonHandler> dragonHandler;

    static std::string NameText(DragonType type);

    host::Task<> PlayAsync(host::CancellationToken cancelToken, glm::vec3 endPosition);
    // Events of the "open" clip.
    void OnScaleUpDragon();
    void OnMoveDragon();

  protected:
    void OnDestroy() override;

  private:
    host::Subscription events_;
};

class DragonSelectionPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "DragonSelectionPopup";

    host::Handle<DragonSelectionTableHandler> selectionTable;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnClickQuit();
    // The pending choice becomes the dragon's selection (the nil entry deselects).
    void OnClickOK();

  private:
    host::Subscription selected_;
};

class DragonUnlockPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "DragonUnlockPopup";
    static constexpr double kShowSeconds = 4;

    host::Handle<DragonOpenHandler> dragonOpenHandler;
    host::Handle<host::Node> nestTabButton;  // the nest tab's button while it is lifted

    // What the main page's entry walk asks: a dragon past the first unlocked whose hatching
    // has not been shown. The first dragon comes with the nest itself.
    static bool IsDue();
    // Whether the last unlocked dragon's hatching has been shown (its key exists, whatever it
    // holds); setting stores 1 or 0, and 0 still counts as seen.
    static bool HasSeenLastDragonPopup();
    static void SetHasSeenLastDragonPopup(bool value);
    static void SetDragonUnlockPopupShow(DragonType type, bool value);
    static void DeleteDragonUnlockPopupShown(DragonType type);
    static std::string ShownKey(DragonType type);

    std::string ClassName() const override { return kName; }
    bool CanEscape() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;

  private:
    host::Task<> Hatch();
    void LiftNestButton(bool lift);
    int liftedOrder_ = 0;
    bool lifted_ = false;
};

}  // namespace game
