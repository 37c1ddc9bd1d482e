/*
 * Runs one tutorial over level play: it dims the screen, cuts holes over the targets, outlines
 * them, shows text and a pointing hand, and waits for the player. Entering picks the tutorial and
 * closes the board; ShowNextTutorialInfo then advances one step at a time and UpdateTutorialInfos
 * lays each step out. A step with a target starts CoWaitForPlayerInput, which leads back to
 * ShowNextTutorialInfo, and moving past the last step runs QuitTutorial. Progress sits in a shared
 * TutorialRunState that the static questions read, and OnWillLeave must hand the board back
 * whatever ended the tutorial.
 */
#include "game/play/tutorial/tutorial_popup.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <glm/gtc/matrix_inverse.hpp>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "foundation/config/game_constants.h"
#include "game/economy/booster/booster_data.h"
#include "game/logs/log_helper.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/play_page.h"
#include "game/play/page/touch_handler.h"
#include "game/play/tutorial/dash_bound.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/render/trail.h"
#include "host/text/label.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/mask/mask_generator.h"
#include "ui/developer/developer_tools.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

constexpr const char* kCategory = "TutorialPopup";
// The room a cut-out leaves around a rectangle target, in the popup's units.
constexpr float kRectMaskMargin = 16;
// From the text box's centre down to the continue button's.
constexpr float kContinueBelowText = 165;
// From the text box's centre to the tap hint's, above or below it.
constexpr float kHintFromText = 124;
// The dashes' colour: warm gold, bright on the dimming.
constexpr host::render::Rgba kBoundColour{255, 226, 122, 255};

// One tutorial runs at a time; what level play reads of it.
struct TutorialRunState {
    // True by default, so the board is open whenever no tutorial has closed it.
    bool canPlay = true;
    // Not owned: it points into TutorialManager's cache.
    Tutorial* tutorial = nullptr;
    // -1 before the first step, and equal to the number of steps once the last one has been
    // passed. GetCurrentTutorialInfo gives null at both ends.
    int currentTutoInfoIndex = -1;
    // Raised by CoWaitForPlayerInput, which then polls it; a tile tap lowers it through
    // OnOneTileInput.
    bool isWaitingPlayerInput = false;
    bool isProcessingTutorial = false;
    BoosterType selectedBoosterType = BoosterType::NONE;
};

TutorialRunState& Run() {
    return host::App::Get().Service<TutorialRunState>();
}

// A handle that is unset or whose node is gone makes this a no-op, so callers need no check of
// their own.
void SetShown(const host::Handle<host::Node>& node, bool shown) {
    if (host::Node* live = node.Get()) live->SetActive(shown);
}

// Null when no play page exists, as with Controller below; callers test both before touching the
// board.
custom::view::CustomPlayGameView* BoardView() {
    PlayPage* page = PlayPage::Instance();
    return page ? page->gameView.Get() : nullptr;
}

custom::CustomPlayGameController* Controller() {
    PlayPage* page = PlayPage::Instance();
    return page ? page->GetGameController() : nullptr;
}

bool HasSpecialPiece(const kestrova::Tile& tile) {
    const kestrova::Entity* piece = tile.Piece();
    if (!piece) return false;
    const auto index = piece->Index();
    return index == kestrova::EntityIndex::LINE_PIECE || index == kestrova::EntityIndex::BOMB_PIECE ||
           index == kestrova::EntityIndex::RAINBOW_PIECE;
}

// Tiles are stored row by row: on a board 8 wide, cell (3, 2) is index 2 * 8 + 3 = 19. The range
// test comes first because (8, 0) would otherwise land on the first tile of the next row.
kestrova::Tile* TileAt(custom::CustomPlayGameController& controller, foundation::Point cell) {
    if (cell.x < 0 || cell.y < 0 || cell.x >= controller.Width() || cell.y >= controller.Height())
        return nullptr;
    const auto& tiles = controller.Tiles();
    const auto index = static_cast<std::size_t>(cell.y * controller.Width() + cell.x);
    return index < tiles.size() ? tiles[index].Get() : nullptr;
}

// The length of a matrix column is the scale along that axis. The sign is lost, so a mirrored axis
// also gives a positive number.
float AxisScale(const glm::mat4& m, int axis) {
    return glm::length(glm::vec3(m[axis]));
}

// The lowest and highest world corner of a node's rectangle.
std::pair<glm::vec2, glm::vec2> WorldBounds(const host::Node& target) {
    glm::vec2 corners[4];
    host::render::WorldCorners(target, corners);
    // Taking the minimum and maximum per axis over all four corners works for any corner order,
    // and for rotated or mirrored nodes.
    return {glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3])),
            glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]))};
}

}  // namespace

// ---- level play's questions

const TutorialInfo* TutorialPopup::GetCurrentTutorialInfo() {
    const TutorialRunState& run = Run();
    if (!run.tutorial || run.currentTutoInfoIndex < 0 ||
        run.currentTutoInfoIndex >= static_cast<int>(run.tutorial->tutorialInfos.size()))
        return nullptr;
    return &run.tutorial->tutorialInfos[static_cast<std::size_t>(run.currentTutoInfoIndex)];
}

