/*
 * Plays a rainbow effect as one coroutine: Animate opens a book over the start tile, sends out a
 * beam per target at fixed pauses, waits, closes the book and clears the beams. After an
 * uncancelled run SendComplete passes the tiles to the callback; OnArrivedBeam is the hook for
 * acting earlier, as a beam lands. The book and the beams are held in RainbowPoolUses, and a guard
 * inside Animate releases them on each way out. MakeEffectBook and MakeBeam are free functions, so
 * an animator outside this class hierarchy can build the same visuals.
 */
#include "custom/view/effects/rainbow_animator.h"

#include <fmt/format.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <typeinfo>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/pieces.h"
#include "custom/view/effects/effect_hits.h"
#include "custom/view/pieces/special_piece_views.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/utility/collections.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/renderer.h"
#include "host/scene/node.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

namespace {

// Seconds as the frame loop's whole milliseconds, truncated.
double Truncated(float seconds) {
    // The fraction of a millisecond is dropped, not rounded: 0.1259 s becomes 125.9, then 125, and
    // returns as 0.125 s.
    return std::trunc(static_cast<double>(seconds) * 1000.0) / 1000.0;
}

host::Task<> Wait(float seconds, host::CancellationToken token) {
    return host::DelayTask(Truncated(seconds), host::TimeKind::Scaled, std::move(token));
}

// A tile without a piece and a piece without a colour end in the same exception, since the cast of
// a null pointer is null too.
kestrova::ColorIndex ColourOf(const kestrova::Tile& tile) {
    const auto* colored = dynamic_cast<const kestrova::IColor*>(tile.Piece());
    if (!colored) throw std::invalid_argument("a rainbow's target has no coloured piece");
    return colored->GetColor();
}

}  // namespace

// RANDOM has a beam of its own, the one without a colour suffix. MakeBeam turns the null result
// into an exception.
const char* RainbowAnimator::BeamName(kestrova::ColorIndex color) {
    if (color == kestrova::ColorIndex::RANDOM) return "RainbowBeam";
    if (color == CustomColorIndex::RED) return "RainbowBeam_Red";
    if (color == CustomColorIndex::YELLOW) return "RainbowBeam_Yellow";
    if (color == CustomColorIndex::GREEN) return "RainbowBeam_Green";
    if (color == CustomColorIndex::BLUE) return "RainbowBeam_Blue";
    if (color == CustomColorIndex::PURPLE) return "RainbowBeam_Purple";
    if (color == CustomColorIndex::ORANGE) return "RainbowBeam_Orange";
    return nullptr;
}

host::Task<> RainbowAnimator::Animate(kestrova::view::PlayGameView& view, host::Ref<kestrova::Tile> startTile,
                                      kestrova::TileList affectedTiles,
                                      kestrova::TileCallback onTileComplete) {
    View = &view;
    // Each wait of the effect takes this token, so cancelling it ends the effect at whichever
    // pause it has reached. Without a controller the token is empty.
    cancellationToken_ =
        view.Controller() ? view.Controller()->CancellationToken() : host::CancellationToken{};
    // Stored before the first beam leaves, because a subclass may call it from OnArrivedBeam while
    // Animate is still waiting.
    OnTileComplete = onTileComplete;
    uses_.ForgetBeams();
    const auto& tuning = GameParametersManager::Instance();
    beamExpandDurationRange_ = tuning.beamExpandRandomDuration;
    beamDisappearDelayRange_ = tuning.beamDisappearRamdomDelay;
    // A fresh order per showing, from the app's generator and never the level's.
    const kestrova::TileList shuffled = foundation::Shuffle(affectedTiles);
    ui::SimpleSound::Instance().Play("spellbook");
    // Whatever ends the effect (its end, the level's token, a failure, or the level's scope
    // dropping it) gives the book and the beams back.
    struct Release {
        RainbowAnimator* animator;
        ~Release() { animator->DestroySelf(); }
    } release{this};
    // Stays false when a wait is cancelled, so the tiles are then not handed back. Exceptions
    // other than Cancelled are not caught here and reach the awaiting caller.
    bool completed = false;
    try {
        co_await AnimateBeams(view, startTile, shuffled);
        // These waits are fixed, while a beam's flight time grows with its distance. A beam that
        // is still flying when ClearBeams runs is stopped there and never reports its arrival.
        co_await Wait(beamExpandDurationRange_.min, cancellationToken_);
        co_await Wait(beamDisappearDelayRange_.min, cancellationToken_);
        if (auto* book = uses_.BookView()) book->AnimateDisappear();
        co_await host::Delay(0.4, host::TimeKind::Scaled, cancellationToken_);
        uses_.ClearBeams();
        completed = true;
    } catch (const host::Cancelled& cancelled) {
        host::Log(host::LogLevel::Verbose, "custom_view",
                  fmt::format("RainbowAnimator Cancelled: {0}", cancelled.what()));
    }
    // SendComplete here is a plain function, so its callbacks have already run when Start receives
    // the task. The release guard fires after this statement, which means the tiles are reported
    // before the book goes back.
    if (completed) view.LevelTasks().Start(SendComplete(startTile, shuffled, onTileComplete));
}

