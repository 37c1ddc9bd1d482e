#pragma once
// Prefab tags of the small widgets:
//   <SlicedFilledImage fillAmount="0.5" .../> (and every field of a UiImage),
//   <GaugeHandler gaugeForeground="Fill" gaugeIndicator="Fill/Marker" sideCurveEnd="0.04"
//                 sideSmoothCurve="0,0.4;1,1"/> (curve keys as time,value split by ";"),
//   <TimerHolder timerText="."/>, <OnObjectClickHandler/>,
//   <CustomButton targetText="Label" normalFontMaterial="Default" disabledFontMaterial="Greyscale" .../>
//                (and every field of a Button),
//   <MessageBox boxImage="." arrowImage="Arrow"/>, <PreserveSceneObject/>,
//   <CheatParametersManager alwaysShowTutorial="false"/>.

namespace host::prefab {
class Registry;
}

namespace ui {

void RegisterSmallWidgetComponents(host::prefab::Registry& registry);

}  // namespace ui