// With no booster chosen the stored type is NONE. A booster step's type stays in place until
// another booster step or OnWillLeave replaces it.
bool TutorialPopup::IsTargetBooster(BoosterType boosterType) {
    return boosterType == Run().selectedBoosterType;
}
bool TutorialPopup::CanPlay() {
    return Run().canPlay;
}
bool TutorialPopup::IsWaitingPlayerInput() {
    return Run().isWaitingPlayerInput;
}
bool TutorialPopup::IsProcessingTutorial() {
    return Run().isProcessingTutorial;
}
int TutorialPopup::CurrentStepIndex() {
    return Run().currentTutoInfoIndex;
}

// ---- the popup's life

void TutorialPopup::Awake() {
    BasePopupHandler::Awake();
    // Kept as a fraction of 255 because the fades work with 0 to 1; an alpha of 204 becomes 0.8.
    // It has to be read here, before a fade changes the colour.
    if (auto* dim = maskBackground.Get()) maskBgInitAlpha_ = dim->colour.a / 255.0f;
    if (host::Node* button = continueButton.Get()) continueRestY_ = button->EnsureRect().anchoredPosition.y;
}

void TutorialPopup::OnEnable() {
    BasePopupHandler::OnEnable();
    // The callback holds this popup's pointer, so OnDisable drops the connection, and the hot key
    // with it.
    if (PlayPage* page = PlayPage::Instance(); page && page->touchHandler)
        tileInput_ = page->touchHandler->onOneTileInput.Connect(
            [this](kestrova::Tile& tile) { OnOneTileInput(tile); });
    Run().isProcessingTutorial = true;
    ui::HotKeyHelper::Instance().AddKeyBinding(
        this, {host::render::KeyCode::S, {}, "튜토리얼 Next", [this] { ShowNextTutorial(); }});
}

void TutorialPopup::OnDisable() {
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
    tileInput_.Reset();
    Run().isProcessingTutorial = false;
    BasePopupHandler::OnDisable();
}

void TutorialPopup::OnDropped() {
    // Let go with its node (the app ending as it opens): its routines hold the popup, so they end
    // here or the two would keep each other.
    waitScope_.Close();
    tasks_.Close();
    BasePopupHandler::OnDropped();
}

// Chooses the tutorial and closes the board before the popup is fully in. A parameter of another
// type leaves tutoParam_ as it was. When the level has no such tutorial, the board is opened again
// and the popup closes itself.
void TutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (const auto* given = std::any_cast<TutorialPopupParameter>(&param)) tutoParam_ = *given;
    TutorialRunState& run = Run();
    run.canPlay = false;
    run.currentTutoInfoIndex = -1;
    run.tutorial = TutorialManager::GetTutorial(tutoParam_.levelIndex, tutoParam_.type);
    if (!run.tutorial) {
        run.canPlay = true;
        ui::PopupManager::Instance().CloseByName(kName);
        return;
    }
    // Hides the text, hand and masks without a fade, so nothing shows before the first step is
    // laid out.
    ResetAll(false);
}

void TutorialPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    // OnWillEnter may have found no tutorial and already asked for the popup to close.
    if (!Run().tutorial) return;
    tasks_.Start(StartTutorial());
}

host::Task<> TutorialPopup::StartTutorial() {
    co_await host::NextFrame();
    // ShowNextTutorialInfo increments before it shows, so -1 makes it begin at step 0.
    Run().currentTutoInfoIndex = -1;
    ShowNextTutorialInfo();
}

// The cleanup that any way of closing shares, whether the steps ran out, the player skipped or a
// booster was selected.
void TutorialPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    // Needs the index still on the step that was showing, since the tile list to restore is found
    // through it.
    CheckAndRemoveSpecialPieceMaskInfo(const_cast<TutorialInfo*>(GetCurrentTutorialInfo()));
    PlayAnimation(std::nullopt);
    // A wait that is still pending would otherwise go on to show another step in a popup that is
    // leaving.
    waitScope_.Close();
    waiting_ = false;
    LogHelper::SendActionEvent(ActionCampaign::COMPLETE_TUTORIAL);
    // Level indices count from 0, so index 5 is still logged and index 6 is not.
    if (tutoParam_.levelIndex <= 5)
        LogHelper::SendLog(foundation::Define::EndTutorialLog(tutoParam_.levelIndex));
    boosterSelection_.Reset();
    TutorialRunState& run = Run();
    run.selectedBoosterType = BoosterType::NONE;
    run.isWaitingPlayerInput = false;
    // Whatever ends the tutorial, the board is the player's again.
    run.canPlay = true;
}

// ---- steps

void TutorialPopup::ShowNextTutorial() {
    ShowNextTutorialInfo();
}

void TutorialPopup::OnClickSkip() {
    CheckAndRemoveSpecialPieceMaskInfo(const_cast<TutorialInfo*>(GetCurrentTutorialInfo()));
    tasks_.Start(QuitTutorial());
}

