/*
 * Shows a story's dialogue line by line in a scrolling table, and plays the full-screen effects
 * that stand between dialogues. The dialogue popup turns its key into lines and appends them one
 * at a time to displayStoryInfos_; the table's callbacks measure and fill pooled items from that
 * list, and the item's Show then animates the newest line. Taps steer the waiting coroutine
 * through isNext_, isSkip_ and the reveal_ token. The newest index of each side is shared by all
 * items through an app service, which is how older portraits know to stand still. The effect popup
 * waits on its animator and closes itself.
 */
#include "game/episodes/episode_story_popup.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "foundation/scene/asset_pool.h"
#include "game/economy/popups/popup_parts.h"
#include "game/episodes/episode_events.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_story.h"
#include "game/episodes/renovation_page.h"
#include "game/episodes/renovation_scene.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/dialogue/dialogue_roots.h"
#include "ui/effects/effect_handler.h"
#include "ui/list/table_view.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/sound_module.h"

namespace game::episode {

namespace {

constexpr const char* kLog = "Episode";
// The text height a box takes without growing; CalculateSize adds what exceeds it.
constexpr float kTalk1Allowance = 90;
constexpr float kOtherAllowance = 120;
constexpr float kCurtainAlpha = 0.6f;

// The index of the latest line shown on each side, written by EpisodeStoryItem::Show and read by
// SetAnimatorSpeed.
struct StorySides {
    int left = 0;
    int right = 0;
};

StorySides& Sides() {
    return host::App::Get().Service<StorySides>();
}

bool IsIllust(const StoryLine& info) {
    return info.Type == "illust";
}

// Any other direction, an empty one included, is treated as right by the callers.
bool IsLeft(const StoryLine& info) {
    return info.Direction == "left";
}

// "Nyx_smile" is the speaker "Nyx" in the mood "smile".
std::pair<std::string, std::string> SpeakerAndMood(const std::string& spriteName) {
    const auto cut = spriteName.find('_');
    // Without an underscore the mood is empty, and the item then plays the state "idle".
    if (cut == std::string::npos) return {spriteName, ""};
    // A second underscore ends the mood: for "Nyx_smile_2", cut is 3 and next is 9, so 5
    // characters are taken, "smile", and the rest is dropped.
    const auto next = spriteName.find('_', cut + 1);
    return {spriteName.substr(0, cut),
            spriteName.substr(cut + 1, next == std::string::npos ? next : next - cut - 1)};
}

void SetHeight(host::Node& node, float height) {
    node.EnsureRect().sizeDelta.y = height;
}

// The height the message needs at its box's width.
float PreferredHeight(host::text::Label& label, const std::string& text) {
    const auto& fonts = host::App::Get().Service<host::text::Fonts>();
    // A height of 0 stays under both allowances, so the box keeps its initial height until the
    // fonts are there.
    if (!fonts.IsLoaded()) return 0;
    const float width = label.GetNode().LocalRect().size.x;
    // The height limit is large enough to leave the width as the one thing that breaks the lines.
    return host::text::LayoutText(fonts.Default(), text, label.GetStyle(), {width, 100000}).size.y;
}

}  // namespace

// ---- EpisodeStoryDialogue

std::string EpisodeStoryDialogue::GetNameHolderSpriteName(const StoryLine& info) {
    struct Row {
        const char* speaker;
        const char* talk1;
        const char* other;
    };
    static constexpr Row kRows[] = {
        {"Dizurivev", "ui_episode_talkebox01_title01", "ui_episode_talkebox02_title01"},
        {"Vuzudidu", "ui_episode_talkebox01_title02", "ui_episode_talkebox02_title02"},
        {"Nyx", "ui_episode_talkebox01_title03", "ui_episode_talkebox02_title03"},
        {"Oliver", "ui_episode_talkebox01_title04", "ui_episode_talkebox01_title04"},
        {"Mandrake", "ui_episode_talkebox01_title05", "ui_episode_talkebox01_title05"},
    };
    // The speaker is found anywhere in the sprite name and the first matching row wins. The last
    // two rows use one plate for both box types.
    for (const Row& row : kRows)
        if (info.SpriteName.find(row.speaker) != std::string::npos)
            return info.Type == "talk_1" ? row.talk1 : row.other;
    // The empty name makes SetData hide the plate.
    return {};
}

glm::vec2 EpisodeStoryDialogue::CalculateSize(const StoryLine& info) {
    host::Node& node = GetNode();
    const glm::vec2 size = node.EnsureRect().sizeDelta;
    // The first size seen is kept as the base, with a near-zero length meaning "not taken yet".
    // SetData writes the grown height back to the node, so adding to the current size would make a
    // reused box taller with each line.
    if (glm::dot(initialSize_, initialSize_) < 1e-10f) initialSize_ = size;
    float height = 0;
    if (messageText) {
        messageText->SetText(info.Message);
        height = PreferredHeight(*messageText, info.Message);
    }
    const float allowance = info.Type == "talk_1" ? kTalk1Allowance : kOtherAllowance;
    // A message 130 high adds 40 to a "talk_1" box (130 - 90) and 10 to another (130 - 120); one
    // within the allowance adds nothing.
    const float extra = height > allowance ? height - allowance : 0;
    return {size.x, initialSize_.y + extra};
}

float EpisodeStoryDialogue::SetData(const StoryLine& info) {
    const std::string plate = GetNameHolderSpriteName(info);
    if (nameHolder) {
        nameHolder->sprite = FindSprite(plate);
        nameHolder->GetNode().SetActive(!plate.empty());
    }
    SetText(nameText, SpeakerAndMood(info.SpriteName).first);
    SetText(messageText, info.Message);
    // CalculateSize also puts the message into the label, so measuring changes the box it measures
    // with.
    const float height = CalculateSize(info).y;
    SetHeight(GetNode(), height);
    return height;
}

// ---- EpisodeStoryDialogueItem

host::animation::AnimatorComponent* EpisodeStoryDialogueItem::Character(const std::string& key) {
    // Filled on first use from the direct children of characterRoot, keyed by node name; children
    // without an animator are left out. A child's name must therefore equal the speaker part of
    // the sprite name, or the lookup below throws.
    if (characterAnimatorCache_.empty() && characterRoot) {
        for (const auto& child : characterRoot->Children())
            if (auto* animator = child->GetComponent<host::animation::AnimatorComponent>()) {
                // The faces change by sprite tracks, looked up in the game's atlases.
                animator->sprites = &host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites();
                characterAnimatorCache_.emplace(child->name, animator);
            }
    }
    const auto it = characterAnimatorCache_.find(key);
    if (it == characterAnimatorCache_.end() || !it->second)
        throw std::runtime_error(fmt::format("The story has no character \"{}\"", key));
    return it->second.Get();
}

EpisodeStoryDialogue* EpisodeStoryDialogueItem::BoxFor(const StoryLine& info) const {
    return (info.Type == "talk_1" ? dialogue1 : dialogue2).Get();
}

float EpisodeStoryDialogueItem::SetData(const StoryLine& info, int index) {
    // Kept so that OnEnable can apply the same line again.
    info_ = info;
    index_ = index;
    for (const auto* box : {dialogue1.Get(), dialogue2.Get()})
        if (box) box->GetNode().SetActive(false);
    const auto [speaker, mood] = SpeakerAndMood(info.SpriteName);
    auto* character = Character(speaker);
    // The item is pooled and may still show another line's speaker, so every character is hidden
    // before the right one is shown.
    for (const auto& [name, animator] : characterAnimatorCache_)
        if (animator) animator->GetNode().SetActive(false);
    character->GetNode().SetActive(true);
    // EpisodeStoryItem fills a side while it is inactive, so the animation is left out on that
    // pass and starts when OnEnable calls SetData again. A line in the mood "smile" plays
    // "smileidle".
    if (IsActiveAndEnabled()) {
        character->Play(mood + "idle");
        StartRoutine(SetAnimatorSpeed(character));
    }
    EpisodeStoryDialogue* box = BoxFor(info);
    if (!box) return 0;
    box->GetNode().SetActive(true);
    // Show shrinks the box to zero and tweens it up, so a reused box is put back to full size
    // here.
    box->GetNode().SetLocalScale(glm::vec3(1));
    return box->SetData(info);
}

void EpisodeStoryDialogueItem::OnEnable() {
    // Nothing happens on an activation that comes before the first line is set.
    if (info_) SetData(*info_, index_);
}

host::Task<> EpisodeStoryDialogueItem::SetAnimatorSpeed(
    host::Handle<host::animation::AnimatorComponent> animator) {
    // ShowStoryAsync refreshes the table first and calls Show after it, in the same frame. Waiting
    // a frame lets Show store the new index before it is compared here.
    co_await host::NextFrame();
    if (!animator) co_return;
    const int newest = isLeft ? EpisodeStoryItem::CurrentLeftIndex() : EpisodeStoryItem::CurrentRightIndex();
    if (auto* running = animator->GetAnimator()) running->SetSpeed(index_ < newest ? 0.0f : 1.0f);
}

glm::vec2 EpisodeStoryDialogueItem::CalculateSize(const StoryLine& info) {
    return dialogue1 ? dialogue1->CalculateSize(info) : glm::vec2(0);
}

void EpisodeStoryDialogueItem::Show(const StoryLine& info) {
    if (EpisodeStoryDialogue* box = BoxFor(info)) {
        // The bubble pops in from its speaker's side. A right-hand bubble points right by its own
        // art: mirroring the node would turn its text around too.
        host::Node& node = box->GetNode();
        node.SetLocalScale(glm::vec3(0));
        host::Tween::Scale(node, glm::vec3(1), 0.2);
    }
    const auto [speaker, mood] = SpeakerAndMood(info.SpriteName);
    auto* character = Character(speaker);
    character->GetNode().SetActive(true);
    // The newest line plays the mood itself, in place of the "idle" variant that SetData started.
    character->Play(mood);
    // SetAnimatorSpeed may have stopped this animator for an earlier line, so it is set running
    // again.
    if (auto* running = character->GetAnimator()) running->SetSpeed(1);
}

// ---- EpisodeStoryIllustItem

float EpisodeStoryIllustItem::SetData(const StoryLine& info) {
    // In an illustration line the message is no text but the name of a prefab, placed under this
    // node on top of the picture. An empty message means no such effect.
    if (!info.Message.empty()) {
        auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
        if (const host::Ref<host::Node> copy = library.Instantiate(info.Message, &GetNode())) {
            copy->SetLocalPosition(glm::vec3(0));
            copy->SetLocalScale(glm::vec3(1));
            effect_ = copy.Get();
        }
    }
    return CalculateSize(info).y;
}

// Measuring also assigns the sprite and resizes the image node. Without an atlas, image or sprite
// the size is zero and the row takes no height.
glm::vec2 EpisodeStoryIllustItem::CalculateSize(const StoryLine& info) {
    const auto* atlas = EpisodeManager::CurrentEpisodeAtlas();
    if (!atlas) {
        host::LogError(
            kLog, "EpisodeStoryIllustItem :: CalculateSize : EpisodeManager.CurrentEpisodeAtlas is null");
        return {0, 0};
    }
    const host::render::Sprite* sprite = atlas->Find(info.SpriteName);
    if (!image || !sprite) return {0, 0};
    image->sprite = sprite;
    image->GetNode().EnsureRect().sizeDelta = sprite->size;
    return sprite->size;
}

void EpisodeStoryIllustItem::Show() {
    if (!image) return;
    host::Node& node = image->GetNode();
    node.SetLocalScale(glm::vec3(0));
    host::Tween::Scale(node, 1.0f, 0.2);
}

// The effect belongs to one line. Destroying it when the item is switched off keeps a pooled item
// from carrying it into the next line.
void EpisodeStoryIllustItem::OnDisable() {
    if (effect_) effect_->Destroy();
    effect_ = nullptr;
}

// ---- EpisodeStoryItem

int EpisodeStoryItem::CurrentLeftIndex() {
    return Sides().left;
}

int EpisodeStoryItem::CurrentRightIndex() {
    return Sides().right;
}

void EpisodeStoryItem::ResetCurrentIndexes() {
    Sides() = {};
}

void EpisodeStoryItem::SetData(const StoryLine& info, int index) {
    // Switching the illustration off first also runs its OnDisable, so the old effect is gone
    // before SetData creates the new one.
    for (host::Component* part :
         std::initializer_list<host::Component*>{left.Get(), right.Get(), illust.Get()})
        if (part) part->GetNode().SetActive(false);
    float height = 0;
    if (IsIllust(info)) {
        if (illust) {
            height = illust->SetData(info);
            illust->GetNode().SetActive(true);
        }
    } else if (auto* side = (IsLeft(info) ? left : right).Get()) {
        // Data goes in before activation, because the side's OnEnable needs the stored line to
        // start the portrait.
        height = side->SetData(info, index);
        side->GetNode().SetActive(true);
    }
    SetHeight(GetNode(), height);
}

glm::vec2 EpisodeStoryItem::CalculateSize(const StoryLine& info) {
    if (IsIllust(info)) return illust ? illust->CalculateSize(info) : glm::vec2(0);
    // Text is measured with the left side whichever side will show it, so both sides need the same
    // box layout for the row height to fit.
    return left ? left->CalculateSize(info) : glm::vec2(0);
}

// Returns the label the text is to be written into, or null when there is nothing to write, as
// with an illustration.
host::text::Label* EpisodeStoryItem::Show(const StoryLine& info, int index) {
    if (IsIllust(info)) {
        if (illust) illust->Show();
        return nullptr;
    }
    auto* side = (IsLeft(info) ? left : right).Get();
    (IsLeft(info) ? Sides().left : Sides().right) = index;
    if (!side) return nullptr;
    side->Show(info);
    EpisodeStoryDialogue* box = side->BoxFor(info);
    return box ? box->messageText.Get() : nullptr;
}

// ---- EpisodeStoryPopup

std::vector<StoryLine> EpisodeStoryPopup::GetStoryInfos(const std::string& path) {
    const auto slash = path.find('/');
    // The whole part must be a number: "5/", "5/1x" and a value too large for an int all throw,
    // while the sscanf in Lines would accept "5/1x".
    const auto number = [&](std::string_view text) {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            throw std::invalid_argument(fmt::format("\"{}\" is no story key", path));
        return value;
    };
    if (slash == std::string::npos) throw std::invalid_argument(fmt::format("\"{}\" is no story key", path));
    const std::string_view whole(path);
    const int episode = number(whole.substr(0, slash));
    const int group = number(whole.substr(slash + 1));
    // Rebuilding the key from the numbers brings "05/01" to "5/1".
    const auto* lines = EpisodeStoryManager::Lines(fmt::format("{}/{}", episode, group));
    if (!lines) throw std::out_of_range(fmt::format("The story \"{}\" has no lines", path));
    return *lines;
}

void EpisodeStoryPopup::OnEnable() {
    BasePopupHandler::OnEnable();
    Bind();
}

void EpisodeStoryPopup::OnDisable() {
    Unbind();
    BasePopupHandler::OnDisable();
}

void EpisodeStoryPopup::Bind() {
    if (!tableView) return;
    foundation::Pool::RegisterPrefabPool(kItem, kItemPrefab, "Episode");
    // The table keeps these callbacks, so they hold a handle and test it instead of relying on the
    // popup being alive.
    const host::Handle<EpisodeStoryPopup> self(this);
    tableView->onGetTotalCellItemCount = [self] {
        return self ? static_cast<int>(self->displayStoryInfos_.size()) : 0;
    };
    // Heights come from the storyItem template, so the table can lay out a row before it has a
    // cell.
    tableView->onGetCellItemSize = [self](int index) -> glm::vec2 {
        if (!self || !self->tableView || !self->storyItem) return {0, 0};
        const float width = self->tableView->GetNode().LocalRect().size.x;
        return {
            width,
            self->storyItem->CalculateSize(self->displayStoryInfos_.at(static_cast<std::size_t>(index))).y};
    };
    tableView->onGetCellItem = [self](int index) -> host::Node* {
        if (!self || !self->tableView) return nullptr;
        if (index >= static_cast<int>(self->displayStoryInfos_.size())) {
            host::LogError(kLog, "EpisodeStoryPopup :: TableViewOn");
            return nullptr;
        }
        // A pooled item keeps the transform of its last use; position, scale and width are
        // therefore set anew before the data.
        auto* item = foundation::Pool::GetItem<EpisodeStoryItem>(kItem, self->tableView->content.Get());
        if (!item) return nullptr;
        host::Node& node = item->GetNode();
        node.SetLocalPosition(glm::vec3(0));
        node.SetLocalScale(glm::vec3(1));
        node.EnsureRect().sizeDelta.x = self->tableView->GetNode().LocalRect().size.x;
        item->SetData(self->displayStoryInfos_[static_cast<std::size_t>(index)], index);
        return &node;
    };
    release_ = tableView->onReleaseCellItem.Connect(
        [](host::Node& node) { foundation::Pool::AbandonImmediate(node); });
}

void EpisodeStoryPopup::Unbind() {
    // Dropping the connection stops released cells from going to the pool through this popup; Bind
    // connects it again.
    release_ = {};
    if (!tableView) return;
    tableView->onGetTotalCellItemCount = {};
    tableView->onGetCellItemSize = {};
    tableView->onGetCellItem = {};
}

void EpisodeStoryPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    SetShown(tabToContinueButton, true);
    SetShown(continueButton, false);
    // The template stays hidden and serves for measuring alone.
    if (storyItem) storyItem->GetNode().SetActive(false);
    // A parameter that is not a string gives no path, and Run then ends after the curtain.
    const std::string* path = std::any_cast<std::string>(&param);
    StartRoutine(Run(path ? std::optional<std::string>(*path) : std::nullopt));
}

