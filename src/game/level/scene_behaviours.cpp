/*
 * Two per-frame updates that keep one component in step with another: the camera with the level's
 * truck, the sound's pitch with the car's revs.
 */
#include "game/level/scene_behaviours.h"

#include "game/level/game_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_camera.h"

namespace scenes {

namespace {
constexpr float kIdleRpm = 800;
}

void ChaseTruck::update() {
  auto* camera = getComponent<vehicle::DrivingCamera>();
  GameController* game = GameController::instance.get();
  if (!camera || !game) return;
  // Compared every frame, so a truck that is set or replaced later is still followed.
  if (!(camera->target == game->playerVehicle)) camera->target = game->playerVehicle;
}

void EngineSound::update() {
  auto* source = getComponent<engine::AudioSource>();
  auto* parent = gameObject().parent();
  auto* car = parent ? parent->getComponent<vehicle::CarController>() : nullptr;
  if (!source || !car) return;
  // With the defaults, 800 rpm gives 0.8 and 1800 rpm gives 0.8 + 0.0008 x 1000 = 1.6.
  const float pitch = idlePitch + pitchPerRpm * (car->engineRpm() - kIdleRpm);
  if (pitch == source->pitch) return;
  source->pitch = pitch;
  source->refresh();
}

}  // namespace scenes