// Skips the rest while steps remain and finishes on the last one. With three steps, index 0 gives
// 1 < 3 and quits; index 2 gives 3 < 3, which is false, so ShowNextTutorial moves past the end and
// quits from there. UpdateDescription labels the button by the same test, and the two must agree.
void TutorialPopup::OnClickContinue() {
    const TutorialRunState& run = Run();
    const bool more =
        run.tutorial && run.currentTutoInfoIndex + 1 < static_cast<int>(run.tutorial->tutorialInfos.size());
    if (more)
        OnClickSkip();
    else
        ShowNextTutorial();
}

// Selecting a booster closes the popup directly instead of going through QuitTutorial; OnWillLeave
// resets the run state.
void TutorialPopup::OnClickIngameBooster() {
    ui::PopupManager::Instance().CloseByName(kName);
}

// Which tile was tapped does not matter here: lowering the flag is enough for CoWaitForPlayerInput
// to resume.
void TutorialPopup::OnOneTileInput(kestrova::Tile& tile) {
    Run().isWaitingPlayerInput = false;
}

// The one place that moves from step to step, reached from the start, the continue button, the hot
// key and the end of a wait. The old step's exit work has to come before the increment, because
// GetCurrentTutorialInfo looks the step up by the index.
void TutorialPopup::ShowNextTutorialInfo() {
    TutorialRunState& run = Run();
    if (!run.tutorial) return;
    if (auto* current = const_cast<TutorialInfo*>(GetCurrentTutorialInfo())) {
        if (current->onPhaseExit) current->onPhaseExit();
        CheckAndRemoveSpecialPieceMaskInfo(current);
    }
    ++run.currentTutoInfoIndex;
    // Steps are logged from 1. The call stands before the range test, so the pass that ends the
    // tutorial logs too: two steps give 1, 2 and 3.
    LogHelper::SendSlLogOnTutorialStep(run.tutorial->levelIndex,
                                       std::to_string(run.currentTutoInfoIndex + 1));
    if (run.currentTutoInfoIndex < static_cast<int>(run.tutorial->tutorialInfos.size())) {
        TutorialInfo& step = run.tutorial->tutorialInfos[static_cast<std::size_t>(run.currentTutoInfoIndex)];
        if (step.onPhaseEnter) step.onPhaseEnter();
        UpdateTutorialInfos(step);
    } else {
        tasks_.Start(QuitTutorial());
    }
}

// Lays out a step in an order that matters: the old wait ends before a new one starts, and the
// masks come before the outlines.
void TutorialPopup::UpdateTutorialInfos(TutorialInfo& step) {
    TutorialRunState& run = Run();
    UpdateDescription(step);
    PlayAnimation(step.tutorialAnimInfo);
    // Ends the previous step's wait, so that a late input to it cannot advance the tutorial a
    // second time.
    waitScope_.Close();
    waiting_ = false;
    bool interactable = false;
    bool activeBooster = false;
    for (const auto& mask : step.maskInfos) {
        if (dynamic_cast<TileMaskInteractableInfo*>(mask.get())) interactable = true;
        if (auto* booster = dynamic_cast<BoosterMaskInfo*>(mask.get())) {
            // With several booster masks in a step the last one stays selected.
            run.selectedBoosterType = booster->boosterType;
            if (dynamic_cast<BoosterActiveMaskInfo*>(booster)) {
                activeBooster = true;
                // One connection for the whole opening, however many steps name a booster.
                if (!boosterSelection_.IsConnected())
                    boosterSelection_ = IngameBoosterHandler::OnSelectPlayBooster().Connect(
                        [this] { OnClickIngameBooster(); });
            }
        }
        // The waiting_ test keeps this to one wait per step, however many tile and booster masks
        // the step has.
        if ((interactable || activeBooster) && !waiting_) {
            waiting_ = true;
            waitScope_.Start(CoWaitForPlayerInput());
        }
    }
    // Must run before SetBoundBlocks. It clears the outline holder along with the masks, and it
    // fills an empty tile list that the board outline then reads.
    UpdateMasks(step);
    SetBoundBlocks(step);
    // The board opens only for a step with interactable tiles; a step that asks just for a booster
    // keeps it closed.
    run.canPlay = interactable;
    // A step that waits for a tile or a booster leaves the screen to them; any other goes on
    // with a tap anywhere.
    SetShown(tapArea, !waiting_);
    SetShown(tapHint, !waiting_);
    // The hint keeps to the side of the text away from the continue button: above a text in the
    // lower half, below one higher up.
    if (host::Node* hint = tapHint.Get()) {
        // BOTTOM_CLOSE lies at -100, so its hint goes to +124; MIDDLE lies at 0, which does not
        // count as low, so its hint goes to -124.
        const bool low = DescriptionPosition(step.textPos, step.continueTrigger).y < 0;
        hint->EnsureRect().anchoredPosition.y = low ? kHintFromText : -kHintFromText;
    }
}

