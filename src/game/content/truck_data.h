// The five trucks of the garage and the traffic car templates, as plain data.
//
// Garage stat bars are not written in the file: they are derived from the physics values so the
// bars cannot drift from how the trucks drive (formulas in garageStats()).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/content/data_file.h"
#include "platform/core/math.h"
#include "platform/vehicle/drive_type.h"

namespace content {

inline constexpr int kTruckCount = 5;

using vehicle::DriveType;

struct GarageStats {
  float speed = 0;         // speedVal bar, 0..1
  float acceleration = 0;  // accelerationVal ("power") bar, 0..1
  float handling = 0;      // handlingVal bar, 0..1
};

// How a truck looks, apart from how it drives: the look is drawn inside the body and bed the
// physics uses (bodySize, bedSize, wheels) and changes none of them.
enum class CabStyle { CabOver, Bonneted };
enum class BedStyle { Dropside, Stake, Box, Tipper, Flatbed };
enum class RoofStyle { None, Visor, LightBar, Deflector };

struct TruckSheet {
  int index = 0;  // 0..4, as in the vehicle progress string
  std::string name;
  int price = 0;              // coins; truck 0 is free
  float mass = 0;             // kg, loaded chassis without cargo
  float maxEngineTorque = 0;  // N*m
  float brakeTorque = 0;      // N*m per wheel
  float grip = 1;             // tyre friction coefficient
  float steerAngle = 30;      // degrees at the front wheels
  float topSpeed = 0;         // km/h
  DriveType drive = DriveType::RearWheelDrive;
  int axles = 2;  // 2 or 3; wheels are listed front axle first, left before right
  float wheelRadius = 0.5f;
  engine::Vec3 bodySize;  // width, height (ground to cab roof), length
  engine::Color bodyColor, trimColor;
  engine::Vec3 bedSize;  // inner width, wall height, inner length of the cargo area
  // The look (optional in the file; a plain cab-over dropside when absent).
  CabStyle cab = CabStyle::CabOver;
  BedStyle bed = BedStyle::Dropside;
  RoofStyle roof = RoofStyle::None;
  int exhausts = 0;      // upright stacks behind the cab, 0..2
  bool bullBar = false;  // a bar guard in front of the bumper
  GarageStats stats;     // derived
};

enum class CarStyle { Sedan, Hatchback, Van, Pickup };

struct TrafficCarSheet {
  int index = 0;
  std::string name;
  CarStyle style = CarStyle::Sedan;
  engine::Vec3 size;  // width, height, length
  engine::Color color;
  float mass = 0;             // kg
  float maxEngineTorque = 0;  // N*m
  float topSpeed = 0;         // km/h
  float wheelRadius = 0.33f;
};

// Bars from the physics values, against fixed references so adding a truck never rescales the
// others: speed = topSpeed / 160 km/h; acceleration = (torque / mass) / 1.0 N*m per kg;
// handling = 0.6 * grip / 1.6 + 0.4 * steerAngle / 40 deg, less 0.05 per tonne over 3 t.
// Each is clamped to 0.05..1 so no bar reads as empty.
GarageStats garageStats(const TruckSheet& t);

Result<std::vector<TruckSheet>> parseTrucks(std::string_view text, const std::string& fileName);
Result<std::vector<TruckSheet>> loadTrucks(const std::string& path);

Result<std::vector<TrafficCarSheet>> parseTrafficCars(std::string_view text,
                                                      const std::string& fileName);
Result<std::vector<TrafficCarSheet>> loadTrafficCars(const std::string& path);

}  // namespace content
