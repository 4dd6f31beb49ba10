/*
 * Builds trucks, traffic cars and cargo from boxes and cylinders appended to a mesh, with
 * positions worked out from the sizes in the data sheets. The two vehicle builders first fix a few
 * key heights and lengths, then place body parts, lamps and axles relative to them and finish with
 * the collider, so changing an early value moves much of what follows. One wheel mesh is built at
 * the origin and serves all the mounts of a vehicle. Truck parts meant to stop cargo are drawn and
 * recorded as boxes in one step, while a traffic car collides as a single box.
 */
#include "game/content/geometry/vehicle_meshes.h"

#include <algorithm>
#include <cmath>

#include "game/content/geometry/mesh_primitives.h"

namespace content {

using engine::Color;
using engine::MeshData;
using engine::Quat;
using engine::Vec3;

namespace {

constexpr Color kGlass{0.16f, 0.2f, 0.26f};
constexpr Color kRubber{0.1f, 0.1f, 0.1f};
constexpr Color kHub{0.7f, 0.7f, 0.72f};
constexpr Color kLamp{1.0f, 0.95f, 0.7f};
constexpr Color kTailLamp{0.8f, 0.1f, 0.1f};
constexpr float kWheelWidth = 0.34f;

// A factor above 1 brightens instead: the packing tape passes 1.25, turning 0.6 into 0.75. Nothing
// is clamped here, and alpha is kept.
Color darker(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

MeshData wheelMesh(float radius) {
  MeshData m;
  Quat axleX = Quat::euler(0, 0, 90);
  addCylinder(m, {}, radius, kWheelWidth, kRubber, 14, axleX);
  // The hub is 2 cm wider than the tyre, so it shows 1 cm on each side instead of sharing the
  // tyre's end faces.
  addCylinder(m, {}, radius * 0.55f, kWheelWidth + 0.02f, kHub, 8, axleX);
  return m;
}

// The centre height equals the radius, which puts the tyre's lowest point on y = 0. Call this for
// the front axle first to keep the order promised for `wheels`.
void addAxle(VehicleModel& v, float z, float radius, float halfTrack, bool front) {
  v.wheels.push_back({{-halfTrack, radius, z}, front, true});
  v.wheels.push_back({{halfTrack, radius, z}, front, false});
}

// Head lamps at the front face and tail lamps at the back, both at height y.
void addLamps(MeshData& m, float width, float length, float y) {
  for (float side : {-1.0f, 1.0f}) {
    addBox(m, {side * width * 0.35f, y, length * 0.5f + 0.03f}, {0.3f, 0.18f, 0.06f}, kLamp);
    addBox(m, {side * width * 0.38f, y, -length * 0.5f - 0.03f}, {0.25f, 0.15f, 0.06f}, kTailLamp);
  }
}

}  // namespace

VehicleModel buildTruckModel(const TruckSheet& t) {
  VehicleModel v;
  const float W = t.bodySize.x, H = t.bodySize.y, L = t.bodySize.z, r = t.wheelRadius;
  // The rails below span r to 1.6 r, so a 0.5 m wheel gives rails from 0.5 to 0.8 m.
  const float frameTop = r * 1.6f;
  const Vec3 bed = t.bedSize;
  // The 0.15 m at the tail holds the 0.1 m rear wall and a 5 cm margin.
  const float bedZ = -L * 0.5f + bed.z * 0.5f + 0.15f;
  const float cabBack = bedZ + bed.z * 0.5f + 0.25f;
  // The cab gets the length left in front of the bed. With L = 8 and a 5 m bed, bedZ is -1.35,
  // cabBack 1.4 and cabLen 2.6.
  const float cabLen = std::max(0.8f, L * 0.5f - cabBack);
  const float cabZ = L * 0.5f - cabLen * 0.5f;
  MeshData& m = v.body;

  // Each solid part is drawn and, as a box, also collides.
  auto solid = [&](Vec3 center, Vec3 size, Color color) {
    addBox(m, center, size, color);
    v.solids.push_back({center, size, 0});
  };
  // Frame rails and the bed floor on top of them.
  solid({0, frameTop - r * 0.3f, 0}, {W * 0.7f, r * 0.6f, L * 0.96f}, darker(t.trimColor, 0.6f));
  solid({0, frameTop + 0.05f, bedZ}, {bed.x + 0.2f, 0.1f, bed.z + 0.2f}, t.trimColor);
  float wallY = frameTop + 0.1f + bed.y * 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    // The inner faces lie at half of bed.x, so the clear space matches bedSize. These walls also
    // cover the corners, and the end walls fit between them.
    solid({side * (bed.x * 0.5f + 0.05f), wallY, bedZ}, {0.1f, bed.y, bed.z + 0.2f}, t.bodyColor);
  }
  solid({0, wallY, bedZ + bed.z * 0.5f + 0.05f}, {bed.x, bed.y, 0.1f}, t.bodyColor);
  solid({0, wallY, bedZ - bed.z * 0.5f - 0.05f}, {bed.x, bed.y, 0.1f}, t.bodyColor);