// Offsets of the text box from its parent's origin, with y pointing up. UpdateDescription and
// UpdateTutorialInfos also derive the button's and the hint's side from these numbers. MIDDLE and
// any value not listed give the origin.
glm::vec3 TutorialPopup::DescriptionPosition(TextPos textPos, TutorialTrigger trigger) {
    switch (textPos) {
        case TextPos::TOP_FAR:
            return {0, 400, 0};
        case TextPos::TOP_MIDDLE:
            return {0, 300, 0};
        case TextPos::TOP_CLOSE:
            return {0, 100, 0};
        case TextPos::BOTTOM_FAR:
            return {0, trigger == TutorialTrigger::USE_BOOSTER ? -380.0f : -400.0f, 0};
        case TextPos::BOTTOM_MIDDLE:
            return {0, -230, 0};
        case TextPos::BOTTOM_CLOSE:
            return {0, -100, 0};
        case TextPos::MIDDLE:
            break;
    }
    return {0, 0, 0};
}

// Decides whether the continue button shows. A READY tutorial shows it even without a step;
// otherwise the trigger decides first, then the masks.
bool TutorialPopup::CanClickContinue(const Tutorial& tutorial, const TutorialInfo* step) {
    if (tutorial.type == Tutorial::Type::READY) return true;
    if (!step) return false;
    switch (step->continueTrigger) {
        case TutorialTrigger::CLICK_CONTINUE:
        case TutorialTrigger::USE_BOOSTER:
            return true;
        case TutorialTrigger::SWITCH_READY:
            return false;
        default:
            break;
    }
    // The first recognised mask decides. A step with tiles and a booster has its tile mask first,
    // as ConvertData2Info orders them, and shows the button; a step that starts with a booster
    // does not, nor does one without masks.
    for (const auto& mask : step->maskInfos) {
        if (dynamic_cast<const BoosterMaskInfo*>(mask.get())) return false;
        if (dynamic_cast<const MissionMaskInfo*>(mask.get()) ||
            dynamic_cast<const TileMaskInteractableInfo*>(mask.get()) ||
            dynamic_cast<const TileMaskNotInteractableInfo*>(mask.get()))
            return true;
    }
    return false;
}

void TutorialPopup::UpdateDescription(const TutorialInfo& step) {
    if (host::Node* box = descriptionBox.Get()) {
        box->SetLocalPosition(DescriptionPosition(step.textPos, step.continueTrigger));
        // The box starts at its opening scale and grows to 1 with a slight overshoot, so each
        // step's text pops in anew.
        box->SetLocalScale(glm::vec3(descriptionStartScale));
        host::Tween::Scale(*box, 1.0f, descriptionScaleDuration).Target(*box).Ease(host::Ease::OutBack, 1.0f);
        box->SetActive(!step.description.empty());
    }
    if (auto* text = description.Get()) text->SetText(step.description);
    const TutorialRunState& run = Run();
    // The button keeps off the board, below it; over a cut-out booster bar it stands under the
    // text instead, so that the bar stays free to tap.
    if (host::Node* button = continueButton.Get()) {
        const bool overBar = std::any_of(step.maskInfos.begin(), step.maskInfos.end(), [](const auto& mask) {
            return dynamic_cast<const BoosterMaskInfo*>(mask.get()) != nullptr;
        });
        // For a booster step at BOTTOM_CLOSE this gives -100 - 165 = -265. Other steps must
        // restore the resting height, since an earlier booster step may have moved the button.
        button->EnsureRect().anchoredPosition.y =
            overBar ? DescriptionPosition(step.textPos, step.continueTrigger).y - kContinueBelowText
                    : continueRestY_;
    }
    SetShown(continueButton, run.tutorial && CanClickContinue(*run.tutorial, &step));
    if (auto* label = continueLabel.Get()) {
        const bool more = run.tutorial &&
                          run.currentTutoInfoIndex + 1 < static_cast<int>(run.tutorial->tutorialInfos.size());
        label->SetText(more ? "Skip" : "OK");
    }
}

// Hides the hand first and shows it again only if the step has an animation, so passing no value
// is the way to switch it off.
void TutorialPopup::PlayAnimation(const std::optional<TutorialAnimInfo>& info) {
    host::Node* pointer = hand.Get();
    if (!pointer) return;
    // The tapping tween loops without end and has to be stopped before the hand is hidden or
    // moved.
    host::Tween::KillTarget(*pointer);
    pointer->SetActive(false);
    if (!info) return;
    // The fallback when the booster has no bound button or the cell has no tile view.
    glm::vec3 target = info->animRootPos;
    if (info->boosterType != BoosterType::NONE) {
        // For in-game boosters the table-side root position acts as an offset from the button; the
        // others get a fixed offset of one unit up.
        if (BoosterHandler* button = BoosterHandler::BoundButton(info->boosterType))
            target = button->GetNode().WorldPosition() +
                     (IsIngameBooster(info->boosterType) ? info->animRootPos : glm::vec3(0, 1, 0));
    } else if (info->cell) {
        auto* controller = Controller();
        auto* view = BoardView();
        if (controller && view)
            if (kestrova::Tile* tile = TileAt(*controller, *info->cell))
                if (auto* tileView = view->GetTileView(*tile)) target = tileView->GetNode().WorldPosition();
    }
    pointer->SetWorldPosition(target);
    pointer->SetActive(true);
    // The hand taps where it points, over and over.
    pointer->SetLocalScale(glm::vec3(1));
    host::Tween::Scale(*pointer, 0.85f, 0.45f)
        .Target(*pointer)
        .Loops(-1, host::LoopType::Yoyo)
        .Ease(host::Ease::InOutSine, 1.0f);
}

