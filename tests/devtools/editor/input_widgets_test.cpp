// The panels' input widgets: what a drag or a typed text raises, and how a value is shown.

#include "devtools/editor/input_widgets.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/controls/selectable.h"
#include "host/prefab/driver.h"

namespace {

using host::controls::Slider;
using host::controls::TextField;

TEST(EditorNumbers, ParseAndFormatInTheInvariantForm) {
    EXPECT_EQ(devtools::ParseInt("12"), 12);
    EXPECT_EQ(devtools::ParseInt(" -3 "), -3);
    // The whole text has to be a number. "12a" is refused rather than read as 12, and so are a
    // fraction and a thousands separator, though spaces around the number are accepted.
    for (const char* bad : {"", "abc", "1.5", "1,000", "12a"})
        EXPECT_FALSE(devtools::ParseInt(bad)) << bad;
    EXPECT_EQ(devtools::ParseFloat("0.25"), 0.25f);
    // A decimal comma, a value that is not a number and one too large for a float (1e999) all give
    // no result.
    for (const char* bad : {"", "0,25", "nan", "1e999"})
        EXPECT_FALSE(devtools::ParseFloat(bad)) << bad;
    // The format sets the decimals: 0.5 becomes "0.50" with two places and "0" with none, so the
    // half does not round up to 1. An empty format shows just the digits needed.
    const std::pair<const char*, const char*> formats[] = {
        {"0.00", "0.50"}, {"", "0.5"}, {"0", "0"}, {"0.0", "0.5"}};
    for (const auto& [format, shown] : formats)
        EXPECT_EQ(devtools::FormatFloat(0.5f, format), shown) << format;
}

struct Widgets : ::testing::Test {
    host::drive::Driver driver;
    // Taken from the driver, so it has to be declared after it.
    host::Node& canvas = driver.Stage();

    template <class W>
    W& Make(bool withSlider, bool withField) {
        auto node = host::Node::Create("Widget");
        canvas.AddChild(node);
        auto& widget = node->AddComponent<W>();
        // IntInputField has no slider member; the check at compile time lets the same helper build
        // it along with the slider widgets.
        if constexpr (requires { widget.slider; }) {
            if (withSlider) {
                auto& bar = node->AddComponent<Slider>();
                bar.minimum = -10;
                bar.maximum = 20;
                widget.slider = &bar;
            }
        }
        if (withField) {
            auto field = host::Node::Create("Field");
            node->AddChild(field);
            widget.inputField = &field->AddComponent<TextField>();
        }
        driver.Frame();  // the widget starts listening
        return widget;
    }
};

TEST_F(Widgets, AnIntegerSliderRaisesWholeNumbersFromEitherControl) {
    auto& widget = Make<devtools::IntSlider>(true, true);
    std::vector<int> raised;
    auto subscription = widget.onValueChanged.Connect([&](int value) { raised.push_back(value); });
    // The fraction is cut off toward zero: 7.9 gives 7, and -0.5 below gives 0, where rounding
    // down would give -1.
    widget.slider->SetValue(7.9f);
    EXPECT_EQ(widget.inputField->Text(), "7");
    widget.slider->SetValue(-0.5f);
    // The field moves the slider in turn, yet 12 is raised once, so the two controls do not echo
    // each other.
    widget.inputField->SetText("12");
    EXPECT_EQ(widget.slider->Value(), 12);
    widget.inputField->SetText("twelve");  // not a number: nothing
    EXPECT_EQ(raised, (std::vector<int>{7, 0, 12}));
}

TEST_F(Widgets, ADecimalSliderShowsItsFormat) {
    auto& widget = Make<devtools::FloatSlider>(true, true);
    widget.inputFieldFormat = "0.00";
    widget.SetValue(0.5f);
    EXPECT_EQ(widget.inputField->Text(), "0.50");
    widget.inputFieldFormat = "";
    widget.SetInputField(0.5f);
    EXPECT_EQ(widget.inputField->Text(), "0.5");
    // Connected only now, so the values set above are not recorded and the typed 3.25 must be the
    // single entry.
    std::vector<float> raised;
    auto subscription = widget.onValueChanged.Connect([&](float value) { raised.push_back(value); });
    widget.inputField->SetText("3.25");
    EXPECT_EQ(widget.slider->Value(), 3.25f);
    EXPECT_EQ(raised, (std::vector<float>{3.25f}));
}

TEST_F(Widgets, FieldsAloneAndSlidersAloneWorkOnWhatTheyHave) {
    auto& field = Make<devtools::IntInputField>(false, true);
    // The argument is the fallback for a field that holds no number: 0 here while it is empty, and
    // 5 below when it holds "x".
    EXPECT_EQ(field.GetValue(0), 0);  // empty
    std::vector<int> raised;
    auto subscription = field.onValueChanged.Connect([&](int value) { raised.push_back(value); });
    field.SetValue(42);  // the field's change echoes the written value
    EXPECT_EQ(field.GetValue(0), 42);
    field.inputField->SetText("x");
    EXPECT_EQ(field.GetValue(5), 5);
    EXPECT_EQ(raised, (std::vector<int>{42}));

    // With no text field, inputField stays unset, and both ways of setting the value have to cope
    // with that.
    auto& sliderOnly = Make<devtools::IntSlider>(true, false);
    int last = -1;
    auto other = sliderOnly.onValueChanged.Connect([&](int value) { last = value; });
    sliderOnly.SetValue(3);
    sliderOnly.slider->SetValue(9.4f);
    EXPECT_EQ(last, 9);
}

}  // namespace
