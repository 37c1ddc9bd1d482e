#include "custom/view/play/custom_play_game_view.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "custom/view/board/board_bounds.h"
#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/mission/custom_mission_animator.h"
#include "custom/view/mission/custom_mission_view.h"
#include "custom/view/mission/custom_view_factory.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/pieces/normal_piece_view.h"
#include "custom/view/play/ability_handler.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/core/counted.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "host/text/text_layout.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/mission/mission_view.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/theme/theme.h"

namespace custom::view {

namespace {

constexpr int kLowMoveLimit = 5;
constexpr glm::vec3 kMissionScale{0.85f, 0.85f, 1};
constexpr int kBoardMaskBorder = 2;  // mask pixels beyond the tiles: about 4 of a tile's 71 units
constexpr float kBannerShownY = -120;
constexpr float kBannerHiddenY = 120;

}  // namespace

// ---- set-up

namespace {

// Which play view is showing a level; the first use of the app's service makes it.
struct CurrentPlayView {
    host::Handle<CustomPlayGameView> view;
};

}  // namespace

CustomPlayGameView::CustomPlayGameView() = default;
CustomPlayGameView::~CustomPlayGameView() = default;

CustomPlayGameView* CustomPlayGameView::Current() {
    if (!host::App::Exists()) return nullptr;
    auto* current = host::App::Get().FindService<CurrentPlayView>();
    return current ? current->view.Get() : nullptr;
}

void CustomPlayGameView::Initialize(IPlayGameController& controller, IGameListener& gameListener) {
    // The goal views live in the goal panel's own group unless the scene names another parent.
    if (MissionHolder* holder = missionHolder.Get(); holder && !missionParent)
        missionParent = holder->missionParent;
    PlayGameView::Initialize(controller);
    if (host::App::Exists())
        host::App::Get().Service<CurrentPlayView>().view = host::Handle<CustomPlayGameView>(this);
    gameListener_ = &gameListener;
    if (MissionHolder* holder = missionHolder.Get()) holder->Init();
    if (host::Node* effect = moveCountEffect.Get()) effect->SetActive(false);
    gameListener_->OnInitialize(controller);
    if (moveLeftBG) {
        const PlayServices* services = FindPlayServices();
        const int levelIndex = services && services->levelRecord ? services->levelRecord->LevelIndex() : 0;
        try {
            SetupTheme(ui::ThemeHelper::GetTheme(levelIndex));
        } catch (const std::out_of_range& error) {
            host::LogError("custom_view", "CustomPlayGameView::Initialize: no theme for level {}: {}",
                           levelIndex + 1, error.what());
        }
    }
    initialized_ = true;
}

void CustomPlayGameView::SetupTheme(const ui::Theme* theme) {
    if (!theme || !theme->playMoveleftBG) return;
    if (host::render::UiImage* background = moveLeftBG.Get()) background->sprite = theme->playMoveleftBG;
}

void CustomPlayGameView::Initialize(IPlayGameController&) {
    throw std::logic_error("USE Initialize(IPlayGameController, IGameListener) instead");
}

host::Node* CustomPlayGameView::MoveLeftTransform() const {
    host::text::Label* text = moveLeftText.Get();
    return text ? &text->GetNode() : nullptr;
}

// The board's first texts (the goal and move counts, a score) would load the fonts and render
// each glyph's distance field, and its first sound would read the sound catalogue: together
// more than a frame's budget on the frame that starts the first move. Both are kept for the
// app's life, so a level after the first finds them made.
void CustomPlayGameView::PrepareFirstUses() {
    if (!host::App::Exists()) return;
    const host::text::FontSet& fonts = host::App::Get().Service<host::text::Fonts>().Default();
    if (fonts.regular) {
        host::text::TextStyle style;
        style.richText = false;
        style.wrap = false;
        for (const bool bold : {false, true}) {
            style.bold = bold;
            (void)host::text::LayoutText(fonts, "0123456789+-x/:", style, {0, 0});
        }
    }
    (void)ui::SimpleSound::Instance();
}

// A clear of the whole board shows a crash effect on every normal piece within a few frames, and
// the pool makes each one it lacks from its prefab and particle files. The pool keeps what it
// made for the app's life, so the effects are made ahead, spread over the frames after the load.
host::Task<> CustomPlayGameView::WarmCrashEffects(std::vector<std::pair<std::string, int>> wanted,
                                                  host::CancellationToken token) {
    constexpr double kBudgetSeconds = 0.0015;  // of a frame
    double start = host::MonotonicSeconds();
    for (const auto& [name, count] : wanted) {
        if (!foundation::Pool::Contains(name)) continue;  // a scene without the board's effects
        for (int made = 1; made <= count; ++made) {
            foundation::Pool::WarmUpItem(name, made);
            if (host::MonotonicSeconds() - start < kBudgetSeconds) continue;
            co_await host::NextFrame(token);
            start = host::MonotonicSeconds();
        }
    }
}

void CustomPlayGameView::OnLoadCompleted() {
    PlayGameView::OnLoadCompleted();
    PrepareFirstUses();
    if (IPlayGameController* controller = Controller()) {
        std::unordered_map<kestrova::ColorIndex, int> pieces;
        for (const auto& tile : controller->Tiles())
            if (const Entity* piece = tile ? tile->GetEntity(kestrova::EntityIndex::NORMAL_PIECE) : nullptr)
                if (const auto* coloured = piece->AsColor()) ++pieces[coloured->GetColor()];
        std::vector<std::pair<std::string, int>> wanted;
        const auto& effects = CustomNormalPieceView::EFFECT_INFOS();
        for (const auto& [color, count] : pieces)
            if (const auto effect = effects.find(color); effect != effects.end())
                wanted.emplace_back(effect->second, count);
        if (!wanted.empty())
            LevelTasks().Start(WarmCrashEffects(std::move(wanted), controller->CancellationToken()));
    }
    // The board's pieces draw only over the tiles the level uses (a few pixels' margin for their
    // landing bounce), so new pieces come into view at the board's edge.
    SetMaskSprite(CreateMaskSprite(kBoardMaskBorder));
    if (BoardBounds* bounds = boardBounds.Get(); bounds && Controller()) bounds->Redraw(*Controller(), *this);
    if (host::Node* parent = missionParent.Get())
        for (const auto& child : parent->Children())
            child->SetLocalScale(kMissionScale);
}

void CustomPlayGameView::ClearAll() {
    PlayGameView::ClearAll();
    if (BoardBounds* bounds = boardBounds.Get()) bounds->Abandon();
    // The level's scope has ended every flight; their animators go with them.
    missionAnimators_.clear();
}

void CustomPlayGameView::OnDestroy() {
    StopLowMoveAnim();
    host::Tween::KillId(BannerTweenId());
    host::Tween::KillId(ShakeTweenId());
    if (host::App::Exists())
        if (auto* current = host::App::Get().FindService<CurrentPlayView>();
            current && current->view.Get() == this)
            current->view = {};
    PlayGameView::OnDestroy();
}

// ---- moves left

void CustomPlayGameView::OnChangeAllowedMove(int newAllowedMove) {
    if (newAllowedMove == allowedMove_) return;
    IPlayGameController* controller = Controller();
    // A continue that adds moves and the count-down of bonus time are no player moves.
    if (controller && controller->GetCurrentStateIndex() != kestrova::GameStateIndex::BONUS &&
        newAllowedMove < allowedMove_)
        OnPlayerMove();
    allowedMove_ = newAllowedMove;
    UpdateMoveLeftText();
}

void CustomPlayGameView::OnPlayerMove() {
    if (gameListener_) gameListener_->OnMove();
    if (Controller() && Controller()->AllowedMove() == kLowMoveLimit) ShowLast5Move();
}

void CustomPlayGameView::UpdateMoveLeftText() {
    const int count = Controller() ? Controller()->AllowedMove() : allowedMove_;
    if (host::text::Label* text = moveLeftText.Get()) text->SetText(fmt::to_string(count));
    const bool pulsing = lowMoveTween_.IsActive();
    if (!pulsing && count >= 1 && count <= kLowMoveLimit)
        StartLowMoveAnim();
    else if (count > kLowMoveLimit || (pulsing && count == 0))
        StopLowMoveAnim();
}

void CustomPlayGameView::StartLowMoveAnim() {
    host::Node* target = MoveLeftTransform();
    if (lowMoveTween_.IsActive() || !target) return;
    host::Sequence pulse;
    pulse.Append(host::Tween::Scale(*target, glm::vec3(1.3f), 0.5))
        .Append(host::Tween::Scale(*target, glm::vec3(1), 0.5));
    pulse.Loops(-1).Ease(host::Ease::Linear);
    lowMoveTween_ = pulse;
}

void CustomPlayGameView::StopLowMoveAnim() {
    if (!lowMoveTween_.IsActive()) return;
    lowMoveTween_.Kill();
    lowMoveTween_ = {};
    if (host::Node* target = MoveLeftTransform()) target->SetLocalScale(glm::vec3(1));
}

std::string CustomPlayGameView::BannerTweenId() const {
    return fmt::format("last5moves:{}", static_cast<const void*>(this));
}

void CustomPlayGameView::ShowLast5Move() {
    ui::SimpleSound::Instance().Play("last5moves");
    ui::HapticHelper::PlayLast5Moves();
    host::Node* banner = lastMoveText.Get();
    if (!banner) return;
    banner->SetActive(true);
    const std::string id = BannerTweenId();
    host::Tween::KillId(id);
    host::Handle<host::Node> hide(banner);
    host::Sequence slide;
    slide
        .Append(
            host::Tween::AnchorMove(*banner, {banner->EnsureRect().anchoredPosition.x, kBannerShownY}, 0.25)
                .Ease(host::Ease::OutBack))
        .AppendInterval(1.0)
        .Append(
            host::Tween::AnchorMove(*banner, {banner->EnsureRect().anchoredPosition.x, kBannerHiddenY}, 0.25)
                .Ease(host::Ease::InBack))
        .AppendCallback([hide] {
            if (host::Node* live = hide.Get()) live->SetActive(false);
        });
    slide.Id(id);
}

// ---- goals

std::vector<Mission*> CustomPlayGameView::GetCurrentMissions() const {
    return MissionsWithViews();
}

void CustomPlayGameView::OnCreateMission(Mission& mission) {
    if (!Controller() || GetMissionView(mission)) return;
    CustomMissionView* view =
        CustomViewFactory::CreateMissionViewForUI(Controller(), mission, missionParent.Get());
    if (!view) return;
    RegisterMissionView(mission, *view);
    view->DrawGoal(mission.GetRemainCount(*Controller()));
}

host::Task<> CustomPlayGameView::AnimateAchievedMission(Mission& mission, Tile* tile, Entity* removedEntity) {
    kestrova::view::MissionView* missionView = GetMissionView(mission);
    if (!missionView || !removedEntity || !Controller()) co_return;
    const kestrova::view::TileView* tileView = tile ? GetTileView(*tile) : nullptr;
    const glm::vec3 goal = missionView->GetNode().WorldPosition() + glm::vec3(0, 0, -10);
    const glm::vec3 start = tileView ? tileView->GetNode().WorldPosition() : goal;
    const int remaining = mission.GetRemainCount(*Controller());
    // The panel keeps the earlier count for this entity until its flight is over, whichever way
    // it ends, so that a failed or cut flight never freezes the goal's count.
    missionView->RegisterMissionCounter(*removedEntity, remaining);
    struct FinishOnExit {
        host::Lease<kestrova::view::MissionView> view;
        host::Ref<Entity> removed;
        void Finish() {
            if (auto* live = view.Get()) live->FinishMissionCounter(*removed);
            view.Reset();
        }
        ~FinishOnExit() { Finish(); }
    } finish{host::Lease<kestrova::view::MissionView>(missionView), host::Ref<Entity>(removedEntity)};
    auto* removedView =
        tileView ? dynamic_cast<CustomEntityView*>(tileView->GetEntityView(*removedEntity)) : nullptr;
    // An entity whose view has already gone still flies; only a view can say it has no flight.
    if (!removedView || removedView->HasGainAnimation(tile, removedEntity)) {
        auto animator = host::MakeRef<CustomMissionAnimator>();
        missionAnimators_.push_back(animator);
        struct LandOnExit {
            CustomPlayGameView& view;
            CustomMissionAnimator* animator;
            ~LandOnExit() {
                std::erase_if(view.missionAnimators_, [this](const host::Ref<CustomMissionAnimator>& a) {
                    return a.Get() == animator;
                });
                animator->DestroySelf();
            }
        } land{*this, animator.Get()};
        co_await animator->Animate(*this, mission, tile, removedEntity, start, goal);
    }
    finish.Finish();
    MissionGetEffectHandler::Create(goal);
    if (remaining == 0) {
        ui::SimpleSound::Instance().Play("mission_complete");
        OnCompleteMission(mission);
    }
}

void CustomPlayGameView::OnCompleteMission(Mission& completedMission) {
    for (std::size_t index = 0; index < TileViewCount(); ++index) {
        kestrova::view::TileView* tileView = GetTileView(static_cast<int>(index));
        if (!tileView) continue;
        const auto views = tileView->VisibleViews();  // a view may leave while told
        for (const auto& entityView : views)
            if (auto* custom = dynamic_cast<CustomEntityView*>(entityView.Get()))
                custom->OnCompleteMission(completedMission);
    }
}

host::Task<> CustomPlayGameView::WaitForMissionsToFinishMoving() {
    if (missionAnimators_.empty()) co_return;
    host::Handle<host::Node> self(&GetNode());
    co_await host::WaitUntil([this, self] { return !self.Get() || missionAnimators_.empty(); });
}

// ---- camera

host::Task<> CustomPlayGameView::MoveCamera(BoardArea boardArea, bool withAnimation) {
    co_await WaitForMissionsToFinishMoving();
    co_await PlayGameView::MoveCamera(boardArea, withAnimation);
}

void CustomPlayGameView::SendEndMoveCamera() {
    PlayGameView::SendEndMoveCamera();
    if (gameListener_) gameListener_->OnEndMoveCamera();
}

// ---- abilities

host::Task<> CustomPlayGameView::OnPrepareAbility(kestrova::Ability& ability, TileList targetTiles,
                                                  TileList affectedTiles, TileCallback onTileComplete) {
    if (!AbilityHandlers().Find(ability)) {
        // No effect for this class: every tile is hit at once.
        for (const auto& tile : affectedTiles)
            if (tile && onTileComplete) onTileComplete(*tile);
        return host::Task<>::Done();
    }
    return ShowAbility(*this, *AbilityHandlers().Find(ability), ability, std::move(targetTiles),
                       std::move(affectedTiles), std::move(onTileComplete));
}

}  // namespace custom::view
