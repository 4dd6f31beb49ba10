#include "game/ui/tween_presets.h"

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

using engine::GameObject;
using engine::Vec3;
using tween::Ease;
using G = TweenPanel::Group;

namespace {

// The outcome pages fly in right, above, scale, below, and the left group all at once.
constexpr std::array<TweenPanel::Step, 5> kOutcomeOrder{{{G::right, 3000, 0.25f},
                                                         {G::above, 1000, 0.2f},
                                                         {G::scale, 0, 0.13f},
                                                         {G::below, -1000, 0.25f},
                                                         {G::left, -3000, 0, true}}};

// The other pages: above, scale, below, left, right, with their scale and below steps, the left
// and right start X and the right step.
constexpr std::array<TweenPanel::Step, 5> pageOrder(float scaleStep, float belowStep, float left,
                                                    float right, float rightStep) {
  return {{{G::above, 1000, 0.2f},
           {G::scale, 0, scaleStep},
           {G::below, -1000, belowStep},
           {G::left, left, 0.1f},
           {G::right, right, rightStep}}};
}

using Preset = TweenPanel::Preset;
constexpr Ease spring = Ease::spring, circ = Ease::easeOutCirc, linear = Ease::linear;

}  // namespace

// Each row: {replays on every show, opacity set in the start step (-1: none), hides itself until
// the entrance, entrance call delay, start delay, added per alpha part, group order, scale time,
// scale ease, move ease[, clears the alpha parts in the entrance]}.
// clang-format off
const Preset LC_TweenUI::kPreset{
    false, 1, true, 0.15f, 0.15f, 0.1f, kOutcomeOrder, 0.25f, spring, spring};
const Preset LF_TweenUI::kPreset{
    false, 0, true, 0, 0.15f, 0.1f, kOutcomeOrder, 0.25f, spring, spring};
const Preset Pause_TweenUI::kPreset{
    false, 0, true, 0, 0.15f, 0.1f, pageOrder(0, 0.1f, -2000, 2000, 0.1f), 0.1f, linear, circ};
const Preset MissionPopup_TweenUI::kPreset{
    false, -1, true, 0, 0.15f, 0.2f, pageOrder(0.35f, 0.1f, -2000, 2000, 0.1f), 0.25f, linear, circ,
    true};
const Preset Upgrade_TweenUI::kPreset{
    false, 0, false, 0, 0.15f, 0, pageOrder(0.1f, 0.1f, -3000, 3000, 0.05f), 0.25f, linear, circ};
const Preset Menu_TweenUI::kPreset{
    true, 0, false, 0, 0.15f, 0.01f, pageOrder(0.1f, 0.1f, -4000, 4000, 0.05f), 0.25f, linear,
    circ};
const Preset Settings_TweenUI::kPreset{
    true, 0, false, 0, 0.25f, 0, pageOrder(0.1f, 0.1f, -3000, 5000, 0.1f), 0.25f, linear, circ};
const Preset LevelSelection_TweenUI::kPreset{
    true, -1, false, 0, 0.15f, 0, pageOrder(0.1f, 0.2f, -3000, 5000, 0.1f), 0.25f, spring, circ};
// clang-format on

// --- Shared steps ------------------------------------------------------------------------------

void TweenPanel::start() {
  if (!preset().everyShow) startStep();
}

void TweenPanel::onEnabled() {
  if (preset().everyShow) startStep();
}

void TweenPanel::startStep() {
  rememberInstance();
  prepare();
  // A delayed call, not a routine: it has to run while the panel hides itself.
  invoke(&TweenPanel::Call_TweenIn, preset().callDelay);
}

void TweenPanel::prepare() {
  const Preset& p = preset();
  if (p.setAlpha >= 0) setAlpha(p.setAlpha);
  if (p.hidePanel) gameObject().setActive(false);
}

void Settings_TweenUI::prepare() {
  TweenPanel::prepare();
  _delay = 0.25f;
}

float& TweenPanel::entranceDelay() {
  delay_ = preset().baseDelay + preset().delayPerAlpha * static_cast<float>(alphaCount());
  return delay_;
}

TweenPanel::PartList* TweenPanel::listFor(Group g) {
  switch (g) {
    case Group::above:
      return &MoveObj;
    case Group::scale:
      return &ScaleObj;
    case Group::below:
      return &MoveObj_FromDown;
    case Group::left:
      return &MoveObj_FromLeft;
    case Group::right:
      return &MoveObj_FromRight;
  }
  return nullptr;
}

int TweenPanel::alphaCount() {
  int n = 0;
  if (auto* list = alphaParts())
    for (auto& img : *list)
      if (img) ++n;
  return n;
}

void TweenPanel::setAlpha(float a) {
  if (auto* list = alphaParts())
    for (auto& img : *list)
      if (img) img->color.a = a;
}

void TweenPanel::Call_TweenIn() {
  const Preset& p = preset();
  gameObject().setActive(true);
  for (auto& part : ScaleObj)
    if (part) part->transform().setLocalScale(Vec3::zero());
  if (p.clearAlphaOnEntrance) setAlpha(0);

  float& d = entranceDelay();
  for (const Step& step : p.order) {
    for (auto& ref : *listFor(step.group)) {
      GameObject* part = ref.get();
      if (!part) continue;  // empty entries add nothing to the stagger
      const float delay = step.atOnce ? 0 : d;
      if (step.group == Group::scale) {
        tween::scaleTo(*part, {{"scale", Vec3::one()},
                               {"time", p.scaleTime},
                               {"delay", delay},
                               {"easetype", p.scaleEase}});
      } else {
        const bool horizontal = step.group == Group::left || step.group == Group::right;
        tween::moveFrom(*part, {{horizontal ? "X" : "Y", step.from},
                                {"time", 0.25f},
                                {"delay", delay},
                                {"easetype", p.moveEase}});
      }
      d += step.step;
    }
  }
}

void TweenPanel::Call_TweenOut() {
  gameObject().setActive(false);
}

void TweenPanel::remapRefs(const engine::RefRemap& remap) {
  remap.applyAll(ScaleObj, MoveObj, MoveObj_FromDown, MoveObj_FromLeft, MoveObj_FromRight);
}
