// Small behaviours of the driving scene's content: the glue between the level rules and the
// vehicle package's camera, and the truck's engine note.
#pragma once

#include "platform/core/component.h"

namespace scenes {

// On the camera rig: points the DrivingCamera at the truck the level placed.
class ChaseTruck : public engine::Behaviour {
  ENGINE_COMPONENT(ChaseTruck)
 protected:
  void update() override;
};

// On an object with an engine AudioSource under a car: the note rises with the revs.
class EngineSound : public engine::Behaviour {
  ENGINE_COMPONENT(EngineSound)
 public:
  float idlePitch = 0.8f;
  float pitchPerRpm = 0.0008f;  // pitch gained per engine rpm above idle

 protected:
  void update() override;
};

}  // namespace scenes
