/*
 * Binds the names written in prefab data to the popup components of the game, so that a prefab can
 * create them and fill in their members. RegisterPopupComponents is the one entry point; it adds
 * the handlers and helpers itself, leaves the animations to RegisterAnimations, and ends with the
 * notice popup. Each registration chains references, fields and actions onto the type just added.
 * A field carries a small setter that converts the attribute and stores it in the component it is
 * handed, with EaseOf and DirectionOf turning names into enum values.
 */
#include "ui/popup/popup_prefabs.h"

#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/popup/notice_popup.h"
#include "ui/popup/popup_animation.h"
#include "ui/popup/popup_handler.h"

namespace ui {
namespace {

using host::Ease;
using host::prefab::Attribute;

// The one table of ease names, shared by every ease field through EaseField. An ease without a row
// here has no name that prefab data could use, so a new one needs its row before a prefab can ask
// for it.
Ease EaseOf(const Attribute& a) {
    return a.Enum<Ease>({{"Linear", Ease::Linear},
                         {"InSine", Ease::InSine},
                         {"OutSine", Ease::OutSine},
                         {"InOutSine", Ease::InOutSine},
                         {"InQuad", Ease::InQuad},
                         {"OutQuad", Ease::OutQuad},
                         {"InOutQuad", Ease::InOutQuad},
                         {"InCubic", Ease::InCubic},
                         {"OutCubic", Ease::OutCubic},
                         {"InOutCubic", Ease::InOutCubic},
                         {"InQuart", Ease::InQuart},
                         {"OutQuart", Ease::OutQuart},
                         {"InOutQuart", Ease::InOutQuart},
                         {"InQuint", Ease::InQuint},
                         {"OutQuint", Ease::OutQuint},
                         {"InOutQuint", Ease::InOutQuint},
                         {"InExpo", Ease::InExpo},
                         {"OutExpo", Ease::OutExpo},
                         {"InOutExpo", Ease::InOutExpo},
                         {"InCirc", Ease::InCirc},
                         {"OutCirc", Ease::OutCirc},
                         {"InOutCirc", Ease::InOutCirc},
                         {"InElastic", Ease::InElastic},
                         {"OutElastic", Ease::OutElastic},
                         {"InOutElastic", Ease::InOutElastic},
                         {"InBack", Ease::InBack},
                         {"OutBack", Ease::OutBack},
                         {"InOutBack", Ease::InOutBack},
                         {"InBounce", Ease::InBounce},
                         {"OutBounce", Ease::OutBounce},
                         {"InOutBounce", Ease::InOutBounce}});
}

// Direction names are spelled in lower case, unlike the ease names above. "random" is stored as a
// value of its own: no side is picked while the attribute is read.
SlideDirection DirectionOf(const Attribute& a) {
    return a.Enum<SlideDirection>({{"random", SlideDirection::Random},
                                   {"left", SlideDirection::Left},
                                   {"right", SlideDirection::Right},
                                   {"up", SlideDirection::Up},
                                   {"down", SlideDirection::Down}});
}

// C is deduced from the member pointer, so &ScaleAnimation::inDuration gives a setter that takes a
// ScaleAnimation. The pointer must be captured by value, since the parameter is gone by the time
// the setter runs.
template <class C>
auto FloatField(float C::* member) {
    return [member](C& c, const Attribute& a) { c.*member = a.Float(); };
}
// An attribute "OutBack" on inEaseType goes through EaseOf and ends as Ease::OutBack in that
// member.
template <class C>
auto EaseField(Ease C::* member) {
    return [member](C& c, const Attribute& a) { c.*member = EaseOf(a); };
}
// Serves the in and out directions alike; which one is written depends only on the member pointer
// passed in.
template <class C>
auto DirectionField(SlideDirection C::* member) {
    return [member](C& c, const Attribute& a) { c.*member = DirectionOf(a); };
}
// Takes a whole vector from one attribute, so a start or end scale is set for its three axes
// together.
template <class C>
auto Vec3Field(glm::vec3 C::* member) {
    return [member](C& c, const Attribute& a) { c.*member = a.Vec3(); };
}

// The strings are what prefab data refers to, while the member pointers are checked by the
// compiler. Renaming a member therefore breaks the build here, but changing a string breaks only
// the prefabs that use it.
void RegisterAnimations(host::prefab::Registry& registry) {
    using host::render::UiImage;
    registry.Add<DefaultAnimation>("DefaultAnimation")
        .Reference<UiImage>("curtain", &DefaultAnimation::curtain)
        .Reference<host::Node>("root", &DefaultAnimation::root)
        .Field("inCurtainAlpha", FloatField(&DefaultAnimation::inCurtainAlpha))
        .Field("inCurtainDuration", FloatField(&DefaultAnimation::inCurtainDuration))
        .Field("inDuration", FloatField(&DefaultAnimation::inDuration));
    // The two fade flags are bools, which FloatField cannot bind, so they have setters written in
    // place. The curtain has settings for the way in only.
    registry.Add<ScaleAnimation>("ScaleAnimation")
        .Reference<UiImage>("curtain", &ScaleAnimation::curtain)
        .Reference<host::Node>("root", &ScaleAnimation::root)
        .Field("inCurtainAlpha", FloatField(&ScaleAnimation::inCurtainAlpha))
        .Field("inCurtainDuration", FloatField(&ScaleAnimation::inCurtainDuration))
        .Field("inStartScale", Vec3Field(&ScaleAnimation::inStartScale))
        .Field("inDuration", FloatField(&ScaleAnimation::inDuration))
        .Field("inEaseType", EaseField(&ScaleAnimation::inEaseType))
        .Field("inFadeRoot", [](ScaleAnimation& c, const Attribute& a) { c.inFadeRoot = a.Bool(); })
        .Field("outEndScale", Vec3Field(&ScaleAnimation::outEndScale))
        .Field("outDuration", FloatField(&ScaleAnimation::outDuration))
        .Field("outEaseType", EaseField(&ScaleAnimation::outEaseType))
        .Field("outFadeRoot", [](ScaleAnimation& c, const Attribute& a) { c.outFadeRoot = a.Bool(); });
    // The only animation here without a curtain reference; its in and out directions are set
    // separately.
    registry.Add<SlideAnimation>("SlideAnimation")
        .Reference<host::Node>("root", &SlideAnimation::root)
        .Field("inDirection", DirectionField(&SlideAnimation::inDirection))
        .Field("inDuration", FloatField(&SlideAnimation::inDuration))
        .Field("inEaseType", EaseField(&SlideAnimation::inEaseType))
        .Field("outDirection", DirectionField(&SlideAnimation::outDirection))
        .Field("outDuration", FloatField(&SlideAnimation::outDuration))
        .Field("outEaseType", EaseField(&SlideAnimation::outEaseType));
    // Unlike ScaleAnimation, this one offers delays around the curtain and an amplitude for each
    // way, but neither an end scale nor fade flags.
    registry.Add<CustomScaleAnimation>("CustomScaleAnimation")
        .Reference<UiImage>("curtain", &CustomScaleAnimation::curtain)
        .Reference<host::Node>("root", &CustomScaleAnimation::root)
        .Field("inCurtainAlpha", FloatField(&CustomScaleAnimation::inCurtainAlpha))
        .Field("inCurtainDuration", FloatField(&CustomScaleAnimation::inCurtainDuration))
        .Field("inAfterCurtainDelay", FloatField(&CustomScaleAnimation::inAfterCurtainDelay))
        .Field("inStartScale", Vec3Field(&CustomScaleAnimation::inStartScale))
        .Field("inDuration", FloatField(&CustomScaleAnimation::inDuration))
        .Field("inEaseType", EaseField(&CustomScaleAnimation::inEaseType))
        .Field("inAmplitude", FloatField(&CustomScaleAnimation::inAmplitude))
        .Field("outCurtainDuration", FloatField(&CustomScaleAnimation::outCurtainDuration))
        .Field("outBeforeCurtainDelay", FloatField(&CustomScaleAnimation::outBeforeCurtainDelay))
        .Field("outDuration", FloatField(&CustomScaleAnimation::outDuration))
        .Field("outEaseType", EaseField(&CustomScaleAnimation::outEaseType))
        .Field("outAmplitude", FloatField(&CustomScaleAnimation::outAmplitude));
    // Besides root it can refer to two further nodes, topSlideRoot and bottomSlideRoot, yet one
    // direction, duration and ease per way is all that can be set for them.
    registry.Add<CustomSlideAnimation>("CustomSlideAnimation")
        .Reference<UiImage>("curtain", &CustomSlideAnimation::curtain)
        .Reference<host::Node>("root", &CustomSlideAnimation::root)
        .Reference<host::Node>("topSlideRoot", &CustomSlideAnimation::topSlideRoot)
        .Reference<host::Node>("bottomSlideRoot", &CustomSlideAnimation::bottomSlideRoot)
        .Field("inCurtainAlpha", FloatField(&CustomSlideAnimation::inCurtainAlpha))
        .Field("inCurtainDuration", FloatField(&CustomSlideAnimation::inCurtainDuration))
        .Field("inAfterCurtainDelay", FloatField(&CustomSlideAnimation::inAfterCurtainDelay))
        .Field("inDirection", DirectionField(&CustomSlideAnimation::inDirection))
        .Field("inDuration", FloatField(&CustomSlideAnimation::inDuration))
        .Field("inEaseType", EaseField(&CustomSlideAnimation::inEaseType))
        .Field("inAmplitude", FloatField(&CustomSlideAnimation::inAmplitude))
        .Field("outCurtainDuration", FloatField(&CustomSlideAnimation::outCurtainDuration))
        .Field("outBeforeCurtainDelay", FloatField(&CustomSlideAnimation::outBeforeCurtainDelay))
        .Field("outDirection", DirectionField(&CustomSlideAnimation::outDirection))
        .Field("outDuration", FloatField(&CustomSlideAnimation::outDuration))
        .Field("outEaseType", EaseField(&CustomSlideAnimation::outEaseType))
        .Field("outAmplitude", FloatField(&CustomSlideAnimation::outAmplitude));
}

}  // namespace

// Prefabs that use these components can be built from a registry only after this has run on it.
void RegisterPopupComponents(host::prefab::Registry& registry) {
    registry.Add<PopupHandler>("PopupHandler");
    registry.Add<CanvasPopupHandler>("CanvasPopupHandler");
    registry.Add<PopupParent>("PopupParent");
    // The action lets prefab data name the curtain's click handler; the captureless lambda
    // forwards to whichever holder it is given.
    registry.Add<PopupCurtainHolder>("PopupCurtainHolder")
        .Action("OnClickCurtain", [](PopupCurtainHolder& holder) { holder.OnClickCurtain(); });
    RegisterAnimations(registry);
    // Goes through AddPopupType instead of a plain Add, as the handler types above do not, and
    // continues the same chain: three labels and the OK click are bound by name.
    AddPopupType<NoticePopup>(registry, "NoticePopup")
        .Reference<host::text::Label>("title", &NoticePopup::title)
        .Reference<host::text::Label>("message", &NoticePopup::message)
        .Reference<host::text::Label>("button", &NoticePopup::button)
        .Action("OnClickOk", [](NoticePopup& popup) { popup.OnClickOk(); });
}

}  // namespace ui