host::Task<> RainbowAnimator::AnimateBeams(kestrova::view::PlayGameView& view,
                                           host::Ref<kestrova::Tile> startTile,
                                           kestrova::TileList affectedTiles) {
    // With no target there is no colour to show: no book, no beam, and the effect goes on.
    if (affectedTiles.empty()) co_return;
    const glm::vec3 start = TilePosition(view, *startTile);
    // Only the first shuffled target is asked for its colour, and that colour is used for the book
    // and for each beam.
    const kestrova::ColorIndex color = ColourOf(*affectedTiles.front());
    CustomRainbowPieceView& book = GetOrCreateRainbowEntityView(view, start, color);
    const float pause = GameParametersManager::Instance().beamChargeInterval.min;
    book.AnimateOn();
    for (const auto& tile : affectedTiles) {
        CreateBeam(*tile, start, TilePosition(view, *tile), color);
        // The pause also follows the last beam. With three targets and a pause of 0.05 s the beams
        // leave at 0, 0.05 and 0.10 s, and the method ends at about 0.15 s.
        co_await Wait(pause, cancellationToken_);
    }
}

// Builds a rainbow entity through the controller, colours it, and only then creates its view, so
// the view is made from a piece that already has its colour. The lease is assigned after both type
// checks, so a failure leaves the caller's lease as it was.
CustomRainbowPieceView& MakeEffectBook(kestrova::view::PlayGameView& view, glm::vec3 position,
                                       kestrova::ColorIndex color, host::Lease<foundation::Recycler>& lease) {
    kestrova::IPlayGameController* controller = view.Controller();
    host::Ref<kestrova::Entity> entity = controller
                                             ? controller->CreateEntity(kestrova::EntityIndex::RAINBOW_PIECE)
                                             : host::Ref<kestrova::Entity>();
    // With no controller the entity is null, the cast gives null, and the call fails with the same
    // message as for a wrong piece type.
    auto* piece = dynamic_cast<CustomRainbowPiece*>(entity.Get());
    if (!piece) throw std::invalid_argument("Cannot Find CustomRainbowPiece");
    piece->SetColor(color);
    auto* made = kestrova::view::ViewFactory::CreateEntityView(
        controller, nullptr, *piece, kestrova::DrawMode::GAME, kestrova::Layer::END);
    auto* book = dynamic_cast<CustomRainbowPieceView*>(made);
    if (!book) {
        // No lease holds the view yet, so a view of the wrong type has to be destroyed here before
        // the throw.
        if (made) made->DestroySelf();
        throw std::invalid_argument("Cannot Find CustomRainbowPieceView");
    }
    lease = host::Lease<foundation::Recycler>(book->GetNode().GetComponent<foundation::Recycler>());
    book->ResetRenderers("GameEffect", "MaskSprite0");
    book->ResetTrigger();
    book->GetNode().SetParent(&view.GetCameraOffset(), false);
    // Set after the parenting, so the book ends up at this world position whatever transform the
    // new parent has.
    book->GetNode().SetWorldPosition(position);
    return *book;
}

// Flight time follows distance: from (0, 0) to (300, 400) is 500 units, so with a world unit of
// 100 and 0.06 s per unit the move takes 5 * 0.06 = 0.3 s. The move is assigned only when a beam
// is returned.
ui::EffectHandler* MakeBeam(glm::vec3 start, glm::vec3 end, kestrova::ColorIndex color,
                            float secondsPerWorldUnit, float worldUnit, host::Tween& move) {
    // The colour is checked before an effect is requested, so the throw leaves no beam behind.
    const char* name = RainbowAnimator::BeamName(color);
    if (!name) throw std::out_of_range(fmt::format("no rainbow beam of colour {}", color.Value()));
    ui::EffectHandler* beam = ui::EffectHandler::CreateEffect(name, nullptr, "play");
    if (!beam) return nullptr;
    host::Node& node = beam->GetNode();
    const float angle = std::atan2(end.y - start.y, end.x - start.x);
    node.SetWorldPosition(start);
    node.SetLocalRotation(glm::angleAxis(angle, glm::vec3(0, 0, 1)));
    // Starts with no length along its x axis, the axis the rotation has just pointed at the
    // target.
    node.SetLocalScale(glm::vec3(0, 1, 1));
    // The tuning gives seconds per world unit of the board.
    move = host::Tween::Move(node, end, glm::distance(end, start) / worldUnit * secondsPerWorldUnit);
    return beam;
}

