// The autopilot: drives the CarController on its object along a driving line.
//
//   auto& pilot = truck.addComponent<vehicle::Autopilot>();
//   pilot.setLine({{{0, 0, 0}, 60}, {{0, 0, 80}, 60}, {{30, 0, 140}, 35}, ...});
//   ... pilot.progress() / pilot.finished()
//
// A line is a list of world points with a recommended speed at each (km/h). Every physics step
// the autopilot finds where the vehicle is along the line, steers by pure pursuit toward the
// point `lookAhead` metres further on (the look-ahead grows with speed, so it is calm at speed
// and tight in slow corners), and holds the speed that the line allows: the recommended speeds,
// capped in curves by `maxLateralAccel`, and approached early enough to brake at
// `brakingDecel` before a slower stretch. At the end of an open line it stops and holds.
//
// While enabled it owns the car's input (inputSource External); disabling it hands the input
// back to the player and lets go of the pedals.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/cached_component.h"
#include "platform/core/component.h"

namespace vehicle {

class CarController;

struct DrivingLinePoint {
  engine::Vec3 position;
  float speedKmh = 60;
};

class Autopilot : public engine::Behaviour {
  ENGINE_COMPONENT(Autopilot)
 public:
  float lookAheadMin = 7;         // m at a standstill
  float lookAheadSeconds = 0.8f;  // plus this many seconds of travel
  float lookAheadMax = 35;        // m
  float maxLateralAccel = 3.2f;   // m/s^2 in curves
  float brakingDecel = 3;         // m/s^2 planned ahead of slower stretches

  // Replaces the line; `loop` joins its end to its start. Points closer than 0.1 m to the one
  // before are dropped. The vehicle joins the line wherever it is nearest.
  void setLine(std::vector<DrivingLinePoint> points, bool loop = false);
  std::size_t pointCount() const { return points_.size(); }

  // Progress along the line (metres, and 0..1 of its length; a loop counts laps past 1).
  float distanceAlong() const { return along_; }
  float length() const { return total_; }
  float progress() const;
  // The end of an open line is reached (within a couple of metres).
  bool finished() const;
  // How far the vehicle is from the line (m, flat), and the speed it is aiming for now.
  float crossTrackError() const { return offLine_; }
  float targetSpeedKmh() const { return targetKmh_; }

 protected:
  void onEnabled() override;
  void onDisabled() override;
  void fixedUpdate() override;
  // The vehicle it drives, looked up once (it is asked every step).
  CarController* car() const;

 private:
  struct Point {
    engine::Vec3 position;
    float speed;  // m/s, after the curve cap
    float s;      // distance from the start
  };
  std::size_t segmentCount() const;
  engine::Vec3 pointAt(float s) const;
  float speedAt(float s) const;
  void locate(engine::Vec3 position);
  void drive(CarController& car);

  std::vector<Point> points_;
  bool loop_ = false;
  float total_ = 0;
  std::size_t segment_ = 0;  // the segment the vehicle was last found on
  int lap_ = 0;
  bool located_ = false;
  float along_ = 0;
  float offLine_ = 0;
  float targetKmh_ = 0;
  engine::CachedComponent<CarController> car_;
};

}  // namespace vehicle
