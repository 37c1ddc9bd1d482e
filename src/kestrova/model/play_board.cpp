// The play controller's camera section, its drop ends and its clones.

#include <algorithm>

#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/play_game_controller.h"
#include "kestrova/model/settings/global_settings.h"

namespace kestrova {

// ---- camera

bool PlayGameController::IsInsideCurrentCamera(const Tile& tile) const {
    return !currentCamera_ || currentCamera_->IsInsideCamera(tile.X(), tile.Y());
}

std::optional<BoardArea> PlayGameController::CreateCurrentCameraBoardArea() const {
    if (!currentCamera_) return std::nullopt;
    return currentCamera_->CreateBoardArea();
}

host::Task<> PlayGameController::OnChangeCamera(BoardArea boardArea, bool withAnimation) {
    for (auto& tile : tiles_)
        if (boardArea.IsInside(*tile)) tile->SetChecked(true);
    if (view_) co_await view_->ChangeCameraAsync(boardArea, withAnimation);
    playingTilesCache_.reset();
}

const TileList& PlayGameController::PlayingTiles() {
    if (!currentCamera_) return tiles_;
    if (!playingTilesCache_) playingTilesCache_ = GetPlayingTiles();
    return *playingTilesCache_;
}

TileList PlayGameController::GetPlayingTiles() const {
    TileList tiles;
    for (const auto& tile : tiles_)
        if (IsInsideCurrentCamera(*tile)) tiles.push_back(tile);
    return tiles;
}

// ---- drop ends

namespace {

struct DropEndSearch {
    std::vector<int> endTileIndices;
    std::vector<bool> visited;

