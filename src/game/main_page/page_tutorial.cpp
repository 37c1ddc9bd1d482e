/*
 * Plays a scripted tutorial over the main page until it has been played through once. ShowTutorial
 * makes the overlay, whose PageTutorialObject runs the script through a DialogueManager; each
 * script command finds a root in the overlay and has it show a sentence, a mask with a hole, or a
 * hand. Taps on those roots come back through OnClickTutorialMask, which moves the script on. The
 * views pointed at register by type name while enabled, in the app-wide state that also holds the
 * current overlay. The sentence command resets mask and hand, so it has to come before theirs.
 */
#include "game/main_page/page_tutorial.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "game/logs/log_helper.h"
#include "game/main_page/main_page.h"
#include "game/play/tutorial/dash_bound.h"
#include "game/play/tutorial/tutorial_popup.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/trail.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"

namespace game {
namespace {

constexpr const char* kCategory = "MainPageTutorialHelper";
// These three names are used when a script line leaves its root's name empty.
constexpr const char* kSentenceRoot = "Tutorial_1";
constexpr const char* kMaskRoot = "Mask_1";
constexpr const char* kHandRoot = "Hand_1";
// Over every popup and below what other tutorials lift to the Front layer.
constexpr int kOverlaySortingOrder = -10000;
// The room the hole leaves around its target, in the overlay's units.
constexpr float kHoleMargin = 16;
constexpr host::render::Rgba kFrameColour{255, 226, 122, 255};
constexpr float kHandOffset = 80;

// The page tutorial's state for the app's run.
struct PageTutorialState {
    host::Handle<PageTutorialObject> dialogueObject;
    // Keeps the delay and the commands from being set up again when ShowTutorial runs a second
    // time in the same app run.
    bool hasSetCommandList = false;
    struct Entry {
        ITutorialButtonHolder::T_Page page;
        std::string typeName;
        // A raw pointer, to be used only while `alive` still holds.
        ITutorialButtonHolder* holder;
        host::Handle<host::Component> alive;  // the holder's component
    };
    // Kept in the order of registration, which decides which of several holders of one type a
    // lookup returns. Views add themselves whether or not an overlay is up.
    std::vector<Entry> buttons;
};

PageTutorialState& State() {
    return host::App::Get().Service<PageTutorialState>();
}

// The overlay's root of kind T named by `value`, or the default; a script naming a root the
// overlay lacks fails its run.
template <class T>
T& RootOf(const host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler>& handler,
          const std::string& value, const char* defaultName) {
    ui::dialogue::IDialogueObjectHandler* object = handler.Get();
    if (!object) throw std::runtime_error("the page tutorial's overlay has gone");
    T* root = object->GetObjectRoot<T>(value, defaultName);
    if (!root)
        throw std::runtime_error(
            fmt::format("the page tutorial has no root \"{}\"", value.empty() ? defaultName : value));
    return *root;
}

// Destroys the overlay and forgets it when the run ends, whichever way it ends.
struct OverlayGuard {
    // Empty until the prefab is made, so a run that fails earlier has nothing to destroy.
    host::Handle<host::Node> overlay;
    OverlayGuard() = default;
    OverlayGuard(const OverlayGuard&) = delete;
    OverlayGuard& operator=(const OverlayGuard&) = delete;
    ~OverlayGuard() {
        // The run can be torn down after the app itself, when there is no service left to ask.
        if (!host::App::Exists()) return;
        State().dialogueObject = {};
        if (host::Node* node = overlay.Get()) node->Destroy();
    }
};

host::Task<> WhileAlive(host::Handle<host::Node> node) {
    // Being switched off counts as gone too, also through a parent, so a page that is hidden
    // rather than destroyed ends the run as well.
    co_await host::WaitUntil([node] { return !node || !node->IsActiveInHierarchy(); });
}

void SetShown(const host::Handle<host::Node>& node, bool shown) {
    if (host::Node* live = node.Get()) live->SetActive(shown);
}

}  // namespace

// ---- the driver

host::Task<bool> MainPageTutorialHelper::ShowTutorial() {
    if (IsClearTutorial()) co_return false;
    PageTutorialState& state = State();
    if (!state.hasSetCommandList) {
        state.hasSetCommandList = true;
        ui::dialogue::DialogueManager::SetMillisecondsDelay(kMillisecondsDelay);
        ui::dialogue::DialogueManager::InitCommandList({
            {"TutorialCommand", host::MakeRef<TutorialCommand>()},
            {"TutorialSetMaskCommand", host::MakeRef<TutorialSetMaskCommand>()},
            {"TutorialSetHandCommand", host::MakeRef<TutorialSetHandCommand>()},
        });
    }
    co_await ShowTutorialDialogue(kScript);
    // Reached only when the script ran to its end. A run that throws leaves the mark unset, so the
    // tutorial plays again at the next call.
    SetClearTutorial(true);
    co_return true;
}

host::Task<> MainPageTutorialHelper::ShowTutorialDialogue(std::string fileName) {
    // Declared before anything that can throw or be cancelled, so its destructor covers every way
    // out of the run.
    OverlayGuard guard;
    {
        // Input waits while the overlay is made; the hold goes however this block ends.
        const auto lock = foundation::ScreenMultiLock::Hold();
        // The page is looked up only after this frame, in the scene that is current then.
        co_await host::NextFrame();
        auto* scenes = host::SceneManager::Current();
        MainPage* page = scenes ? scenes->FindComponent<MainPage>() : nullptr;
        if (!page) throw std::runtime_error("no main page to show the page tutorial over");
        host::Ref<host::Node> made =
            host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(kPrefab, &page->GetNode());
        if (!made)
            throw std::runtime_error(fmt::format("the page tutorial's overlay \"{}\" did not load", kPrefab));
        // Handed to the guard before the component is checked, so an overlay that lacks its
        // PageTutorialObject is destroyed as well.
        guard.overlay = made.Get();
        auto* object = made->GetComponent<PageTutorialObject>();
        if (!object) throw std::runtime_error("the page tutorial's overlay has no PageTutorialObject");
        State().dialogueObject = object;
    }
    // Taken as a Ref and not as the handle, because ShowDialogue is a member coroutine and needs
    // its object while it is suspended.
    host::Ref<PageTutorialObject> object = host::RefOf(State().dialogueObject.Get());
    // The run ends with its script, or with the overlay when the page takes it away.
    std::vector<host::Task<>> ends;
    // The order matters: WhenAny answers with the index of the task that ended first, 0 for the
    // script and 1 for the overlay going away, which is thrown as an error below.
    ends.push_back(object->ShowDialogue(std::move(fileName)));
    ends.push_back(WhileAlive(guard.overlay));
    if (co_await host::WhenAny(std::move(ends)) != 0)
        throw std::runtime_error("the main page went while its tutorial played");
}

bool MainPageTutorialHelper::IsClearTutorial() {
    // A key that was never written reads as 0, and a value other than 1 counts as not yet played.
    return foundation::StoredPreferences().GetInt(TUTORIAL_CHECK_KEY, 0) == 1;
}

void MainPageTutorialHelper::SetClearTutorial(bool willClear) {
    foundation::StoredPreferences().SetInt(TUTORIAL_CHECK_KEY, willClear ? 1 : 0);
}

void MainPageTutorialHelper::OnClickTutorialMask() {
    // Without an overlay there is nothing to move on, so a click that arrives after the run has
    // ended does nothing.
    if (PageTutorialObject* object = State().dialogueObject.Get()) object->Next();
}

void MainPageTutorialHelper::RegisterAsTutorialButton(ITutorialButtonHolder& holder,
                                                      host::Component& component) {
    // Does not look for an earlier entry, so each registration needs its own unregistration.
    State().buttons.push_back(
        {holder.PageType(), holder.typeName(), &holder, host::Handle<host::Component>(&component)});
}

void MainPageTutorialHelper::UnregisterAsTutorialButton(ITutorialButtonHolder& holder) {
    auto& buttons = State().buttons;
    const auto it = std::find_if(buttons.begin(), buttons.end(), [&](const auto& entry) {
        // The pointer is compared as well, since several views can share a type and a page and
        // only the one going away may be removed.
        return entry.holder == &holder && entry.typeName == holder.typeName() &&
               entry.page == holder.PageType();
    });
    if (it != buttons.end()) buttons.erase(it);
}

std::vector<ITutorialButtonHolder*> MainPageTutorialHelper::GetTutorialButtons(
    ITutorialButtonHolder::T_Page pageType) {
    std::vector<ITutorialButtonHolder*> found;
    for (const auto& entry : State().buttons)
        if (entry.alive && entry.page == pageType) found.push_back(entry.holder);
    return found;
}

ITutorialButtonHolder* MainPageTutorialHelper::GetTutorialButton(const std::string& typeName) {
    // With several views of one type enabled, the one registered earliest wins. This is how the
    // "first dragon" step settles on a single dragon.
    for (const auto& entry : State().buttons)
        if (entry.alive && entry.typeName == typeName) return entry.holder;
    return nullptr;
}

PageTutorialObject* MainPageTutorialHelper::DialogueObject() {
    return State().dialogueObject.Get();
}

// ---- the overlay

void PageTutorialObject::Start() {
    if (auto* own = canvas.Get()) {
        own->overrideSorting = true;
        own->sortingLayer = host::render::SortingLayer::Front;
        own->sortingOrder = kOverlaySortingOrder;
    }
}

host::Task<> PageTutorialObject::ShowDialogue(std::string fileName) {
    // Until the first call there is no manager, so Next and AllSkip do nothing and IsActive
    // answers false.
    manager_ = host::MakeRef<ui::dialogue::DialogueManager>();
    manager_->LoadJson(MainPageTutorialHelper::kScript);
    host::LogInfo(kCategory, "plays {}", fileName);
    co_await manager_->ShowDialogue(host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler>(this));
}

bool PageTutorialObject::IsActive() const {
    return manager_ && manager_->IsActive();
}

void PageTutorialObject::Next() {
    if (manager_) manager_->Next();
}

void PageTutorialObject::AllSkip() {
    if (manager_) manager_->AllSkip();
}

void PageTutorialObject::Init() {
    GetNode().SetActive(true);
    for (auto* root : ObjectRoots())
        root->Init();
}

void PageTutorialObject::Release() {
    // Only puts the roots back to their hidden start. The overlay's node is left to OverlayGuard,
    // which destroys it when the run ends.
    for (auto* root : ObjectRoots())
        root->Init();
}

std::vector<ui::dialogue::DialogueObjectRoot*> PageTutorialObject::ObjectRoots() {
    std::vector<ui::dialogue::DialogueObjectRoot*> roots;
    // Only direct children of SafeArea count, and one that is itself switched off is passed over,
    // so neither Init nor Release touches its root. Without a SafeArea the list is empty.
    if (host::Node* area = GetNode().FindChild("SafeArea"))
        for (const auto& child : area->Children())
            if (child->IsActiveSelf())
                if (auto* root = child->GetComponent<ui::dialogue::DialogueObjectRoot>())
                    roots.push_back(root);
    return roots;
}

// Lays this node over the target, which may sit in another branch of the scene. The target's world
// corners give an upright box, even for a turned target, and the box's size is then brought into
// the parent's units: 200 wide in the world under a parent scaled by 2 gives a width of 100.
void SizeFitter::FitTo(host::Node& target, glm::vec2 offsetPos) {
    host::Node& self = GetNode();
    host::Node* parent = self.Parent();
    if (!parent) return;
    glm::vec2 corners[4];
    host::render::WorldCorners(target, corners);
    const glm::vec2 low = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
    const glm::vec2 high = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
    const glm::mat4 parentWorld = parent->WorldMatrix();
    // The length of a matrix column is the parent's scale along that axis. The floor of 1e-6 keeps
    // a parent squashed to nothing from causing a division by zero below.
    const glm::vec2 scale{std::max(1e-6f, glm::length(glm::vec3(parentWorld[0]))),
                          std::max(1e-6f, glm::length(glm::vec3(parentWorld[1])))};
    auto& rect = self.EnsureRect();
    // With both anchors in one point sizeDelta is the whole size, and with the pivot in the middle
    // the world position set below is the centre of the box.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = (high - low) / scale;
    self.SetWorldPosition(glm::vec3((low + high) * 0.5f, 0));
    // Added last, because placing the node in the world settles its anchored position anew. The
    // offset is in the parent's units, and one shorter than about 0.00001 counts as none.
    if (glm::dot(offsetPos, offsetPos) >= 1e-10f) rect.anchoredPosition += offsetPos;
}

// ---- the sentence panel

void TutorialObjectRoot::Init() {
    if (auto* background = imageBackground.Get()) background->GetNode().SetActive(false);
    SetShown(fakeButton, false);
    if (auto* text = textSentence.Get()) text->SetText("");
}

void TutorialObjectRoot::SetTutorial(const std::string& position, const std::string& sentence,
                                     const std::string& useDoneBtn, const std::string& stepNumber) {
    const glm::vec2 at = ui::dialogue::ParsePosition(position);
    if (auto* background = imageBackground.Get()) {
        host::Node& node = background->GetNode();
        // A parsed position of {10, 20} puts the panel at {100, 20}.
        node.EnsureRect().anchoredPosition = {at.x + 90, at.y};
        node.SetActive(true);
        node.SetLocalScale(glm::vec3(0.9f));
        host::Tween::Scale(node, 1.0f, 0.3f).Target(node).Ease(host::Ease::OutBack, 1.0f);
    }
    // The panel fades in whole, its sentence and done button with it.
    if (host::Node* group = canvasGroup.Get())
        if (auto* fading = group->GetComponent<host::render::CanvasGroup>()) {
            fading->alpha = 0;
            // The overlay can be destroyed before the fade is over, so the tween writes through a
            // handle that it checks each time.
            const host::Handle<host::render::CanvasGroup> alive(fading);
            host::Tween::Value(0.0f, 1.0f, 0.3, [alive](float alpha) {
                if (alive) alive->alpha = alpha;
            }).Target(*group);
        }
    // Only the exact text "true" shows the button; an empty value or another spelling hides it.
    SetShown(fakeButton, useDoneBtn == "true");
    if (auto* text = textSentence.Get()) text->SetText(sentence);
    // The index goes out plus one, so 4 is logged as 5, beside the step number just as the script
    // gives it.
    LogHelper::SendSlLogOnTutorialStep(PlayerInfo::HighestClearedLevelIndex() + 1, stepNumber);
}

void TutorialObjectRoot::OnClick() {
    MainPageTutorialHelper::OnClickTutorialMask();
}

// ---- the mask

void TutorialMaskObjectRoot::Init() {
    // Drops the click of the step before, so that a tap on the hole after a reset cannot run a
    // target that is no longer pointed at.
    targetClick_ = nullptr;
    if (auto* dim = image.Get()) {
        dim->raycastTarget = false;
        dim->GetNode().SetActive(false);
    }
    for (auto* fitter : {unmaskSizeFitter.Get(), tapSizeFitter.Get(), boundSizeFitter.Get()})
        if (fitter) fitter->GetNode().SetActive(false);
    SetShown(curtain, false);
    SetShown(clickAnywhereText, false);
}

// Dims the page, then waits for the target that the step's type stands for. Taps anywhere are off
// during the wait. ShowTarget turns them on itself when the target is missing, which is why the
// first two cases can ignore its answer.
host::Task<> TutorialMaskObjectRoot::SetMask(std::string type) {
    if (auto* dim = image.Get()) {
        dim->raycastTarget = true;
        dim->GetNode().SetActive(true);
    }
    SetShown(curtain, true);
    MoveNextWhenClickWherever(false);
    if (type == "ClickNestTab") {
        // The player moves on by tapping the nest tab, which also opens it.
        (void)co_await ShowTarget("NestTabButton", 0.1, true);
    } else if (type == "ClickFirstDragon") {
        // By tapping the first dragon, which also chooses it.
        (void)co_await ShowTarget("TutorialDragonDisplayHandler", 0.5, true);
    } else if (type == "ClickDisplayDragon") {
        // The chosen dragon on show; a tap anywhere moves on.
        if (co_await ShowTarget("TutorialSelectedDragonDisplayHandler", 0.5, false)) {
            MoveNextWhenClickWherever(true);
            const host::Handle<TutorialMaskObjectRoot> self(this);
            // Used up by the first tap anywhere, which switches such taps off again until a later
            // step allows them.
            clickEvent = [self] {
                if (self) self->MoveNextWhenClickWherever(false);
            };
        }
    } else {
        clickEvent = nullptr;
    }
}

host::Task<bool> TutorialMaskObjectRoot::ShowTarget(std::string typeName, double delay, bool tappable) {
    const host::Handle<TutorialMaskObjectRoot> self(this);
    co_await host::Delay(delay);
    // The overlay can go during the delay, so the mask checks itself before it touches a field.
    if (!self) co_return false;
    // Looked up after the delay, so a view that was enabled meanwhile, as in a nest that is just
    // opening, is found too. A holder that gives no node is treated like a missing one.
    ITutorialButtonHolder* target = MainPageTutorialHelper::GetTutorialButton(typeName);
    host::Node* rect = target ? target->ButtonTransform() : nullptr;
    if (!rect) {
        // Nothing to point at: a tap anywhere goes on, so that a script without a done button
        // here never leaves the player facing a blocked page.
        host::LogWarning(kCategory, "no tutorial target \"{}\" to point at", typeName);
        MoveNextWhenClickWherever(true);
        co_return false;
    }
    // An animated target stands still at its end before it is measured.
    host::Tween::CompleteTarget(*rect);
    FitMaskTo(*rect, {0, 0});
    if (tappable) {
        // The click is fetched now and kept for OnClickHole. The tap surface is switched on only
        // in this case, so a target that is merely on show has no click to run.
        targetClick_ = target->OnClickTutorialButton();
        if (SizeFitter* tap = tapSizeFitter.Get()) tap->GetNode().SetActive(true);
    }
    co_return true;
}

void TutorialMaskObjectRoot::FitMaskTo(host::Node& target, glm::vec2 offsetPos) {
    for (auto* fitter : {unmaskSizeFitter.Get(), tapSizeFitter.Get(), boundSizeFitter.Get()})
        if (fitter) {
            // ShowFrame leaves the frame scaled by 100, so the scale goes back to 1 before each
            // fit.
            fitter->GetNode().SetLocalScale(glm::vec3(1));
            fitter->FitTo(target, offsetPos);
        }
    if (SizeFitter* hole = unmaskSizeFitter.Get()) {
        host::Node& node = hole->GetNode();
        node.SetActive(true);
        // The margin is added once to each dimension: a target of 200 by 100 gets a hole of 216 by
        // 116.
        cutOut_ = TutorialPopup::AddRectCutOut(node, node.EnsureRect().sizeDelta + glm::vec2(kHoleMargin));
    }
    // Comes last, because the frame takes its size from the hole that has just been fitted.
    ShowFrame();
}

void TutorialMaskObjectRoot::ShowFrame() {
    SizeFitter* frame = boundSizeFitter.Get();
    SizeFitter* hole = unmaskSizeFitter.Get();
    if (!frame || !hole) return;
    host::Node& node = frame->GetNode();
    node.SetActive(true);
    // The renderer and the dashes are added the first time and used again by later steps.
    if (!node.GetComponent<host::render::MeshRenderer>())
        node.AddComponent<host::render::MeshRenderer>().colour = kFrameColour;
    auto* bound = node.GetComponent<DashBound>();
    if (!bound) bound = &node.AddComponent<DashBound>();
    // In hundreds of the overlay's units, as the dashes' width is given; round the hole's edge.
    glm::vec2 size = (hole->GetNode().EnsureRect().sizeDelta + glm::vec2(kHoleMargin)) / 100.0f;
    // The node has no size of its own and is scaled by 100 instead, to match a rectangle given in
    // hundreds: a target of 184 plus the margin of 16 is 200, which is 2 here and 200 again under
    // the scale.
    node.EnsureRect().sizeDelta = {0, 0};
    node.SetLocalScale({100, 100, 1});
    // The line stays on screen with its whole width: the nest's first dragon and the tab bar's
    // buttons sit near the screen's edges, and their frame goes up to the edge instead of past it.
    if (host::Node* parent = node.Parent()) {
        const glm::mat4 parentWorld = parent->WorldMatrix();
        const glm::vec2 scale{std::max(1e-6f, glm::length(glm::vec3(parentWorld[0]))),
                              std::max(1e-6f, glm::length(glm::vec3(parentWorld[1])))};
        const glm::vec2 centre(node.WorldPosition());
        // Half the frame, from hundreds to world units: a size of 2 under a parent scale of 1.5
        // gives 2 * 50 * 1.5 = 150.
        const glm::vec2 half = size * 50.0f * scale;
        glm::vec2 corners[4];
        // The corners of the mask root's own node serve as the screen's edges, so that node has to
        // span the screen.
        host::render::WorldCorners(GetNode(), corners);
        const glm::vec2 screenLow =
            glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
        const glm::vec2 screenHigh =
            glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
        const auto [from, to] = KeepInside(centre - half, centre + half, screenLow, screenHigh,
                                           glm::vec2(bound->lineWidth) * scale);
        // A frame cut on one side has a new middle, so place and size are both worked out again
        // from the edges that remain. Cut from 200 to 150 wide under a scale of 1, its size
        // becomes 1.5.
        node.SetWorldPosition(glm::vec3((from + to) * 0.5f, 0));
        size = (to - from) / scale / 100.0f;
    }
    // The rectangle lies round the node's origin: a size of {2, 1} starts at {-1, -0.5}.
    bound->SetRect({-size * 0.5f, size});
    bound->AnimateTex();
}

void TutorialMaskObjectRoot::MoveNextWhenClickWherever(bool isOn) {
    if (host::Node* surface = curtain.Get()) {
        // The picture and the button are switched together, while the curtain itself stays as it
        // was. The hint text follows them, so it invites a tap only while one counts.
        if (auto* picture = surface->GetComponent<host::render::UiImage>()) picture->raycastTarget = isOn;
        if (auto* button = surface->GetComponent<host::controls::Button>()) button->interactable = isOn;
    }
    SetShown(clickAnywhereText, isOn);
}

void TutorialMaskObjectRoot::OnClick() {
    // Taken out before it runs, so it runs once. It also has to run before the script moves on:
    // the next step may allow taps anywhere again, and a later call would switch them off.
    if (clickEvent) std::exchange(clickEvent, nullptr)();
    MainPageTutorialHelper::OnClickTutorialMask();
}

void TutorialMaskObjectRoot::OnClickHole() {
    // One tap: the target's click runs once, as the target's own tap would run it.
    if (auto click = std::exchange(targetClick_, nullptr)) {
        if (SizeFitter* tap = tapSizeFitter.Get()) tap->GetNode().SetActive(false);
        // The target acts first, so what it opens is already under way when the script's next step
        // looks for its own target.
        click();
        MainPageTutorialHelper::OnClickTutorialMask();
    }
}

// ---- the hand

void TutorialHandObjectRoot::Init() {
    SetShown(imageUpsideArrow, false);
    if (SizeFitter* at = pivot.Get()) at->GetNode().SetActive(false);
}

void TutorialHandObjectRoot::SetHand(const std::string& type, const std::string& direction) {
    if (type == "FocusOnTabMask" || type == "FocusOnDragonMask") SetShown(imageUpsideArrow, true);
    glm::vec2 offset{0, 0};
    std::string state = "HandClick";
    // "Upside" puts the hand 80 units above the middle of the hole and "Downside" 80 below it;
    // with another word it sits right on the middle.
    if (direction == "Upside") {
        state = "ArrowMoveDown";
        offset = {0, kHandOffset};
    } else if (direction == "Downside") {
        offset = {0, -kHandOffset};
    }
    SizeFitter* at = pivot.Get();
    host::Node* hole = unmasktransform.Get();
    if (!at || !hole) return;
    at->GetNode().SetActive(true);
    // Reads where the hole is at this moment, so the mask has to be fitted before the hand is set.
    // A hole that moves later does not take the hand along.
    at->FitTo(*hole, offset);
    // Above its target the hand points down at it.
    at->GetNode().SetLocalScale({1, direction == "Upside" ? -1.0f : 1.0f, 1});
    if (auto* animator = arrowAnimator.Get()) animator->Play(state);
}

void TutorialHandObjectRoot::OnClick() {
    // Goes through the mask, so that a tap on the hand also uses up the mask's pending click
    // event.
    if (auto* mask = maskObjectRoot.Get()) mask->OnClick();
}

// ---- commands

host::Task<> TutorialCommand::Execute(ui::dialogue::DialogueManager&,
                                      host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler> handler,
                                      ui::dialogue::Dialogue dialogue, host::CancellationToken) {
    if (ui::dialogue::IDialogueObjectHandler* object = handler.Get()) {
        // All three kinds start over, so a sentence appears without the mask or hand of the step
        // before. A step that wants them has to set them after this command.
        object->InitObjectRoots<TutorialObjectRoot>();
        object->InitObjectRoots<TutorialMaskObjectRoot>();
        object->InitObjectRoots<TutorialHandObjectRoot>();
    }
    // Hiding needs no more than the reset above. The word stands where a root's name would, so it
    // is checked before RootOf takes it for one.
    if (dialogue.Value(0) == "TutorialHide") co_return;
    RootOf<TutorialObjectRoot>(handler, dialogue.Value(0), kSentenceRoot)
        .SetTutorial(dialogue.Value(1), dialogue.Value(2), dialogue.Value(3), dialogue.Value(4));
}

host::Task<> TutorialSetMaskCommand::Execute(
    ui::dialogue::DialogueManager&, host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler> handler,
    ui::dialogue::Dialogue dialogue, host::CancellationToken) {
    if (ui::dialogue::IDialogueObjectHandler* object = handler.Get())
        object->InitObjectRoots<TutorialMaskObjectRoot>();
    // Held by a Ref because SetMask suspends, and the overlay may be destroyed in between.
    host::Ref<TutorialMaskObjectRoot> mask =
        host::RefOf(RootOf<TutorialMaskObjectRoot>(handler, dialogue.Value(0), kMaskRoot));
    co_await mask->SetMask(dialogue.Value(1));
}

host::Task<> TutorialSetHandCommand::Execute(
    ui::dialogue::DialogueManager&, host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler> handler,
    ui::dialogue::Dialogue dialogue, host::CancellationToken) {
    if (ui::dialogue::IDialogueObjectHandler* object = handler.Get())
        object->InitObjectRoots<TutorialHandObjectRoot>();
    RootOf<TutorialHandObjectRoot>(handler, dialogue.Value(0), kHandRoot)
        .SetHand(dialogue.Value(1), dialogue.Value(2));
    // Makes the function a coroutine: without it the body has no coroutine keyword and would have
    // to return a Task of its own.
    co_return;
}

// ---- the nest's targets

std::function<void()> TutorialDragonDisplayHandler::OnClickTutorialButton() {
    // The mask keeps this click until the player taps. The view may be gone by then, in which case
    // the click does nothing.
    host::Handle<TutorialDragonDisplayHandler> self(this);
    return [self] {
        if (self) self->OnClickSelectDragon();
    };
}

void TutorialDragonDisplayHandler::OnEnable() {
    DragonDisplayHandler::OnEnable();
    // Passed twice, once as the holder to ask and once as the component whose life is watched.
    MainPageTutorialHelper::RegisterAsTutorialButton(*this, *this);
}

void TutorialDragonDisplayHandler::OnDisable() {
    DragonDisplayHandler::OnDisable();
    // Leaves the list as soon as it is disabled, so that the tutorial does not point at a view
    // that is not shown.
    MainPageTutorialHelper::UnregisterAsTutorialButton(*this);
}

void TutorialSelectedDragonDisplayHandler::OnEnable() {
    SelectedDragonDisplayHandler::OnEnable();
    // Registered only to be pointed at: its step asks ShowTarget for no click, and a tap anywhere
    // goes on.
    MainPageTutorialHelper::RegisterAsTutorialButton(*this, *this);
}

void TutorialSelectedDragonDisplayHandler::OnDisable() {
    SelectedDragonDisplayHandler::OnDisable();
    MainPageTutorialHelper::UnregisterAsTutorialButton(*this);
}

// ---- tags

void RegisterTutorialDragonViews(host::prefab::Registry& registry) {
    registry.Add<TutorialDragonDisplayHandler>("TutorialDragonDisplayHandler");
    // The base view's tag is named here but not added here, so it has to be registered elsewhere.
    registry.Inherit<DragonDisplayHandler, TutorialDragonDisplayHandler>("DragonDisplayHandler",
                                                                         "TutorialDragonDisplayHandler");
    registry.Add<TutorialSelectedDragonDisplayHandler>("TutorialSelectedDragonDisplayHandler");
    registry.Inherit<SelectedDragonDisplayHandler, TutorialSelectedDragonDisplayHandler>(
        "SelectedDragonDisplayHandler", "TutorialSelectedDragonDisplayHandler");
}

void RegisterPageTutorialComponents(host::prefab::Registry& registry) {
    using host::Node;
    // This tag is the first one added below and stands for the whole set: once it is known, a
    // further call adds nothing.
    if (registry.Find("PageTutorialObject")) return;
    registry.Add<PageTutorialObject>("PageTutorialObject")
        .Reference<host::render::Canvas>("canvas", &PageTutorialObject::canvas);
    registry.Add<SizeFitter>("SizeFitter");
    registry.Add<DashBound>("DashBound");
    // The quoted names, here and below, tie a prefab's data to these fields and actions, so
    // renaming a member must leave its string as it is unless the prefabs change too.
    registry.Add<TutorialObjectRoot>("TutorialObjectRoot")
        .Reference<Node>("canvasGroup", &TutorialObjectRoot::canvasGroup)
        .Reference<host::render::UiImage>("imageBackground", &TutorialObjectRoot::imageBackground)
        .Reference<host::text::Label>("textSentence", &TutorialObjectRoot::textSentence)
        .Reference<Node>("fakeButton", &TutorialObjectRoot::fakeButton)
        .Action("OnClick", [](TutorialObjectRoot& c) { c.OnClick(); });
    registry.Add<TutorialMaskObjectRoot>("TutorialMaskObjectRoot")
        .Reference<host::render::UiImage>("image", &TutorialMaskObjectRoot::image)
        .Reference<SizeFitter>("unmaskSizeFitter", &TutorialMaskObjectRoot::unmaskSizeFitter)
        .Reference<SizeFitter>("tapSizeFitter", &TutorialMaskObjectRoot::tapSizeFitter)
        .Reference<SizeFitter>("boundSizeFitter", &TutorialMaskObjectRoot::boundSizeFitter)
        .Reference<Node>("curtain", &TutorialMaskObjectRoot::curtain)
        .Reference<Node>("clickAnywhereText", &TutorialMaskObjectRoot::clickAnywhereText)
        .Action("OnClick", [](TutorialMaskObjectRoot& c) { c.OnClick(); })
        .Action("OnClickHole", [](TutorialMaskObjectRoot& c) { c.OnClickHole(); });
    registry.Add<TutorialHandObjectRoot>("TutorialHandObjectRoot")
        .Reference<Node>("imageUpsideArrow", &TutorialHandObjectRoot::imageUpsideArrow)
        .Reference<SizeFitter>("pivot", &TutorialHandObjectRoot::pivot)
        .Reference<Node>("unmasktransform", &TutorialHandObjectRoot::unmasktransform)
        .Reference<TutorialMaskObjectRoot>("maskObjectRoot", &TutorialHandObjectRoot::maskObjectRoot)
        .Reference<host::animation::AnimatorComponent>("arrowAnimator",
                                                       &TutorialHandObjectRoot::arrowAnimator)
        .Action("OnClick", [](TutorialHandObjectRoot& c) { c.OnClick(); });
}

}  // namespace game
