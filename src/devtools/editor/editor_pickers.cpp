/*
 * Two popups edit a board piece's parameter in place through rows built from prefabs, so nothing
 * is copied back on closing. The creator's rows each hold a pointer to their own entry. The colour
 * rows hold only a position, and their callbacks go back to the popup, which changes the list and
 * rebuilds the rows when its length changes. PopupUtility creates a popup, initialises it and then
 * places it at the mouse. The shared close runs the caller's action once and then destroys the
 * node.
 */
#include "devtools/editor/editor_pickers.h"

#include <fmt/format.h>

#include "foundation/scene/escape_button.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/entities/rect/collect_colour_pieces.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/serializer/level_names.h"

namespace devtools {

namespace {

// Gives null, after logging the first load error, when the prefab cannot be made. Callers then
// skip that row and go on with the rest.
host::Ref<host::Node> MakeRow(const char* prefab, host::Node* parent) {
    std::vector<host::prefab::PrefabError> errors;
    auto node = host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab, parent, &errors);
    if (!node)
        host::LogError("Editor", "{} does not load: {}", prefab,
                       errors.empty() ? "" : errors.front().ToString());
    return node;
}

// Rows stack downwards from the top of their parent, in `columns` columns side by side.
void Stack(host::Node& row, int position, float height, int columns = 1) {
    // The anchor sits at the middle of the row's column on the parent's top edge, and the pivot at
    // the row's own top centre. With 2 columns and height 52, position 3 falls in column 1: anchor
    // x is 1.5 / 2 = 0.75 and y is -(3 / 2) * 52 = -52, the second line.
    auto& rect = row.EnsureRect();
    const int column = position % columns;
    rect.anchorMin = rect.anchorMax = {(static_cast<float>(column) + 0.5f) / static_cast<float>(columns), 1};
    rect.pivot = {0.5f, 1};
    rect.anchoredPosition = {0, -static_cast<float>(position / columns) * height};
}

// Null when the piece does not carry this parameter type. A list not yet there is created empty,
// so callers may dereference colorIndices without asking, and even a plain read through Colours()
// can leave an empty list behind.
kestrova::ColorListAndRectParameter* ColoursOf(kestrova::Entity& piece) {
    auto* typed = dynamic_cast<kestrova::EntityWithRect<kestrova::ColorListAndRectParameter>*>(&piece);
    if (!typed) return nullptr;
    auto* parameter = typed->GetParameter();
    if (parameter && !parameter->colorIndices) parameter->colorIndices.emplace();
    return parameter;
}

}  // namespace

// --- closing

void PickerPopup::OnEnable() {
    foundation::EscapeButtonHandler::Instance().PushListener(*this);
}

void PickerPopup::OnDisable() {
    foundation::EscapeButtonHandler::Instance().RemoveListener(*this);
}

void PickerPopup::OnClickSaveAndClose() {
    // The flag goes up before the action runs. An action that opens another editor popup makes
    // PopupUtility close this one again, and that second call must return here instead of running
    // the action twice.
    if (closed_) return;
    closed_ = true;
    foundation::EscapeButtonHandler::Instance().RemoveListener(*this);
    if (action) action();
    // Forget clears the current popup only if it is still this one, so a popup opened by the
    // action stays remembered.
    PopupUtility::Instance().Forget(this);
    if (HasNode() && !IsExpired()) GetNode().Destroy();
}

// --- the creator's list

std::string CreatorSelectToggle::LabelOf(const kestrova::CreatorSelectionParameter& selection) {
    // Parts are added only where they tell something: a line piece with display type 2 reads as
    // its index name followed by ":2:HORIZONTAL", and display type 0 is left out. A selection
    // without an entity reads "NONE", and a direction other than the three tested reads ":ALL".
    const auto* created = selection.createdEntity.Get();
    if (!created) return "NONE";
    std::string text = kestrova::EnumText(created->Index());
    if (created->displayType != 0) text += fmt::format(":{}", created->displayType);
    if (const auto* line = dynamic_cast<const kestrova::LinePiece*>(created)) {
        const auto direction = line->GetLineDirection();
        text += direction == kestrova::LineDirection::HORIZONTAL ? ":HORIZONTAL"
                : direction == kestrova::LineDirection::VERTICAL ? ":VERTICAL"
                : direction == kestrova::LineDirection::RANDOM   ? ":RANDOM"
                                                                 : ":ALL";
    }
    return text;
}

void CreatorSelectToggle::Initialize(kestrova::CreatorSelectionParameter& selection) {
    // The row keeps the entry's address, so the creator's list must not be resized or replaced
    // while its rows exist.
    selection_ = &selection;
    // Without a toggle named by the prefab, the one on the row's own node serves.
    if (!toggle) toggle = GetNode().GetComponent<host::controls::Toggle>();
    if (auto* text = label.Get()) text->SetText(LabelOf(selection));
    if (auto* box = toggle.Get()) {
        // The stored state is set before the handler is connected, so filling the row never counts
        // as an edit.
        box->SetIsOn(selection.selected, false);
        changes_ = box->onValueChanged.Connect([this](bool on) {
            if (selection_) selection_->selected = on;
        });
    }
}

