#pragma once
// The jigsaw episodes: a picture cut into pieces instead of a room to restore. The missing pieces
// lie grey and faint over the grey picture; each paid task flies one piece in from the side and
// it settles in colour; with the last piece the whole picture turns to colour and the episode's
// completion follows. A jigsaw episode plays in the popup "JigsawPopup", which closes with true
// once it has finished the episode.
//
// Which piece belongs to which task is drawn once per episode from a generator seeded with the
// episode's index, so it is the same on every device and every start; the piece in the middle of
// the picture is always the last task.

#include <vector>

#include "game/episodes/renovation_scene.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class CanvasGroup;
class UiImage;
}  // namespace host::render

namespace game::episode {

class RenovationStatusHandler;

class JigsawHandler : public RenovationHandler {
  public:
    static constexpr float kClearSeconds = 0.5f;

    host::Handle<host::render::UiImage> backgroundImage;
    host::Handle<host::render::CanvasGroup> rootCanvasGroup;

    // Entry i is the task index of piece i.
    static std::vector<int> MakeRandomIndices(int episodeIndex, int pieceCount);

    void OnCreate() override;
    host::Task<> OnClear() override;
    void DrawObject() override;
};

class JigsawObjectHandler : public RenovationObjectHandler {
  public:
    static constexpr const char* kPieceItem = "JigsawPiece";
    static constexpr float kMissingAlpha = 2.0f / 3.0f;

    host::Handle<host::render::UiImage> jigsawImage;
    int episodeIndex = 0;

    void Init(int index) override;
    void Draw(int episodeIndex, const std::string& stateName) override;
    host::Task<> ShowAnimation() override;
    void HideByRenderTexture() override {}
};

// The piece that flies in, pooled as "JigsawPiece".
class JigsawPieceHandler : public host::Component {
  public:
    static constexpr float kMoveSeconds = 0.9f;
    static constexpr double kSoundDelaySeconds = 0.7;

    host::Handle<host::render::UiImage> jigsawImage;
    host::Handle<host::render::UiImage> shadow;

    host::Task<> MoveAnimation(const host::render::Sprite* sprite, glm::vec3 endPosition);
    static host::Task<> SoundAsync(double delay);

  private:
    host::Task<> Fly(glm::vec3 endPosition);
};

class JigsawTaskHandler : public BaseTaskHandler {
  public:
    const host::render::Sprite* GetSprite(TaskType type) override;
    void Redraw() override;
};

class JigsawPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "JigsawPopup";

    host::Handle<host::Node> jigsawRoot;
    host::Handle<RenovationStatusHandler> status;
    host::Handle<host::Node> closeButton;
    host::Handle<RenovationHandler> renovationHandler;

    // The jigsaw popup on top of the stack, or null.
    static JigsawPopup* Current();

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    bool CanEscape() const override;

    host::Task<> Redraw(bool isTaskAnimation);
    void StartRedraw(bool isTaskAnimation);
    bool IsRedrawing() const noexcept { return redraws_ > 0; }
    void InitUI();
    void ShowUI();

  private:
    bool canEscape_ = true;
    int redraws_ = 0;
};

}  // namespace game::episode
