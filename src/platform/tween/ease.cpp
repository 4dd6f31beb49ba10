/*
 * Turns a tween's progress into the fraction of the way covered, and finds curves by name. The
 * ends are settled before a formula runs, so the formulas only see t strictly between 0 and 1.
 */
#include "platform/tween/ease.h"

#include <cmath>

#include "platform/core/math.h"
#include "platform/tween/args.h"

namespace tween {

float evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::linear:
      return t;
    case Ease::spring: {
      float u = 1 - t;
      // The power of u fades the sine out towards the end. At t = 0.5 the result is about 1.05,
      // already past the target.
      return (std::sin(t * engine::kPi * (0.2f + 2.5f * t * t * t)) * std::pow(u, 2.2f) + t) *
             (1 + 1.2f * u);
    }
    case Ease::easeOutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::easeOutExpo:
      return 1 - std::pow(2.0f, -10 * t);
  }
  return t;
}

std::optional<Ease> easeNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Ease> kNames[] = {
      {"linear", Ease::linear},
      {"spring", Ease::spring},
      {"easeOutCirc", Ease::easeOutCirc},
      {"easeOutExpo", Ease::easeOutExpo},
  };
  for (auto& [n, e] : kNames)
    if (sameName(n, name)) return e;
  return std::nullopt;
}

}  // namespace tween
