/*
 * Turns the stored total continue count into the number of extra moves and shows that number on a
 * badge. The helper keeps no state: it reads the count afresh on each call, so the count must be
 * raised before the badge is enabled. On enabling, the badge starts a routine that either draws
 * the current step at once or plays the change from the step before.
 */
#include "game/play/popups/add_moves.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "game/economy/popups/popup_parts.h"
#include "game/play/popups/continue_popup.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/sound/haptics.h"

namespace game {

int AddMovesHelper::MovesFor(int count) {
    // Each bound is the last count of its step, so 8 still gives 10 and 9 gives 20. Zero and
    // negative counts give 5.
    if (count <= 4) return kMoves[0];
    if (count <= 8) return kMoves[1];
    if (count <= 12) return kMoves[2];
    if (count <= 16) return kMoves[3];
    return kMoves[4];
}

int AddMovesHelper::AddMoves() {
    return MovesFor(ContinuePopup::TotalContinueCount());
}

bool AddMovesHelper::NeedChangeMove() {
    const int count = ContinuePopup::TotalContinueCount();
    // These are the bounds in MovesFor plus one; change both together, or the bounce plays at the
    // wrong offer.
    return count == 5 || count == 9 || count == 13 || count == 17;
}

int AddMovesHelper::GetPrevMoves() {
    // MovesFor returns an entry of kMoves, so the search cannot miss. The entries must stay
    // distinct, as the value alone finds the step: count 17 gives 55, and the entry before it is
    // 35.
    const auto* at = std::find(std::begin(kMoves), std::end(kMoves), AddMoves());
    return at == std::begin(kMoves) ? *at : *(at - 1);
}

void AddMovesBadgeHandler::OnEnable() {
    StartRoutine(Run());
}

void AddMovesBadgeHandler::Draw(int moves) {
    SetText(moveText, fmt::format("+{}", moves));
}

host::Task<> AddMovesBadgeHandler::Run() {
    if (animation && AddMovesHelper::NeedChangeMove()) {
        Draw(AddMovesHelper::GetPrevMoves());
        co_await host::Delay(0.5);
        Draw(AddMovesHelper::AddMoves());
        co_await IconAnimation();
    }
    // Reached on both paths, so the badge ends on the current step even with the animation off.
    Draw(AddMovesHelper::AddMoves());
}

host::Task<> AddMovesBadgeHandler::IconAnimation() {
    PlaySound("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    host::Node& node = GetNode();
    const glm::vec3 base = node.LocalScale();
    // The address makes the id this badge's own, so killing a bounce leaves other badges alone.
    const std::string id = fmt::format("AddMovesBadge{}", static_cast<const void*>(this));
    host::Tween::KillId(id);
    host::Sequence bounce;
    bounce.Append(host::Tween::Scale(node, base * 1.25f, 0.15).Ease(host::Ease::OutQuad))
        .Append(host::Tween::Scale(node, base, 0.12).Ease(host::Ease::Linear))
        .Append(host::Tween::Scale(node, base * 1.05f, 0.12).Ease(host::Ease::Linear))
        .Append(host::Tween::Scale(node, base, 0.1).Ease(host::Ease::Linear));
    bounce.Id(id);
    if (gainEffect) {
        // Off and on again, so that an effect already active is enabled anew.
        gainEffect->SetActive(false);
        gainEffect->SetActive(true);
    }
    co_await bounce;
}

}  // namespace game
