// The driver's gauges on the play-area HUD: the truck's speed, how far along the route it is,
// and an arrow that shows the way when the truck faces against the road or has left it (the
// cargo on board is a CargoRow beside them).
//
// Reads the running level through GameController::instance (the truck, its car controller, the
// level's LevelRoad); it writes only its own widgets, and the steering the on-screen wheel
// shows (DrivingControls::shownSteer).
#pragma once

#include <cstddef>
#include <vector>

#include "game/level/level_road.h"
#include "game/ui/palette.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

// When the driver is shown the way. A state only comes once its condition has held for a
// moment, and goes only once the truck is clearly back (inside the road by a margin, heading
// well along it) for a moment, so driving along a kerb or swinging round does not make it
// flicker.
class EnableGoodsInTruck;

class WayWarning {
 public:
  enum class State { None, WrongWay, OffRoad };

  float offRoadMargin = 1.0f;     // m past the kerb (the truck's centre) that counts as off
  float backOnRoadMargin = 0.5f;  // m inside the kerb that counts as back on
  float wrongWayCos = -0.5f;      // heading more than 120 degrees off the road's direction
  float rightWayCos = 0.26f;      // back within 75 degrees
  float showAfter = 0.6f;         // s a condition holds before it shows
  float hideAfter = 0.4f;         // s the truck is clearly fine before the warning goes

  // One frame: where the truck is on the road, its heading (horizontal), and the frame's time.
  State update(const LevelRoad::Where& where, float roadWidth, engine::Vec3 heading, float dt);
  State state() const { return state_; }

 private:
  State state_ = State::None;
  State pending_ = State::None;  // what the conditions call for, while it is timed
  float held_ = 0;
};

class DriverHud : public engine::Behaviour {
  ENGINE_COMPONENT(DriverHud)
 public:
  engine::Ref<engine::Text> speedText;         // km/h, whole
  engine::Ref<engine::Image> progressFill;     // horizontal fill: the share of the route driven
  engine::Ref<engine::Text> progressText;      // what is left to the finish ("850 m", "1.2 km")
  engine::Ref<engine::GameObject> wayWarning;  // the arrow and its words, hidden until needed
  engine::Ref<engine::GameObject> wayArrow;    // points up when the way is straight ahead
  engine::Ref<engine::Text> wayText;
  // A warning that stands where the arrow's words do (the out-of-bounds count-down): while it
  // shows, the arrow shows without its words.
  engine::Ref<engine::GameObject> wordsGiveWayTo;
  ENGINE_REFS(speedText, progressFill, progressText, wayWarning, wayArrow, wayText, wordsGiveWayTo)

  float aimAhead = 20;  // m along the road the arrow points at

  WayWarning warning;

  // Remaining distance as the HUD writes it: metres under a kilometre, else tenths of one.
  static std::string FormatDistance(float metres);

 protected:
  void update() override;

 private:
  void showSpeed();
  void showRoad(float dt);

  int shownSpeed_ = -1;
  int shownRemaining_ = -1;
  WayWarning::State shownState_ = WayWarning::State::None;  // the words on the arrow
  std::size_t roadHint_ = LevelRoad::kNoHint;
};

// The cargo on board as a row of icons, one per item in load order, centred in the row; an item
// that fell gets a red cross and its icon blinks for a moment, then stays dimmed. Slots beyond
// the load stay hidden. Reads EnableGoodsInTruck::instance.
class CargoRow : public engine::Behaviour {
  ENGINE_COMPONENT(CargoRow)
 public:
  // Icons, each with a child "Lost" (hidden) shown once its item fell.
  std::vector<engine::Ref<engine::Image>> slots;
  ENGINE_REFS(slots)
  float pitch = 40;        // canvas units from one icon's centre to the next
  float flashSeconds = 2;  // a lost item's icon blinks this long
  engine::Color cargoColor = palette::kCargo;
  engine::Color lostColor = palette::kCargoLost;
  engine::Color flashColor = palette::kCargoFlash;

  // Items the row shows.
  std::size_t shownItems() const { return shown_; }

 protected:
  void update() override;

 private:
  void layOut(const EnableGoodsInTruck& cargo, std::size_t items);

  std::size_t shown_ = 0;
  std::vector<float> flashLeft_;  // per item: s of blinking left
  std::vector<char> lost_;
};
