/*
 * Builds an engine with recording services and a toast box, then steps it in fixed frames so tests
 * can read the toast.
 */
#include "support/engagement_rig.h"

#include "game/scenes/widgets.h"
#include "game/ui/toast_message.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "support/scene_input.h"
#include "support/vehicle_rig.h"

namespace test {

// The comma expression silences the log before the first system is added.
EngagementRig::EngagementRig()
    : clock((engine.log().setEcho(false), engine.addSystem<FakeClock>())),
      opener(engine.addSystem<engine::RecordingUrlOpener>()),
      notifications(engine.addSystem<notifications::RecordingNotificationService>()) {
  engine.addSystem<tween::TweenSystem>();
  engine.batch([&] {
    canvas = &engine.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    scenes::widgets::toastBox(engine, *canvas);
  });
}

void EngagementRig::frames(int n) {
  test_support::runFrames(engine, n, kFrame);
}

void EngagementRig::run(double seconds) {
  // The small slack keeps rounding in the summed frame times from adding an extra frame.
  const double end = engine.time().time() + seconds - 1e-6;
  while (engine.time().time() < end)
    engine.runFrame(kFrame);
}

// Empty when there is no box or it has no text.
std::string EngagementRig::toast() const {
  engine::GameObject* box = ToastMessage::toastBox.get();
  const auto* text = box ? box->getComponentInChildren<engine::Text>(true) : nullptr;
  return text ? text->text : std::string();
}

}  // namespace test
