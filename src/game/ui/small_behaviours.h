// One-job behaviours placed on scene objects: a spinner, a scrolling texture, a timed
// self-destruct, an invisible-mesh switch, the persistence marker, the level-complete confetti
// and a canvas probe.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/render_components.h"

// Spins its object about its own z axis at 30 degrees a second, in the negative sense.
class RotateObj : public engine::Behaviour {
  ENGINE_COMPONENT(RotateObj)
 protected:
  void update() override;
};

// Scrolls the texture of its object's material along u without end.
class MatOffset : public engine::Behaviour {
  ENGINE_COMPONENT(MatOffset)
 public:
  float scrollSpeed = 0.5f;  // texture widths per second
  engine::Ref<engine::MeshRenderer> rend;

 protected:
  void start() override;
  void update() override;
};

// Destroys its own object 0.35 s after it starts.
class DestroyObj : public engine::Behaviour {
  ENGINE_COMPONENT(DestroyObj)
 protected:
  void start() override;
};

// Keeps its object from being drawn while its colliders and triggers go on working.
class DisableIt : public engine::Behaviour {
  ENGINE_COMPONENT(DisableIt)
 protected:
  void onEnabled() override;
};

// The persistence marker: its object outlives every later scene load.
class DontDestroy : public engine::Behaviour {
  ENGINE_COMPONENT(DontDestroy)
 protected:
  void onCreated() override;
};

// The level-complete confetti: hidden from the scene's start until the level is won.
class EnableConfetti : public engine::Behaviour {
  ENGINE_COMPONENT(EnableConfetti)
  ENGINE_REFS(particles)
 public:
  static inline engine::Ref<EnableConfetti> instance;  // the confetti of the current scene
  std::vector<engine::Ref<engine::GameObject>> particles;

  void EnableConfettiParticles();

 protected:
  void onCreated() override;
  void start() override;
};

// Works out, when it starts, the scale factor that the canvas scaler on its object gives the
// current screen. The result is only recorded; the canvas keeps its scaler's own scaling.
class AdjustCanvasToResolution : public engine::Behaviour {
  ENGINE_COMPONENT(AdjustCanvasToResolution)
 public:
  float scaleFactor = 1;

 protected:
  void start() override;
};