  // Cab with windscreen, side windows, bumper and lamps.
  float cabH = H - frameTop;
  solid({0, frameTop + cabH * 0.5f, cabZ}, {W, cabH, cabLen}, t.bodyColor);
  // Glass, bumper, lamps and the roof piece use addBox directly: they are drawn but add no
  // collision box.
  addBox(m, {0, H - cabH * 0.3f, L * 0.5f + 0.02f}, {W * 0.84f, cabH * 0.36f, 0.05f}, kGlass);
  for (float side : {-1.0f, 1.0f}) {
    addBox(m, {side * (W * 0.5f + 0.02f), H - cabH * 0.3f, cabZ + cabLen * 0.1f},
           {0.05f, cabH * 0.34f, cabLen * 0.6f}, kGlass);
  }
  addBox(m, {0, r * 1.1f, L * 0.5f + 0.1f}, {W * 1.02f, 0.3f, 0.2f}, darker(t.trimColor, 0.8f));
  addLamps(m, W, L + 0.2f, r * 1.5f);
  addBox(m, {0, H + 0.08f, cabZ}, {W * 0.6f, 0.16f, cabLen * 0.5f}, t.trimColor);

  // Wheels: front axle under the cab, one or two rear axles under the bed.
  float halfTrack = W * 0.5f - kWheelWidth * 0.5f;
  addAxle(v, cabZ, r, halfTrack, true);
  if (t.axles >= 3) {
    // The two rear axles are 2.3 r apart, which leaves 0.3 r between tyres that are 2 r across.
    addAxle(v, bedZ - r * 1.15f, r, halfTrack, false);
    addAxle(v, bedZ + r * 1.15f, r, halfTrack, false);
  } else {
    addAxle(v, bedZ - bed.z * 0.1f, r, halfTrack, false);
  }
  v.wheel = wheelMesh(r);