// Waits for what the step's trigger asks, clears the screen and moves on. Tile and flag triggers
// watch the shared flag, CLICK_BOOSTER polls the booster selection instead, and a trigger not
// handled here is logged and passed over without waiting.
host::Task<> TutorialPopup::CoWaitForPlayerInput() {
    TutorialRunState& run = Run();
    const TutorialInfo* step = GetCurrentTutorialInfo();
    const TutorialTrigger trigger = step ? step->continueTrigger : TutorialTrigger::CLICK_SKIP;
    switch (trigger) {
        case TutorialTrigger::CLICK_CONTINUE:
        case TutorialTrigger::SWITCH_READY:
            run.isWaitingPlayerInput = true;
            co_await host::WaitUntil([] { return !Run().isWaitingPlayerInput; });
            ResetAll(false);
            break;
        case TutorialTrigger::SWAP:
        case TutorialTrigger::USE_BOOSTER:
            run.isWaitingPlayerInput = true;
            co_await host::WaitUntil([] { return !Run().isWaitingPlayerInput; });
            // Closes the board while the move plays out, so that a second tap cannot start another
            // one before the next step appears.
            run.canPlay = false;
            ResetAll(true);
            co_await CoWaitForBoardReady();
            break;
        case TutorialTrigger::CLICK_BOOSTER:
            co_await host::WaitUntil([] {
                return IngameBoosterHandler::SelectedIngameBooster() != nullptr ||
                       BoosterData::GetSelectedReadyBoosterCount() != 0;
            });
            ResetAll(false);
            break;
        default:
            host::LogError(kCategory, "Unknown continue trigger!!");
            break;
    }
    waiting_ = false;
    ShowNextTutorialInfo();
}

// Waits in two stages. Just after the tap the state can still be READY, so testing for READY alone
// would pass before the move had begun.
host::Task<> TutorialPopup::CoWaitForBoardReady() {
    host::Ref<custom::CustomPlayGameController> level = host::RefOf(Controller());
    if (!level) co_return;
    // Bounds the first stage to one second, for an input that never takes the board out of READY.
    const double start = host::Scheduler::Current().Time().time;
    // The tap's merge and falls run; then the board rests again.
    co_await host::WaitUntil([&] {
        return level->GetCurrentStateIndex() != kestrova::GameStateIndex::READY ||
               host::Scheduler::Current().Time().time - start > 1.0;
    });
    // READY is not enough by itself: the input lock must be off too, or the next step would invite
    // a tap the board refuses.
    co_await host::WaitUntil([&] {
        return level->GetCurrentStateIndex() == kestrova::GameStateIndex::READY && !level->IsLockedInput();
    });
}

// Ends the tutorial for good: clears the screen, records it as cleared, fades the dimming out and
// closes the popup.
host::Task<> TutorialPopup::QuitTutorial() {
    ResetAllMasks();
    SetShown(descriptionBox, false);
    SetShown(continueButton, false);
    SetShown(tapArea, false);
    PlayAnimation(std::nullopt);
    // Recorded before the fade, so the flag is set even if the popup goes away while the fade
    // runs.
    if (const Tutorial* tutorial = Run().tutorial) TutorialManager::SetTutorialCleared(*tutorial);
    host::Handle<TutorialPopup> alive(this);
    co_await ToggleMaskBackground(false, true);
    // By name, wherever it stands: a popup opened above the tutorial as it ends must not leave
    // it behind holding the board.
    ui::PopupManager::Instance().CloseByName(kName);
    Run().canPlay = true;
}

// Clears the screen between steps. The dimming goes in a task of its own, so with a fade the
// masks, hand and text are gone while it still runs.
void TutorialPopup::ResetAll(bool playAnim) {
    tasks_.Start(ToggleMaskBackground(false, playAnim));
    ResetAllMasks();
    PlayAnimation(std::nullopt);
    SetShown(descriptionBox, false);
    SetShown(tapArea, false);
}

// ---- masks

void TutorialPopup::UpdateMasks(TutorialInfo& step) {
    ResetAllMasks();
    for (const auto& mask : step.maskInfos) {
        if (auto* board = dynamic_cast<BoardMaskInfo*>(mask.get())) {
            UpdateBoardMask(step.maskType, *board);
        } else if (dynamic_cast<MissionMaskInfo*>(mask.get())) {
            if (PlayPage* page = PlayPage::Instance())
                if (auto* panel = page->missionBackground.Get()) AddRectMask(panel->GetNode());
        } else if (auto* booster = dynamic_cast<BoosterMaskInfo*>(mask.get())) {
            if (BoosterHandler* button = BoosterHandler::BoundButton(booster->boosterType))
                AddRectMask(button->GetNode());
        }
    }
    tasks_.Start(ToggleMaskBackground(true, true));
}

