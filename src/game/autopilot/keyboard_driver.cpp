#include "game/autopilot/keyboard_driver.h"

#include <algorithm>
#include <cmath>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/level_road.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/car_controller.h"

namespace scenes {

using engine::Vec3;

namespace {

constexpr float kBrakeAhead = 1.4f;   // m/s^2 planned for slowing before a bend
constexpr float kFinishSpeed = 4.5f;  // m/s through the finish gate
constexpr float kFinishBrake = 1.0f;  // m/s^2 planned for slowing before it
constexpr float kNoReverseBelow = 2;  // m/s: a held brake would back the truck up below this
constexpr float kStuckAfter = 2.5f;   // s at a standstill with the throttle down
constexpr float kBackUpFor = 1.5f;    // s of reverse to get unstuck
constexpr float kYawWindow = 0.1f;    // s between the two looks that give the turn rate
constexpr float kBriskAccel = 1.6f;   // m/s^2: picking up speed faster than this, ease off

float wrapAngle(float a) {
  return std::remainder(a, 2 * engine::kPi);
}

Vec3 flatDir(float heading) {
  return {std::sin(heading), 0, std::cos(heading)};
}

}  // namespace

void KeyboardDriver::onDisabled() {
  for (Key* k : {&right_, &left_, &up_, &down_, &space_})
    letGo(*k);
}

void KeyboardDriver::press(Key& key, double now, float seconds) {
  if (seconds <= 0) return letGo(key);
  if (!key.held) engine().input().pressKey(key.name);
  key.held = true;
  key.releaseAt = now + seconds;
}

void KeyboardDriver::letGo(Key& key) {
  if (key.held) engine().input().releaseKey(key.name);
  key.held = false;
}

float KeyboardDriver::tapLength(float planned) {
  const float n = std::clamp(settings.noise, 0.0f, 1.0f);
  return std::max(0.0f, planned * (1 + n * random_.range(-1.0f, 1.0f)));
}

Vec3 KeyboardDriver::centreAt(float s) const {
  const std::vector<LevelRoad::Point>& c = road->centre;
  if (c.empty()) return {};
  auto it = std::upper_bound(c.begin(), c.end(), s,
                             [](float v, const LevelRoad::Point& p) { return v < p.distance; });
  if (it == c.begin()) return c.front().position;
  if (it == c.end()) return c.back().position + c.back().direction * (s - c.back().distance);
  const LevelRoad::Point& a = *(it - 1);
  const LevelRoad::Point& b = *it;
  const float t = (s - a.distance) / std::max(1e-3f, b.distance - a.distance);
  return a.position + (b.position - a.position) * t;
}

float KeyboardDriver::along(Vec3 p) {
  LevelRoad::Where where;
  if (!road->locate(p, where, nearest_)) return 0;
  nearest_ = where.index;
  return where.distance;
}

float KeyboardDriver::bendAhead(float from, float to) const {
  float sharpest = 0;
  constexpr float kStep = 4;
  for (float s = std::max(kStep, from); s < to; s += kStep) {
    const Vec3 a = engine::flat(centreAt(s) - centreAt(s - kStep));
    const Vec3 b = engine::flat(centreAt(s + kStep) - centreAt(s));
    const float la = engine::length(a), lb = engine::length(b);
    if (la < 1e-3f || lb < 1e-3f) continue;
    const float turn = std::acos(std::clamp(engine::dot(a, b) / (la * lb), -1.0f, 1.0f));
    sharpest = std::max(sharpest, turn / kStep);
  }
  return sharpest;
}

void KeyboardDriver::look(double now, const vehicle::CarController& car) {
  const engine::Transform& t = car.transform();
  const Vec3 f = t.forward();
  seen_.push_back({now, t.position(), std::atan2(f.x, f.z), car.speedKmh() / 3.6f});
  const double keep = now - std::max(0.0f, settings.reaction) - kYawWindow - 0.2;
  while (seen_.size() > 2 && seen_[1].time < keep)
    seen_.pop_front();
}

void KeyboardDriver::update() {
  vehicle::CarController* car = car_.get(*this);
  LevelRoad* r = road.get();
  if (!car || !r || r->centre.size() < 2) return;
  const double now = engine().time().time();
  if (!started_) {
    started_ = true;
    random_.seed(settings.seed ^ 0x6B65797364726976ull);
    nextDecision_ = now;
    feltAt_ = now;
  }
  look(now, *car);

  // The wheels as the driver feels them follow the keys it holds.
  const float dt = static_cast<float>(now - feltAt_);
  feltAt_ = now;
  const float wanted = (right_.held ? 1.0f : 0.0f) - (left_.held ? 1.0f : 0.0f);
  const bool back = wanted * steerFelt_ < 0 || std::abs(wanted) < std::abs(steerFelt_);
  const float rate = back ? car->settings.steerReturnSpeed : car->settings.steerSpeed;
  steerFelt_ += std::clamp(wanted - steerFelt_, -rate * dt, rate * dt);

  if (now + 1e-6 >= nextDecision_) {
    nextDecision_ += 1.0 / std::max(0.5f, settings.rate);
    if (nextDecision_ <= now) nextDecision_ = now + 1.0 / std::max(0.5f, settings.rate);
    decide(now, *car);
  }
  // After the decision, which may keep a key down for longer: a key let go and pressed again in
  // one frame would read as a tap within the frame, up at its end.
  for (Key* k : {&right_, &left_, &up_, &down_, &space_})
    if (k->held && now >= k->releaseAt) letGo(*k);
}

void KeyboardDriver::decide(double now, const vehicle::CarController& car) {
  const float period = 1.0f / std::max(0.5f, settings.rate);
  // What was true a reaction time ago, and the turn it was making then.
  const double then = now - std::max(0.0f, settings.reaction);
  const Seen* old = &seen_.front();
  const Seen* before = &seen_.front();
  for (const Seen& s : seen_) {
    if (s.time <= then) old = &s;
    if (s.time <= then - kYawWindow) before = &s;
  }
  const float span = static_cast<float>(old->time - before->time);
  const float yawRate = span > 1e-3f ? wrapAngle(old->heading - before->heading) / span : 0.0f;
  // Reckoned on to now.
  const float lag = static_cast<float>(now - old->time);
  const float heading = old->heading + yawRate * lag;
  const Vec3 position =
      old->position + flatDir(old->heading + 0.5f * yawRate * lag) * (old->speed * lag);
  const float v = std::max(0.0f, old->speed);
  const float s = along(position);

  // Steering: toward a point of its lane a little way ahead.
  const LevelRoad& r = *road;
  const float lookAhead = std::clamp(6 + 0.8f * v, 9.0f, 32.0f);
  const Vec3 at = centreAt(s + lookAhead);
  const Vec3 dir =
      engine::normalize(engine::flat(centreAt(s + lookAhead + 2) - centreAt(s + lookAhead - 2)));
  const Vec3 side{dir.z, 0, -dir.x};
  const Vec3 aim = at + side * r.lane;
  const Vec3 fwd = flatDir(heading), right{fwd.z, 0, -fwd.x};
  const Vec3 to = engine::flat(aim - position);
  const float alpha = std::atan2(engine::dot(to, right), engine::dot(to, fwd));
  const float reach = std::max(1.0f, engine::length(to));
  const float base = car.wheelBase() > 0.5f ? car.wheelBase() : 3.5f;
  const float angle = std::atan(2 * base * std::sin(alpha) / reach) * engine::kRad2Deg;
  const float target = std::clamp(angle / std::max(1.0f, car.steerLimit()), -1.0f, 1.0f);

  // The tap that brings the wheels' mean over the next period nearest to the target.
  float bestHold = 0, bestDir = 0, bestMiss = 1e9f;
  const float up = car.settings.steerSpeed, down = car.settings.steerReturnSpeed;
  for (float d : {1.0f, -1.0f}) {
    for (int k = 0; k <= 8; ++k) {
      const float hold = period * static_cast<float>(k) / 8;
      float steer = steerFelt_, sum = 0;
      constexpr int kSteps = 16;
      const float h = period / kSteps;
      for (int i = 0; i < kSteps; ++i) {
        const float want = (static_cast<float>(i) + 0.5f) * h < hold ? d : 0.0f;
        const bool returning = want * steer < 0 || std::abs(want) < std::abs(steer);
        const float rate = returning ? down : up;
        steer += std::clamp(want - steer, -rate * h, rate * h);
        sum += steer;
      }
      const float miss = std::abs(sum / kSteps - target);
      if (miss < bestMiss - 1e-4f) bestMiss = miss, bestHold = hold, bestDir = d;
    }
  }
  Key& turn = bestDir > 0 ? right_ : left_;
  Key& other = bestDir > 0 ? left_ : right_;
  letGo(other);
  // A hold through the whole period carries on into the next decision.
  press(turn, now, bestHold >= period ? tapLength(period) + period : tapLength(bestHold));

  // Speed: what the bends ahead allow, braking in time, and a gentle roll up to the finish.
  const int lost =
      EnableGoodsInTruck::instance ? EnableGoodsInTruck::instance->noOfGoodsFallenDown : 0;
  const float care = lost > 0 ? 0.8f : 1.0f;
  float speed = std::min(cruiseKmh / 3.6f * care, car.settings.topSpeedKmh / 3.6f - 1);
  const float horizon = v * v / (2 * kBrakeAhead) + 30;
  for (float ahead = 0; ahead <= horizon; ahead += 8) {
    const float bend = bendAhead(s + ahead - 4, s + ahead + 4);
    if (bend < 1e-4f) continue;
    const float inBend = std::sqrt(bendAccel * care / bend);
    speed = std::min(speed, std::sqrt(inBend * inBend + 2 * kBrakeAhead * ahead));
  }
  const float toFinish = std::max(0.0f, r.finishDistance - s);
  speed = std::min(speed, std::sqrt(kFinishSpeed * kFinishSpeed + 2 * kFinishBrake * toFinish));

  // Stuck (off the road, against something): back up a little, then try again.
  if (up_.held && v < 0.5f) {
    stuckFor_ += period;
  } else if (v > 1.5f) {
    stuckFor_ = 0;
  }
  if (backUpUntil_ > now) {
    letGo(up_);
    press(down_, now, period * 1.5f);
    return;
  }
  if (stuckFor_ > kStuckAfter) {
    stuckFor_ = 0;
    backUpUntil_ = now + kBackUpFor;
    letGo(up_);
    press(down_, now, period * 1.5f);
    return;
  }

  // A load is not to be thrown about: no more throttle while the truck already picks up speed
  // briskly.
  const float accel = span > 1e-3f ? (old->speed - before->speed) / span : 0.0f;
  const float error = speed - v;
  if (error > 0.3f && accel < kBriskAccel) {
    letGo(down_);
    press(up_, now, error > 1.5f ? tapLength(period) + period : tapLength(period * error / 1.5f));
  } else if (error < -0.8f && v > kNoReverseBelow) {
    letGo(up_);
    press(down_, now, tapLength(period * std::min(1.0f, -error / 3)));
  } else {
    letGo(up_);
    letGo(down_);
  }
}

}  // namespace scenes
