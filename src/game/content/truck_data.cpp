/*
 * Reads the truck and traffic car sheets and derives the garage ratings of each truck. The rule
 * tables bound each field by itself; for trucks, a step run on each record then computes the stats
 * with garageStats and checks how fields relate with checkTruckShape. Traffic cars have no such
 * relations to check, so their step accepts each record.
 */
#include "game/content/truck_data.h"

#include <algorithm>

namespace content {

using engine::Vec3;

namespace {

constexpr FloatRange kWheelRadius{0.2f, 1.5f};
// Engine and brake torques a designer would give a road vehicle, N*m.
constexpr FloatRange kTorque{100.0f, 50000.0f};
// Ranges are given as width, height, length, the x, y, z order that checkTruckShape relies on.
constexpr Vec3Range kBodySize = sizeRange({1.0f, 4.0f}, {1.0f, 6.0f}, {2.0f, 20.0f});
constexpr Vec3Range kBedSize = sizeRange({0.5f, 4.0f}, {0.05f, 3.0f}, {0.5f, 14.0f});
constexpr Vec3Range kCarSize = sizeRange({1.0f, 3.5f}, {0.8f, 4.5f}, {2.0f, 15.0f});

// Built once on the first call. Limits here concern one value at a time; a rule that compares two
// fields belongs in checkTruckShape.
const std::vector<FieldRule<TruckSheet>>& truckRules() {
  using T = TruckSheet;
  static const std::vector<FieldRule<T>> rules = {
      intField<T>("price", &T::price, 0, 100000000),
      floatField<T>("mass", &T::mass, {500.0f, 60000.0f}),
      floatField<T>("maxEngineTorque", &T::maxEngineTorque, kTorque),
      floatField<T>("brakeTorque", &T::brakeTorque, kTorque),
      floatField<T>("grip", &T::grip, {0.2f, 4.0f}),
      floatField<T>("steerAngle", &T::steerAngle, {5.0f, 60.0f}),
      floatField<T>("topSpeed", &T::topSpeed, {10.0f, 400.0f}),
      choiceField<T, DriveType>("drive", &T::drive, {"front", "rear", "all", "biased"}),
      intField<T>("axles", &T::axles, 2, 3),
      floatField<T>("wheelRadius", &T::wheelRadius, kWheelRadius),
      vec3Field<T>("bodySize", &T::bodySize, kBodySize),
      colorField<T>("bodyColor", &T::bodyColor),
      colorField<T>("trimColor", &T::trimColor),
      vec3Field<T>("bedSize", &T::bedSize, kBedSize),
      choiceField<T, CabStyle>("cab", &T::cab, {"cabover", "bonneted"}, false),
      choiceField<T, BedStyle>("bed", &T::bed, {"dropside", "stake", "box", "tipper", "flatbed"},
                               false),
      choiceField<T, RoofStyle>("roof", &T::roof, {"none", "visor", "lightbar", "deflector"},
                                false),
      intField<T>("exhausts", &T::exhausts, 0, 2, false),
      boolField<T>("bullBar", &T::bullBar, false),
  };
  return rules;
}

const std::vector<FieldRule<TrafficCarSheet>>& carRules() {
  using C = TrafficCarSheet;
  static const std::vector<FieldRule<C>> rules = {
      choiceField<C, CarStyle>("style", &C::style, {"sedan", "hatchback", "van", "pickup"}),
      vec3Field<C>("size", &C::size, kCarSize),
      colorField<C>("color", &C::color),
      floatField<C>("mass", &C::mass, {200.0f, 40000.0f}),
      floatField<C>("maxEngineTorque", &C::maxEngineTorque, kTorque),
      floatField<C>("topSpeed", &C::topSpeed, {10.0f, 400.0f}),
      floatField<C>("wheelRadius", &C::wheelRadius, kWheelRadius),
  };
  return rules;
}

// Keeps a rating between 0.05 and 1, so even the weakest truck shows a sliver of bar and the
// strongest does not overrun it.
float bar(float v) {
  return std::clamp(v, 0.05f, 1.0f);
}

// The cab takes the front of the body; the bed has to fit behind it and between the sides.
bool checkTruckShape(DataReader& r, int line, const TruckSheet& t) {
  if (t.index == 0 && t.price != 0) {
    return r.fail(line, "truck 0 is owned from the start; its price must be 0");
  }
  // A body 2.5 wide and 8 long takes a bed up to 2.5 wide and 5.6 long, leaving the front 30% for
  // the cab. Bed height is not compared with the body.
  if (t.bedSize.x > t.bodySize.x || t.bedSize.z > t.bodySize.z * 0.7f) {
    return r.fail(line, "truck " + std::to_string(t.index) +
                            ": bedSize does not fit the body (at most body width and 70% of "
                            "its length)");
  }
  // The wheel diameter may reach 60% of the body height: a body 2.5 high allows a radius of up to
  // 0.75.
  if (t.wheelRadius * 2 > t.bodySize.y * 0.6f) {
    return r.fail(line, "truck " + std::to_string(t.index) + ": wheels taller than the body");
  }
  return true;
}

}  // namespace

// Ratings are measured against fixed reference values, not against the other trucks, so changing
// one sheet leaves the rest of the garage alone.
GarageStats garageStats(const TruckSheet& t) {
  GarageStats s;
  // A top speed of 80 fills half the bar; 160 and above fill it.
  s.speed = bar(t.topSpeed / 160.0f);
  // Torque per unit of mass, with 1 as a full bar: 3000 over 6000 gives 0.5. The floor on mass
  // prevents division by zero for a sheet that has not been filled in.
  s.acceleration = bar(t.maxEngineTorque / std::max(t.mass, 1.0f) / 1.0f);
  float heavy = std::max(0.0f, t.mass - 3000.0f) / 1000.0f;
  // Grip 1.6 and steering angle 40 together make a full bar, weighted 60 to 40. Each 1000 of mass
  // above 3000 takes off 0.05, so the same truck at 5000 scores 0.9.
  s.handling = bar(0.6f * t.grip / 1.6f + 0.4f * t.steerAngle / 40.0f - 0.05f * heavy);
  return s;
}

// The stats are worked out here from the fields just read and have no key in truckRules, so they
// cannot be set from the file.
Result<std::vector<TruckSheet>> parseTrucks(std::string_view text, const std::string& fileName) {
  return parseFieldRecords<TruckSheet>(text, fileName, {"truck", 0, kTruckCount, kTruckCount, true},
                                       truckRules(),
                                       [](DataReader& r, const Record& rec, TruckSheet& t) {
                                         t.stats = garageStats(t);
                                         return checkTruckShape(r, rec.header.line, t);
                                       });
}

Result<std::vector<TruckSheet>> loadTrucks(const std::string& path) {
  return loadWith(path, parseTrucks);
}

// Unlike the trucks, whose number is fixed by kTruckCount, the cars may number from 1 to 16.
Result<std::vector<TrafficCarSheet>> parseTrafficCars(std::string_view text,
                                                      const std::string& fileName) {
  return parseFieldRecords<TrafficCarSheet>(
      text, fileName, {"car", 0, 1, 16, true}, carRules(),
      [](DataReader&, const Record&, TrafficCarSheet&) { return true; });
}

Result<std::vector<TrafficCarSheet>> loadTrafficCars(const std::string& path) {
  return loadWith(path, parseTrafficCars);
}

}  // namespace content