// Each call makes a new book. Its lease goes into uses_.book, through which BookView finds it and
// Release gives it back.
CustomRainbowPieceView& RainbowAnimator::GetOrCreateRainbowEntityView(kestrova::view::PlayGameView& view,
                                                                      glm::vec3 position,
                                                                      kestrova::ColorIndex color) {
    return MakeEffectBook(view, position, color, uses_.book);
}

void RainbowAnimator::CreateBeam(kestrova::Tile& endTile, glm::vec3 start, glm::vec3 end,
                                 kestrova::ColorIndex colorIndex) {
    host::Tween move;
    ui::EffectHandler* beam = MakeBeam(start, end, colorIndex, beamExpandDurationRange_.min,
                                       View ? BoardWorldUnit(*View) : 100.0f, move);
    // A target without a beam gets no arrival call; SendComplete works from the tile list and
    // still reports it.
    if (!beam) return;
    host::Node& node = beam->GetNode();
    if (!node.Children().empty())
        if (auto* renderer = node.Children().front()->GetComponent<host::render::SpriteRenderer>()) {
            // Killed before the colour is set, otherwise a tween still running on the sprite could
            // overwrite the opaque white.
            host::Tween::KillTarget(*renderer);
            renderer->colour = host::render::Rgba{255, 255, 255, 255};
        }
    // The callback holds its own reference to the tile but only a bare pointer to the animator.
    // ClearBeams, run by the guard before Animate ends, kills unfinished moves so that none calls
    // back later.
    const host::Ref<kestrova::Tile> target(&endTile);
    move.OnComplete([this, target] { OnArrivedBeam(*target); });
    uses_.AddBeam(node, move);
}

void RainbowAnimator::DestroySelf() {
    uses_.Release();
}

// ---- pool uses

CustomRainbowPieceView* RainbowPoolUses::BookView() const {
    // Goes through the lease on each call instead of keeping a view pointer, so callers see null
    // once the book has gone.
    auto* recycler = book.Get();
    return recycler ? recycler->GetNode().GetComponent<CustomRainbowPieceView>() : nullptr;
}

void RainbowPoolUses::AddBeam(host::Node& beam, host::Tween move) {
    moves_.push_back(std::move(move));
    beams_.emplace_back(beam.GetComponent<foundation::Recycler>());
}

void RainbowPoolUses::ForgetBeams() {
    beams_.clear();
    moves_.clear();
}

void RainbowPoolUses::ClearBeams() {
    // Only beams whose lease still resolves are destroyed. Both lists end up empty, so a second
    // call does nothing.
    for (auto& beam : beams_)
        if (auto* recycler = beam.Get())
            if (auto* effect = recycler->GetNode().GetComponent<ui::EffectHandler>()) effect->DestroyEffect();
    beams_.clear();
    // Killed without completing: a beam still on its way never arrives.
    for (auto& move : moves_)
        if (move.IsActive()) move.Kill(false);
    moves_.clear();
}

void RainbowPoolUses::Release() {
    // BookView needs the lease, so the view is destroyed before the lease is reset. After a normal
    // showing the beams are already cleared and ClearBeams finds nothing.
    if (auto* bookView = BookView()) bookView->DestroySelf();
    book.Reset();
    ClearBeams();
}

host::Task<> RainbowAnimator::SendComplete(host::Ref<kestrova::Tile> startTile,
                                           kestrova::TileList affectedTiles,
                                           kestrova::TileCallback onTileComplete) {
    // Without a callback there is nobody to tell. Otherwise the calls run synchronously, start
    // tile first; null targets are skipped, but the start tile must not be null.
    if (!onTileComplete) return host::Task<>::Done();
    onTileComplete(*startTile);
    for (const auto& tile : affectedTiles)
        if (tile) onTileComplete(*tile);
    return host::Task<>::Done();
}

}  // namespace custom::view
