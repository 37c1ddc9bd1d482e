#pragma once
// "SeasonPassTutorialPopup": the Glimmer Pass's first showing, in four steps over two screens.
// On the home tab it points at the pass's button, whose tap opens the track as always; over the
// track it points at the first free reward (the tap claims it), then at the header (the tap opens
// the how-to-play popup, during which the tutorial stands aside), and last at the premium pass's
// button, lit with the premium lane. That tap marks the tutorial seen; it then waits out the
// purchase screen and the track itself before it closes.
//
// It lies at the bottom of the stack while the popups it leads to lie above it, and draws its
// curtain over them (and its hand from the Front layer). While it runs, the track refuses the back key.
// A step that finds its target missing, or the tutorial seen already, ends it: it never stays
// open over the page.

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/handle.h"

namespace host::text {
class Label;
}
namespace ui {
class TableView;
}

namespace game {

class SeasonPassButton;
class SeasonPassPopup;

class SeasonPassTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "SeasonPassTutorialPopup";
    static constexpr double kTrackOpenSeconds = 1.0;
    static constexpr double kGaugeStepSeconds = 0.8;

    host::Handle<host::text::Label> description;

    // Set by the targets themselves as they come up while the tutorial is due.
    static inline host::Handle<SeasonPassButton> seasonPassButton;
    static inline host::Handle<host::Node> seasonPassGauge;
    static inline host::Handle<host::Node> glimmerPass;
    static inline host::Handle<host::controls::Button> seasonPassActiveButton;
    static inline host::Handle<ui::TableView> seasonPassTableView;
    static inline host::Handle<SeasonPassPopup> seasonPassPopup;  // its laid-out rows by cell index
    // From the popup's entry until it ends. A weak link, so a tutorial that goes with its app (a
    // quit mid-tutorial) never counts as running in the next one.
    static bool IsRunning() noexcept { return static_cast<bool>(running_); }

    // The messages of the four steps.
    static std::string Message(int step);

    std::string ClassName() const override { return kName; }
    bool AutoSetSortingOrder() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickStep1();
    void OnClickStep2();
    void OnClickStep3();
    void OnClickStep4();

  protected:
    void OnDisable() override;

  private:
    void Step1();
    host::Task<> Step2();
    host::Task<> Step3();
    host::Task<> Step4();
    host::Task<> Finish();
    // The tutorial ends here: seen or not, it leaves no hold behind.
    void End();
    bool Seen() const;
    // Shows or hides everything the popup draws while it keeps running.
    void ShowAll(bool shown);
    void SetDescription(int step);
    // A target inside the track's popup is drawn over the dimming by moving it into this popup
    // for its step (a canvas of its own there would not draw it inside the popup's list), and put
    // back where it was afterwards. One lifted only to be seen takes no taps: they fall on the
    // curtain, so its own buttons cannot open a screen under the tutorial.
    enum class LiftFor { Tap, Show };
    void Lift(host::Node& node, LiftFor use = LiftFor::Tap);
    void PutBack();

    struct Lifted {
        host::Handle<host::Node> node;
        host::Handle<host::Node> parent;
        std::size_t sibling = 0;
        glm::vec3 localPosition{0};
        glm::vec3 localScale{1};
        host::Handle<host::render::CanvasGroup> shownOnly;  // added for the step, removed after
    };
    std::vector<Lifted> lifted_;
    static inline host::Handle<SeasonPassTutorialPopup> running_;
};

void RegisterSeasonPassTutorial(host::prefab::Registry& registry);

}  // namespace game
