#pragma once
// "TutorialPopup": runs one level tutorial step by step over the board. Each step sets its text,
// points the hand and cuts its masks out of the dimming (the cut-outs are stencil masks, so the
// board shows through them sharp at any window size), then waits for what the step asks: a tap
// on an allowed tile, a booster, or the player's go-ahead. While it runs, the board takes a tap
// only on the cut-out tiles (TutorialManager::CanClickTile) and the booster bar only the named
// booster. Dashed outlines run around the cut-out cells, the goal panel and an in-level booster.
// The last step records the tutorial as cleared and closes the popup by its name,
// wherever it stands, so a popup opened above it at the end never leaves the board stuck.

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/play/page/play_page_events.h"
#include "game/play/tutorial/tutorial_data.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class SpriteAtlas;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

class TutorialPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "TutorialPopup";

    // --- the template
    host::Handle<host::render::UiImage> maskBackground;  // the dimming, drawn outside the cut-outs
    host::Handle<host::Node> maskRoot;                   // holds the cut-outs of a step
    host::Handle<host::Node> boundRoot;                  // holds the dashed outlines, over the dimming
    host::Handle<host::Node> descriptionBox;
    host::Handle<host::text::Label> description;
    host::Handle<host::Node> continueButton;
    host::Handle<host::text::Label> continueLabel;
    // Over the whole screen, under the continue button: a tap there goes on to the next step
    // while the step waits for nothing else.
    host::Handle<host::Node> tapArea;
    host::Handle<host::Node> tapHint;  // says so under the text
    host::Handle<host::Node> hand;
    float descriptionStartScale = 0.8f;
    float descriptionScaleDuration = 0.3f;
    float maskBgFadeInDuration = 0.2f;
    float maskBgFadeOutDuration = 0.2f;

    std::string ClassName() const override { return kName; }
    bool AutoSetSortingOrder() const override { return false; }
    bool UseBlocker() const override { return false; }
    bool HandleClickOutside() const override { return false; }
    bool CanEscape() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;

    // --- what level play asks while the popup runs
    static const TutorialInfo* GetCurrentTutorialInfo();
    static bool IsTargetBooster(BoosterType boosterType);
    static bool CanPlay();
    static bool IsWaitingPlayerInput();
    static bool IsProcessingTutorial();
    static int CurrentStepIndex();

    // The tap area and the hot key: the next step.
    void ShowNextTutorial();
    // Ends the tutorial at once.
    void OnClickSkip();
    // The continue button does what it reads: "Skip" ends the tutorial, "OK" (the last step)
    // goes on, which ends it too.
    void OnClickContinue();
    // A booster picked during a step that cuts out an in-level booster.
    void OnClickIngameBooster();
    void OnOneTileInput(kestrova::Tile& tile);

    // The stencil value of the tutorials' cut-outs, apart from the board's own 1; their dimmings
    // (material "TutorialDim") draw outside it.
    static constexpr std::uint8_t kCutOutValue = 7;
    // A rounded rectangle cut-out on `node`, `size` units across in its space; its atlas is the
    // caller's to keep.
    static host::Ref<host::render::SpriteAtlas> AddRectCutOut(host::Node& node, glm::vec2 size);

    // Which steps show the continue button.
    static bool CanClickContinue(const Tutorial& tutorial, const TutorialInfo* step);
    // Where the text box stands for a step.
    static glm::vec3 DescriptionPosition(TextPos textPos, TutorialTrigger trigger);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDropped() override;

  private:
    host::Task<> StartTutorial();
    void ShowNextTutorialInfo();
    void UpdateTutorialInfos(TutorialInfo& step);
    void UpdateDescription(const TutorialInfo& step);
    void PlayAnimation(const std::optional<TutorialAnimInfo>& info);
    host::Task<> CoWaitForPlayerInput();
    host::Task<> CoWaitForBoardReady();
    host::Task<> QuitTutorial();
    void ResetAll(bool playAnim);
    // --- the masks of a step
    void UpdateMasks(TutorialInfo& step);
    void UpdateBoardMask(MaskType maskType, BoardMaskInfo& mask);
    void AddRectMask(host::Node& target);
    // The dashed outlines around the step's cells, goal panel and in-level booster.
    void SetBoundBlocks(const TutorialInfo& step);
    void AddBoardBound(const BoardMaskInfo& mask);
    void AddRectBound(host::Node& target);
    void ResetAllMasks();
    host::Task<> ToggleMaskBackground(bool active, bool playAnim);
    void CheckAndRemoveSpecialPieceMaskInfo(TutorialInfo* step);

    TutorialPopupParameter tutoParam_;
    bool wasSpecialPiece_ = false;
    bool waiting_ = false;  // a wait routine runs
    float maskBgInitAlpha_ = 0.7f;
    float continueRestY_ = 0;  // the continue button's place in the template
    host::TaskScope waitScope_{"TutorialPopup.wait"};
    host::TaskScope tasks_{"TutorialPopup"};
    host::Subscription tileInput_;
    host::Subscription boosterSelection_;
    std::vector<host::Ref<host::render::SpriteAtlas>> maskAtlases_;
};

}  // namespace game
