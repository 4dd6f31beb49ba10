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
// How high the tyres under the bed ride in play: the springs hold a loaded truck's wheels some
// 0.1 to 0.2 m above their mounts (two axles sag more than three), and the tyre top, already above
// the bed floor at its mount, rises with them. The wells and wings are drawn round a tyre raised
// this far, with room for the rest of the bounce, and no higher than just under the walls' tops.
constexpr float kWellRise = 0.16f;
constexpr float kWellClearance = 0.06f;
constexpr float kWellLip = 0.03f;
constexpr int kWellArcSteps = 5;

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

namespace {

constexpr Color kChrome{0.78f, 0.8f, 0.84f};
constexpr Color kAmber{1.0f, 0.62f, 0.1f};
constexpr Color kWood{0.55f, 0.4f, 0.25f};
constexpr Color kSteel{0.45f, 0.47f, 0.5f};

// What the look of a truck is drawn against: the same frame, bed and cab the physics uses.
struct TruckFrame {
  float W, H, L, r;
  float frameTop;  // top of the rails
  float floorTop;  // the bed floor, where cargo stands
  Vec3 bed;        // inner width, wall height, inner length
  float bedZ;      // middle of the bed along the truck
  float cabBack, cabLen, cabZ;
  float bedFront() const { return bedZ + bed.z * 0.5f; }
  float bedRear() const { return bedZ - bed.z * 0.5f; }
};

void windows(MeshData& m, float w, float z, float bottom, float top, float depth) {
  // Windscreen across the front, a side window each side.
  addBox(m, {0, (bottom + top) * 0.5f, z + 0.02f}, {w * 0.84f, top - bottom, 0.05f}, kGlass);
  for (float side : {-1.0f, 1.0f}) {
    addBox(m, {side * (w * 0.5f + 0.02f), (bottom + top) * 0.5f, z - depth * 0.45f},
           {0.05f, top - bottom, depth * 0.55f}, kGlass);
  }
}

void mirrors(MeshData& m, float w, float z, float y, Color arm) {
  for (float side : {-1.0f, 1.0f}) {
    addBox(m, {side * (w * 0.5f + 0.14f), y, z}, {0.26f, 0.05f, 0.05f}, arm);
    addBox(m, {side * (w * 0.5f + 0.28f), y - 0.12f, z}, {0.06f, 0.38f, 0.18f}, kRubber);
  }
}

// A flat-faced cab over the front axle: tall windscreen, grille below it, marker lamps on top.
void cabOver(MeshData& m, const TruckSheet& t, const TruckFrame& f) {
  const float front = f.L * 0.5f, cabH = f.H - f.frameTop;
  addBox(m, {0, f.frameTop + cabH * 0.5f, f.cabZ}, {f.W, cabH, f.cabLen}, t.bodyColor);
  windows(m, f.W, front, f.H - cabH * 0.5f, f.H - cabH * 0.08f, f.cabLen);
  // Grille: dark slats between the lamps.
  for (int i = 0; i < 3; ++i)
    addBox(m, {0, f.frameTop + cabH * (0.12f + 0.1f * static_cast<float>(i)), front + 0.03f},
           {f.W * 0.5f, cabH * 0.05f, 0.04f}, shade(t.trimColor, 0.7f));
  for (float side : {-1.0f, 1.0f}) {
    addBox(m, {side * f.W * 0.36f, f.frameTop + cabH * 0.14f, front + 0.04f},
           {f.W * 0.2f, cabH * 0.1f, 0.05f}, kLamp);
    addBox(m, {side * (f.W * 0.5f - 0.08f), f.frameTop + cabH * 0.28f, front + 0.04f},
           {0.14f, 0.1f, 0.05f}, kAmber);
  }
  for (int i = -1; i <= 1; ++i)
    addBox(m, {static_cast<float>(i) * f.W * 0.15f, f.H + 0.04f, front - 0.12f},
           {0.16f, 0.08f, 0.1f}, kAmber);
  // A step up to the door below it.
  for (float side : {-1.0f, 1.0f})
    addBox(m, {side * (f.W * 0.5f - 0.05f), f.frameTop - 0.05f, f.cabZ}, {0.14f, 0.06f, 0.5f},
           kSteel);
  mirrors(m, f.W, front - 0.2f, f.H - cabH * 0.3f, t.trimColor);
}

// A cab behind a long bonnet: the cabin, then the engine under a lower hood with a tall grille
// and round lamps, wings over the front wheels.
void bonneted(MeshData& m, const TruckSheet& t, const TruckFrame& f) {
  const float front = f.L * 0.5f, cabH = f.H - f.frameTop;
  const float split = f.cabBack + f.cabLen * 0.45f;  // the cabin's front
  const float cabinLen = split - f.cabBack, hoodLen = front - split;
  const float hoodTop = f.frameTop + cabH * 0.45f;
  addBox(m, {0, f.frameTop + cabH * 0.5f, f.cabBack + cabinLen * 0.5f}, {f.W, cabH, cabinLen},
         t.bodyColor);
  windows(m, f.W, split, hoodTop + cabH * 0.12f, f.H - cabH * 0.08f, cabinLen);
  addBox(m, {0, (f.frameTop + hoodTop) * 0.5f, split + hoodLen * 0.5f},
         {f.W * 0.78f, hoodTop - f.frameTop, hoodLen}, t.bodyColor);
  // Hood ridge, grille and its frame.
  addBox(m, {0, hoodTop + 0.02f, split + hoodLen * 0.5f}, {0.12f, 0.04f, hoodLen}, kChrome);
  addBox(m, {0, (f.frameTop + hoodTop) * 0.5f, front + 0.02f},
         {f.W * 0.5f, (hoodTop - f.frameTop) * 0.9f, 0.05f}, kChrome);
  for (int i = 0; i < 4; ++i)
    addBox(m,
           {0, f.frameTop + (hoodTop - f.frameTop) * (0.2f + 0.2f * static_cast<float>(i)),
            front + 0.05f},
           {f.W * 0.44f, 0.05f, 0.03f}, shade(t.trimColor, 0.6f));
  // Wings over the front wheels, each with a round lamp; high enough that the tyre, riding up on
  // its spring, stays under them.
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (f.W * 0.5f - 0.16f);
    addBox(m, {x, f.r * 2.0f + kWellRise + kWellClearance + 0.05f, split + hoodLen * 0.45f},
           {0.34f, 0.1f, hoodLen * 0.95f}, t.bodyColor);
    addCylinder(m, {side * f.W * 0.36f, hoodTop - 0.12f, front + 0.02f}, 0.14f, 0.08f, kLamp, 10,
                Quat::euler(90, 0, 0));
    addBox(m, {side * (f.W * 0.5f - 0.06f), f.frameTop + 0.1f, front - 0.05f},
           {0.12f, 0.08f, 0.06f}, kAmber);
  }
  mirrors(m, f.W, split - 0.15f, f.H - cabH * 0.3f, kChrome);
}