    int Find(Tile& current) {
        const int index = current.Index();
        // A tile whose place lies outside the board's size (a damaged level) ends no chain.
        if (index < 0 || static_cast<std::size_t>(index) >= visited.size()) return -1;
        if (visited[static_cast<std::size_t>(index)]) return endTileIndices[static_cast<std::size_t>(index)];
        visited[static_cast<std::size_t>(index)] = true;
        const bool twoWay = std::any_of(
            current.DropDirectionTiles().begin(), current.DropDirectionTiles().end(), [&](Tile* next) {
                const auto& back = next->DropDirectionTiles();
                return std::find(back.begin(), back.end(), &current) != back.end();
            });
        if (!twoWay) {
            for (Tile* next : current.DropDirectionTiles()) {
                const int end = Find(*next);
                if (end != -1) {
                    endTileIndices[static_cast<std::size_t>(index)] = end;
                    return end;
                }
            }
        }
        if (!current.IsVisible() && current.CanPassThroughPiece() && !current.HasCreator()) return -1;
        endTileIndices[static_cast<std::size_t>(index)] = index;
        return index;
    }
};

}  // namespace

void PlayGameController::UpdateDropEndTiles() {
    dropEndTiles.clear();
    const auto count = static_cast<std::size_t>(std::max(0, width_ * height_));
    DropEndSearch search{std::vector<int>(count, -1), std::vector<bool>(count, false)};
    for (auto& tile : tiles_) {
        if ((tile->IsVisible() || tile->CanPassThroughPiece()) && !tile->HasCreator()) search.Find(*tile);
    }
    for (int end : search.endTileIndices)
        if (end != -1 && std::find(dropEndTiles.begin(), dropEndTiles.end(), end) == dropEndTiles.end())
            dropEndTiles.push_back(end);
}

// ---- clones

void PlayGameController::CopyTilesFrom(const TileList& sources) {
    // Each multi-tile entity is cloned once and shared over the tiles it covers, and every tile
    // keeps its own drop directions.
    TileList tiles;
    tiles.reserve(sources.size());
    std::vector<std::pair<const Entity*, host::Ref<Entity>>> shared;
    for (const auto& source : sources) {
        host::Ref<Tile> tile = initializer_->CreateTile(*this, source->X(), source->Y());
        tile->SetVisible(source->IsVisible());
        tile->SetCanPassThroughPiece(source->CanPassThroughPiece());
        tile->CopyDropDirectionsFrom(*source);
        for (const auto& entity : source->Entities()) {
            if (!entity->AsRect()) {
                tile->AddEntity(entity->Clone());
                continue;
            }
            auto it = std::find_if(shared.begin(), shared.end(),
                                   [&](const auto& pair) { return pair.first == entity.Get(); });
            if (it == shared.end()) it = shared.insert(shared.end(), {entity.Get(), entity->Clone()});
            tile->AddEntity(it->second);
        }
        tiles.push_back(std::move(tile));
    }
    tiles_ = std::move(tiles);
    playingTilesCache_.reset();
}

host::Ref<IPlayGameController> PlayGameController::Clone() const {
    host::Ref<PlayGameController> copy = CopyForClone();
    PlayGameController& c = *copy;

    // States first, so that the clone's loading reports reach only its own states. The states of
    // the stack and those of the map are separate clones.
    c.currentStates_.clear();
    for (const auto& state : currentStates_)
        c.currentStates_.push_back(state->Clone());
    c.states_.clear();
    for (const auto& [index, state] : states_)
        c.states_.emplace(index, state ? state->Clone() : host::Ref<GameState>());
    c.ListStates();

    // Missions, settings and the camera section's missions are the clone's own, so its hits and
    // destroys count down nothing of this board.
    c.missions_.clear();
    for (const auto& mission : missions_)
        c.missions_.push_back(mission ? mission->Clone() : host::Ref<Mission>());
    c.missionsLent_ = true;
    c.globalSettings_.clear();
    for (const auto& setting : globalSettings_)
        c.globalSettings_.push_back(setting ? setting->Clone() : host::Ref<GlobalSetting>());
    if (currentCamera_) {
        // The clone's camera setting holds its own copy of every section: their missions become
        // the clone's, and the section in force is the same entry of the clone's own list, so the
        // camera moves on there as it would here.
        auto cameraOf = [](const std::vector<host::Ref<GlobalSetting>>& settings) -> CameraGlobalSetting* {
            for (const auto& setting : settings)
                if (auto* camera = dynamic_cast<CameraGlobalSetting*>(setting.Get())) return camera;
            return nullptr;
        };
        CameraGlobalSetting* mine = cameraOf(c.globalSettings_);
        CameraGlobalSetting* theirs = cameraOf(globalSettings_);
        const auto* sections = theirs && theirs->parameter ? &theirs->parameter->cameraDetails : nullptr;
        const std::ptrdiff_t index = sections ? currentCamera_ - sections->data() : -1;
        if (mine && mine->parameter && sections && index >= 0 &&
            index < static_cast<std::ptrdiff_t>(sections->size()) &&
            mine->parameter->cameraDetails.size() == sections->size()) {
            for (auto& section : mine->parameter->cameraDetails)
                for (auto& mission : section.missions)
                    if (mission) mission = mission->Clone();
            c.currentCamera_ = &mine->parameter->cameraDetails[static_cast<std::size_t>(index)];
        } else {
            // A section from outside the settings: the clone keeps a copy of its own.
            c.ownedCamera_ = std::make_shared<CameraDetailParameter>(*currentCamera_);
            for (auto& mission : c.ownedCamera_->missions)
                if (mission) mission = mission->Clone();
            c.currentCamera_ = c.ownedCamera_.get();
        }
    }

    c.CopyTilesFrom(tiles_);
    c.InitializeAfterLoadTiles();
    for (auto& [index, state] : c.states_)
        if (state) state->InitializeAfterLoad(c);
    // The stacked states are clones of their own: they too are set up for the clone's tiles, or a
    // play pass running on the clone would still look at this board's columns.
    for (auto& state : c.currentStates_)
        state->InitializeAfterLoad(c);
    return copy;
}

void PlayGameController::CopyColorFrom(IPlayGameController& from) {
    const TileList& sources = from.Tiles();
    const std::size_t count = std::min(sources.size(), tiles_.size());
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& entity : sources[i]->Entities()) {
            const IColor* colored = entity->AsColor();
            if (!colored) continue;
            Entity* same = tiles_[i]->GetEntity(entity->GetLayer());
            IColor* target = same ? same->AsColor() : nullptr;
            if (target) target->SetColor(colored->GetColor());
        }
    }
}

void PlayGameController::CloneTilesFrom(IPlayGameController& from) {
    CopyTilesFrom(from.Tiles());
    InitializeAfterLoadTiles();
}

}  // namespace kestrova
