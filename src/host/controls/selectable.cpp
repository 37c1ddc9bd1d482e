/*
 * Turns pointer and key events into the state and values of interface controls. The shared base
 * derives a Normal, Pressed or Disabled state from the control's own flag, the canvas groups above
 * it and pressed_, and tints the graphic when that state changes. The controls built on it ask
 * IsInteractable before they act on a press or click. Their value setters store and show the new
 * value first and emit last, so a listener sees the finished change. Overrides of OnEnable and
 * OnDisable must still call the base, which captures the graphic's colour and puts it back.
 */
#include "host/controls/selectable.h"

#include <algorithm>
#include <cmath>

#include "host/core/app.h"

namespace host::controls {

// ---- selectable

bool Selectable::IsInteractable() const {
    if (!interactable || !HasNode()) return false;
    // Walks from the own node up to the root, and one active group that forbids interaction is
    // enough: a group lower down cannot allow again what a higher one blocks.
    for (const Node* node = &GetNode(); node; node = node->Parent()) {
        for (auto* group : node->GetComponents<render::CanvasGroup>()) {
            if (group->IsActiveAndEnabled() && !group->interactable) return false;
        }
    }
    return true;
}

void Selectable::SetInteractable(bool value) {
    interactable = value;
    Refresh();
}

void Selectable::CaptureGraphic() {
    if (!targetGraphic) targetGraphic = GetComponent<render::Renderable>();
    render::Renderable* graphic = targetGraphic.Get();
    // original_ must be read only once per graphic. Reading it again after a tint would take the
    // tinted colour for the original, and each further state would darken it more.
    if (graphic == captured_.Get()) return;
    if (render::Renderable* before = captured_.Get(); before && transition == Transition::ColourTint)
        before->colour = original_;
    captured_ = graphic ? Handle<render::Renderable>(graphic) : Handle<render::Renderable>();
    if (graphic) original_ = graphic->colour;
}

void Selectable::OnEnable() {
    CaptureGraphic();
    pressed_ = false;
    Refresh();
}

void Selectable::OnDisable() {
    pressed_ = false;
    // Leave the graphic as it was found, so that a reused control starts clean.
    if (auto* graphic = captured_.Get(); graphic && transition == Transition::ColourTint)
        graphic->colour = original_;
    // Set directly and not through Refresh, so disabling emits no state change. captured_ and
    // original_ stay, ready for the next OnEnable.
    state_ = SelectionState::Normal;
}

void Selectable::Update() {
    // Interactability can change from above (a CanvasGroup) without telling us.
    const bool disabled = !IsInteractable();
    // Compares only whether the control is disabled, so a frame in which nothing changed costs the
    // walk up the tree and no more.
    if (disabled != (state_ == SelectionState::Disabled)) Refresh();
}

void Selectable::Refresh() {
    // Disabled wins over a held press, but pressed_ is not cleared: a control allowed again while
    // still held goes to Pressed.
    const SelectionState next = !IsInteractable() ? SelectionState::Disabled
                                : pressed_        ? SelectionState::Pressed
                                                  : SelectionState::Normal;
    // Callers may refresh freely; the tint and the signal follow real changes only.
    if (next == state_) return;
    state_ = next;
    ApplyState(next);
    onStateChanged.Emit(next);
}

void Selectable::ApplyState(SelectionState state) {
    if (transition != Transition::ColourTint) return;
    CaptureGraphic();
    auto* graphic = captured_.Get();
    if (!graphic) return;
    // The state's number is the index, so the entries of colours must stand in the order of
    // SelectionState.
    const render::Rgba tint = colours[static_cast<int>(state)];
    // Multiplies two channels as fractions of 255, rounded: 200 with 128 gives 25727 / 255, so
    // 100, and 255 leaves a channel unchanged. The product is worked out as int, so it does not
    // overflow the byte.
    auto mix = [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); };
    // Starts from original_ and not from the present colour, so tints replace each other instead
    // of piling up.
    graphic->colour = {mix(original_.r, tint.r), mix(original_.g, tint.g), mix(original_.b, tint.b),
                       mix(original_.a, tint.a)};
}

void Selectable::OnPointerDown(input::PointerEvent&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    Refresh();
}

void Selectable::OnPointerUp(input::PointerEvent&) {
    // Cleared without asking IsInteractable, so a control disabled during the press does not stay
    // pressed.
    pressed_ = false;
    Refresh();
}

// ---- button

void Button::OnPointerClick(input::PointerEvent& event) {
    if (clickThrough) event.used = false;
    Press();
}

void Button::Press() {
    // Repeats the checks because code can call Press directly, without a click.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Ref<Button> keep(this);  // a click handler may destroy the button
    onClick.Emit();
}