void roof(MeshData& m, const TruckSheet& t, const TruckFrame& f, float cabFront) {
  switch (t.roof) {
    case RoofStyle::None:
      break;
    case RoofStyle::Visor:
      addBox(m, {0, f.H - 0.05f, cabFront + 0.12f}, {f.W * 0.9f, 0.06f, 0.3f}, t.trimColor,
             Quat::euler(-12, 0, 0));
      break;
    case RoofStyle::LightBar:
      addBox(m, {0, f.H + 0.1f, cabFront - 0.25f}, {f.W * 0.8f, 0.12f, 0.14f}, kRubber);
      for (int i = -2; i <= 2; ++i)
        addBox(m, {static_cast<float>(i) * f.W * 0.16f, f.H + 0.1f, cabFront - 0.17f},
               {0.2f, 0.1f, 0.04f}, i == 0 ? kAmber : kLamp);
      break;
    case RoofStyle::Deflector: {
      // A fairing from the roof's front edge up to above the load behind the cab: a wedge.
      const float z0 = cabFront - 0.1f, z1 = f.cabBack + 0.05f, y0 = f.H, y1 = f.H + 0.6f;
      const float x = f.W * 0.46f;
      const Color c = t.bodyColor;
      addQuad(m, {-x, y0, z0}, {x, y0, z0}, {x, y1, z1}, {-x, y1, z1}, c);  // the slope
      addQuad(m, {-x, y1, z1}, {x, y1, z1}, {x, y0, z1}, {-x, y0, z1}, c);  // its back
      addTriangle(m, {x, y0, z0}, {x, y0, z1}, {x, y1, z1}, shade(c, 0.85f));
      addTriangle(m, {-x, y0, z0}, {-x, y1, z1}, {-x, y0, z1}, shade(c, 0.85f));
      break;
    }
  }
}

