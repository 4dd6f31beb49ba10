/*
 * Drives a car along a line of points by writing its controls on each physics step. setLine()
 * stores the points with their distance from the start and a speed in m/s, and has to come first:
 * without a segment to follow, the step does nothing. drive() then has locate() project the car
 * onto the line, steers at a point further on from pointAt(), and picks the highest speed that
 * still allows braking for what lies ahead. The segment and lap found in one step are where the
 * next search begins.
 */
#include "platform/vehicle/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/waypoints.h"

namespace vehicle {

using engine::Vec3;

namespace {

// Where p lies on segment a-b: the fraction along it and the flat distance to it.
void nearestOnSegment(Vec3 p, Vec3 a, Vec3 b, float& t, float& dist) {
  Vec3 ab = flat(b - a), ap = flat(p - a);
  float len2 = engine::dot(ab, ab);
  // Points a and b at the same flat place give t = 0, so the distance is measured to a instead of
  // dividing by zero.
  t = len2 > 1e-9f ? engine::clamp01(engine::dot(ap, ab) / len2) : 0.0f;
  dist = engine::length(ap - ab * t);
}

}  // namespace

void Autopilot::setLine(std::vector<DrivingLinePoint> line, bool loop) {
  points_.clear();
  for (const DrivingLinePoint& p : line) {
    // Near-duplicates are measured against the last point kept, which keeps s rising from point to
    // point for the binary searches below.
    if (!points_.empty() && engine::distance(points_.back().position, p.position) < 0.1f) continue;
    // Stored in m/s: 36 km/h becomes 10. Negative and non-finite speeds become 0.
    float speed = std::isfinite(p.speedKmh) ? std::max(0.0f, p.speedKmh) / 3.6f : 0.0f;
    points_.push_back({p.position, speed, 0});
  }
  loop_ = loop && points_.size() >= 3;
  total_ = 0;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    total_ += engine::distance(points_[i - 1].position, points_[i].position);
    points_[i].s = total_;
  }
  // The closing leg belongs to no point's s; it shows only as total_ being larger than the last s.
  if (loop_) total_ += engine::distance(points_.back().position, points_.front().position);

  // Cap each point's speed by the curve through it.
  std::vector<Vec3> positions;
  positions.reserve(points_.size());
  for (const Point& p : points_)
    positions.push_back(p.position);
  const std::vector<float> curves = curveSpeeds(positions, std::max(0.1f, maxLateralAccel), loop_);
  for (std::size_t i = 0; i < points_.size(); ++i)
    points_[i].speed = std::min(points_[i].speed, curves[i]);
  segment_ = 0;
  lap_ = 0;
  // Makes the next locate() search the whole new line, not just around the old segment.
  located_ = false;
  along_ = 0;
  offLine_ = 0;
}

std::size_t Autopilot::segmentCount() const {
  if (points_.size() < 2) return 0;
  return loop_ ? points_.size() : points_.size() - 1;
}

float Autopilot::progress() const {
  // On a loop this counts laps too: halfway round after two full laps gives 2.5.
  return total_ > 0 ? along_ / total_ : 0.0f;
}

bool Autopilot::finished() const {
  return !loop_ && located_ && total_ > 0 && along_ >= total_ - 2;
}

Vec3 Autopilot::pointAt(float s) const {
  std::size_t segments = segmentCount();
  if (segments == 0) return points_.empty() ? Vec3{} : points_.front().position;
  // fmod keeps the sign of s, hence the second round: with a total of 100, -5 becomes 95.
  if (loop_) s = std::fmod(std::fmod(s, total_) + total_, total_);
  s = std::max(0.0f, s);
  // The segment holding s: the last point at or before it.
  auto it = std::upper_bound(points_.begin(), points_.end(), s,
                             [](float v, const Point& p) { return v < p.s; });
  std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - points_.begin() - 1));
  // Past the end of an open line, the last segment is extended, so the look-ahead point keeps its
  // distance as the car nears the end.
  i = std::min(i, segments - 1);
  const Point& a = points_[i];
  const Point& b = points_[(i + 1) % points_.size()];
  float len = (loop_ && i + 1 == points_.size()) ? total_ - a.s : b.s - a.s;
  Vec3 dir = len > 1e-6f ? (b.position - a.position) / len : Vec3{};
  return a.position + dir * (s - a.s);  // beyond the end of an open line: straight on
}

float Autopilot::speedAt(float s) const {
  std::size_t segments = segmentCount();
  if (segments == 0) return 0;
  if (loop_) s = std::fmod(std::fmod(s, total_) + total_, total_);
  auto it = std::upper_bound(points_.begin(), points_.end(), s,
                             [](float v, const Point& p) { return v < p.s; });
  std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - points_.begin() - 1));
  // Reached only on an open line, at or past its last point; a loop has as many segments as
  // points.
  if (i >= segments) return points_.back().speed;
  const Point& a = points_[i];
  const Point& b = points_[(i + 1) % points_.size()];
  float len = (loop_ && i + 1 == points_.size()) ? total_ - a.s : b.s - a.s;
  float t = len > 1e-6f ? engine::clamp01((s - a.s) / len) : 0.0f;
  return engine::lerp(a.speed, b.speed, t);
}