// Cuts one hole shaped like the masked tiles out of the dimming, drawn as a texture with one cell
// per board tile. Returns without a cut-out if the board or the mask holder is not there.
void TutorialPopup::UpdateBoardMask(MaskType maskType, BoardMaskInfo& mask) {
    auto* controller = Controller();
    auto* view = BoardView();
    host::Node* root = maskRoot.Get();
    if (!controller || !view || !root) return;
    // An empty list stands for every visible tile with a special piece. They are written into the
    // step's own mask, so CanClickTile and the outline see the same tiles; wasSpecialPiece_ notes
    // that the list must be emptied again when the step ends.
    if (maskType != MaskType::None && mask.maskedTileCoords.empty()) {
        for (const auto& tile : controller->Tiles())
            if (tile && tile->IsVisible() && HasSpecialPiece(*tile))
                mask.maskedTileCoords.emplace_back(tile->X(), tile->Y());
        if (!mask.maskedTileCoords.empty()) wasSpecialPiece_ = true;
    }
    const int width = controller->Width();
    const int height = controller->Height();
    // Laid out row by row like the board's tiles: with a width of 7, cell (2, 3) sets entry 23.
    // Coordinates outside the board are dropped rather than wrapping into a neighbouring row.
    std::vector<bool> cells(static_cast<std::size_t>(width * height), false);
    for (const foundation::Point& cell : mask.maskedTileCoords)
        if (cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height)
            cells[static_cast<std::size_t>(cell.y * width + cell.x)] = true;

    // The board's own mask's layout: a tile's pixels cover one tile, grown by a few pixels so
    // that the cut-out clears the tile's edge; the corners of each group are rounded.
    const kestrova::IGameInitializer& initializer = controller->Initializer();
    // Half the tile's size in pixels is used: a tile 100 wide gets 50 pixels at 0.5 pixels per
    // unit, which covers 100 units again. The lower limit of 1 keeps a tiny tile from giving an
    // empty texture.
    const int tilePixels = std::max(1, static_cast<int>(initializer.TileWidth()) / 2);
    const int tilePixelsHigh = std::max(1, static_cast<int>(initializer.TileHeight()) / 2);
    const float pixelsPerUnit = static_cast<float>(tilePixels) / std::max(1.0f, initializer.TileWidth());
    constexpr int kBorder = 3;
    const kestrova::view::MaskTexture texture = kestrova::view::MaskGenerator::CreateMaskTexture(
        kBorder, tilePixels, tilePixelsHigh, width, height, cells, true);
    host::render::Sprite sprite;
    sprite.name = "TutorialBoardMask";
    sprite.width = texture.width;
    sprite.height = texture.height;
    sprite.pivot = {0.5f, 0.5f};
    auto atlas = host::render::SpriteAtlas::FromImage(texture.ToImage(), {sprite}, pixelsPerUnit);
    // Held as long as the cut-outs that use its sprite; ResetAllMasks destroys the nodes before it
    // lets the atlases go.
    maskAtlases_.push_back(atlas);

    host::Node& node = *host::Node::Create("TutorialBoardMask", root);
    auto& cut = node.AddComponent<host::render::SpriteMask>();
    cut.sprite = atlas->Find(sprite.name);
    cut.maskValue = kCutOutValue;
    // Placed over the board by its tile views: the grid's centre lies halfway between the
    // centres of its corner cells, and a tile's step on screen gives the scale.
    kestrova::Tile* first = TileAt(*controller, {0, 0});
    // Its distance from the first tile gives the step on screen, so all three tile views are
    // needed; without one of them the new node is destroyed again.
    kestrova::Tile* right = TileAt(*controller, {1, 0});
    kestrova::Tile* last = TileAt(*controller, {width - 1, height - 1});
    auto* firstView = first ? view->GetTileView(*first) : nullptr;
    auto* rightView = right ? view->GetTileView(*right) : nullptr;
    auto* lastView = last ? view->GetTileView(*last) : nullptr;
    if (!firstView || !rightView || !lastView) {
        node.Destroy();
        return;
    }
    const glm::vec3 low = firstView->GetNode().WorldPosition();
    const glm::vec3 high = lastView->GetNode().WorldPosition();
    // The sprite's pivot is its middle, so the halfway point puts it over the grid: corners at x =
    // -3 and x = 3 give 0.
    node.SetWorldPosition((low + high) * 0.5f);
    const float worldPerTileUnit =
        glm::length(rightView->GetNode().WorldPosition() - low) / std::max(1.0f, initializer.TileWidth());
    const glm::mat4 parentWorld = root->WorldMatrix();
    // The parent's scale is divided out because it multiplies the node's own; the small lower
    // limit avoids dividing by zero.
    node.SetLocalScale({100 * worldPerTileUnit / std::max(1e-6f, AxisScale(parentWorld, 0)),
                        100 * worldPerTileUnit / std::max(1e-6f, AxisScale(parentWorld, 1)), 1});
}

