#include "game/scenes/vehicle_templates.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/game_car_controller.h"
#include "game/level/player_trigger_events.h"
#include "game/level/scene_behaviours.h"
#include "game/level/truck_recovery.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/ingame_parts.h"
#include "game/scenes/ingame_scene.h"
#include "game/traffic/ai_car_starting_waypoint.h"
#include "game/traffic/game_ai_car_controller.h"
#include "game/traffic/sphere_radius.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/player_input.h"

namespace scenes {

namespace {

using content::OrientedBox;
using engine::Engine;
using engine::GameObject;
using engine::MeshPtr;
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
constexpr float kCargoLift = 0.02f;     // cargo starts just clear of the bed floor

constexpr float kWaterfallVolume = 0.8f;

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
    // Named and drawn in the HUD by its kind: Box0 with the "box" icon, Barrel1, Crate2.
    const std::string icon(content::cargoKindName(item.kind));
    std::string name = icon;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    GameObject& o =
        child(e, s, name + std::to_string(i), bedOrigin + item.position + Vec3{0, kCargoLift, 0});
    draw(o, i < meshes.size() ? meshes[i] : nullptr);
    auto& rb = o.addComponent<engine::RigidBody>();
    rb.mass = item.mass;
    rb.angularDrag = 0.1f;
    // A barrel stands on its end; a box that stands on it rides as steadily.
    auto& c = o.addComponent<engine::BoxCollider>();
    c.size = item.size;
    c.center = {0, item.size.y * 0.5f, 0};
    c.friction = kCargoFriction;
    o.addComponent<Goods>().icon = icon;
  }
  return s;
}

}  // namespace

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
  truck.addComponent<vehicle::PlayerDriver>();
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

}  // namespace scenes
