// Ease curves: progress t in [0, 1] to the fraction f(t) of the way from start to end.
#pragma once

#include <optional>
#include <string_view>

namespace tween {

enum class Ease {
  linear,       // t
  spring,       // overshoots, then settles at 1
  easeOutCirc,  // sqrt(1 - (t - 1)^2)
  easeOutExpo,  // 1 - 2^(-10 t); the default
};

// f(t), with t held to [0, 1]. Every curve is exactly 0 at t = 0 and exactly 1 at t = 1, so a
// finished tween stands on its target (out-exponential alone would stop 0.1 % short).
float evaluate(Ease ease, float t);

// The ease called `name` ("spring", "easeOutCirc", ...; letter case ignored), if there is one.
std::optional<Ease> easeNamed(std::string_view name);

}  // namespace tween
