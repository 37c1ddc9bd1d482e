// The field tables of the host's own components, for prefabs.
#include "host/animation/animator_component.h"
#include "host/controls/layout.h"
#include "host/controls/scroll_view.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/render/trail.h"
#include "host/text/label.h"

namespace host::prefab {
namespace {

using namespace host::render;
using namespace host::controls;

// Reads a sorting layer by name. The lookup's answer Default is accepted only for the exact text
// "Default"; with other text it is taken to mean that no layer has that name, and the attribute is
// reported.
SortingLayer Layer(const Attribute& a) {
    const SortingLayer layer = SortingLayerByName(std::string(a.Text()));
    if (layer == SortingLayer::Default && a.Text() != "Default") a.Fail("is not a sorting layer");
    return layer;
}

// The fields shared by the six drawable components below, which all need the members used here. It
// adds to the builder it is given, so the caller goes on with the component's own fields on the
// same builder.
template <class C>
void RenderableFields(Registry::Builder<C>& type) {
    type.Field("sortingLayer", [](C& c, const Attribute& a) { c.sortingLayer = Layer(a); })
        .Field("sortingOrder", [](C& c, const Attribute& a) { c.sortingOrder = a.Int(); })
        .Field("colour", [](C& c, const Attribute& a) { c.colour = a.Colour(); })
        .Field("alpha",
               [](C& c, const Attribute& a) {
                   // The clamp comes first because a float outside the byte's range has no defined
                   // conversion. The fraction is cut off: 0.5 gives 127.5 and so 127, while 1
                   // gives 255. This overwrites just the alpha part of colour, whereas the colour
                   // field replaces the whole value, so with both on one tag the setter that runs
                   // later decides the alpha.
                   c.colour.a = static_cast<std::uint8_t>(std::clamp(a.Float(), 0.0f, 1.0f) * 255);
               })
        .Field("material", [](C& c, const Attribute& a) { c.material = std::string(a.Text()); });
}

// The fields shared by Button, Toggle, Slider, TextField and Dropdown. The target goes through
// Reference, which is handed a pointer to the member instead of a setter. The word template before
// it is required by the language, since the builder's type depends on C.
template <class C>
void SelectableFields(Registry::Builder<C>& type) {
    type.Field("interactable", [](C& c, const Attribute& a) { c.interactable = a.Bool(); })
        .Field("transition",
               [](C& c, const Attribute& a) {
                   c.transition =
                       a.Enum<Transition>({{"none", Transition::None}, {"tint", Transition::ColourTint}});
               })
        .template Reference<Renderable>("target", &C::targetGraphic);
}

// Shared by the sprite's drawMode and the UI image's type, so that both take the same three words.
ImageType ImageTypeOf(const Attribute& a) {
    return a.Enum<ImageType>(
        {{"simple", ImageType::Simple}, {"sliced", ImageType::Sliced}, {"filled", ImageType::Filled}});
}

text::HorizontalAlign Horizontal(const Attribute& a) {
    return a.Enum<text::HorizontalAlign>({{"left", text::HorizontalAlign::Left},
                                          {"center", text::HorizontalAlign::Center},
                                          {"right", text::HorizontalAlign::Right}});
}

// The nine words pair a row (upper, middle or lower) with a column (left, center or right). The
// layout components use it for childAlignment.
Alignment AlignmentOf(const Attribute& a) {
    return a.Enum<Alignment>({{"upperLeft", Alignment::UpperLeft},
                              {"upperCenter", Alignment::UpperCenter},
                              {"upperRight", Alignment::UpperRight},
                              {"middleLeft", Alignment::MiddleLeft},
                              {"middleCenter", Alignment::MiddleCenter},
                              {"middleRight", Alignment::MiddleRight},
                              {"lowerLeft", Alignment::LowerLeft},
                              {"lowerCenter", Alignment::LowerCenter},
                              {"lowerRight", Alignment::LowerRight}});
}

// The fields shared by the four layout components. Spacing is left to each of them, as it is a
// pair of numbers for the grid and a single number for the others.
template <class C>
void LayoutFields(Registry::Builder<C>& type) {
    type.Field("padding", [](C& c, const Attribute& a) { c.padding = a.Vec4(); })
        .Field("childAlignment", [](C& c, const Attribute& a) { c.childAlignment = AlignmentOf(a); })
        .Field("controlChildWidth", [](C& c, const Attribute& a) { c.controlChildWidth = a.Bool(); })
        .Field("controlChildHeight", [](C& c, const Attribute& a) { c.controlChildHeight = a.Bool(); })
        .Field("forceExpandWidth", [](C& c, const Attribute& a) { c.forceExpandWidth = a.Bool(); })
        .Field("forceExpandHeight", [](C& c, const Attribute& a) { c.forceExpandHeight = a.Bool(); });
}

FitMode Fit(const Attribute& a) {
    return a.Enum<FitMode>(
        {{"unconstrained", FitMode::Unconstrained}, {"preferred", FitMode::PreferredSize}});
}

}  // namespace

// Gives each component its tag name and a table from attribute names to setters, which are handed
// the component to fill when they run. The quoted names are what prefab files contain: changing
// one breaks the files that use it, whereas a member can be renamed without touching them. A
// component that uses a shared helper keeps its builder in a local, because the helpers take it by
// non-const reference and cannot bind a temporary; the braces keep the locals named type apart.
void RegisterHostComponents(Registry& registry) {
    {
        auto type = registry.Add<SpriteRenderer>("SpriteRenderer");
        RenderableFields(type);
        type.Field("sprite", [](SpriteRenderer& c, const Attribute& a) { c.sprite = a.Sprite(); })
            .Field("drawMode", [](SpriteRenderer& c, const Attribute& a) { c.drawMode = ImageTypeOf(a); })
            .Field("size", [](SpriteRenderer& c, const Attribute& a) { c.size = a.Vec2(); })
            .Field("flipX", [](SpriteRenderer& c, const Attribute& a) { c.flipX = a.Bool(); })
            .Field("flipY", [](SpriteRenderer& c, const Attribute& a) { c.flipY = a.Bool(); });
    }
    {
        auto type = registry.Add<SpriteMask>("SpriteMask");
        RenderableFields(type);
        type.Field("sprite", [](SpriteMask& c, const Attribute& a) { c.sprite = a.Sprite(); })
            .Field("size", [](SpriteMask& c, const Attribute& a) { c.size = a.Vec2(); })
            .Field("alphaCutoff", [](SpriteMask& c, const Attribute& a) { c.alphaCutoff = a.Float(); });
    }
    {
        auto type = registry.Add<ParticleSystem>("ParticleSystem");
        RenderableFields(type);
        // sprite and settings work in either order. If sprite runs first, the settings setter
        // finds c.sprite filled and leaves it; if it runs second, it overwrites what the settings
        // chose. A sprite named by the settings is looked up among the prefab library's sprites.
        type.Field("sprite", [](ParticleSystem& c, const Attribute& a) { c.sprite = a.Sprite(); })
            .Field("settings", [](ParticleSystem& c, const Attribute& a) {
                // The name of a settings file in content/particles.
                auto text = Resources().LoadText("particles/" + std::string(a.Text()));
                std::string error;
                // A file that cannot be loaded and one that does not parse are told apart: the
                // second reports the parser's own reason. The value "sparks" asks for
                // particles/sparks.
                if (!text)
                    a.Fail("names no particle settings");
                else if (!ParseParticleSettings(*text, c.settings, &error))
                    a.Fail(error);
                // The settings may name the particles' sprite; one given on the tag wins.
                if (!c.sprite && !c.settings.sprite.empty())
                    c.sprite = App::Get().Service<PrefabLibrary>().Sprites().Find(c.settings.sprite);
            });
    }
    {
        auto type = registry.Add<TrailRenderer>("TrailRenderer");
        RenderableFields(type);
        type.Field("sprite", [](TrailRenderer& c, const Attribute& a) { c.sprite = a.Sprite(); })
            .Field("time", [](TrailRenderer& c, const Attribute& a) { c.time = a.Float(); })
            .Field("widthStart", [](TrailRenderer& c, const Attribute& a) { c.widthStart = a.Float(); })
            .Field("widthEnd", [](TrailRenderer& c, const Attribute& a) { c.widthEnd = a.Float(); })
            .Field("colourEnd", [](TrailRenderer& c, const Attribute& a) { c.colourEnd = a.Colour(); });
    }
    registry.Add<animation::AnimatorComponent>("Animator")
        .Field("controller", [](animation::AnimatorComponent& c, const Attribute& a) {
            // Handed to the lookup for its reason, which becomes the attribute's report when no
            // controller comes back. The controller is then moved into the component, since the
            // local is not used again.
            std::string error;
            auto controller = App::Get().Service<animation::Controllers>().Get(std::string(a.Text()), &error);
            if (!controller) a.Fail(error);
            c.SetController(std::move(controller));
        });
    registry.Add<SortingGroup>("SortingGroup")
        .Field("sortingLayer", [](SortingGroup& c, const Attribute& a) { c.sortingLayer = Layer(a); })
        .Field("sortingOrder", [](SortingGroup& c, const Attribute& a) { c.sortingOrder = a.Int(); });
    registry.Add<Camera>("Camera")
        .Field("halfHeight", [](Camera& c, const Attribute& a) { c.halfHeight = a.Float(); })
        .Field("background", [](Camera& c, const Attribute& a) {
            // Colour parts run from 0 to 255 and the background wants 0 to 1. They become floats
            // in the vec4 before the division, so nothing is lost to integer division: 51 gives
            // 0.2 and 255 gives 1.
            const Rgba colour = a.Colour();
            c.background = glm::vec4(colour.r, colour.g, colour.b, colour.a) / 255.0f;
        });
    // Takes a sorting layer and order like SortingGroup, without the other drawable fields.
    // overrideSorting is a separate switch: these setters do not turn it on when a layer or an
    // order is given.
    registry.Add<Canvas>("Canvas")
        .Field("sortingLayer", [](Canvas& c, const Attribute& a) { c.sortingLayer = Layer(a); })
        .Field("sortingOrder", [](Canvas& c, const Attribute& a) { c.sortingOrder = a.Int(); })
        .Field("overrideSorting", [](Canvas& c, const Attribute& a) { c.overrideSorting = a.Bool(); });
    // Has nothing to set, but needs its entry so that a prefab can name it.
    registry.Add<Raycaster>("Raycaster");
    // alpha is kept as the float written in the prefab, with no clamp and no conversion to a byte,
    // unlike the alpha of a drawable.
    registry.Add<CanvasGroup>("CanvasGroup")
        .Field("alpha", [](CanvasGroup& c, const Attribute& a) { c.alpha = a.Float(); })
        .Field("interactable", [](CanvasGroup& c, const Attribute& a) { c.interactable = a.Bool(); })
        .Field("blocksRaycasts", [](CanvasGroup& c, const Attribute& a) { c.blocksRaycasts = a.Bool(); });
    {
        auto type = registry.Add<UiImage>("UiImage");
        RenderableFields(type);
        type.Field("sprite", [](UiImage& c, const Attribute& a) { c.sprite = a.Sprite(); })
            .Field("type", [](UiImage& c, const Attribute& a) { c.geometry.type = ImageTypeOf(a); })
            .Field("fillMethod",
                   [](UiImage& c, const Attribute& a) {
                       c.geometry.fillMethod = a.Enum<FillMethod>({{"horizontal", FillMethod::Horizontal},
                                                                   {"vertical", FillMethod::Vertical},
                                                                   {"radial", FillMethod::Radial360}});
                   })
            .Field("fillAmount", [](UiImage& c, const Attribute& a) { c.geometry.fillAmount = a.Float(); })
            .Field("fillClockwise",
                   [](UiImage& c, const Attribute& a) { c.geometry.fillClockwise = a.Bool(); })
            .Field("fillFromEnd", [](UiImage& c, const Attribute& a) { c.geometry.fillFromEnd = a.Bool(); })
            .Field("preserveAspect", [](UiImage& c, const Attribute& a) { c.preserveAspect = a.Bool(); })
            .Field("raycastTarget", [](UiImage& c, const Attribute& a) { c.raycastTarget = a.Bool(); });
    }
    registry.Add<RectMask>("RectMask")
        .Field("inverse", [](RectMask& c, const Attribute& a) { c.inverse = a.Bool(); })
        .Field("showMaskGraphic", [](RectMask& c, const Attribute& a) { c.showMaskGraphic = a.Bool(); });
    {
        auto type = registry.Add<text::Label>("Label");
        RenderableFields(type);
        // The text goes through SetText, size, alignment and wrapping go into Style(), and outline
        // and shadow go into effects. textColour sets the style's colour, a different value from
        // the drawable's colour that RenderableFields has already put on this builder, so the two
        // names must stay distinct.
        type.Field("text", [](text::Label& c, const Attribute& a) { c.SetText(std::string(a.Text())); })
            .Field("size", [](text::Label& c, const Attribute& a) { c.Style().size = a.Float(); })
            .Field("textColour", [](text::Label& c, const Attribute& a) { c.Style().colour = a.Colour(); })
            .Field("align", [](text::Label& c, const Attribute& a) { c.Style().horizontal = Horizontal(a); })
            .Field("verticalAlign",
                   [](text::Label& c, const Attribute& a) {
                       c.Style().vertical =
                           a.Enum<text::VerticalAlign>({{"top", text::VerticalAlign::Top},
                                                        {"middle", text::VerticalAlign::Middle},
                                                        {"bottom", text::VerticalAlign::Bottom}});
                   })
            .Field("wrap", [](text::Label& c, const Attribute& a) { c.Style().wrap = a.Bool(); })
            .Field("shrinkToFit",
                   [](text::Label& c, const Attribute& a) { c.Style().shrinkToFit = a.Bool(); })
            .Field("minimumSize",
                   [](text::Label& c, const Attribute& a) { c.Style().minimumSize = a.Float(); })
            .Field("lineSpacing",
                   [](text::Label& c, const Attribute& a) { c.Style().lineSpacing = a.Float(); })
            .Field("rich", [](text::Label& c, const Attribute& a) { c.Style().richText = a.Bool(); })
            .Field("outline", [](text::Label& c, const Attribute& a) { c.effects.outline = a.Float(); })
            .Field("outlineColour",
                   [](text::Label& c, const Attribute& a) { c.effects.outlineColour = a.Colour(); })
            .Field("shadow", [](text::Label& c, const Attribute& a) { c.effects.shadow = a.Bool(); })
            .Field("shadowColour",
                   [](text::Label& c, const Attribute& a) { c.effects.shadowColour = a.Colour(); })
            .Field("shadowOffset",
                   [](text::Label& c, const Attribute& a) { c.effects.shadowOffset = a.Vec2(); })
            .Field("raycastTarget", [](text::Label& c, const Attribute& a) { c.raycastTarget = a.Bool(); });
    }
    // layer is a plain integer here, not a sorting layer's name, so it does not go through Layer.
    registry.Add<input::BoxCollider2D>("BoxCollider2D")
        .Field("size", [](input::BoxCollider2D& c, const Attribute& a) { c.size = a.Vec2(); })
        .Field("offset", [](input::BoxCollider2D& c, const Attribute& a) { c.offset = a.Vec2(); })
        .Field("layer", [](input::BoxCollider2D& c, const Attribute& a) { c.layer = a.Int(); });
    {
        auto type = registry.Add<Button>("Button");
        SelectableFields(type);
        type.Field("clickThrough", [](Button& c, const Attribute& a) { c.clickThrough = a.Bool(); });
        type.Field("onClick", [](Button& c, const Attribute& a) {
            // The callback below can run after this setter has returned, so it holds a Handle
            // instead of the reference c, and does nothing if the button is gone by then.
            Handle<Button> button(&c);
            a.BindAction([button](std::function<void()> run) {
                if (!button) return;
                // Held by the button's own node, so that the connection goes with the button
                // wherever the instance was built or moved to.
                Node& holder = button->GetNode();
                // One Bindings component serves the whole node: it is reused if present and added
                // on first need. The += adds the connection to those already held, so binding
                // another action on this node keeps the earlier ones.
                auto* bindings = holder.GetComponent<Bindings>();
                if (!bindings) bindings = &holder.AddComponent<Bindings>();
                bindings->subscriptions += button->onClick.Connect(std::move(run));
            });
        });
    }
    {
        auto type = registry.Add<Toggle>("Toggle");
        SelectableFields(type);
        type.Field("isOn", [](Toggle& c, const Attribute& a) { c.SetIsOn(a.Bool(), false); })
            .Reference<Node>("checkmark", &Toggle::checkmark)
            .Field("group", [](Toggle& c, const Attribute& a) {
                // The group is a component of another node, so the link is made in a callback that
                // is given that node. The Handle covers a toggle that is gone by then.
                Handle<Toggle> toggle(&c);
                a.BindNode([toggle, a](Node& node) {
                    // The callback holds its own copy of the attribute, since the reference given
                    // to the setter may have ended and Fail still needs it. The group is checked
                    // before the toggle, so a node without one is reported even if the toggle is
                    // gone.
                    auto* group = node.GetComponent<ToggleGroup>();
                    if (!group)
                        a.Fail("names a node without a <ToggleGroup>");
                    else if (toggle)
                        toggle->SetGroup(group);
                });
            });
    }
    registry.Add<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", [](ToggleGroup& c, const Attribute& a) {
        c.allowSwitchOff = a.Bool();
    });
    {
        auto type = registry.Add<Slider>("Slider");
        SelectableFields(type);
        type.Field("minimum", [](Slider& c, const Attribute& a) { c.minimum = a.Float(); })
            .Field("maximum", [](Slider& c, const Attribute& a) { c.maximum = a.Float(); })
            .Field("value", [](Slider& c, const Attribute& a) { c.SetValue(a.Float(), false); })
            .Field("wholeNumbers", [](Slider& c, const Attribute& a) { c.wholeNumbers = a.Bool(); })
            .Reference<Node>("fill", &Slider::fill)
            .Reference<Node>("handle", &Slider::handle);
    }
    {
        auto type = registry.Add<TextField>("TextField");
        SelectableFields(type);
        type.Reference<text::Label>("text", &TextField::textLabel)
            .Reference<text::Label>("placeholder", &TextField::placeholder)
            .Field("characterLimit", [](TextField& c, const Attribute& a) {
                // The max comes before the cast because a negative number turned into an unsigned
                // size would become huge: -1 gives 0 here, not the largest size_t.
                c.characterLimit = static_cast<std::size_t>(std::max(0, a.Int()));
            });
    }
    {
        auto type = registry.Add<Dropdown>("Dropdown");
        SelectableFields(type);
        type.Reference<text::Label>("caption", &Dropdown::caption)
            .Field("rowHeight", [](Dropdown& c, const Attribute& a) { c.rowHeight = a.Float(); })
            .Field("options", [](Dropdown& c, const Attribute& a) {
                // The list is replaced, not extended, so options already on the component do not
                // stay in front of the prefab's.
                c.options.clear();
                std::string_view rest = a.Text();
                // Splits the text at each bar. "Low|High" gives "Low" with "High" left, then
                // "High" with nothing left. Empty text gives no options. A blank entry in the
                // middle is kept, as "A||B" gives three options with an empty second one, but a
                // bar at the end adds none: "A|" leaves an empty rest, which ends the loop.
                while (!rest.empty()) {
                    const auto bar = rest.find('|');
                    c.options.emplace_back(rest.substr(0, bar));
                    // Without a bar, the line above has taken all that was left. npos must be
                    // tested here, because npos + 1 wraps to 0 and substr would return the same
                    // text again, so the loop would not end.
                    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
                }
            });
    }
    registry.Add<ScrollView>("ScrollView")
        .Reference<Node>("content", &ScrollView::content)
        .Reference<Node>("viewport", &ScrollView::viewport)
        .Field("horizontal", [](ScrollView& c, const Attribute& a) { c.horizontal = a.Bool(); })
        .Field("vertical", [](ScrollView& c, const Attribute& a) { c.vertical = a.Bool(); })
        .Field("movement",
               [](ScrollView& c, const Attribute& a) {
                   c.movementType = a.Enum<MovementType>({{"elastic", MovementType::Elastic},
                                                          {"clamped", MovementType::Clamped},
                                                          {"unrestricted", MovementType::Unrestricted}});
               })
        .Field("elasticity", [](ScrollView& c, const Attribute& a) { c.elasticity = a.Float(); })
        .Field("inertia", [](ScrollView& c, const Attribute& a) { c.inertia = a.Bool(); })
        .Field("decelerationRate", [](ScrollView& c, const Attribute& a) { c.decelerationRate = a.Float(); });
    {
        auto type = registry.Add<HorizontalLayout>("HorizontalLayout");
        LayoutFields(type);
        type.Field("spacing", [](HorizontalLayout& c, const Attribute& a) { c.spacing = a.Float(); });
    }
    {
        auto type = registry.Add<VerticalLayout>("VerticalLayout");
        LayoutFields(type);
        type.Field("spacing", [](VerticalLayout& c, const Attribute& a) { c.spacing = a.Float(); });
    }
    {
        auto type = registry.Add<GridLayout>("GridLayout");
        LayoutFields(type);
        type.Field("cellSize", [](GridLayout& c, const Attribute& a) { c.cellSize = a.Vec2(); })
            .Field("spacing", [](GridLayout& c, const Attribute& a) { c.spacing = a.Vec2(); })
            .Field("columns", [](GridLayout& c, const Attribute& a) { c.columns = a.Int(); });
    }
    {
        auto type = registry.Add<ColumnFlowLayout>("ColumnFlowLayout");
        LayoutFields(type);
        // This layout keeps its two gaps as separate floats, spacing and columnSpacing, where the
        // grid takes a single Vec2 for its spacing.
        type.Field("spacing", [](ColumnFlowLayout& c, const Attribute& a) { c.spacing = a.Float(); })
            .Field("columnSpacing",
                   [](ColumnFlowLayout& c, const Attribute& a) { c.columnSpacing = a.Float(); })
            .Field("fromRight", [](ColumnFlowLayout& c, const Attribute& a) { c.fromRight = a.Bool(); });
    }
    // Nothing in this table writes a default: a size whose attribute is left out keeps the value
    // the component was built with.
    registry.Add<LayoutElement>("LayoutElement")
        .Field("preferredWidth", [](LayoutElement& c, const Attribute& a) { c.preferredWidth = a.Float(); })
        .Field("preferredHeight", [](LayoutElement& c, const Attribute& a) { c.preferredHeight = a.Float(); })
        .Field("minWidth", [](LayoutElement& c, const Attribute& a) { c.minWidth = a.Float(); })
        .Field("minHeight", [](LayoutElement& c, const Attribute& a) { c.minHeight = a.Float(); })
        .Field("ignoreLayout", [](LayoutElement& c, const Attribute& a) { c.ignoreLayout = a.Bool(); });
    // The attributes are named for the axis alone but write horizontalFit and verticalFit. Each
    // takes a word from Fit, whereas ScrollView uses the same two names for a true or false.
    registry.Add<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontal", [](ContentSizeFitter& c, const Attribute& a) { c.horizontalFit = Fit(a); })
        .Field("vertical", [](ContentSizeFitter& c, const Attribute& a) { c.verticalFit = Fit(a); });
}

}  // namespace host::prefab