// Wheel wells over the rear wheels, a hump on each side of the bed in its colour: in side view
// an arch round the tyre at each end, flat across between tandem axles, from just inside the
// tyre's inner face out to the body's side (under the walls, or the rails of a flatbed). They
// are look only: the cargo rides on the physics floor below them.
void wheelWells(MeshData& m, const TruckFrame& f, const std::vector<WheelMount>& wheels, Color c) {
  float rearZ = 1e9f, frontZ = -1e9f, inner = 1e9f, mountY = 0;
  for (const WheelMount& w : wheels) {
    if (w.front) continue;
    rearZ = std::min(rearZ, w.center.z);
    frontZ = std::max(frontZ, w.center.z);
    inner = std::min(inner, std::fabs(w.center.x) - kWheelWidth * 0.5f - 0.01f);
    mountY = w.center.y;
  }
  if (rearZ > frontZ) return;
  const float floorY = f.floorTop, top = f.floorTop + f.bed.y - kWellLip;
  const float cy = mountY + kWellRise, radius = f.r + kWellClearance;
  const float outer = f.bed.x * 0.5f + 0.095f;  // just inside the walls' outer faces
  // The profile (z, y) from the rear foot over the top to the front foot.
  std::vector<engine::Vec2> profile;
  const float footAngle = std::acos(std::clamp((floorY - cy) / radius, -1.0f, 1.0f));
  // Step i of the arc round the axle at z, leaning the way `out` points (back -1, ahead +1).
  auto arc = [&](float z, float out, int i) {
    const float a = footAngle * static_cast<float>(i) / kWellArcSteps;
    return engine::Vec2{z + out * radius * std::sin(a), std::min(top, cy + radius * std::cos(a))};
  };
  for (int i = kWellArcSteps; i >= 0; --i)
    profile.push_back(arc(rearZ, -1, i));
  for (int i = rearZ < frontZ ? 0 : 1; i <= kWellArcSteps; ++i)
    profile.push_back(arc(frontZ, 1, i));
  for (float side : {-1.0f, 1.0f}) {
    const float xi = side * inner, xo = side * outer;
    const Vec3 inward{-side, 0, 0};
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
      const engine::Vec2 p = profile[i], q = profile[i + 1];
      Vec3 a{xi, p.y, p.x}, b{xo, p.y, p.x}, cc{xo, q.y, q.x}, d{xi, q.y, q.x};
      const Vec3 out{0, q.x - p.x, p.y - q.y};
      if (dot(cross(b - a, cc - a), out) < 0) std::swap(b, d);
      addQuad(m, a, b, cc, d, c);
      // The ends: a fan from the rear foot, on the bed's side and on the body's side.
      if (i == 0) continue;
      const engine::Vec2 o = profile.front();
      for (float x : {xi, xo}) {
        Vec3 t0{x, o.y, o.x}, t1{x, p.y, p.x}, t2{x, q.y, q.x};
        const Vec3 face = x == xi ? inward : -inward;
        if (dot(cross(t1 - t0, t2 - t0), face) < 0) std::swap(t1, t2);
        addTriangle(m, t0, t1, t2, shade(c, 0.9f));
      }
    }
  }
}