host::Task<> EpisodeStoryPopup::Run(std::optional<std::string> path) {
    co_await ShowCurtain();
    if (!path) co_return;
    // The loop belongs to this popup's routines: closing the popup ends it wherever it waits.
    co_await ShowStoryAsync(GetStoryInfos(*path));
}

host::Task<> EpisodeStoryPopup::ShowCurtain() {
    if (!curtain) co_return;
    curtain->SetColour({0, 0, 0, 0});
    co_await host::Tween::Fade(*curtain, kCurtainAlpha, 0.3).Ease(host::Ease::Linear);
}

host::Task<> EpisodeStoryPopup::Reveal(host::Handle<host::text::Label> label, std::string text) {
    // reveal_ is engaged while a line is being written, and OnClickNext reads that as its sign to
    // finish the line rather than move on.
    reveal_.emplace();
    const auto token = reveal_->Token();
    co_await ui::dialogue::TextAnimation(std::move(label), std::move(text), token);
    reveal_.reset();
}

host::Task<> EpisodeStoryPopup::ShowStoryAsync(std::vector<StoryLine> storyInfos) {
    // Both indexes must restart with the story, or the first portraits would compare as older than
    // the previous story's lines and be stopped.
    EpisodeStoryItem::ResetCurrentIndexes();
    displayStoryInfos_.clear();
    isSkip_ = false;
    for (std::size_t i = 0; i < storyInfos.size(); ++i) {
        ui::QLSoundHelper::Instance().Play("band_button_click", false, 1);
        displayStoryInfos_.push_back(storyInfos[i]);
        // The line is appended before the refresh, so the table's count covers it; last is its
        // row.
        const int last = static_cast<int>(displayStoryInfos_.size()) - 1;
        std::optional<host::Task<>> reveal;
        if (tableView) {
            tableView->RefreshAll(false, 0, 0, 0);
            tableView->FocusItem(last, 0.5f, 0.3f);
            // The cell can be absent, in which case the line has no reveal and the loop still
            // waits for a tap.
            if (host::Node* cell = tableView->GetListItem(last)) {
                if (auto* item = cell->GetComponent<EpisodeStoryItem>()) {
                    if (host::text::Label* message = item->Show(storyInfos[i], last))
                        reveal.emplace(Reveal(message, storyInfos[i].Message));
                }
            }
        }
        // The last line needs no tap to go on: with 3 lines this is false for i = 0 and 1 and true
        // for i = 2, so the wait passes at once and the reveal is awaited below.
        isNext_ = i + 1 == storyInfos.size();
        const host::Handle<EpisodeStoryPopup> self(this);
        co_await host::WaitUntil([self] { return !self || self->isNext_ || self->isSkip_; });
        if (isSkip_) co_return;
        // After a tap the writing is already over, since OnClickNext sets isNext_ only when
        // reveal_ is empty. This matters for the last line, whose text must be complete before the
        // continue button appears.
        if (reveal) co_await *reveal;
    }
    // The tap area goes first, so the delay before the continue button takes no more taps for a
    // next line.
    SetShown(tabToContinueButton, false);
    co_await host::Delay(0.3);
    ShowContinueButton();
}

