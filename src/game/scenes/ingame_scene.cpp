#include "game/scenes/ingame_scene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/fail_reason.h"
#include "game/level/finish_point.h"
#include "game/level/game_car_controller.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_details.h"
#include "game/level/level_road.h"
#include "game/level/nearby_colliders.h"
#include "game/level/player_trigger_events.h"
#include "game/level/scene_behaviours.h"
#include "game/level/truck_recovery.h"
#include "game/level/truck_speed_trigger.h"
#include "game/progress/static_variables.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/ingame_ui.h"
#include "game/traffic/ai_car_starting_waypoint.h"
#include "game/traffic/game_ai_car_controller.h"
#include "game/traffic/spawn_traffic.h"
#include "game/traffic/sphere_radius.h"
#include "game/ui/small_behaviours.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/vehicle/ai_car_controller.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/waypoints.h"

namespace scenes {

namespace {

using content::LevelData;
using content::OrientedBox;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::MeshPtr;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

// The vehicle package's controllers with the game's hooks: the rock check on the player's truck
// (only the player's truck can fail the level over rocks, so traffic casts no rock rays), the
// spawner's start waypoint and drive gate on the traffic's AI.
using TruckController = GameCarController;
using TrafficController = vehicle::CarController;
using TrafficAi = GameAiCarController;

// Suspension shared by every vehicle: per-kilogram springs, so every truck sits alike.
constexpr float kSuspensionTravel = 0.3f;
constexpr float kSuspensionStiffness = 30;
constexpr float kSuspensionDamping = 4;
constexpr float kGravity = 9.81f;

constexpr float kBodyFriction = 0.8f;   // bed floor and walls: cargo grips the bed
constexpr float kCargoFriction = 0.7f;  // with the bed: slides past about 0.55 g
constexpr float kGroundFriction = 0.9f;
constexpr float kCargoLift = 0.02f;  // cargo starts just clear of the bed floor

// Traffic: what the AI aims for on each waypoint of a route.
constexpr float kTrafficLateralAccel = 2.8f;  // m/s^2 through curves
constexpr float kOneWayTopKmh = 90;           // a little faster than the trucks
constexpr float kTwoWayTopKmh = 70;
constexpr float kTrafficMinKmh = 25;

// The autopilot's arrival at the finish (m/s, and the braking planned before it, m/s^2).
constexpr float kFinishSpeed = 5;
constexpr float kFinishBraking = 1.5f;

// Environment.
constexpr float kAmbientVolume = 0.6f;
constexpr float kWaterfallVolume = 0.8f;

GameObject& child(Engine& e, GameObject& parent, std::string name, Vec3 localPosition = {}) {
  GameObject& o = e.createObject(std::move(name), &parent);
  o.transform().setLocalPosition(localPosition);
  return o;
}

void placeAt(GameObject& o, const OrientedBox& box) {
  o.transform().setPositionAndRotation(box.center, box.rotation());
}

engine::MeshRenderer& drawStatic(GameObject& o, MeshPtr mesh) {
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.isStatic = true;
  return r;
}

engine::MeshRenderer& draw(GameObject& o, MeshPtr mesh) {
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  return r;
}

engine::BoxCollider& trigger(GameObject& o, Vec3 size, int layer = engine::kDefaultLayer) {
  auto& c = o.addComponent<engine::BoxCollider>();
  c.size = size;
  c.isTrigger = true;
  c.layer = layer;
  return c;
}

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

// --- Vehicles ---------------------------------------------------------------------------------

// Body boxes on children of the vehicle's top object, which carries the rigid body.
void addSolids(Engine& e, GameObject& vehicleObj, const std::vector<OrientedBox>& solids,
               float friction) {
  int i = 0;
  for (const OrientedBox& box : solids) {
    GameObject& part = child(e, vehicleObj, "Body" + std::to_string(i++), box.center);
    auto& c = part.addComponent<engine::BoxCollider>();
    c.size = box.size;
    c.friction = friction;
    c.layer = engine::kVehicleLayer;
  }
}

// Wheel objects in the model's order (front axle first, left before right), each hanging where
// the unloaded spring holds it so that the loaded wheel rests on the model's ground line.
void addWheels(Engine& e, GameObject& vehicleObj, const VehicleAssets& v, float grip,
               vehicle::CarController& car) {
  const auto& mounts = v.model.wheels;
  const float sag = kGravity / (kSuspensionStiffness *
                                static_cast<float>(std::max<std::size_t>(1, mounts.size())));
  int i = 0;
  for (const content::WheelMount& m : mounts) {
    std::string name = std::string("Wheel") + (m.front ? "Front" : "Rear") + (m.left ? "L" : "R") +
                       std::to_string(i++ / 2);
    GameObject& w = child(e, vehicleObj, name, m.center + Vec3{0, sag, 0});
    auto& wheel = w.addComponent<vehicle::Wheel>();
    wheel.radius = m.center.y;
    wheel.suspensionDistance = kSuspensionTravel;
    wheel.suspensionStiffness = kSuspensionStiffness;
    wheel.suspensionDamping = kSuspensionDamping;
    wheel.grip = grip;
    wheel.rollInfluence = 0.05f;
    wheel.steers = m.front;
    wheel.front = m.front;
    GameObject& visual = child(e, w, "WheelMesh");
    draw(visual, v.wheel);
    wheel.visual = visual;
    car.wheels.emplace_back(&wheel);
  }
}

GameObject& cargoSet(Engine& e, GameObject& truck, const content::CargoSet& set,
                     const std::vector<MeshPtr>& meshes, Vec3 bedOrigin) {
  GameObject& s = child(e, truck, "CargoSet" + std::to_string(set.index));
  s.setActive(false);
  for (std::size_t i = 0; i < set.items.size(); ++i) {
    const content::CargoItem& item = set.items[i];
    const char* kind = item.kind == content::CargoKind::Box      ? "Box"
                       : item.kind == content::CargoKind::Barrel ? "Barrel"
                                                                 : "Crate";
    GameObject& o =
        child(e, s, kind + std::to_string(i), bedOrigin + item.position + Vec3{0, kCargoLift, 0});
    draw(o, i < meshes.size() ? meshes[i] : nullptr);
    auto& rb = o.addComponent<engine::RigidBody>();
    rb.mass = item.mass;
    rb.angularDrag = 0.1f;
    // A barrel stands on its end; a box that stands on it rides as steadily.
    auto& c = o.addComponent<engine::BoxCollider>();
    c.size = item.size;
    c.center = {0, item.size.y * 0.5f, 0};
    c.friction = kCargoFriction;
    o.addComponent<Goods>();
  }
  return s;
}

GameObject& truckTemplate(Engine& e, const InGameAssets& a, std::size_t index) {
  const content::TruckSheet& sheet = a.content.trucks[index];
  const VehicleAssets& v = a.trucks[index];
  GameObject& truck = e.createTemplate("Truck" + std::to_string(sheet.index));
  truck.setTag("Player");
  draw(truck, v.body);
  truck.addComponent<engine::BlobShadow>().radius =
      0.55f * std::max(sheet.bodySize.x, sheet.bodySize.z);

  auto& rb = truck.addComponent<engine::RigidBody>();
  rb.mass = sheet.mass;
  rb.angularDrag = 0.1f;
  // Engine, axles and chassis sit low: the centre of mass is a little above the axles.
  rb.centerOfMass = Vec3{0, sheet.wheelRadius + 0.25f, 0};
  addSolids(e, truck, v.model.solids, kBodyFriction);

  auto& car = truck.addComponent<TruckController>();
  addWheels(e, truck, v, sheet.grip, car);
  car.settings.driveType = sheet.drive;
  car.settings.maxEngineTorque = sheet.maxEngineTorque;
  car.settings.maxBrakeTorque = sheet.brakeTorque * static_cast<float>(car.wheels.size());
  car.settings.maxSteerAngle = sheet.steerAngle;
  car.settings.topSpeedKmh = sheet.topSpeed;

  auto& goods = truck.addComponent<EnableGoodsInTruck>();
  for (std::size_t s = 0; s < a.content.cargoSets.size(); ++s)
    goods.allGoods.emplace_back(&cargoSet(e, truck, a.content.cargoSets[s],
                                          s < a.cargo.size() ? a.cargo[s] : std::vector<MeshPtr>{},
                                          v.model.bedOrigin));

  auto& triggers = truck.addComponent<PlayerTriggerEvents>();
  // Fallen through the ground or off its edge: below the lowest ground there is.
  truck.addComponent<TruckRecovery>().worldFloor = content::kGroundHeight - 3;
  GameObject& sphere = child(e, truck, "ProximitySphere");
  sphere.setActive(false);
  auto& sc = sphere.addComponent<engine::SphereCollider>();
  sc.radius = kProximitySphereRadius;
  sc.isTrigger = true;
  sc.layer = kProximityLayer;
  sphere.addComponent<SphereRadius>().follow = truck;
  triggers.sphere = sphere;

  GameObject& water = child(e, truck, "WaterfallSound");
  water.setActive(false);
  auto& sound = water.addComponent<engine::AudioSource>();
  sound.clip = "waterfall";
  sound.loop = true;
  sound.playOnAwake = true;
  sound.volume = kWaterfallVolume;
  triggers.waterFallSound = water;

  GameObject& engineNote = child(e, truck, "EngineSound");
  auto& note = engineNote.addComponent<engine::AudioSource>();
  note.clip = "engine";
  note.loop = true;
  note.playOnAwake = true;
  note.volume = 0.35f;
  engineNote.addComponent<EngineSound>();
  return truck;
}

// The template shape the spawner and the proximity sphere rely on: the AI parent (tag
// "AI_Vehicle", the sensing box) over the AI car (child 0: body, wheels, controllers), which
// carries the "Ai_VehicleChildTrigger" trigger.
GameObject& trafficTemplate(Engine& e, const InGameAssets& a, std::size_t index) {
  const content::TrafficCarSheet& sheet = a.content.trafficCars[index];
  const VehicleAssets& v = a.trafficCars[index];
  const OrientedBox& box = v.model.collider;

  GameObject& parent = e.createTemplate("AI_" + sheet.name);
  parent.setTag("AI_Vehicle");
  trigger(parent, box.size, kTrafficSenseLayer).center = box.center;

  GameObject& car = child(e, parent, "AiCar");
  // First on the car, so the proximity sphere's look at the drive gate is one step. A placed car
  // waits where the spawner put it until the sphere reaches it: traffic is met along the whole
  // drive instead of having run off (or come to sleep out of sight) before the truck sets out.
  car.addComponent<AiCarStartingWaypoint>().moveAiNow = false;
  draw(car, v.body);
  car.addComponent<engine::BlobShadow>().radius = 0.55f * std::max(sheet.size.x, sheet.size.z);
  auto& rb = car.addComponent<engine::RigidBody>();
  rb.mass = sheet.mass;
  rb.angularDrag = 0.1f;
  rb.centerOfMass = Vec3{0, sheet.wheelRadius + 0.15f, 0};
  auto& body = car.addComponent<engine::BoxCollider>();
  body.size = box.size;
  body.center = box.center;
  body.friction = kBodyFriction;
  body.layer = engine::kVehicleLayer;
  auto& controller = car.addComponent<TrafficController>();
  addWheels(e, car, v, 1.4f, controller);
  controller.settings.maxEngineTorque = sheet.maxEngineTorque;
  controller.settings.maxBrakeTorque = sheet.mass * 4.0f;
  controller.settings.topSpeedKmh = sheet.topSpeed;
  car.addComponent<TrafficAi>();

  GameObject& sense = child(e, car, "Trigger");
  sense.setTag("Ai_VehicleChildTrigger");
  trigger(sense, box.size * 0.9f, kTrafficSenseLayer).center = box.center;
  return parent;
}

// --- Levels -----------------------------------------------------------------------------------

// A waypoint's target speed: what its turn allows, within the route's limits.
std::vector<float> routeSpeeds(const std::vector<Vec3>& points, float topKmh) {
  std::vector<float> speeds(points.size(), topKmh);
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    Vec3 in = points[i] - points[i - 1], out = points[i + 1] - points[i];
    in.y = out.y = 0;
    float li = engine::length(in), lo = engine::length(out);
    if (li < 1e-3f || lo < 1e-3f) continue;
    float turn = std::acos(std::clamp(engine::dot(in, out) / (li * lo), -1.0f, 1.0f));
    float curvature = turn / (0.5f * (li + lo));
    if (curvature > 1e-5f)
      speeds[i] =
          std::clamp(std::sqrt(kTrafficLateralAccel / curvature) * 3.6f, kTrafficMinKmh, topKmh);
  }
  return speeds;
}

Ref<vehicle::WaypointContainer> route(Engine& e, GameObject& parent, const char* name,
                                      const std::vector<Vec3>& points, float topKmh) {
  GameObject& r = child(e, parent, name);
  auto& container = r.addComponent<vehicle::WaypointContainer>();
  std::vector<float> speeds = routeSpeeds(points, topKmh);
  for (std::size_t i = 0; i < points.size(); ++i) {
    GameObject& w = child(e, r, "Waypoint" + std::to_string(i));
    w.transform().setPosition(points[i]);
    w.addComponent<vehicle::Waypoint>().targetSpeed = speeds[i];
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

GameObject& cameraRig(Engine& e) {
  GameObject& rig = e.createObject("KavoCamera");
  rig.addComponent<vehicle::DrivingCamera>();
  rig.addComponent<ChaseTruck>();
  auto& cam = child(e, rig, "DrivingCamera").addComponent<engine::Camera>();
  cam.fieldOfView = 60;
  cam.farClipPlane = 1000;
  GameObject& snow = child(e, rig, "Snow", {0, 6, 14});
  snow.setActive(false);
  auto& p = snow.addComponent<engine::ParticleEmitter>();
  p.kind = engine::ParticleEmitter::Kind::Snow;
  p.rate = 300;
  p.lifetime = 4;
  p.area = {40, 2, 40};
  p.velocity = {0.5f, -2.5f, 0};
  p.velocityJitter = {0.6f, 0.4f, 0.6f};
  p.size = 0.08f;
  return rig;
}

}  // namespace

void setUpTrafficLayers(engine::PhysicsSystem& physics) {
  for (int layer = 0; layer < 32; ++layer) {
    physics.setLayerCollision(kTrafficSenseLayer, layer, layer == kProximityLayer);
    physics.setLayerCollision(kProximityLayer, layer, layer == kTrafficSenseLayer);
  }
}

void buildInGameScene(Engine& e, const InGameAssets& a, const InGameOptions& options) {
  if (engine::PhysicsSystem* physics = engine::physicsOf(e)) setUpTrafficLayers(*physics);
  // The themes' skies, for the sky material the level's bootstrap names.
  for (const content::ThemeLook& theme : a.content.themes)
    e.renderSettings().skyMaterials.push_back({theme.skybox, theme.skyTop, theme.skyHorizon});

  GameObject& controllerObj = e.createObject("GameController");
  auto& game = controllerObj.addComponent<GameController>();

  std::vector<Ref<GameObject>> trafficTemplates;
  for (std::size_t i = 0; i < a.content.trafficCars.size(); ++i)
    trafficTemplates.emplace_back(&trafficTemplate(e, a, i));
  for (std::size_t i = 0; i < a.content.trucks.size(); ++i)
    game.myVehicles.emplace_back(&truckTemplate(e, a, i));

  // Level n of a theme sits at n - 1; a level that did not load leaves an empty slot. Only the
  // level the game controller loads gets its geometry: the others stay inactive in this build
  // of the scene (another level is another build), there for what looks them up, without
  // meshes nobody draws or drives on.
  const int playedTheme = StaticVariables::currentThemeNumber;
  const int* playedNumber = StaticVariables::themeLevel(playedTheme);
  for (std::size_t t = 0; t < a.content.levels.size() && t < game.themeLevels.size(); ++t) {
    game.themeLevels[t].resize(content::kLevelsPerTheme);
    for (const LevelData& data : a.content.levels[t]) {
      const bool played = data.theme == playedTheme && playedNumber && data.number == *playedNumber;
      std::optional<LevelAssets> outline;
      if (!played) outline = a.levelOutline(data.theme, data.number);
      const LevelAssets* la = played    ? a.level(data.theme, data.number)
                              : outline ? &*outline
                                        : nullptr;
      if (!la || !a.content.theme(data.theme) || data.number < 1 ||
          data.number > content::kLevelsPerTheme)
        continue;
      game.themeLevels[t][static_cast<std::size_t>(data.number - 1)] =
          &levelObject(e, a, data, *la, trafficTemplates);
    }
  }

  GameObject& rig = cameraRig(e);
  buildIngameUi(e, &rig).devKeys = options.devKeys;

  if (options.autopilot) {
    auto& run = e.createObject("AutopilotRun").addComponent<AutopilotRun>();
    run.onResult = options.onResult;
    run.keyDriver = options.keyDriver;
  }
}

}  // namespace scenes