// ---- toggle

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // on_ may have changed before the control was enabled, so the mark is brought in line here.
    if (auto* mark = checkmark.Get()) mark->SetActive(on_);
}

void Toggle::OnDestroy() {
    // Leaving the group keeps a destroyed toggle from being found as its active one.
    SetGroup(nullptr);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (auto* old = group_.Get()) old->Unregister(*this);
    group_ = group;
    if (group) {
        group->Register(*this);
        // A toggle that is already on switches the others off as it joins, so of several such
        // toggles the last to join stays on.
        if (on_) group->TurnedOn(*this);
    }
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == on_) return;
    ToggleGroup* group = group_.Get();
    // A group that must keep one on refuses to switch off its last toggle.
    if (!on && group && !group->allowSwitchOff && group->ActiveToggle() == this) return;
    on_ = on;
    if (auto* mark = checkmark.Get()) mark->SetActive(on);
    // on_ is set before this call, and the others go off through SetIsOn(false), which does not
    // come back here. Their signals go out before this toggle's own, even when `notify` is false.
    if (on && group) group->TurnedOn(*this);
    if (notify) {
        Ref<Toggle> keep(this);
        onValueChanged.Emit(on);
    }
}

void Toggle::OnPointerClick(input::PointerEvent&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!on_);
}

// The first toggle that is on, in the order of registration; null when none is.
Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& toggle : toggles_) {
        if (toggle && toggle->IsOn()) return toggle.Get();
    }
    return nullptr;
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), Handle<Toggle>(&toggle)) == toggles_.end())
        toggles_.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase(toggles_, Handle<Toggle>(&toggle));
}

void ToggleGroup::TurnedOn(Toggle& toggle) {
    std::erase_if(toggles_, [](const Handle<Toggle>& handle) { return !handle; });
    // Walks a copy, because SetIsOn runs listeners that may register or remove toggles and so
    // change toggles_.
    for (const auto& other : std::vector<Handle<Toggle>>(toggles_)) {
        if (other && other.Get() != &toggle && other->IsOn()) {
            // Without this, SetIsOn could refuse. If A is on and B, registered after it, is turned
            // on, ActiveToggle still finds A first, and A would count as the last one that must
            // stay on.
            const bool allow = allowSwitchOff;
            allowSwitchOff = true;  // the group itself may switch the others off
            other->SetIsOn(false);
            allowSwitchOff = allow;
        }
    }
}

// ---- slider

float Slider::NormalizedValue() const noexcept {
    // An empty or reversed range gives 0 rather than a division by zero or a negative share.
    return maximum > minimum ? (value_ - minimum) / (maximum - minimum) : 0;
}

void Slider::SetValue(float value, bool notify) {
    // std::clamp needs its bounds in order, so they are sorted in case minimum lies above maximum.
    value = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    if (wholeNumbers) value = std::round(value);
    const bool changed = value != value_;
    value_ = value;
    // Runs even when the value is the same, since a changed minimum or maximum moves the handle
    // too.
    Place();
    if (changed && notify) onValueChanged.Emit(value_);
}

// Shows the value through anchors alone: at 3 in a range of 0 to 10, the fill spans 0 to 0.3 of
// its parent's width and the handle sits at 0.3, so both follow when the parent is resized.
void Slider::Place() {
    const float t = NormalizedValue();
    if (auto* node = fill.Get(); node && node->rect) {
        node->rect->anchorMin = {0, 0};
        node->rect->anchorMax = {t, 1};
    }
    if (auto* node = handle.Get(); node && node->rect) {
        node->rect->anchorMin = {t, 0.5f};
        node->rect->anchorMax = {t, 0.5f};
    }
}

void Slider::SetFromPointer(glm::vec2 world) {
    const Node& node = GetNode();
    const glm::vec3 local = node.InverseTransformPoint(glm::vec3(world, 0));
    const Rect rect = node.LocalRect();
    if (rect.size.x <= 0) return;
    // Measured in the slider's own space: with a rectangle from -100 to 100, a local x of 50 gives
    // 0.75, which is 7.5 in a range of 0 to 10.
    const float t = std::clamp((local.x - rect.min.x) / rect.size.x, 0.0f, 1.0f);
    SetValue(minimum + t * (maximum - minimum));
}

void Slider::OnPointerDown(input::PointerEvent& event) {
    // The base comes first, so the control already shows as pressed when listeners hear of the new
    // value.
    Selectable::OnPointerDown(event);
    if (IsInteractable()) SetFromPointer(event.world);
}

void Slider::OnBeginDrag(input::PointerEvent& event) {
    if (IsInteractable()) SetFromPointer(event.world);
}