void Autopilot::locate(Vec3 position) {
  std::size_t segments = segmentCount();
  if (segments == 0) return;
  std::size_t n = points_.size();
  // Search near where the vehicle was (a little back, a stretch ahead), so a line that crosses
  // itself or doubles back is not jumped across; the first time, everywhere.
  std::size_t first = 0, count = segments;
  if (located_) {
    // Adding segments before subtracting keeps the unsigned value from wrapping: of 10 segments,
    // from segment 1 the search starts at 9.
    first = (segment_ + segments - std::min<std::size_t>(2, segments - 1)) % segments;
    count = std::min<std::size_t>(segments, 16);
    if (!loop_) {
      first = segment_ >= 2 ? segment_ - 2 : 0;
      count = std::min(count, segments - first);
    }
  }
  float best = 1e30f, bestT = 0;
  std::size_t bestSeg = segment_;
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t i = (first + k) % segments;
    float t, d;
    nearestOnSegment(position, points_[i].position, points_[(i + 1) % n].position, t, d);
    if (d < best - 1e-4f) best = d, bestT = t, bestSeg = i;
  }
  if (loop_ && located_) {
    // A jump of more than half the segments means the start was crossed: of 10, going from 9 to 0
    // adds a lap and 0 to 9 takes one off. The first fix has no earlier segment to compare with,
    // so located_ is set only after this.
    if (bestSeg + segments / 2 < segment_) ++lap_;
    if (segment_ + segments / 2 < bestSeg) --lap_;
  }
  segment_ = bestSeg;
  located_ = true;
  const Point& a = points_[bestSeg];
  float len = (loop_ && bestSeg + 1 == n) ? total_ - a.s : points_[bestSeg + 1].s - a.s;
  along_ = static_cast<float>(lap_) * total_ + a.s + bestT * len;
  offLine_ = best;
}

void Autopilot::onEnabled() {
  if (CarController* car = getComponent<CarController>()) car->inputSource = InputSource::External;
}

// Gives the car back to the player with neutral controls, so the last command does not stay in
// force.
void Autopilot::onDisabled() {
  if (CarController* car = getComponent<CarController>()) {
    car->inputSource = InputSource::Player;
    car->input = Controls{};
  }
}

CarController* Autopilot::car() const {
  return car_.get(*this);
}

void Autopilot::fixedUpdate() {
  CarController* c = car();
  if (!c || segmentCount() == 0) return;
  drive(*c);
}

void Autopilot::drive(CarController& car) {
  const engine::Transform& t = car.transform();
  Vec3 position = t.position();
  locate(position);
  float here = loop_ ? std::fmod(along_, total_) : along_;
  float speedKmh = car.speedKmh();
  float v = std::max(0.0f, speedKmh / 3.6f);

  // Pure pursuit: the arc through the look-ahead point, as a steering angle.
  float lookAhead = std::clamp(lookAheadMin + v * lookAheadSeconds, lookAheadMin, lookAheadMax);
  Vec3 local = flat(t.inverseTransformDirection(pointAt(here + lookAhead) - position));
  float reach = std::max(1.0f, engine::length(local));
  float alpha = std::atan2(local.x, local.z);
  float wheelBase = car.wheelBase() > 0.5f ? car.wheelBase() : 3.0f;
  // With a wheelbase of 3, a reach of 10 and the point 30 degrees to the side, this is atan(0.3),
  // about 17 degrees.
  float steerDeg = std::atan(2 * wheelBase * std::sin(alpha) / reach) * engine::kRad2Deg;
  float steer = std::clamp(steerDeg / std::max(1.0f, car.steerLimit()), -1.0f, 1.0f);

  // The fastest speed from which every slower stretch ahead can still be reached by braking.
  float decel = std::max(0.5f, brakingDecel);
  float desired = speedAt(here);
  // The distance to brake to a standstill plus 20 m of margin: at 20 m/s and 5 m/s^2, 40 + 20 =
  // 60. Points beyond it cannot limit the speed yet.
  float horizon = v * v / (2 * decel) + 20;
  std::size_t n = points_.size();
  for (std::size_t k = 1; k <= n; ++k) {
    std::size_t j = (segment_ + k) % n;
    if (!loop_ && segment_ + k >= n) break;
    float ahead = points_[j].s - here;
    // On a loop, a point with a smaller s than the car's is reached after the start line.
    if (loop_ && ahead < 0) ahead += total_;
    if (ahead > horizon) break;
    // From v^2 = u^2 + 2ad: a point to be passed at 10 m/s, 30 m ahead with 5 m/s^2 of braking,
    // allows 20 m/s now.
    desired = std::min(desired, std::sqrt(points_[j].speed * points_[j].speed + 2 * decel * ahead));
  }
  // An open line ends in a stop planned 1 m before its last point, whatever speed that point has.
  if (!loop_) desired = std::min(desired, std::sqrt(2 * decel * std::max(0.0f, total_ - 1 - here)));
  targetKmh_ = desired * 3.6f;

  Controls c{0, 0, steer, 0};
  // Up to 1 km/h too fast, neither pedal is pressed and the car coasts, which avoids flicking
  // between throttle and brake.
  float error = targetKmh_ - speedKmh;
  if (finished() || (targetKmh_ < 1 && speedKmh < 3)) {
    c.handbrake = 1;
  } else if (error > 0) {
    c.throttle = engine::clamp01(error / 6);
  } else if (error < -1) {
    // Near a standstill the handbrake stops it: held brakes there would engage reverse.
    if (speedKmh < 3)
      c.handbrake = 1;
    else
      c.brake = engine::clamp01(-error / 5);
  }
  car.input = c;
}

}  // namespace vehicle
