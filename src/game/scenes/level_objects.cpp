#include "game/scenes/level_objects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/autopilot/autopilot_run.h"
#include "game/level/fail_reason.h"
#include "game/level/finish_point.h"
#include "game/level/game_car_controller.h"
#include "game/level/level_details.h"
#include "game/level/level_road.h"
#include "game/level/nearby_colliders.h"
#include "game/level/truck_speed_trigger.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/ingame_parts.h"
#include "game/traffic/spawn_traffic.h"
#include "game/ui/small_behaviours.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/waypoints.h"

namespace scenes {

namespace {

using content::LevelData;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::MeshPtr;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

constexpr float kGroundFriction = 0.9f;

// Traffic: what the AI aims for on each waypoint of a route.
constexpr float kTrafficLateralAccel = 2.8f;  // m/s^2 through curves
constexpr float kOneWayTopKmh = 90;           // a little faster than the trucks
constexpr float kTwoWayTopKmh = 70;
constexpr float kTrafficMinKmh = 25;

// The autopilot's arrival at the finish (m/s, and the braking planned before it, m/s^2).
constexpr float kFinishSpeed = 5;
constexpr float kFinishBraking = 1.5f;

constexpr float kAmbientVolume = 0.6f;

// A solid static surface tagged "Ground": falling cargo that touches it counts as lost.
GameObject& groundSurface(Engine& e, GameObject& level, const char* name, MeshPtr render,
                          MeshPtr collision) {
  GameObject& o = child(e, level, name);
  o.setTag("Ground");
  drawStatic(o, std::move(render));
  auto& c = o.addComponent<engine::MeshCollider>();
  c.mesh = std::move(collision);
  c.friction = kGroundFriction;
  return o;
}

Ref<vehicle::WaypointContainer> route(Engine& e, GameObject& parent, const char* name,
                                      const std::vector<Vec3>& points, float topKmh) {
  GameObject& r = child(e, parent, name);
  auto& container = r.addComponent<vehicle::WaypointContainer>();
  // A waypoint's target speed: what its turn allows, within the route's limits.
  const std::vector<float> curves = vehicle::curveSpeeds(points, kTrafficLateralAccel);
  for (std::size_t i = 0; i < points.size(); ++i) {
    GameObject& w = child(e, r, "Waypoint" + std::to_string(i));
    w.transform().setPosition(points[i]);
    w.addComponent<vehicle::Waypoint>().targetSpeed =
        std::clamp(curves[i] * 3.6f, kTrafficMinKmh, topKmh);
  }
  return container;
}

void traffic(Engine& e, GameObject& level, const LevelData& data, const LevelAssets& la,
             const std::vector<Ref<GameObject>>& templates) {
  if (!data.hasTraffic()) return;  // no spawner: no traffic and no proximity sphere
  GameObject& t = child(e, level, "Traffic");
  auto& spawn = t.addComponent<SpawnTraffic>();
  spawn.TrafficVehicles = templates;
  spawn.oneWay_WaypointContainer = route(e, t, "OneWayRoute", la.oneWayRoute, kOneWayTopKmh);
  spawn.twoWay_WaypointContainer = route(e, t, "TwoWayRoute", la.twoWayRoute, kTwoWayTopKmh);
  spawn.totalOneWayVehicles = data.oneWay.vehicleCount;
  spawn.totalTwoWayVehicles = data.twoWay.vehicleCount;
  spawn.oneWaySpawnPoints.assign(data.oneWay.spawnPoints.begin(), data.oneWay.spawnPoints.end());
  spawn.twoWaySpawnPonts.assign(data.twoWay.spawnPoints.begin(), data.twoWay.spawnPoints.end());
}

void finish(Engine& e, GameObject& level, const LevelData& data, const LevelAssets& la) {
  GameObject& f = child(e, level, "FinishPoint");
  f.setTag("LCTrigger");
  placeAt(f, data.finish);
  trigger(f, data.finish.size);
  // Gate and marker stand on the road: their frame's origin is at their foot.
  const Vec3 foot{0, -0.5f * data.finish.size.y, 0};
  drawStatic(child(e, f, "FinishGate", foot), la.finishGate);
  GameObject& marker = child(e, f, "FinishMarker", foot);
  draw(marker, la.finishMarker).material.transparent = true;
  f.addComponent<FinishPoint>().cylinder = marker;
}

// A trigger zone's volume as a mesh that stays switched off in play (the zone keeps working):
// the shape a level designer sees, which a player must not.
void hiddenVolume(Engine& e, GameObject& zone, Vec3 size, const MeshPtr& unitBox) {
  GameObject& volume = child(e, zone, "Volume");
  volume.transform().setLocalScale(size);
  auto& mesh = draw(volume, unitBox);
  mesh.material.color = {1, 0.5f, 0, 0.3f};
  mesh.material.transparent = true;
  volume.addComponent<DisableIt>();
}

void zones(Engine& e, GameObject& level, const LevelData& data, const LevelAssets& la,
           const MeshPtr& unitBox) {
  for (const content::FailZone& z : data.failZones) {
    const bool water = z.kind == content::FailKind::Water;
    GameObject& o = child(e, level, water ? "WaterFail" : "DropFail");
    o.setTag("LFTrigger");
    o.addComponent<LevelFailReason>().reason = water ? "INTO THE WATER" : "OFF THE EDGE";
    placeAt(o, z.box);
    trigger(o, z.box.size);
  }
  if (la.failZones) drawStatic(child(e, level, "FailZoneSurfaces"), la.failZones);

  for (const content::SpeedZone& z : data.speedZones) {
    GameObject& o = child(e, level, "TruckSpeedTrigger");
    placeAt(o, z.box);
    trigger(o, z.box.size);
    hiddenVolume(e, o, z.box.size, unitBox);
    auto& s = o.addComponent<TruckSpeedTrigger>();
    s.isSpeedIncreaseTrigger = z.isSpeedIncreaseTrigger;
    s.speedVal = z.speedVal;
  }

  for (std::size_t i = 0; i < data.waterfalls.size(); ++i) {
    const content::Waterfall& w = data.waterfalls[i];
    GameObject& enter = child(e, level, "WaterfallEnterTrigger");
    placeAt(enter, w.enter);
    trigger(enter, w.enter.size);
    hiddenVolume(e, enter, w.enter.size, unitBox);
    GameObject& exit = child(e, level, "WaterfallExitTrigger");
    placeAt(exit, w.exit);
    trigger(exit, w.exit.size);
    hiddenVolume(e, exit, w.exit.size, unitBox);

    GameObject& prop = child(e, level, "Waterfall");
    prop.transform().setPositionAndRotation(w.prop.position, w.prop.rotation);
    if (i < la.waterfalls.size()) drawStatic(prop, la.waterfalls[i]);
    // Spray where the sheet meets the pool, in front of the rock face.
    GameObject& spray = child(e, prop, "Spray", {0, 0.5f, 1.5f});
    auto& p = spray.addComponent<engine::ParticleEmitter>();
    p.kind = engine::ParticleEmitter::Kind::Spray;
    p.rate = 60;
    p.lifetime = 1.5f;
    p.area = {5, 0.5f, 1.5f};
    p.velocity = {0, 2.5f, 1};
    p.velocityJitter = {1, 1, 1};
    p.gravity = 3;
    p.size = 0.35f;
    p.color = Color{0.92f, 0.96f, 1, 0.6f};
  }
}

// One static body for all the rocks: the ray probes under the wheels and falling cargo meet the
// rocks' own shape, and the physics has one body instead of hundreds.
void sideRocks(Engine& e, GameObject& level, const LevelAssets& la) {
  if (la.sideRocks.empty()) return;
  GameObject& rocks = child(e, level, "SideRocks");
  rocks.setTag("SideRocks");
  drawStatic(rocks, la.sideRocksMesh);
  auto& c = rocks.addComponent<engine::MeshCollider>();
  c.mesh = la.sideRocksMesh;
  c.friction = kGroundFriction;
  c.layer = kSideRocksLayer;
}

// Walls, rocks and trunks stop a truck: one static box or upright capsule per solid prop, from
// the prop's size data rather than its mesh, so a new look of a prop keeps its collider honest.
// Those near the truck are in the physics world (NearbyColliders); all are built at load.
void sceneryColliders(Engine& e, GameObject& env, const LevelAssets& la) {
  if (la.sceneryColliders.empty()) return;
  GameObject& solids = child(e, env, "SceneryColliders");
  solids.addComponent<NearbyColliders>();
  for (const content::SceneryCollider& s : la.sceneryColliders) {
    GameObject& o = child(e, solids, "Solid");
    o.transform().setPositionAndRotation(s.center, Quat::euler(0, s.yawDeg, 0));
    engine::Collider* c = nullptr;
    if (s.shape == content::SolidShape::Box) {
      auto& box = o.addComponent<engine::BoxCollider>();
      box.size = s.size;
      c = &box;
    } else {
      auto& capsule = o.addComponent<engine::CapsuleCollider>();
      capsule.radius = s.size.x;
      capsule.height = s.size.y + 2 * s.size.x;  // tip to tip: the straight part spans the height
      c = &capsule;
    }
    c->friction = kGroundFriction;
  }
}

// Walls just inside the ground's edge, past the fog: a truck that got that far stops there
// instead of falling off the world.
void worldEdge(Engine& e, GameObject& level, const LevelAssets& la) {
  if (!la.groundCollision || la.groundCollision->positions.empty()) return;
  Vec3 lo = la.groundCollision->positions.front(), hi = lo;
  for (const Vec3& p : la.groundCollision->positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  constexpr float kThick = 10, kHigh = 60, kInside = 20;
  const Vec3 mid = (lo + hi) * 0.5f, span = hi - lo;
  const float y = lo.y + kHigh * 0.5f - 5;
  GameObject& edge = child(e, level, "WorldEdge");
  const struct {
    Vec3 center, size;
  } walls[] = {
      {{lo.x + kInside, y, mid.z}, {kThick, kHigh, span.z}},
      {{hi.x - kInside, y, mid.z}, {kThick, kHigh, span.z}},
      {{mid.x, y, lo.z + kInside}, {span.x, kHigh, kThick}},
      {{mid.x, y, hi.z - kInside}, {span.x, kHigh, kThick}},
  };
  for (const auto& w : walls)
    child(e, edge, "Wall", w.center).addComponent<engine::BoxCollider>().size = w.size;
}

// The level's environment: its scenery and the theme's ambient sound, copied in at level start.
GameObject& environmentTemplate(Engine& e, const content::ThemeLook& theme, const LevelData& data,
                                const LevelAssets& la) {
  GameObject& env = e.createTemplate("Environment" + std::to_string(data.theme) + "_" +
                                     std::to_string(data.number));
  auto& ambient = env.addComponent<engine::AudioSource>();
  ambient.clip = theme.ambientClip;
  ambient.loop = true;
  ambient.playOnAwake = true;
  ambient.volume = kAmbientVolume;
  if (la.scenery) drawStatic(child(e, env, "Scenery"), la.scenery);
  sceneryColliders(e, env, la);
  return env;
}

// The level's driving line from the spawn on. The truck rolls into the finish slowly: reaching it
// freezes the truck on the spot, and cargo that arrives fast flies over the cab.
std::vector<vehicle::DrivingLinePoint> autopilotLine(const LevelData& data, const LevelAssets& la) {
  const float finishEntry = data.finishDistance - 0.5f * data.finish.size.z;
  std::vector<vehicle::DrivingLinePoint> line;
  for (const content::DrivingPoint& p : la.drivingLine) {
    if (p.distance < data.spawnDistance) continue;
    const float toFinish = std::max(0.0f, finishEntry - p.distance);
    const float speed =
        std::min(p.speed, std::sqrt(kFinishSpeed * kFinishSpeed + 2 * kFinishBraking * toFinish));
    line.push_back({p.position, speed * 3.6f});
  }
  return line;
}

// The road as the HUD reads it: the centre line (the driving line moved back across from the
// truck's lane), its width, and where the truck starts and the finish lies along it.
void levelRoad(GameObject& level, const LevelData& data, const LevelAssets& la) {
  auto& road = level.addComponent<LevelRoad>();
  road.width = data.roadWidth;
  road.lane = data.driveLane;
  road.startDistance = data.spawnDistance;
  road.finishDistance = data.finishDistance;
  road.centre.reserve(la.drivingLine.size());
  for (const content::DrivingPoint& p : la.drivingLine) {
    // The lane lies driveLane to the right of the centre, across the road's direction.
    const engine::Vec3 right = engine::normalize(engine::Vec3{p.direction.z, 0, -p.direction.x});
    road.centre.push_back({p.position - right * data.driveLane, p.direction, p.distance});
  }
}

}  // namespace

GameObject& levelObject(Engine& e, const InGameAssets& a, const LevelData& data,
                        const LevelAssets& la, const std::vector<Ref<GameObject>>& traffic_) {
  const content::ThemeLook& theme = *a.content.theme(data.theme);
  GameObject& level =
      e.createObject("Theme" + std::to_string(data.theme) + "_Level" + std::to_string(data.number));
  level.setActive(false);

  auto& d = level.addComponent<LevelDetails>();
  d.levelTheme = environmentTemplate(e, theme, data, la);
  d.theme_SkyColor = theme.theme_SkyColor;
  d.theme_skybox = theme.skybox;
  d.isSnowTheme = data.isSnowTheme;
  d.offroadHillMountain = data.offroadHillMountain;
  d.isOffroadLevel = data.isOffroadLevel;
  d.levelTime = data.levelTime;
  d.levelReward = data.levelReward;
  d.star1_Time = data.star1_Time;
  d.star2_Time = data.star2_Time;
  GameObject& spawn = child(e, level, "PlayerSpawnPos");
  spawn.transform().setPositionAndRotation(data.playerSpawnPos.position,
                                           data.playerSpawnPos.rotation);
  d.playerSpawnPos = spawn;

  // The road counts as ground for cargo too: an item lying on the road has left the truck.
  groundSurface(e, level, "Road", la.road, la.roadCollision);
  groundSurface(e, level, "Ground", la.ground, la.groundCollision);
  sideRocks(e, level, la);
  finish(e, level, data, la);
  zones(e, level, data, la, a.zoneVolume);
  traffic(e, level, data, la, traffic_);

  level.addComponent<AutopilotLine>().points = autopilotLine(data, la);
  levelRoad(level, data, la);
  worldEdge(e, level, la);
  return level;
}

}  // namespace scenes