// Draws a single rounded cell and stretches it to the given size. The node's SpriteMask is reused
// if it has one. The caller must keep the returned atlas for as long as the cut-out is shown.
host::Ref<host::render::SpriteAtlas> TutorialPopup::AddRectCutOut(host::Node& node, glm::vec2 size) {
    const kestrova::view::MaskTexture texture =
        kestrova::view::MaskGenerator::CreateMaskTexture(0, 64, 64, 1, 1, {true}, true);
    host::render::Sprite sprite;
    sprite.name = "TutorialRectMask";
    sprite.width = texture.width;
    sprite.height = texture.height;
    sprite.pivot = {0.5f, 0.5f};
    auto atlas = host::render::SpriteAtlas::FromImage(texture.ToImage(), {sprite}, 1.0f);
    auto* cut = node.GetComponent<host::render::SpriteMask>();
    if (!cut) cut = &node.AddComponent<host::render::SpriteMask>();
    cut->sprite = atlas->Find(sprite.name);
    cut->maskValue = kCutOutValue;
    cut->size = size;
    return atlas;
}

void TutorialPopup::AddRectMask(host::Node& target) {
    host::Node* root = maskRoot.Get();
    // A target without a rectangle has no corners to measure, so it is left alone.
    if (!root || !target.rect) return;
    const auto [low, high] = WorldBounds(target);
    host::Node& node = *host::Node::Create("TutorialRectMask", root);
    const glm::mat4 parentWorld = root->WorldMatrix();
    const glm::vec2 scale{std::max(1e-6f, AxisScale(parentWorld, 0)),
                          std::max(1e-6f, AxisScale(parentWorld, 1))};
    // A little room around the target.
    maskAtlases_.push_back(
        AddRectCutOut(node, (high - low) / scale + glm::vec2(kRectMaskMargin, kRectMaskMargin)));
    node.SetWorldPosition(glm::vec3((low + high) * 0.5f, 0));
}

// ---- dashed outlines

namespace {

host::Node& NewBound(host::Node& root, const char* name) {
    host::Node& node = *host::Node::Create(name, &root);
    auto& renderer = node.AddComponent<host::render::MeshRenderer>();
    renderer.colour = kBoundColour;
    node.AddComponent<DashBound>();
    return node;
}

}  // namespace

// Adds the outlines without removing old ones; UpdateMasks has already emptied the holder by the
// time this runs.
void TutorialPopup::SetBoundBlocks(const TutorialInfo& step) {
    for (const auto& mask : step.maskInfos) {
        if (const auto* board = dynamic_cast<const BoardMaskInfo*>(mask.get())) {
            AddBoardBound(*board);
        } else if (dynamic_cast<const MissionMaskInfo*>(mask.get())) {
            if (PlayPage* page = PlayPage::Instance())
                if (auto* panel = page->missionBackground.Get()) AddRectBound(panel->GetNode());
        } else if (const auto* booster = dynamic_cast<const BoosterMaskInfo*>(mask.get())) {
            // Only the in-level boosters, on the board's bar, are outlined.
            if (IsIngameBooster(booster->boosterType))
                if (BoosterHandler* button = BoosterHandler::BoundButton(booster->boosterType))
                    AddRectBound(button->GetNode());
        }
    }
}

void TutorialPopup::AddBoardBound(const BoardMaskInfo& mask) {
    auto* controller = Controller();
    auto* view = BoardView();
    host::Node* root = boundRoot.Get();
    // A list that is still empty here means the board had no special pieces to fill it with, so
    // there is nothing to outline.
    if (mask.maskedTileCoords.empty() || !controller || !view || !root) return;
    kestrova::Tile* origin = TileAt(*controller, {0, 0});
    kestrova::Tile* right = TileAt(*controller, {1, 0});
    kestrova::Tile* up = TileAt(*controller, {0, 1});
    auto* originView = origin ? view->GetTileView(*origin) : nullptr;
    auto* rightView = right ? view->GetTileView(*right) : nullptr;
    auto* upView = up ? view->GetTileView(*up) : nullptr;
    if (!originView || !rightView || !upView) return;
    // The outline's cell (x, y) sits 1.2 (x, y) from its origin: one tile step per 1.2 units
    // along each of the board's axes, whichever way its rows run on screen.
    const glm::vec3 at = originView->GetNode().WorldPosition();
    // A world step of 0.6 between neighbouring tiles gives 0.6 / 1.2 = 0.5, the world scale at
    // which the outline's cells match the board's.
    const glm::vec3 alongX = (rightView->GetNode().WorldPosition() - at) / 1.2f;
    const glm::vec3 alongY = (upView->GetNode().WorldPosition() - at) / 1.2f;
    host::Node& node = NewBound(*root, "TutorialBound");
    node.SetWorldPosition(at);
    const glm::mat4 parentWorld = root->WorldMatrix();
    const float sx = AxisScale(parentWorld, 0), sy = AxisScale(parentWorld, 1);
    // Only y carries a sign: if row 1 lies below row 0 on screen, the step points down and the
    // outline is flipped to follow it.
    node.SetLocalScale({glm::length(alongX) / std::max(1e-6f, sx),
                        (alongY.y < 0 ? -1.0f : 1.0f) * glm::length(alongY) / std::max(1e-6f, sy), 1});
    auto* bound = node.GetComponent<DashBound>();
    bound->SetBlockPositions(mask.maskedTileCoords, false, false);
    bound->AnimateTex();
}