void CreatorSelectionPopup::Initialize(kestrova::Creator& creator, std::function<void()> onClose) {
    creator_ = host::Ref<kestrova::Entity>(&creator);
    // Stored before the early return, so a creator without a parameter still gets its action on
    // closing.
    action = std::move(onClose);
    auto* parameter = creator.GetParameter();
    if (!parameter) return;
    // The rows must write to the creator's own list, while the parameter is handed out as const; a
    // copy here would lose the edits.
    auto& selections = const_cast<kestrova::CreatorParameter*>(parameter)->creatorSelections;
    for (std::size_t i = 0; i < selections.size(); ++i) {
        auto row = MakeRow(CreatorSelectToggle::kPrefab, toggleRoot.Get());
        auto* toggleRow = row ? row->GetComponent<CreatorSelectToggle>() : nullptr;
        if (!toggleRow) continue;
        // Placed by the entry's index, so a row that failed to load leaves a gap and the others
        // keep their places.
        Stack(*row, static_cast<int>(i), 52, 2);
        toggleRow->Initialize(selections[i]);
    }
}

std::size_t CreatorSelectionPopup::RowCount() const {
    // Counts the nodes under the toggle root, not the entries of the creator's list; zero without
    // a root.
    return toggleRoot ? toggleRoot->ChildCount() : 0;
}

// --- the colour list

void SelectedColorDropDown::Initialize(int rowIndex, int colorIndex,
                                       const std::vector<std::string>& colorNames,
                                       std::function<void(int)> changed, std::function<void()> removed) {
    index = rowIndex;
    onValueChanged = std::move(changed);
    onRemove = std::move(removed);
    if (auto* list = dropdown.Get()) {
        // The value is an index into the options, so they have to be in place before it is set.
        // The handler comes last, which keeps the initial value from being reported as a change.
        list->options = colorNames;
        list->SetValue(colorIndex, false);
        changes_ = list->onValueChanged.Connect([this](int value) {
            if (onValueChanged) onValueChanged(value);
        });
    }
}

void SelectedColorDropDown::OnClickRemove() {
    if (onRemove) onRemove();
}

const std::vector<std::int32_t>& CollectColorPopup::Colours() const {
    // A reference is returned, so the answer for a missing piece or parameter needs an object that
    // outlives the call.
    static const std::vector<std::int32_t> none;
    auto* parameter = piece_ ? ColoursOf(*piece_) : nullptr;
    return parameter ? *parameter->colorIndices : none;
}

void CollectColorPopup::Initialize(kestrova::BaseCollectColorPiece& piece, std::function<void()> onClose) {
    piece_ = host::Ref<kestrova::Entity>(&piece);
    action = std::move(onClose);
    // One button per colour name, labelled with it; the prefab holds enough of them.
    if (auto* buttons = colorButtonRoot.Get()) {
        const auto& names = piece.ColorNames();
        for (std::size_t i = 0; i < buttons->ChildCount(); ++i) {
            host::Node* button = buttons->Child(i);
            // A colour's index is its button's position: with 6 names and 8 buttons, buttons 0 to
            // 5 add colours 0 to 5, while 6 and 7 are hidden and get no handler.
            button->SetActive(i < names.size());
            if (i >= names.size()) continue;
            if (auto* text = button->GetComponentInChildren<host::text::Label>()) text->SetText(names[i]);
            if (auto* control = button->GetComponent<host::controls::Button>()) {
                // Handlers hold a handle instead of a bare pointer and do nothing once the popup
                // is gone.
                host::Handle<CollectColorPopup> self(this);
                const int colour = static_cast<int>(i);
                clicks_ += control->onClick.Connect([self, colour] {
                    if (auto* popup = self.Get()) popup->OnClickColorButton(colour);
                });
            }
        }
    }
    Redraw();
}

void CollectColorPopup::Redraw() {
    auto* root = selectedColorRoot.Get();
    auto* parameter = piece_ ? ColoursOf(*piece_) : nullptr;
    if (!root || !parameter) return;
    // The loop ends only if the child count falls on each pass, so the rows go at once here,
    // unlike the popup's own node on closing. Taking the last child first leaves the others'
    // positions alone.
    while (root->ChildCount() > 0)
        root->Child(root->ChildCount() - 1)->DestroyImmediate();
    // The reference cast would throw for another kind of entity; it holds because Initialize
    // accepts only a collect-colour piece.
    const auto& names = dynamic_cast<kestrova::BaseCollectColorPiece&>(*piece_).ColorNames();
    const auto& colours = *parameter->colorIndices;
    host::Handle<CollectColorPopup> self(this);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        auto row = MakeRow(SelectedColorDropDown::kPrefab, root);
        auto* rowView = row ? row->GetComponent<SelectedColorDropDown>() : nullptr;
        if (!rowView) continue;
        Stack(*row, static_cast<int>(i), 64);
        // Each callback carries the position its row had when built. That stays right only while
        // the list keeps its order, hence the full rebuild after an entry is added or removed.
        const int position = static_cast<int>(i);
        rowView->Initialize(
            position, colours[i], names,
            [self, position](int colour) {
                if (auto* popup = self.Get()) popup->SetRowColour(position, colour);
            },
            [self, position] {
                if (auto* popup = self.Get()) popup->RemoveRow(position);
            });
    }
}

