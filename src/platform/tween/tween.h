// Move, scale and rotate tweens of scene objects, driven by named parameters.
//
//   tween::moveFrom(part, {{"x", 3000}, {"time", 0.25f}, {"delay", d}, {"easetype", "spring"}});
//   tween::scaleTo(button, {{"x", 1.1f}, {"y", 1.1f}, {"speed", 0.5f}, {"looptype", "pingpong"}});
//
// Parameters (names in any letter case; whole numbers count as floats):
//   "x" "y" "z"      one axis of the target value; the other axes are left alone
//   "position" / "scale" / "rotation"   the whole vector (x/y/z given as well override it)
//   "time"           seconds (default 1), or "speed": units per second over the distance
//   "delay"          seconds before the motion starts (default 0)
//   "easetype"       "linear", "spring", "easeOutCirc", "easeOutExpo" (the default)
//   "looptype"       "none" (default) or "pingpong"
//   "islocal"        move and rotate in the parent's space instead of world space
// Scale is always the local scale; rotations are Euler angles in degrees, turned the short way.
//
// To-tweens start from the value the object has when the delay ends. From-tweens put the object
// at the given value at once (it waits there through the delay) and return it to the value it had
// before the call. Everything counts scaled game time, so a time scale of 0 freezes them; they
// keep running while their object is inactive, as delayed calls do, and end with their object.
//
// Overlaps: when a tween starts moving, the tweens already moving the same property of the same
// object give up the axes it drives (the last to start wins). One that is the very same motion
// (same values, timing, ease and loop) keeps running instead and the newcomer is dropped, so
// re-enabling a pulsing button does not stack loops or drift its resting scale. A from-tween
// called while an earlier from-tween of the same property is unfinished takes over that one's
// destination, so replaying an entrance never loses a part's resting place.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/args.h"

namespace tween {

using TweenId = std::uint64_t;  // 0: no tween was started

enum class Property : std::uint8_t { position, scale, rotation };
enum class Direction : std::uint8_t { to, from };

// Runs every tween of an engine in the frame's tween pass. Added once by whoever runs the engine.
class TweenSystem : public engine::EngineSystem {
 public:
  TweenSystem() { tweens_.reserve(64); }

  // Errors (unknown names, values of the wrong kind, no axis) are written to the engine's log;
  // a tween without an axis is not started.
  TweenId start(engine::GameObject& target, Property property, Direction direction,
                const Args& args);
  // Ends every tween of `target` where it stands.
  void stop(const engine::GameObject& target);
  void stop(TweenId id);
  // Unfinished tweens of `target` (waiting or moving).
  std::size_t count(const engine::GameObject& target) const;
  std::size_t count() const;

  void onTweens(engine::Engine& engine, float dt) override;

 private:
  struct Tween {
    engine::Ref<engine::GameObject> target;
    TweenId id = 0;
    Property property = Property::position;
    Direction direction = Direction::to;
    bool local = false;
    bool started = false;
    bool done = false;
    std::uint8_t axes = 0;  // bit 0: x, 1: y, 2: z
    LoopType loop = LoopType::none;
    Ease ease = Ease::easeOutExpo;
    engine::Vec3 given;     // the values named in the call
    engine::Vec3 from, to;  // the motion, known once started (a from-tween knows it at once)
    double createdAt = 0;   // scaled engine time of the call
    float delay = 0;
    float time = 1;   // duration of one pass
    float speed = 0;  // > 0: the duration follows from the distance
  };

  bool parse(engine::Engine& engine, const Args& args, Tween& t) const;
  void begin(Tween& t, engine::GameObject& target);
  void takeOverEarlierFrom(Tween& t);

  std::vector<Tween> tweens_;
  TweenId nextId_ = 1;
};

// Shorthands that find the engine's TweenSystem (an error line and 0 when there is none).
TweenId moveTo(engine::GameObject& target, const Args& args);
TweenId moveFrom(engine::GameObject& target, const Args& args);
TweenId scaleTo(engine::GameObject& target, const Args& args);
TweenId scaleFrom(engine::GameObject& target, const Args& args);
TweenId rotateTo(engine::GameObject& target, const Args& args);
TweenId rotateFrom(engine::GameObject& target, const Args& args);
void stop(engine::GameObject& target);
bool isTweening(const engine::GameObject& target);

}  // namespace tween
