// An engine for the engagement pages: tweens, a fake clock, a recording URL opener and
// notification service, a preference store in a temp folder bound to StaticVariables, and a
// canvas "Canvas" with the toast box. Fixed 1/60 s frames.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/notifications/notifications.h"
#include "platform/url/url_opener.h"
#include "support/bound_prefs.h"
#include "support/fake_clock.h"

namespace test {

class EngagementRig {
 public:
  EngagementRig();

  engine::Engine engine;
  FakeClock& clock;
  engine::RecordingUrlOpener& opener;
  notifications::RecordingNotificationService& notifications;
  engine::GameObject* canvas = nullptr;

  engine::PreferenceStore& prefs() { return *prefs_; }
  void frames(int n);
  // Whole frames covering `seconds` of game time.
  void run(double seconds);
  // The toast's text now.
  std::string toast() const;

 private:
  BoundPrefs prefs_{engine};
};

}  // namespace test
