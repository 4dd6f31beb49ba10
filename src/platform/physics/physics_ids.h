// The value ids of the physics layer and its layer constants.
//
// An id names a slot by index and generation; the generation goes up whenever the slot is
// freed, so an id kept past its object's life reads as stale instead of reaching freed memory.
// Generation 0 never names anything: a default id is empty. Ids travel as one 64-bit value
// (generation in the high half) where a plain number has to carry them (a body's `user` value,
// a component's handle).
#pragma once

#include <cstdint>

namespace engine {

template <class Tag>
struct Id {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const Id&) const = default;

  uint64_t packed() const { return (uint64_t{generation} << 32) | index; }
  static Id unpack(uint64_t v) {
    return {static_cast<uint32_t>(v & 0xffffffffu), static_cast<uint32_t>(v >> 32)};
  }
};

using BodyId = Id<struct BodyTag>;        // a body of a PhysicsWorld
using VehicleId = Id<struct VehicleTag>;  // a vehicle of a VehiclePhysics
using EntryId = Id<struct EntryTag>;      // an entry of the PhysicsSystem's component table

// Layers 0..31. Colliders start on kDefaultLayer; ray casts with the default mask look through
// kIgnoreRaycastLayer. The bodies of vehicles (the player's truck, traffic) sit on kVehicleLayer,
// so a ray that looks for traffic (an AI's obstacle ray) need not search the road and the ground.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kVehicleLayer = 3;
inline constexpr uint32_t layerBit(int layer) {
  return 1u << static_cast<uint32_t>(layer);
}
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultRaycastMask = ~layerBit(kIgnoreRaycastLayer);
inline constexpr uint32_t kVehicleRaycastMask = layerBit(kVehicleLayer);

}  // namespace engine
