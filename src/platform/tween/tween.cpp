/*
 * Turns named parameters into tween records and advances them in a frame pass that writes
 * interpolated values to each target's transform. Starting a tween parses its arguments into a
 * record; a from-tween fixes both ends and places the object right there, while a to-tween reads
 * its start value in the pass where its delay has run out. That pass also settles overlaps between
 * tweens of one property. Stopping, finishing and losing the last axis merely set a done flag; the
 * records are erased at the end of the pass.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tween {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr const char* kAxisNames[3] = {"x", "y", "z"};

float& axis(Vec3& v, int i) {
  return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

const char* vectorName(Property p) {
  switch (p) {
    case Property::position:
      return "position";
    case Property::scale:
      return "scale";
    case Property::rotation:
      return "rotation";
  }
  return "";
}

// Scale ignores `local`, as only the local scale is read or written here.
Vec3 read(Property p, bool local, const Transform& tr) {
  switch (p) {
    case Property::position:
      return local ? tr.localPosition() : tr.position();
    case Property::scale:
      return tr.localScale();
    case Property::rotation:
      return local ? tr.localEulerAngles() : tr.eulerAngles();
  }
  return {};
}

// Writes the driven axes of `v`; the others keep whatever they hold now.
void write(Property p, bool local, std::uint8_t axes, Transform& tr, Vec3 v) {
  // The setters take a whole vector, so the axes not driven are read back now; another tween may
  // be moving them in the same frame.
  Vec3 cur = read(p, local, tr);
  for (int i = 0; i < 3; ++i)
    if (axes & (1u << i)) axis(cur, i) = axis(v, i);
  switch (p) {
    case Property::position:
      local ? tr.setLocalPosition(cur) : tr.setPosition(cur);
      break;
    case Property::scale:
      tr.setLocalScale(cur);
      break;
    case Property::rotation:
      local ? tr.setLocalEulerAngles(cur) : tr.setEulerAngles(cur);
      break;
  }
}

// Moves `to` by whole turns so that each driven angle turns at most half a turn.
void shortWay(Vec3 from, Vec3& to, std::uint8_t axes) {
  for (int i = 0; i < 3; ++i) {
    if (!(axes & (1u << i))) continue;
    // fmod keeps the sign, so d lies between -360 and 360 before the two corrections. From 350 to
    // 10 gives -340, then 20, and `to` becomes 370. Exactly half a turn always ends as +180.
    float d = std::fmod(axis(to, i) - axis(from, i), 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    axis(to, i) = axis(from, i) + d;
  }
}

}  // namespace

// Needs `target` and `property` set in `t`. A bad value is logged and leaves its default in place;
// only a call that names no usable axis fails.
bool TweenSystem::parse(engine::Engine& engine, const Args& args, Tween& t) const {
  GameObject& target = *t.target;
  auto error = [&](const std::string& what) {
    engine.log().error("tween: '" + target.name() + "': " + what);
  };
  // False for a missing name as well as a wrong kind; `out` is then untouched and keeps its
  // default.
  auto number = [&](std::string_view name, float& out) {
    const Value* v = args.find(name);
    if (!v) return false;
    if (const float* n = v->number()) {
      out = *n;
      return true;
    }
    error("\"" + std::string(name) + "\" is not a number");
    return false;
  };

  const char* vecName = vectorName(t.property);
  if (const Value* v = args.find(vecName)) {
    if (const Vec3* vec = v->vector()) {
      t.given = *vec;
      t.axes = 0b111;
    } else {
      error("\"" + std::string(vecName) + "\" is not a vector");
    }
  }
  // Runs after the whole vector so that a single axis overrides its component.
  for (int i = 0; i < 3; ++i)
    if (number(kAxisNames[i], axis(t.given, i))) t.axes |= static_cast<std::uint8_t>(1u << i);

  if (number("time", t.time) && t.time < 0) t.time = 0;
  // Zero means "no speed given" to begin(), so a rejected value has to be reset to it.
  if (number("speed", t.speed) && t.speed <= 0) {
    error("\"speed\" must be above 0; using the time instead");
    t.speed = 0;
  }
  if (number("delay", t.delay) && t.delay < 0) t.delay = 0;

  if (const Value* v = args.find("easetype")) {
    if (const Ease* e = v->ease()) {
      t.ease = *e;
    } else if (const std::string* s = v->text(); s && easeNamed(*s)) {
      t.ease = *easeNamed(*s);
    } else {
      error("unknown \"easetype\"; using easeOutExpo");
    }
  }
  if (const Value* v = args.find("looptype")) {
    const std::string* s = v->text();
    if (const LoopType* l = v->loopType()) {
      t.loop = *l;
    } else if (s && sameName(*s, "pingpong")) {
      t.loop = LoopType::pingPong;
    } else if (!s || !sameName(*s, "none")) {
      error("unknown \"looptype\"; playing once");
    }
  }
  if (const Value* v = args.find("islocal")) {
    if (const bool* b = v->boolean())
      t.local = *b && t.property != Property::scale;
    else
      error("\"islocal\" is not true or false");
  }

  static constexpr std::string_view kKnown[] = {"x",     "y",        "z",        "time",   "speed",
                                                "delay", "easetype", "looptype", "islocal"};
  // Unknown names are reported but do not stop the tween: a misspelled "time" runs with the
  // default duration. The vector name of another property counts as unknown too.
  for (const auto& entry : args.entries()) {
    const std::string& name = entry.first;  // lambdas cannot capture a structured binding
    bool known = sameName(name, vecName) ||
                 std::any_of(std::begin(kKnown), std::end(kKnown),
                             [&](std::string_view k) { return sameName(name, k); });
    if (!known) error("unknown parameter \"" + name + "\"");
  }
  if (!t.axes) {
    error("nothing to tween: give \"x\", \"y\", \"z\" or \"" + std::string(vecName) + "\"");
    return false;
  }
  return true;
}

TweenId TweenSystem::start(GameObject& target, Property property, Direction direction,
                           const Args& args) {
  Tween t;
  t.target = &target;
  t.property = property;
  t.direction = direction;
  t.createdAt = target.engine().time().time();
  if (!parse(target.engine(), args, t)) return 0;
  t.id = nextId_++;
  if (direction == Direction::from) {
    // The resting value must be read before the write below displaces the object. If an earlier
    // from-tween has it at x 1200 on the way to 0, the takeover replaces 1200 with 0.
    t.to = read(property, t.local, target.transform());
    takeOverEarlierFrom(t);
    t.from = t.to;
    for (int i = 0; i < 3; ++i)
      if (t.axes & (1u << i)) axis(t.from, i) = axis(t.given, i);
    if (property == Property::rotation) shortWay(t.from, t.to, t.axes);
    write(property, t.local, t.axes, target.transform(), t.from);
  }
  tweens_.push_back(t);
  return t.id;
}

// Relies on `t` not being in the list yet, or it would match itself. The earlier tween keeps the
// axes that are not shared and ends when none remain.
void TweenSystem::takeOverEarlierFrom(Tween& t) {
  for (Tween& e : tweens_) {
    if (e.done || e.direction != Direction::from || e.property != t.property ||
        e.local != t.local || e.target != t.target)
      continue;
    std::uint8_t shared = e.axes & t.axes;
    for (int i = 0; i < 3; ++i)
      if (shared & (1u << i)) axis(t.to, i) = axis(e.to, i);
    e.axes &= static_cast<std::uint8_t>(~shared);
    if (!e.axes) e.done = true;
  }
}

void TweenSystem::begin(Tween& t, GameObject& target) {
  if (t.direction == Direction::to) {
    t.from = read(t.property, t.local, target.transform());
    t.to = t.from;
    for (int i = 0; i < 3; ++i)
      if (t.axes & (1u << i)) axis(t.to, i) = axis(t.given, i);
    if (t.property == Property::rotation) shortWay(t.from, t.to, t.axes);
  }
  // Measured after shortWay, so a turn from 350 to 10 at 40 degrees per second takes 0.5 seconds.
  // Undriven axes are equal at both ends and add nothing.
  if (t.speed > 0) t.time = engine::length(t.to - t.from) / t.speed;
  t.started = true;

  // Tweens already moving this property of the object on any of the same axes.
  auto rival = [&](const Tween& e) {
    // `local` is not compared: local and world tweens write the same transform and would fight.
    // Tweens still in their delay are no rivals.
    return &e != &t && e.started && !e.done && e.property == t.property && (e.axes & t.axes) &&
           e.target == t.target;
  };
  // Must come before the loop that takes axes away, which would strip the running twin.
  for (const Tween& e : tweens_) {
    if (rival(e) && e.direction == t.direction && e.local == t.local && e.axes == t.axes &&
        e.given == t.given && e.time == t.time && e.speed == t.speed && e.ease == t.ease &&
        e.loop == t.loop) {
      t.done = true;  // the same motion is running already
      return;
    }
  }
  for (Tween& e : tweens_) {
    if (!rival(e)) continue;
    // A tween on x and y (0b011) that loses y to the newcomer goes on with x (0b001).
    e.axes &= static_cast<std::uint8_t>(~t.axes);
    if (!e.axes) e.done = true;
  }
}

void TweenSystem::onTweens(engine::Engine& engine, float) {
  const double now = engine.time().time();
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = tweens_[i];
    if (t.done) continue;
    GameObject* obj = t.target.get();
    if (!obj || obj->pendingDestroy()) {
      t.done = true;
      continue;
    }
    const double elapsed = now - t.createdAt - t.delay;
    if (elapsed < 0) continue;
    if (!t.started) {
      begin(t, *obj);
      if (t.done) continue;
    }
    // These defaults serve a zero duration, even with pingPong, and a pass that is over: the end
    // value is written once and the tween ends.
    float p = 1;
    bool finished = true;
    if (t.time > 0) {
      double passes = elapsed / t.time;
      if (t.loop == LoopType::pingPong) {
        // At 1.25 passes, whole is 1 and p is 0.25, turned into 0.75 for the way back.
        double whole = std::floor(passes);
        p = static_cast<float>(passes - whole);
        if (std::fmod(whole, 2.0) >= 1) p = 1 - p;  // on the way back
        finished = false;
      } else if (passes < 1) {
        p = static_cast<float>(passes);
        finished = false;
      }
    }
    write(t.property, t.local, t.axes, obj->transform(),
          engine::lerp(t.from, t.to, evaluate(t.ease, p)));
    if (finished) t.done = true;
  }
  tweens_.erase(
      std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.done; }),
      tweens_.end());
}

// A from-tween stopped during its delay leaves the object at the given value, not at its resting
// place.
void TweenSystem::stop(const GameObject& target) {
  for (Tween& t : tweens_)
    if (t.target == &target) t.done = true;
}

// Ids start at 1, so the 0 of a failed start matches nothing.
void TweenSystem::stop(TweenId id) {
  for (Tween& t : tweens_)
    if (t.id == id) t.done = true;
}

// Done tweens can stay in the list until the next pass, so they are skipped.
std::size_t TweenSystem::count(const GameObject& target) const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(),
                    [&](const Tween& t) { return !t.done && t.target == &target; }));
}

std::size_t TweenSystem::count() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.done; }));
}

namespace {
TweenId launch(GameObject& target, Property p, Direction d, const Args& args) {
  auto* system = target.engine().system<TweenSystem>();
  if (!system) {
    target.engine().log().error("tween: no TweenSystem in this engine; '" + target.name() +
                                "' stays where it is");
    return 0;
  }
  return system->start(target, p, d, args);
}
}  // namespace

TweenId moveTo(GameObject& target, const Args& args) {
  return launch(target, Property::position, Direction::to, args);
}
TweenId moveFrom(GameObject& target, const Args& args) {
  return launch(target, Property::position, Direction::from, args);
}
TweenId scaleTo(GameObject& target, const Args& args) {
  return launch(target, Property::scale, Direction::to, args);
}
TweenId scaleFrom(GameObject& target, const Args& args) {
  return launch(target, Property::scale, Direction::from, args);
}
TweenId rotateTo(GameObject& target, const Args& args) {
  return launch(target, Property::rotation, Direction::to, args);
}
TweenId rotateFrom(GameObject& target, const Args& args) {
  return launch(target, Property::rotation, Direction::from, args);
}

void stop(GameObject& target) {
  // Without a TweenSystem nothing can be moving, so no error is logged, unlike in launch.
  if (auto* system = target.engine().system<TweenSystem>()) system->stop(target);
}

bool isTweening(const GameObject& target) {
  auto* system = target.engine().system<TweenSystem>();
  return system && system->count(target) > 0;
}

}  // namespace tween
