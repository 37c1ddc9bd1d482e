/*
 * Blocks pointer presses during waits and shows an overlay with curtain, message and spinner.
 * There are two independent locks, a plain on/off one and a counted one, each with its own overlay
 * built at first use. Both live in ScreenLockState, whose press filter refuses input while either
 * is held, except on nodes at or below an AboveScreenLock. The holder records only describe who
 * took the counted lock; the filter looks at the count alone.
 */
#include "foundation/scene/screen_lock.h"

#include <fmt/format.h>

#include <map>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/label.h"

namespace foundation {
namespace {

// Walks up from the node, so marking the root of a popup exempts everything in it. A null node
// gives false, so a press that hit nothing is refused during a lock.
bool IsAboveLock(const host::Node* node) {
    for (; node; node = node->Parent()) {
        if (node->GetComponent<AboveScreenLock>()) return true;
    }
    return false;
}

// The state of both locks, one per app run.
struct ScreenLockState {
    // The filter captures this, so the state must stay at one address while the filter is
    // installed.
    ScreenLockState() {
        auto& input = host::App::Get().Service<host::input::InputSystem>();
        input_ = &input;
        // Chains to a filter installed before, so that other refusals still hold.
        input.pressFilter = [previous = input.pressFilter, this](const host::input::PointerEvent& event) {
            if ((isLock || lockCount > 0) && !IsAboveLock(event.pressed.Get())) return false;
            return previous ? previous(event) : true;
        };
    }
    // The input system was made first, so it is still there.
    ~ScreenLockState() { input_->pressFilter = nullptr; }
    static ScreenLockState& Get() { return host::App::Get().Service<ScreenLockState>(); }