  // The collider starts at axle height, leaving the lower half of the wheels outside it.
  float bottom = r * 1.0f;
  v.collider.center = {0, (bottom + H) * 0.5f, 0};
  v.collider.size = {W, H - bottom, L};
  v.bedOrigin = {0, frameTop + 0.1f, bedZ};
  v.bedSize = bed;
  return v;
}

VehicleModel buildTrafficCarModel(const TrafficCarSheet& c) {
  VehicleModel v;
  const float W = c.size.x, H = c.size.y, L = c.size.z, r = c.wheelRadius;
  MeshData& m = v.body;
  float sill = r * 0.7f, belt = sill + (H - sill) * 0.5f;
  // Cabin extent along the car (fractions of the length) and the belt line per style.
  float from = -0.25f, to = 0.2f;
  switch (c.style) {
    case CarStyle::Sedan:
      break;
    case CarStyle::Hatchback:
      from = -0.46f, to = 0.15f;
      break;
    case CarStyle::Van:
      from = -0.48f, to = 0.32f, belt = sill + (H - sill) * 0.62f;
      break;
    case CarStyle::Pickup:
      from = -0.05f, to = 0.25f;
      break;
  }
  addBox(m, {0, (sill + belt) * 0.5f, 0}, {W, belt - sill, L}, c.color);
  float cabLen = (to - from) * L, cabZ = (from + to) * 0.5f * L;
  // Leaves 8 cm under H for the roof panel.
  float glassH = H - belt - 0.08f;
  addBox(m, {0, belt + glassH * 0.5f, cabZ}, {W * 0.88f, glassH, cabLen}, kGlass);
  addBox(m, {0, H - 0.04f, cabZ}, {W * 0.9f, 0.08f, cabLen * 1.02f}, c.color);
  if (c.style == CarStyle::Pickup) {
    // Runs from the tail to 10 cm behind the cabin. At L = 5 that is 2.15 m, from -2.5 to -0.35.
    float bedLen = (from + 0.5f) * L - 0.1f;
    float bedZ = -L * 0.5f + bedLen * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
      addBox(m, {side * (W * 0.5f - 0.05f), belt + 0.2f, bedZ}, {0.1f, 0.4f, bedLen}, c.color);
    }
  }
  addLamps(m, W, L, sill + 0.25f);
  // The extra 2 cm makes the tyres stand out from the body sides.
  float halfTrack = W * 0.5f - kWheelWidth * 0.5f + 0.02f;
  addAxle(v, L * 0.32f, r, halfTrack, true);
  addAxle(v, -L * 0.32f, r, halfTrack, false);
  v.wheel = wheelMesh(r);
  v.collider.center = {0, (sill + H) * 0.5f, 0};
  v.collider.size = {W, H - sill, L};
  v.solids.push_back(v.collider);
  return v;
}

MeshData buildCargoMesh(const CargoItem& item) {
  MeshData m;
  Vec3 s = item.size;
  Vec3 mid{0, s.y * 0.5f, 0};
  switch (item.kind) {
    case CargoKind::Box:
      addBox(m, mid, s, item.color);
      // Packing tape over the top.
      addBox(m, {0, s.y + 0.004f, 0}, {s.x * 0.18f, 0.008f, s.z}, darker(item.color, 1.25f));
      break;
    case CargoKind::Crate: {
      // The panels are shrunk by 4% so that the full-size frame stands out around them.
      addBox(m, mid, s * 0.96f, item.color);
      // Plank frame along the twelve edges.
      Color frame = darker(item.color, 0.7f);
      float t = std::min({s.x, s.y, s.z}) * 0.1f;
      // The two signs pick the four parallel edges along each axis, one plank per axis in each
      // pass.
      for (float a : {-1.0f, 1.0f}) {
        for (float b : {-1.0f, 1.0f}) {
          addBox(m, {0, mid.y + a * (s.y - t) * 0.5f, b * (s.z - t) * 0.5f}, {s.x, t, t}, frame);
          addBox(m, {a * (s.x - t) * 0.5f, mid.y, b * (s.z - t) * 0.5f}, {t, s.y, t}, frame);
          addBox(m, {a * (s.x - t) * 0.5f, mid.y + b * (s.y - t) * 0.5f, 0}, {t, t, s.z}, frame);
        }
      }
      break;
    }
    case CargoKind::Barrel: {
      float radius = std::min(s.x, s.z) * 0.5f;
      addCylinder(m, mid, radius, s.y, item.color, 14);
      for (float f : {0.2f, 0.8f}) {
        addCylinder(m, {0, s.y * f, 0}, radius * 1.03f, s.y * 0.06f, darker(item.color, 0.6f), 14);
      }
      break;
    }
  }
  return m;
}

}  // namespace content