void EpisodeStoryPopup::ShowContinueButton() {
    if (!continueButton) return;
    continueButton->SetActive(true);
    continueButton->SetLocalScale(glm::vec3(0));
    host::Tween::Scale(*continueButton, 1.0f, 0.5).Ease(host::Ease::OutBack, 3);
}

void EpisodeStoryPopup::OnClickNext() {
    // The first tap on a line being written shows it whole; the next one asks for a new line.
    if (reveal_) {
        reveal_->Cancel();
        return;
    }
    isNext_ = true;
}

void EpisodeStoryPopup::OnClickSkip() {
    PlaySound("btn_click");
    ButtonFeedback();
    // Ends the loop at its wait, so no further line is added while the popup closes.
    isSkip_ = true;
    ui::PopupManager::Instance().CloseByName(kName, {}, true);
}

void EpisodeStoryPopup::OnClickContinue() {
    PlaySound("btn_click");
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName, {}, true);
}

void EpisodeStoryPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // The cells are cleared before the pool they came from is unregistered.
    reveal_.reset();
    if (tableView) tableView->ClearAllCells();
    foundation::Pool::UnregisterPool(kItem);
}

// ---- EpisodeStoryEffectPopup

std::string EpisodeStoryEffectPopup::EffectPrefab(const std::string& path) {
    // Keeps the last part of the path in lower case: "Episode/01/Episode_01_02" becomes
    // "episodes/effects/episode_01_02".
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "episodes/effects/" + name;
}

void EpisodeStoryEffectPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const auto* effect = std::any_cast<EpisodeStoryEffectParameter>(&param);
    StartRoutine(Play(effect ? effect->path : std::string(), effect ? effect->stateName : std::string()));
}

host::Task<> EpisodeStoryEffectPopup::Play(std::string path, std::string stateName) {
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    const host::Ref<host::Node> copy = library.Instantiate(EffectPrefab(path), effectRoot.Get());
    if (!copy) {
        // A story step without its effect goes on with the story instead of holding it up.
        host::LogError(kLog, "No story effect \"{}\"", path);
        co_await CloseOwnPopup(kName);
        co_return;
    }
    animator_ = copy->GetComponent<host::animation::AnimatorComponent>();
    eventHandler_ = copy->GetComponent<EpisodeAnimationEventHandler>();
    // Connected before the animation starts, so an event on its first frame also reaches the
    // scene.
    if (eventHandler_) {
        const host::Handle<EpisodeStoryEffectPopup> self(this);
        renovationEvent_ =
            eventHandler_->OnRenovationEvent.Connect([self](const std::optional<std::string>& state) {
                if (self) self->OnRenovationHandle(state);
            });
    }
    if (!animator_) host::LogError(kLog, "{} :: OnWillEnter :: Animator is null", kName);
    copy->SetLocalPosition(glm::vec3(0));
    copy->SetLocalScale(glm::vec3(1));
    if (animator_) animator_->Play(stateName);
    // One token covers both waits below, so a tap on close or an escape ends whichever is running.
    cts_.emplace();
    const auto token = cts_->Token();
    try {
        co_await host::Delay(kMinimumSeconds, host::TimeKind::Scaled, token);
        const host::Handle<host::animation::AnimatorComponent> animator = animator_;
        // Without an animator the condition holds at once, and the popup closes after the minimum
        // time.
        co_await host::WaitUntil(
            [animator] {
                auto* running = animator ? animator->GetAnimator() : nullptr;
                return !running || !ui::AnimatorExtension::IsPlaying(*running);
            },
            token);
    } catch (const host::Cancelled&) {
        // A cancel of this popup's own token means "close early" and goes on to the close below;
        // any other cancellation is passed on.
        if (!token.IsCancellationRequested()) throw;
    }
    co_await CloseOwnPopup(kName);
}

