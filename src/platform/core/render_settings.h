// Per-scene render settings: fog and sky. Reset when a scene loads.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// A sky material of the scene: a gradient from `top` (straight up) to `horizon`.
struct SkyMaterial {
  std::string name;
  Color top;
  Color horizon;
};

struct RenderSettings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  // Sky material name: one of `skyMaterials`, else a built-in sky ("day", "sunset", "desert",
  // ...; a "sky_" prefix is ignored); empty or unknown: a sky made from the fog colour.
  std::string skybox;
  std::vector<SkyMaterial> skyMaterials;  // the scene builder's own skies
  Color ambientLight{0.4f, 0.4f, 0.45f, 1};
};

}  // namespace engine