// The load area around the bed the physics holds the cargo in: walls or rails at its height,
// what each style stands up above them (stakes, a headboard, a tipper's canopy), and the wells
// over the rear wheels in the floor's colour.
void bedLook(MeshData& m, const TruckSheet& t, const TruckFrame& f,
             const std::vector<WheelMount>& wheels) {
  const Vec3 b = f.bed;
  const float wallY = f.floorTop + b.y * 0.5f;
  const float sideX = b.x * 0.5f + 0.05f;
  const float frontZ = f.bedFront() + 0.05f, rearZ = f.bedRear() - 0.05f;
  auto walls = [&](Color c) {
    for (float side : {-1.0f, 1.0f})
      addBox(m, {side * sideX, wallY, f.bedZ}, {0.1f, b.y, b.z + 0.2f}, c);
    addBox(m, {0, wallY, frontZ}, {b.x, b.y, 0.1f}, c);
    addBox(m, {0, wallY, rearZ}, {b.x, b.y, 0.1f}, c);
  };
  auto floor = [&](Color c) {
    addBox(m, {0, f.frameTop + 0.05f, f.bedZ}, {b.x + 0.2f, 0.1f, b.z + 0.2f}, c);
    wheelWells(m, f, wheels, c);
  };
  switch (t.bed) {
    case BedStyle::Dropside: {
      floor(kWood);
      walls(shade(kWood, 1.15f));
      // Plank seams and the hinges the sides drop on.
      for (float side : {-1.0f, 1.0f}) {
        addBox(m, {side * (sideX + 0.055f), wallY, f.bedZ}, {0.01f, 0.03f, b.z + 0.2f},
               shade(kWood, 0.6f));
        for (float k : {-0.35f, 0.0f, 0.35f})
          addBox(m, {side * (sideX + 0.06f), f.floorTop + 0.04f, f.bedZ + k * b.z},
                 {0.03f, 0.08f, 0.12f}, kSteel);
      }
      break;
    }
    case BedStyle::Stake: {
      floor(kWood);
      walls(shade(kWood, 1.1f));
      // Stakes up the sides and a headboard of planks.
      const int n = std::max(3, static_cast<int>(b.z / 0.9f));
      for (float side : {-1.0f, 1.0f})
        for (int i = 0; i <= n; ++i)
          addBox(m,
                 {side * (sideX + 0.04f), f.floorTop + b.y + 0.3f,
                  f.bedRear() + b.z * static_cast<float>(i) / static_cast<float>(n)},
                 {0.08f, b.y + 0.6f, 0.08f}, shade(kWood, 0.75f));
      for (int i = 0; i < 3; ++i)
        addBox(m, {0, f.floorTop + b.y + 0.15f + 0.22f * static_cast<float>(i), frontZ},
               {b.x + 0.2f, 0.14f, 0.08f}, shade(kWood, 0.9f));
      break;
    }
    case BedStyle::Box: {
      floor(shade(t.trimColor, 0.8f));
      walls(shade(t.bodyColor, 0.85f));
      // Ribbed steel sides, a capping rail and a ladder rack over the cab's back.
      for (float side : {-1.0f, 1.0f}) {
        for (float k = -0.45f; k <= 0.46f; k += 0.15f)
          addBox(m, {side * (sideX + 0.06f), wallY, f.bedZ + k * b.z}, {0.03f, b.y, 0.06f},
                 kChrome);
        addBox(m, {side * sideX, f.floorTop + b.y + 0.03f, f.bedZ}, {0.14f, 0.06f, b.z + 0.24f},
               kChrome);
      }
      const float rackTop = f.H + 0.35f;
      for (float side : {-1.0f, 1.0f})
        addBox(m, {side * (f.W * 0.5f - 0.1f), (f.floorTop + rackTop) * 0.5f, frontZ + 0.08f},
               {0.08f, rackTop - f.floorTop, 0.08f}, kChrome);
      for (float y : {f.H - 0.3f, rackTop})
        addBox(m, {0, y, frontZ + 0.08f}, {f.W - 0.12f, 0.07f, 0.07f}, kChrome);
      break;
    }
    case BedStyle::Tipper: {
      floor(kSteel);
      walls(shade(t.bodyColor, 0.9f));
      // The tub's ribs, the ram under its front and the canopy reaching over the cab.
      for (float side : {-1.0f, 1.0f})
        for (float k = -0.4f; k <= 0.41f; k += 0.2f)
          addBox(m, {side * (sideX + 0.07f), wallY, f.bedZ + k * b.z}, {0.06f, b.y + 0.04f, 0.1f},
                 shade(t.bodyColor, 0.7f));
      addBox(m, {0, f.floorTop + b.y + 0.35f, frontZ}, {b.x + 0.2f, 0.7f, 0.12f},
             shade(t.bodyColor, 0.9f));
      addBox(m, {0, f.H + 0.12f, f.cabBack + f.cabLen * 0.3f}, {b.x + 0.2f, 0.08f, f.cabLen * 0.7f},
             shade(t.bodyColor, 0.8f), Quat::euler(-4, 0, 0));
      addCylinder(m, {0, f.frameTop - 0.1f, f.bedFront() - 0.3f}, 0.1f, 0.5f, kChrome, 8,
                  Quat::euler(90, 0, 0));
      break;
    }
    case BedStyle::Flatbed: {
      floor(shade(kWood, 0.85f));
      // Posts and a rail along the edges instead of walls, and a tall headboard.
      const int n = std::max(3, static_cast<int>(b.z / 1.2f));
      for (float side : {-1.0f, 1.0f}) {
        addBox(m, {side * sideX, f.floorTop + b.y - 0.04f, f.bedZ}, {0.1f, 0.08f, b.z + 0.2f},
               t.trimColor);
        for (int i = 0; i <= n; ++i)
          addBox(m,
                 {side * sideX, wallY,
                  f.bedRear() + b.z * static_cast<float>(i) / static_cast<float>(n)},
                 {0.08f, b.y, 0.08f}, t.trimColor);
      }
      addBox(m, {0, f.floorTop + b.y - 0.04f, rearZ}, {b.x, 0.08f, 0.1f}, t.trimColor);
      const float headTop = f.H + 0.1f;
      for (float side : {-1.0f, 1.0f})
        addBox(m, {side * sideX, (f.floorTop + headTop) * 0.5f, frontZ},
               {0.1f, headTop - f.floorTop, 0.1f}, t.trimColor);
      for (float y = f.floorTop + 0.1f; y < headTop; y += 0.3f)
        addBox(m, {0, y, frontZ}, {b.x, 0.08f, 0.06f}, t.trimColor);
      addBox(m, {0, headTop, frontZ}, {b.x + 0.2f, 0.1f, 0.12f}, t.trimColor);
      break;
    }
  }
  // Mud flaps behind the last wheels and the rear lamps on the bed's end.
  for (float side : {-1.0f, 1.0f}) {
    addBox(m, {side * (f.W * 0.5f - 0.2f), f.r * 0.8f, rearZ - 0.02f}, {0.36f, f.r * 0.9f, 0.03f},
           kRubber);
    addBox(m, {side * (b.x * 0.38f), f.frameTop - 0.05f, rearZ - 0.08f}, {0.28f, 0.14f, 0.05f},
           kTailLamp);
    addBox(m, {side * (b.x * 0.48f), f.frameTop - 0.05f, rearZ - 0.08f}, {0.1f, 0.14f, 0.05f},
           kAmber);
  }
}