void EpisodeStoryEffectPopup::OnRenovationHandle(const std::optional<std::string>& stateName) {
    auto* page = ui::PageManager::Instance().CurrentPage();
    // The events change the scene only while the renovation page is the current one.
    if (!page || !dynamic_cast<RenovationPage*>(page)) return;
    auto* manager = RenovationManager::Existing();
    RenovationHandler* handler = manager ? manager->Handler() : nullptr;
    if (!handler) return;
    // An event with a state starts that animation on the current task's object without waiting for
    // it; one without a state asks the scene to draw the object.
    if (stateName)
        handler->StartObjectAnimation(EpisodeManager::Instance().CurrentTaskIndex(), stateName);
    else
        handler->DrawObject();
}

void EpisodeStoryEffectPopup::OnClickClose() {
    PlaySound("btn_click");
    ButtonFeedback();
    // Cancels the wait instead of closing here, so the close stays in Play and happens once.
    // Before the effect has started there is no token and the tap does nothing more.
    if (cts_) cts_->Cancel();
}

void EpisodeStoryEffectPopup::OnEscape() {
    if (CanEscape() && cts_) cts_->Cancel();
}

void EpisodeStoryEffectPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // Drops the connection to the effect's events, so none reaches the scene after the popup has
    // left.
    renovationEvent_ = {};
}

}  // namespace game::episode