void TutorialPopup::AddRectBound(host::Node& target) {
    host::Node* root = boundRoot.Get();
    if (!root || !target.rect) return;
    const auto [low, high] = WorldBounds(target);
    const glm::mat4 parentWorld = root->WorldMatrix();
    const glm::vec2 scale{std::max(1e-6f, AxisScale(parentWorld, 0)),
                          std::max(1e-6f, AxisScale(parentWorld, 1))};
    // In hundreds of the popup's units, as the line's width is given; around the cut-out's edge.
    constexpr float kUnits = 100;
    host::Node& node = NewBound(*root, "TutorialBound");
    auto* bound = node.GetComponent<DashBound>();
    // The line stays on screen with its whole width: a target at the screen's edge (the goal
    // panel) is outlined up to that edge rather than past it.
    const glm::vec2 around = glm::vec2(kRectMaskMargin * 0.5f) * scale;
    const glm::vec2 line = glm::vec2(bound->lineWidth) * scale;
    const auto [screenLow, screenHigh] = WorldBounds(*root);
    const auto [from, to] = KeepInside(low - around, high + around, screenLow, screenHigh, line);
    // World size is turned into the popup's units and then into hundreds: 216 units become 2.16,
    // which the node's scale of 100 brings back to 216.
    const glm::vec2 size = (to - from) / scale / kUnits;
    node.SetWorldPosition(glm::vec3((from + to) * 0.5f, 0));
    node.SetLocalScale({kUnits, kUnits, 1});
    // The rectangle is centred on the node, which itself stands in the middle of the outlined
    // area.
    bound->SetRect({-size * 0.5f, size});
    bound->AnimateTex();
}

// Empties both holders, cut-outs and outlines alike, so any outline has to be added after this
// call.
void TutorialPopup::ResetAllMasks() {
    for (const host::Handle<host::Node>& holder : {maskRoot, boundRoot})
        if (host::Node* root = holder.Get()) {
            // A copy of the list, so destroying a child cannot disturb the loop.
            const auto children = root->Children();
            for (const auto& child : children)
                child->Destroy();
        }
    maskAtlases_.clear();
    ui::MaskHandler::UpdateBoosterOrderInLayerToDefault();
}

// Fades or switches the dimming. Hiding it without a fade leaves its alpha at the resting value,
// so the next step finds nothing to fade and shows it at once; after a faded hide the alpha is 0
// and the next step fades in.
host::Task<> TutorialPopup::ToggleMaskBackground(bool active, bool playAnim) {
    auto* dim = maskBackground.Get();
    if (!dim) co_return;
    host::Handle<host::render::UiImage> alive(dim);
    // The node must be on before the fade, or the dimming would not be seen coming in.
    if (active) dim->GetNode().SetActive(true);
    if (playAnim) {
        const float target = active ? maskBgInitAlpha_ : 0.0f;
        // A difference of 0.001 or less counts as being there already and starts no tween.
        if (std::abs(dim->colour.a / 255.0f - target) > 1e-3f) {
            host::Tween::KillTarget(*dim);
            if (active) dim->colour.a = 0;
            co_await host::Tween::Fade(*dim, target, active ? maskBgFadeInDuration : maskBgFadeOutDuration)
                .Target(*dim)
                .Wait();
            // The image may have been destroyed during the fade, and the lines below still use it.
            if (!alive) co_return;
        }
    }
    if (!active) {
        const ui::PopupHandler* top = ui::PopupManager::Instance().CurrentPopup();
        // Switched off only while the tutorial is the top popup; with another popup above it, the
        // node is left on.
        if (top && top->GetName() == kName) {
            host::Tween::KillTarget(*dim);
            dim->GetNode().SetActive(false);
        }
    }
}

// Empties the tile lists that UpdateBoardMask filled in, so the next showing collects the special
// pieces afresh. This matters because the step lives in the cache and outlasts the popup. The flag
// keeps coordinates from the table untouched, and clearing it makes repeated calls on the way out
// harmless.
void TutorialPopup::CheckAndRemoveSpecialPieceMaskInfo(TutorialInfo* step) {
    if (!wasSpecialPiece_ || !step) return;
    wasSpecialPiece_ = false;
    for (const auto& mask : step->maskInfos)
        if (auto* tiles = dynamic_cast<TileMaskInteractableInfo*>(mask.get()))
            tiles->maskedTileCoords.clear();
}

}  // namespace game