// The value follows the pointer's absolute place, so nothing is carried over from the press, and a
// pointer beyond either end holds the limit.
void Slider::OnDrag(input::PointerEvent& event) {
    if (IsInteractable()) SetFromPointer(event.world);
}

// ---- text field

void TextField::SetText(std::string text) {
    if (characterLimit > 0 && text.size() > characterLimit) text.resize(characterLimit);
    // Compared after the limit is applied, so typing into a full field emits nothing.
    if (text == text_) return;
    text_ = std::move(text);
    Show();
    onValueChanged.Emit(text_);
}

void TextField::Show() {
    if (auto* label = textLabel.Get()) {
        // The whole text goes in first, because Layout measures what the label holds at that
        // moment.
        label->SetText(text_);
        // A line longer than the field, even at the label's smallest size, shows its end (where
        // typing goes on) after an ellipsis, instead of running out over the field's frame.
        if (!label->GetStyle().wrap && label->HasNode() && label->GetNode().rect &&
            label->Layout().overflows) {
            // The first whole character from which the rest fits, found by halving.
            std::vector<std::size_t> starts;
            // Collects the byte offsets at which characters after the first begin, skipping UTF-8
            // continuation bytes (10xxxxxx): a two-byte character between two letters gives 1 and
            // 3.
            for (std::size_t i = 1; i < text_.size(); ++i)
                if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) starts.push_back(i);
            // Each test rewrites the label, so the text it holds after the search is merely the
            // last one tried.
            const auto fits = [&](std::size_t start) {
                label->SetText("\u2026" + text_.substr(start));
                return !label->Layout().overflows;
            };
            // Halving works because a shorter ending fits wherever a longer one did. With eight
            // starts and the answer at 5, it tries 4 (too long), 6 (fits) and 5 (fits), and stops
            // with low and high both 5.
            std::size_t low = 0, high = starts.size();  // the answer lies in [low, high]
            while (low < high) {
                const std::size_t middle = (low + high) / 2;
                if (fits(starts[middle])) {
                    high = middle;
                } else {
                    low = middle + 1;
                }
            }
            // Written again because the last test may have been one that failed. If low reached
            // the end, no ending fits and the ellipsis stands alone.
            label->SetText("\u2026" + (low < starts.size() ? text_.substr(starts[low]) : std::string()));
        }
    }
    if (auto* hint = placeholder.Get(); hint && hint->HasNode()) hint->GetNode().SetActive(text_.empty());
}

namespace {

// Whether a world position falls inside a node's rectangle.
bool Contains(const Node& node, glm::vec2 world) {
    // Tested in the node's own space, so a turned or scaled field is judged by its real shape; its
    // edges count as inside.
    const glm::vec3 local = node.InverseTransformPoint(glm::vec3(world, 0));
    const Rect rect = node.LocalRect();
    return local.x >= rect.min.x && local.x <= rect.min.x + rect.size.x && local.y >= rect.min.y &&
           local.y <= rect.min.y + rect.size.y;
}

}  // namespace

void TextField::Focus() {
    if (focused_ || !IsInteractable()) return;
    auto& input = App::Get().Service<input::InputSystem>();
    // One field takes the keys at a time: the one typed into before ends its edit.
    if (Node* other = input.typingInto.Get(); other && other != &GetNode())
        if (auto* field = other->GetComponent<TextField>()) field->Blur();
    focused_ = true;
    input.typingInto = &GetNode();
    // The handlers capture `this`, so their connections are gathered in typing_ and must be
    // dropped when the edit ends; Blur does that, and OnDisable goes through it.
    typing_ += input.onText.Connect([this](const std::string& typed) { OnTyped(typed); });
    typing_ += input.onKeyDown.Connect([this](render::KeyCode key) { OnKey(key); });
    // A press anywhere else ends the edit, as Enter does.
    typing_ += input.onPointerDownAnywhere.Connect([this](glm::vec2 world) {
        if (!Contains(GetNode(), world)) Blur();
    });
}

void TextField::Blur() {
    if (!focused_) return;
    // Cleared before anything else, so a listener of onEndEdit that calls Blur again, or disables
    // the field, returns at once and the end is emitted once per edit.
    focused_ = false;
    typing_.Clear();
    if (auto* input = App::Get().FindService<input::InputSystem>();
        input && input->typingInto.Get() == &GetNode())
        input->typingInto = {};
    onEndEdit.Emit(text_);
}

void TextField::OnDisable() {
    Blur();
    Selectable::OnDisable();
}

void TextField::OnPointerClick(input::PointerEvent&) {
    Focus();
}

void TextField::OnTyped(const std::string& typed) {
    if (!focused_) return;
    // Typed text goes on at the end of the line, and SetText applies the limit and tells the
    // listeners.
    SetText(text_ + typed);
}