void CollectColorPopup::OnClickColorButton(int colorIndex) {
    auto* parameter = piece_ ? ColoursOf(*piece_) : nullptr;
    if (!parameter) return;
    // Duplicates are allowed: clicking colour 2 with {2} in the list gives {2, 2}, two rows that
    // are edited apart.
    parameter->colorIndices->push_back(colorIndex);
    Redraw();
}

void CollectColorPopup::SetRowColour(int index, int colorIndex) {
    auto* parameter = piece_ ? ColoursOf(*piece_) : nullptr;
    // A position outside the list is ignored. No redraw follows a change, since the length stays
    // the same and the dropdown that sent the value already holds it.
    if (!parameter || index < 0 || index >= static_cast<int>(parameter->colorIndices->size())) return;
    (*parameter->colorIndices)[static_cast<std::size_t>(index)] = colorIndex;
}

void CollectColorPopup::RemoveRow(int index) {
    auto* parameter = piece_ ? ColoursOf(*piece_) : nullptr;
    if (!parameter || index < 0 || index >= static_cast<int>(parameter->colorIndices->size())) return;
    // With {4, 1, 3}, removing position 1 leaves {4, 3}, and the entry 3 moves from position 2 to
    // 1.
    parameter->colorIndices->erase(parameter->colorIndices->begin() + index);
    // The rows are made again, so every row behind keeps editing its own entry.
    Redraw();
}

// --- the utility's side

void PopupUtility::ShowCollectColorPopup(kestrova::Entity& piece, std::function<void()> action) {
    auto* collect = dynamic_cast<kestrova::BaseCollectColorPiece*>(&piece);
    // Checked before anything is created, so for another kind of piece the open popup stays and
    // the action is dropped without running.
    if (!collect) return;
    if (auto* popup = CreatePopup<CollectColorPopup>(CollectColorPopup::kPrefab)) {
        popup->Initialize(*collect, std::move(action));
        PlaceAtMouse(*popup);
    }
}

void PopupUtility::ShowCreatorSelectionPopup(kestrova::Creator& creator, std::function<void()> action) {
    // By the time this yields null the previous popup has already been closed, and the new action
    // never runs.
    if (auto* popup = CreatePopup<CreatorSelectionPopup>(CreatorSelectionPopup::kPrefab)) {
        popup->Initialize(creator, std::move(action));
        PlaceAtMouse(*popup);
    }
}

void LevelEditorPopupCreator::CreateCollectColorPopup(kestrova::Entity& collectColorPiece,
                                                      std::function<void()> action) {
    // The interface's calls end at the shared PopupUtility, so pickers opened this way obey the
    // same one-at-a-time rule.
    PopupUtility::Instance().ShowCollectColorPopup(collectColorPiece, std::move(action));
}

void LevelEditorPopupCreator::CreateSelectionPopup(kestrova::Creator& creator, std::function<void()> action) {
    PopupUtility::Instance().ShowCreatorSelectionPopup(creator, std::move(action));
}

void RegisterEditorPickerComponents(host::prefab::Registry& registry) {
    // The strings are the names under which prefabs reach these types, fields and actions, so
    // renaming one means changing the prefabs with it.
    registry.Add<CreatorSelectionPopup>("CreatorSelectionPopup")
        .Reference<host::Node>("popupTfm", &CreatorSelectionPopup::popupTfm)
        .Reference<host::Node>("toggleRoot", &CreatorSelectionPopup::toggleRoot)
        .Action("OnClickSaveAndClose", [](CreatorSelectionPopup& popup) { popup.OnClickSaveAndClose(); });
    registry.Add<CollectColorPopup>("CollectColorPopup")
        .Reference<host::Node>("popupTfm", &CollectColorPopup::popupTfm)
        .Reference<host::Node>("selectedColorRoot", &CollectColorPopup::selectedColorRoot)
        .Reference<host::Node>("colorButtonRoot", &CollectColorPopup::colorButtonRoot)
        .Action("OnClickSaveAndClose", [](CollectColorPopup& popup) { popup.OnClickSaveAndClose(); });
    registry.Add<CreatorSelectToggle>("CreatorSelectToggle")
        .Reference<host::text::Label>("label", &CreatorSelectToggle::label)
        .Reference<host::controls::Toggle>("toggle", &CreatorSelectToggle::toggle);
    registry.Add<SelectedColorDropDown>("SelectedColorDropDown")
        .Reference<host::controls::Dropdown>("dropdown", &SelectedColorDropDown::dropdown)
        .Reference<host::Node>("removeButton", &SelectedColorDropDown::removeButton)
        .Action("OnClickRemove", [](SelectedColorDropDown& row) { row.OnClickRemove(); });
}

}  // namespace devtools