    bool isLock = false;
    // Goes down only in ScreenMultiLock::Unlock, which stops at 0, so it is never negative.
    int lockCount = 0;
    // The guards that hold the counted lock, by the number each was given.
    struct Holder {
        std::source_location where;
        std::uint64_t frame = 0;  // the frame in which it was taken
        bool ownClock = true;     // taken while the app's own clock was the thread's
    };
    // Ordered by number, so Holders lists the oldest first.
    std::map<std::uint64_t, Holder> holders;
    // Raised before use, so the first holder gets 1 and 0 is not handed out.
    std::uint64_t lastHolder = 0;
    // The references keep the overlay nodes alive, while the handles below show whether the
    // component still exists.
    host::Ref<host::Node> sharedNode, countedNode;
    host::Handle<IndicatorWithMessage> shared, counted;
    host::input::InputSystem* input_ = nullptr;
};

// Builds the overlay on first use and again if its component has gone. Reading or setting the text
// is enough to create it, but it stays hidden until shown.
IndicatorWithMessage& EnsureOverlay(host::Ref<host::Node>& node,
                                    host::Handle<IndicatorWithMessage>& overlay) {
    if (!overlay) {
        node = IndicatorWithMessage::Create();
        overlay = node->GetComponent<IndicatorWithMessage>();
    }
    return *overlay;
}

IndicatorWithMessage& SharedOverlay() {
    auto& state = ScreenLockState::Get();
    return EnsureOverlay(state.sharedNode, state.shared);
}

IndicatorWithMessage& CountedOverlay() {
    auto& state = ScreenLockState::Get();
    return EnsureOverlay(state.countedNode, state.counted);
}

// Anchors from 0 to 1 with no extra size make the child fill its parent. The local reference ends
// here, so the result relies on the parent keeping the child.
host::Node& FullScreenChild(const char* name, host::Node& parent) {
    host::Ref<host::Node> node = host::Node::Create(name, &parent);
    auto& rect = node->EnsureRect();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    return *node;
}

}  // namespace

// Assembles the overlay in code and returns it inactive; the caller must hold the reference.
host::Ref<host::Node> IndicatorWithMessage::Create() {
    host::Ref<host::Node> root = host::Node::Create(std::string(kTemplateName));
    root->EnsureRect();
    auto& canvas = root->AddComponent<host::render::Canvas>();
    canvas.sortingLayer = host::render::SortingLayer::Front;
    canvas.sortingOrder = 32000;  // above every popup
    auto& overlay = root->AddComponent<IndicatorWithMessage>();

    overlay.curtain = &FullScreenChild("Curtain", *root).AddComponent<host::render::UiImage>();
    overlay.message = &FullScreenChild("Message", *root).AddComponent<host::text::Label>();
    host::Ref<host::Node> spinner = host::Node::Create("Indicator", root.Get());
    spinner->EnsureRect().sizeDelta = {96, 96};
    spinner->rect->anchoredPosition = {0, -160};
    auto& spinnerImage = spinner->AddComponent<host::render::UiImage>();
    spinnerImage.raycastTarget = false;
    overlay.indicator = spinner.Get();
    host::Ref<host::Node> blocker = host::Node::Create("BoxCollider", root.Get());
    // ShowInternal moves this box to the main camera each time, so its position here does not
    // matter.
    blocker->AddComponent<host::input::BoxCollider2D>().size = {1000, 1000};
    overlay.boxCollider = blocker.Get();

    root->SetActive(false);
    // A lock may span a scene change, so the overlay must not go with the old scene.
    if (auto* scenes = host::SceneManager::Current()) scenes->KeepAcrossLoads(*root);
    return root;
}

void IndicatorWithMessage::Show(bool enableCurtain, std::string_view message) {
    SharedOverlay().ShowInternal(enableCurtain, message);
}
void IndicatorWithMessage::Hide() {
    SharedOverlay().HideInternal();
}
std::string IndicatorWithMessage::Text() {
    return SharedOverlay().InternalText();
}
void IndicatorWithMessage::SetText(std::string text) {
    SharedOverlay().SetInternalText(std::move(text));
}

std::string IndicatorWithMessage::InternalText() const {
    return message ? message->GetText() : std::string();
}
void IndicatorWithMessage::SetInternalText(std::string text) {
    if (message) message->SetText(std::move(text));
}

// Each call overwrites curtain, text and spinner, so the latest call decides what is seen.
void IndicatorWithMessage::ShowInternal(bool enableCurtain, std::string_view showMessage) {
    GetNode().SetActive(true);
    if (boxCollider) {
        if (auto* input = host::App::Get().FindService<host::input::InputSystem>()) {
            if (const auto* camera = input->Renderer().MainCamera())
                boxCollider->SetWorldPosition(camera->GetNode().WorldPosition());
        }
    }
    if (curtain) {
        const float alpha = enableCurtain ? kCurtainAlpha : 0.0f;
        // Adding 0.5 rounds to the nearest step: an alpha of 0.5 gives 127.5 and is stored as 128.
        // Without the curtain the image stays in place, fully transparent.
        curtain->colour = {0, 0, 0, static_cast<std::uint8_t>(alpha * 255.0f + 0.5f)};
    }
    // A message without the curtain is not shown.
    SetInternalText(enableCurtain ? std::string(showMessage) : std::string());
    if (indicator) indicator->SetActive(enableCurtain);
}

void IndicatorWithMessage::HideInternal() {
    GetNode().SetActive(false);
}

bool IndicatorWithMessage::IsShown() const {
    // Asks for the node's own active flag, and only once a node is known to exist.
    return HasNode() && GetNode().IsActiveSelf();
}

bool ScreenLock::IsLock() {
    return ScreenLockState::Get().isLock;
}
std::string ScreenLock::Text() {
    return IndicatorWithMessage::Text();
}
void ScreenLock::SetText(std::string text) {
    IndicatorWithMessage::SetText(std::move(text));
}

// Does not nest: after two calls, a single Unlock releases the lock. Use ScreenMultiLock where
// waits can overlap.
void ScreenLock::Lock(bool enableCurtain, std::string_view message) {
    IndicatorWithMessage::Show(enableCurtain, message);
    ScreenLockState::Get().isLock = true;
}

void ScreenLock::Unlock() {
    IndicatorWithMessage::Hide();
    ScreenLockState::Get().isLock = false;
}

bool ScreenMultiLock::IsLock() {
    return ScreenLockState::Get().lockCount > 0;
}
int ScreenMultiLock::LockCount() {
    return ScreenLockState::Get().lockCount;
}
std::string ScreenMultiLock::Text() {
    return CountedOverlay().InternalText();
}
void ScreenMultiLock::SetText(std::string text) {
    CountedOverlay().SetInternalText(std::move(text));
}

// The overlay is obtained before the count rises, so a failure to build it leaves the count
// unchanged.
void ScreenMultiLock::Lock(bool enableCurtain, std::string_view message) {
    auto& overlay = CountedOverlay();
    ++ScreenLockState::Get().lockCount;
    overlay.ShowInternal(enableCurtain, message);
}

void ScreenMultiLock::Unlock() {
    auto& overlay = CountedOverlay();
    auto& state = ScreenLockState::Get();
    // A surplus Unlock is logged and ignored, so it cannot cancel a Lock that comes later.
    if (state.lockCount == 0) {
        Debugger::Verbose("Cannot Unlock: check your Lock,Unlock pair");
        return;
    }
    // Hides only at the last release. After Lock("A"), Lock("B") and one Unlock the count is 1 and
    // the overlay still shows what the second call set.
    if (--state.lockCount == 0) overlay.HideInternal();
}

// Returns the number that ForgetHolder needs to drop the record. Neither of the two touches the
// lock count.
std::uint64_t ScreenMultiLock::RememberHolder(const std::source_location& where) {
    auto& state = ScreenLockState::Get();
    auto& app = host::App::Get();
    state.holders.emplace(++state.lastHolder,
                          ScreenLockState::Holder{where, app.Time().frameCount,
                                                  &host::Scheduler::Current() == &app.GetScheduler()});
    return state.lastHolder;
}

void ScreenMultiLock::ForgetHolder(std::uint64_t holder) {
    // Erasing a number that is not in the map does nothing.
    ScreenLockState::Get().holders.erase(holder);
}

std::vector<std::string> ScreenMultiLock::Holders() {
    std::vector<std::string> found;
    const std::uint64_t now = host::App::Get().Time().frameCount;
    for (const auto& [number, holder] : ScreenLockState::Get().holders) {
        const std::source_location& where = holder.where;
        std::string_view file = where.file_name();
        if (const auto slash = file.rfind('/'); slash != std::string_view::npos)
            file.remove_prefix(slash + 1);
        found.push_back(fmt::format("{}:{} {} frames ago{}", file, where.line(), now - holder.frame,
                                    holder.ownClock ? "" : " under another clock"));
    }
    return found;
}

}  // namespace foundation
