// Components the renderer draws: cameras, meshes, blob shadows and particle emitters.
// They are plain data; the renderer reads them each frame.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/mesh.h"

namespace engine {

class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  int depth = 0;  // the live camera with the highest depth draws the world
};

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  MeshPtr mesh;
  Material material;
  // Static scenery never moves; the renderer may merge it into batches.
  bool isStatic = false;
};

// A soft dark disc on the ground under a vehicle.
class BlobShadow : public Component {
  ENGINE_COMPONENT(BlobShadow)
 public:
  float radius = 2;
  float strength = 0.5f;
};

// Emits simple particles (snow, confetti, spray) while active.
class ParticleEmitter : public Component {
  ENGINE_COMPONENT(ParticleEmitter)
 public:
  enum class Kind { Snow, Confetti, Spray };
  Kind kind = Kind::Snow;
  float rate = 100;      // particles per second
  float lifetime = 3;    // seconds
  Vec3 area{10, 0, 10};  // box around the object where particles start
  Vec3 velocity{0, -2, 0};
  Vec3 velocityJitter{0.5f, 0.5f, 0.5f};
  float gravity = 0;
  float size = 0.1f;
  Color color = Color::white();
  bool playing = true;
};

}  // namespace engine
