#include "support/engagement_rig.h"

#include "game/progress/static_variables.h"
#include "game/scenes/widgets.h"
#include "game/ui/toast_message.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace test {

EngagementRig::EngagementRig()
    : clock((engine.log().setEcho(false), engine.addSystem<FakeClock>())),
      opener(engine.addSystem<engine::RecordingUrlOpener>()),
      notifications(engine.addSystem<notifications::RecordingNotificationService>()) {
  engine.addSystem<tween::TweenSystem>();
  prefs_ = engine::PreferenceStore::open(dir_ / "prefs.sqlite", engine.log());
  engine.setPrefs(prefs_.get());
  StaticVariables::bindStore(prefs_.get());
  engine.batch([&] {
    canvas = &engine.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    scenes::widgets::toastBox(engine, *canvas);
  });
}

EngagementRig::~EngagementRig() {
  StaticVariables::bindStore(nullptr);
}

void EngagementRig::frames(int n) {
  for (int i = 0; i < n; ++i)
    engine.runFrame(1.0f / 60.0f);
}

void EngagementRig::run(double seconds) {
  const double end = engine.time().time() + seconds - 1e-6;
  while (engine.time().time() < end)
    engine.runFrame(1.0f / 60.0f);
}

std::string EngagementRig::toast() const {
  engine::GameObject* box = ToastMessage::toastBox.get();
  const auto* text = box ? box->getComponentInChildren<engine::Text>(true) : nullptr;
  return text ? text->text : std::string();
}

}  // namespace test
