// How fast an object moves, for code that may not see the physics (the console). The app adds
// the one implementation, which reads the rigid body the object rides on.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace engine {

class GameObject;

class MotionProbe : public EngineSystem {
 public:
  // World velocity in metres per second; zero for an object that nothing moves.
  virtual Vec3 velocityOf(const GameObject& object) const = 0;
};

}  // namespace engine