void exhausts(MeshData& m, const TruckSheet& t, const TruckFrame& f) {
  if (t.exhausts <= 0) return;
  // Upright in the gap between the bed's front wall and the cab's back.
  const float z = f.cabBack - 0.1f;
  const float top = f.H + 0.45f, bottom = f.frameTop - 0.1f;
  for (int i = 0; i < t.exhausts; ++i) {
    const float x = (i == 0 ? 1.0f : -1.0f) * (f.W * 0.5f - 0.14f);
    addCylinder(m, {x, (top + bottom) * 0.5f, z}, 0.07f, top - bottom, kChrome, 10);
    addCylinder(m, {x, f.frameTop + 0.5f, z}, 0.1f, 0.6f, shade(kChrome, 0.8f), 10);
  }
}

void frontEnd(MeshData& m, const TruckSheet& t, const TruckFrame& f) {
  const float front = f.L * 0.5f;
  addBox(m, {0, f.r * 1.1f, front + 0.1f}, {f.W * 1.02f, 0.3f, 0.2f},
         t.bullBar ? kChrome : shade(t.trimColor, 0.8f));
  if (!t.bullBar) return;
  // Bars from the bumper up round the grille.
  const float z = front + 0.32f, top = f.frameTop + (f.H - f.frameTop) * 0.42f;
  for (float x : {-0.42f, -0.15f, 0.15f, 0.42f})
    addBox(m, {x * f.W, (f.r * 1.0f + top) * 0.5f, z}, {0.08f, top - f.r, 0.08f}, kChrome);
  addBox(m, {0, top, z}, {f.W * 0.92f, 0.08f, 0.08f}, kChrome);
  addBox(m, {0, f.r * 1.35f, z}, {f.W * 0.92f, 0.08f, 0.08f}, kChrome);
}

