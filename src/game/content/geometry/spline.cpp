/*
 * Turns control points into a smooth curve and measures it, so that callers can ask for places by
 * metres travelled. The constructor works out the knots, then walks the curve through evaluate()
 * to fill a table of distances and points. Later queries go through locate() to a table entry and,
 * for a full sample, on to frame(); they never return to the curve itself. The tables are parallel
 * and must grow together.
 */
#include "game/content/geometry/spline.h"

#include <algorithm>
#include <cmath>

namespace content {

using engine::Vec3;

namespace {

constexpr float kTableStep = 0.5f;  // metres between arc-length table entries

// Knot spacing of the centripetal variant: sqrt of the chord. It never overshoots into loops or
// cusps on uneven point spacing, which the uniform variant does on sharp hairpins.
float knotStep(Vec3 a, Vec3 b) {
  // The floor keeps coincident points from giving a zero span, which mix() would divide by.
  return std::max(std::sqrt(distance(a, b)), 1e-3f);
}

// A straight line through a at ta and b at tb. It is not clamped, and evaluate() relies on that:
// with ta = 0, tb = 4, t = 5 the weights are -0.25 and 1.25.
Vec3 mix(Vec3 a, Vec3 b, float ta, float tb, float t) {
  float span = tb - ta;
  return a * ((tb - t) / span) + b * ((t - ta) / span);
}

// Drops the climb so that curvature measures heading only.
Vec3 horizontal(Vec3 v) {
  return normalize(Vec3{v.x, 0, v.z});
}

}  // namespace

RoadSpline::RoadSpline(std::vector<Vec3> controlPoints) : points_(std::move(controlPoints)) {
  if (points_.empty()) return;
  for (std::size_t seg = 0; seg + 1 < points_.size(); ++seg) {
    Vec3 p1 = points_[seg], p2 = points_[seg + 1];
    // These end points must match the ones evaluate() makes up, or the stored knots would not fit
    // its points.
    Vec3 p0 = seg > 0 ? points_[seg - 1] : p1 * 2.0f - p2;
    Vec3 p3 = seg + 2 < points_.size() ? points_[seg + 2] : p2 * 2.0f - p1;
    // Chords of 4, 9 and 16 m give knots at 2, 5 and 9.
    float t1 = knotStep(p0, p1), t2 = t1 + knotStep(p1, p2), t3 = t2 + knotStep(p2, p3);
    knots_.push_back({t1, t2, t3});
  }
  lengths_.push_back(0);
  table_.push_back(points_[0]);
  knotDistance_.push_back(0);
  float s = 0;
  for (std::size_t seg = 0; seg + 1 < points_.size(); ++seg) {
    float chord = distance(points_[seg], points_[seg + 1]);
    // A 20 m chord gets 40 steps. Short segments still get 8, and coincident points then add
    // entries of no length, which locate() and frame() allow for.
    int steps = std::clamp(static_cast<int>(std::ceil(chord / kTableStep)), 8, 8000);
    Vec3 prev = points_[seg];
    for (int k = 1; k <= steps; ++k) {
      float u = static_cast<float>(k) / static_cast<float>(steps);
      Vec3 p = evaluate(seg, u);
      s += distance(prev, p);
      prev = p;
      lengths_.push_back(s);
      table_.push_back(p);
    }
    knotDistance_.push_back(s);
  }
}

Vec3 RoadSpline::evaluate(std::size_t segment, float u) const {
  if (points_.empty()) return {};
  if (points_.size() == 1) return points_[0];
  segment = std::min(segment, points_.size() - 2);
  u = engine::clamp01(u);
  Vec3 p1 = points_[segment], p2 = points_[segment + 1];
  // Mirrored phantom points at both ends keep the end tangents along the first/last chord.
  Vec3 p0 = segment > 0 ? points_[segment - 1] : p1 * 2.0f - p2;
  Vec3 p3 = segment + 2 < points_.size() ? points_[segment + 2] : p2 * 2.0f - p1;
  float t0 = 0, t1, t2, t3;
  if (segment < knots_.size()) {
    t1 = knots_[segment][0], t2 = knots_[segment][1], t3 = knots_[segment][2];
  } else {
    t1 = t0 + knotStep(p0, p1), t2 = t1 + knotStep(p1, p2), t3 = t2 + knotStep(p2, p3);
  }
  // u is even in knot time, not in metres; that is why the distance table exists.
  float t = t1 + (t2 - t1) * u;
  // Barry-Goldman pyramid.
  Vec3 a1 = mix(p0, p1, t0, t1, t), a2 = mix(p1, p2, t1, t2, t), a3 = mix(p2, p3, t2, t3, t);
  // At t = t1 both a1 and a2 are p1, so the curve passes through the control point; the same holds
  // for p2 at t2.
  Vec3 b1 = mix(a1, a2, t0, t2, t), b2 = mix(a2, a3, t1, t3, t);
  return mix(b1, b2, t1, t2, t);
}

// Needs at least two table entries, which its callers check first. The default hint fails the
// range test and leads to the binary search.
std::size_t RoadSpline::locate(float s, float& frac, std::size_t hint) const {
  s = std::clamp(s, 0.0f, length());
  std::size_t lo;
  if (hint < lengths_.size() - 1 && lengths_[hint] <= s) {
    lo = hint;
    // Stops at the last entry but one, so lo + 1 is always valid.
    while (lo + 2 < lengths_.size() && lengths_[lo + 1] <= s)
      ++lo;
  } else {
    auto it = std::upper_bound(lengths_.begin(), lengths_.end(), s);
    // With entries 0, 0.5 and 1.0, s = 0.5 gives entry 1 and fraction 0. At s = 1.0 the search
    // runs off the end, and the clamp gives entry 1 with fraction 1.
    lo = std::clamp<std::size_t>(static_cast<std::size_t>(it - lengths_.begin()), 1,
                                 lengths_.size() - 1) -
         1;
  }
  float span = lengths_[lo + 1] - lengths_[lo];
  frac = span > 1e-6f ? std::clamp((s - lengths_[lo]) / span, 0.0f, 1.0f) : 0.0f;
  return lo;
}

Vec3 RoadSpline::chordDirection(std::size_t entry) const {
  return normalize(table_[entry + 1] - table_[entry]);
}

Vec3 RoadSpline::positionAt(float s) const {
  if (lengths_.size() < 2) return points_.empty() ? Vec3{} : points_[0];
  float f = 0;
  std::size_t lo = locate(s, f);
  return engine::lerp(table_[lo], table_[lo + 1], f);
}

namespace {
constexpr float kCurvatureSpan = 2.0f;  // heading change over this many metres each way
}

RoadSample RoadSpline::frame(float s, std::size_t at, std::size_t behind, std::size_t ahead) const {
  RoadSample r;
  r.distance = s;
  float span = lengths_[at + 1] - lengths_[at];
  float f = span > 1e-6f ? std::clamp((s - lengths_[at]) / span, 0.0f, 1.0f) : 0.0f;
  r.position = engine::lerp(table_[at], table_[at + 1], f);
  Vec3 t = chordDirection(at);
  // Replaces the direction of a chord with no length, as left by coincident points.
  if (dot(t, t) < 0.5f) t = Vec3::forward();
  r.tangent = t;
  Vec3 right = normalize(cross(Vec3::up(), t));
  if (dot(right, right) < 0.5f) right = Vec3::right();
  r.right = right;
  r.up = normalize(cross(t, right));
  // The window shrinks at the road's ends, as locate() clamps there too, so the turn is divided by
  // the length really covered.
  float s0 = std::max(s - kCurvatureSpan, 0.0f), s1 = std::min(s + kCurvatureSpan, length());
  if (s1 - s0 > 0.5f) {
    Vec3 h0 = horizontal(chordDirection(behind)), h1 = horizontal(chordDirection(ahead));
    // On a 40 m radius, 4 m of road turns about 0.1 rad, giving 0.025. Heading from +Z towards +X
    // counts as positive.
    r.curvature = std::atan2(cross(h0, h1).y, dot(h0, h1)) / (s1 - s0);
  }
  return r;
}

RoadSample RoadSpline::at(float s) const {
  if (lengths_.size() < 2) {
    RoadSample r;
    r.position = positionAt(0);
    return r;
  }
  s = std::clamp(s, 0.0f, length());
  float f = 0;
  // The fractions written to f are not used; frame() works out its own from s.
  return frame(s, locate(s, f), locate(s - kCurvatureSpan, f), locate(s + kCurvatureSpan, f));
}

std::vector<RoadSample> RoadSpline::sample(float spacing) const {
  spacing = std::max(spacing, 0.1f);
  float len = length();
  if (lengths_.size() < 2) return {at(0)};
  // 102 m at 5 m spacing gives samples at 0 to 100 and a last one at 102. The small subtraction
  // stops rounding from adding a near-duplicate before the end.
  auto count = static_cast<std::size_t>(std::ceil(len / spacing - 1e-4f));
  std::vector<RoadSample> out;
  out.reserve(count + 1);
  // The three lookups only move forward, so walk the table instead of searching it.
  std::size_t at = 0, behind = 0, ahead = 0;
  float f = 0;
  for (std::size_t i = 0; i <= count; ++i) {
    float s = i < count ? static_cast<float>(i) * spacing : len;
    // Each lookup keeps its own hint, since the three positions advance through different entries.
    at = locate(s, f, at);
    behind = locate(s - kCurvatureSpan, f, behind);
    ahead = locate(s + kCurvatureSpan, f, ahead);
    out.push_back(frame(s, at, behind, ahead));
  }
  return out;
}

float RoadSpline::distanceAtControlPoint(std::size_t i) const {
  if (knotDistance_.empty()) return 0;
  // An index past the last control point gives the full length.
  return knotDistance_[std::min(i, knotDistance_.size() - 1)];
}

}  // namespace content
