#pragma once
// "CollectBlockTutorialPopup": on the home tab, points at the week's banner; its tap marks the
// tutorial done (stored "collect_block_tutorial_clear" = 1) and opens the event as usual. With no
// banner to point at, it marks itself done and closes, so it is not offered again. The main
// page's tutorial chain opens it once the week is open and it is not done yet.

#include <string>

#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/handle.h"

namespace game {

class CollectBlockBannerButton;

class CollectBlockTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "CollectBlockTutorialPopup";
    static constexpr const char* kClearKey = "collect_block_tutorial_clear";
    static constexpr float kPanelY = -300;

    host::Handle<host::Node> maskRoot;
    // The week's banner on the home tab; it sets itself here when it starts.
    static inline host::Handle<CollectBlockBannerButton> collectBlockButton;

    // Done only when the stored flag holds 1.
    static bool IsClear();
    static void SetIsClear(bool clear);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickButton();

  private:
    void Step1();
};

void RegisterCollectBlockTutorial(host::prefab::Registry& registry);

}  // namespace game