void TextField::OnKey(render::KeyCode key) {
    if (!focused_) return;
    if (key == render::KeyCode::Backspace && !text_.empty()) {
        // Remove one whole UTF-8 character.
        std::size_t cut = text_.size() - 1;
        // Steps back over continuation bytes to the character's first byte: for one letter
        // followed by a two-byte character, cut goes from 2 to 1 and the letter remains.
        while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80)
            --cut;
        SetText(text_.substr(0, cut));
    } else if (key == render::KeyCode::Enter) {
        Blur();
    }
}

// ---- drop-down

void Dropdown::SetValue(int value, bool notify) {
    // With no options the upper bound below would be -1, under the lower one, and there would be
    // no caption to show.
    if (options.empty()) return;
    value = std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    const bool changed = value != value_;
    value_ = value;
    // Written even when the index is the same, so setting the value again shows an option whose
    // text has changed.
    if (auto* label = caption.Get()) label->SetText(options[static_cast<std::size_t>(value_)]);
    if (changed && notify) onValueChanged.Emit(value_);
}

// One row of an open list: picks its option when clicked.
class DropdownRow : public Button {
  public:
    Handle<Dropdown> owner;
    int index = 0;
    void OnPointerClick(input::PointerEvent& event) override {
        Button::OnPointerClick(event);
        if (Dropdown* dropdown = owner.Get()) {
            dropdown->SetValue(index);
            dropdown->Close();  // frees this row at the end of the frame
        }
    }
};

void Dropdown::Open() {
    if (list_ || options.empty()) return;
    Node& self = GetNode();
    Ref<Node> list = Node::Create("DropdownList", &self);
    auto& layout = list->EnsureRect();
    const float width = self.LocalRect().size.x;
    // Anchored to the middle of the control's bottom edge by its own top edge, the list hangs
    // below it; four options of height 40 make it 160 high.
    layout.anchorMin = layout.anchorMax = {0.5f, 0};
    layout.pivot = {0.5f, 1};
    layout.sizeDelta = {width, rowHeight * static_cast<float>(options.size())};
    list->AddComponent<render::UiImage>().colour = {250, 246, 236, 255};
    // The open list draws and takes taps above whatever follows the drop-down in its canvas.
    auto& over = list->AddComponent<render::Canvas>();
    over.overrideSorting = true;
    for (Node* up = &self; up; up = up->Parent()) {
        if (auto* canvas = up->GetComponent<render::Canvas>()) {
            // Each canvas met on the way up overwrites the last, until one that overrides sorting
            // or has no parent. A plain canvas of order 0 inside an overriding one of order 5 thus
            // gives the list order 6.
            over.sortingLayer = canvas->sortingLayer;
            over.sortingOrder = canvas->sortingOrder + 1;
            if (canvas->overrideSorting || !up->Parent()) break;
        }
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        Ref<Node> row = Node::Create("Option" + std::to_string(i), list.Get());
        auto& rect = row->EnsureRect();
        rect.anchorMin = rect.anchorMax = {0.5f, 1};
        rect.pivot = {0.5f, 1};
        rect.sizeDelta = {width, rowHeight};
        // Rows hang from the list's top edge, where y grows upwards: with a height of 40, the
        // third row sits at -80.
        rect.anchoredPosition = {0, -rowHeight * static_cast<float>(i)};
        row->AddComponent<render::UiImage>().colour = static_cast<int>(i) == value_
                                                          ? render::Rgba{255, 226, 160, 255}
                                                          : render::Rgba{250, 246, 236, 255};
        auto& button = row->AddComponent<DropdownRow>();
        button.owner = this;
        button.index = static_cast<int>(i);
        Ref<Node> text = Node::Create("Label", row.Get());
        auto& textRect = text->EnsureRect();
        textRect.anchorMin = {0, 0};
        textRect.anchorMax = {1, 1};
        // The anchors stretch the label over its row, so this is a difference and not a size: 24
        // units narrower, and just as high.
        textRect.sizeDelta = {-24, 0};
        auto& label = text->AddComponent<text::Label>();
        label.Style().colour = {70, 40, 120, 255};
        label.Style().size = rowHeight * 0.45f;
        label.SetText(options[i]);
    }
    list_ = list.Get();
}

void Dropdown::Close() {
    if (auto* list = list_.Get()) list->Destroy();
    // Reset at once, because the destroyed node may live until the end of the frame, and Open
    // would otherwise take the list for still open.
    list_.Reset();
}

void Dropdown::OnDisable() {
    Close();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(input::PointerEvent&) {
    if (!IsInteractable()) return;
    if (IsOpen())
        Close();
    else
        Open();
}

}  // namespace host::controls