// Tanks, steps and guards on the chassis.
void chassis(MeshData& m, const TruckSheet& t, const TruckFrame& f) {
  const float side = 1;
  addCylinder(m, {side * (f.W * 0.5f - 0.3f), f.frameTop - f.r * 0.55f, f.bedFront() - 0.7f}, 0.24f,
              0.9f, kSteel, 10, Quat::euler(90, 0, 0));
  addBox(m, {-side * (f.W * 0.5f - 0.3f), f.frameTop - f.r * 0.5f, f.bedFront() - 0.6f},
         {0.45f, 0.45f, 0.6f}, shade(t.trimColor, 0.5f));
}

}  // namespace

VehicleModel buildTruckModel(const TruckSheet& t) {
  VehicleModel v;
  const float W = t.bodySize.x, H = t.bodySize.y, L = t.bodySize.z, r = t.wheelRadius;
  const float frameTop = r * 1.6f;
  const Vec3 bed = t.bedSize;
  const float bedZ = -L * 0.5f + bed.z * 0.5f + 0.15f;
  const float cabBack = bedZ + bed.z * 0.5f + 0.25f;
  const float cabLen = std::max(0.8f, L * 0.5f - cabBack);
  const float cabZ = L * 0.5f - cabLen * 0.5f;
  const TruckFrame f{W, H, L, r, frameTop, frameTop + 0.1f, bed, bedZ, cabBack, cabLen, cabZ};

  // The solid parts the physics uses (frame, bed floor, four bed walls, cab), as boxes; the look
  // below is drawn within them and does not change them.
  auto solid = [&](Vec3 center, Vec3 size) { v.solids.push_back({center, size, 0}); };
  solid({0, frameTop - r * 0.3f, 0}, {W * 0.7f, r * 0.6f, L * 0.96f});
  solid({0, frameTop + 0.05f, bedZ}, {bed.x + 0.2f, 0.1f, bed.z + 0.2f});
  const float wallY = frameTop + 0.1f + bed.y * 0.5f;
  for (float side : {-1.0f, 1.0f})
    solid({side * (bed.x * 0.5f + 0.05f), wallY, bedZ}, {0.1f, bed.y, bed.z + 0.2f});
  solid({0, wallY, bedZ + bed.z * 0.5f + 0.05f}, {bed.x, bed.y, 0.1f});
  solid({0, wallY, bedZ - bed.z * 0.5f - 0.05f}, {bed.x, bed.y, 0.1f});
  solid({0, frameTop + (H - frameTop) * 0.5f, cabZ}, {W, H - frameTop, cabLen});

  MeshData& m = v.body;
  addBox(m, {0, frameTop - r * 0.3f, 0}, {W * 0.7f, r * 0.6f, L * 0.96f}, shade(t.trimColor, 0.6f));
  chassis(m, t, f);
  if (t.cab == CabStyle::Bonneted)
    bonneted(m, t, f);
  else
    cabOver(m, t, f);
  roof(m, t, f, t.cab == CabStyle::Bonneted ? cabBack + cabLen * 0.45f : L * 0.5f);

  // Wheels: front axle under the cab, one or two rear axles under the bed.
  float halfTrack = W * 0.5f - kWheelWidth * 0.5f;
  addAxle(v, cabZ, r, halfTrack, true);
  if (t.axles >= 3) {
    addAxle(v, bedZ - r * 1.15f, r, halfTrack, false);
    addAxle(v, bedZ + r * 1.15f, r, halfTrack, false);
  } else {
    addAxle(v, bedZ - bed.z * 0.1f, r, halfTrack, false);
  }
  v.wheel = wheelMesh(r);

  bedLook(m, t, f, v.wheels);
  exhausts(m, t, f);
  frontEnd(m, t, f);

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
      addBox(m, {0, s.y + 0.004f, 0}, {s.x * 0.18f, 0.008f, s.z}, shade(item.color, 1.25f));
      break;
    case CargoKind::Crate: {
      addBox(m, mid, s * 0.96f, item.color);
      // Plank frame along the twelve edges.
      Color frame = shade(item.color, 0.7f);
      float t = std::min({s.x, s.y, s.z}) * 0.1f;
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
        addCylinder(m, {0, s.y * f, 0}, radius * 1.03f, s.y * 0.06f, shade(item.color, 0.6f), 14);
      }
      break;
    }
  }
  return m;
}

}  // namespace content
