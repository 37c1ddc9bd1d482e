#pragma once
// Prefab tags of the effects and the press feel of buttons:
//   <EffectHandler particle="." animator="." effectSecond="1"/>, <AnimateHandler animator="."/>,
//   <AnimatorSound/>, <AnimatorPlayHandler random="false" delaySec="0.2"/>, <TextEffectHandler
//   textImage="."/>, <ButtonTweener scaleDownRatio="0.94"/>, <ButtonScaleTransition onDownScale="0.9,0.9,1"
//   tweenDuration="0.05" lockScale="true"
//                          isBlockedByTutorial="true" overrideTargetTransform="Face"/>,
//   <ScaleOnActivate duration="0.25" ease="OutBack"/>, <InfiniteScaler/>,
//   <FadeOut curtain="." duration="1.5" delay="0.2"/>,
//   <BezierSpline points="0,0,0;60,80,0;140,80,0;200,0,0" loop="false"/> (points split by ";"),
//   <SplineDecorator spline="Path" frequency="2" lookForward="true" items="widgets/star,widgets/gem"
//   offset="0,0,0"/>.

namespace host::prefab {
class Registry;
}

namespace ui {

void RegisterEffectComponents(host::prefab::Registry& registry);

}  // namespace ui
