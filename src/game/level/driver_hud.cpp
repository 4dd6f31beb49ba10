#include "game/level/driver_hud.h"

#include <cmath>
#include <cstdio>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/on_screen_controls.h"

namespace {

constexpr float kBlinkHz = 4;

engine::Vec3 flatForward(const engine::GameObject& o) {
  engine::Vec3 f = o.transform().rotation() * engine::Vec3::forward();
  return engine::normalize(engine::Vec3{f.x, 0, f.z});
}

}  // namespace

// --- Way warning -------------------------------------------------------------------------------

WayWarning::State WayWarning::update(const LevelRoad::Where& where, float roadWidth,
                                     engine::Vec3 heading, float dt) {
  const float half = 0.5f * roadWidth;
  const float side = std::fabs(where.offset);
  const float along = engine::dot(heading, where.direction);
  // What the truck's place calls for, judged with the margin of the state it is in: the warning
  // that shows keeps showing until the truck is clearly back.
  const bool off =
      side > (state_ == State::OffRoad ? half - backOnRoadMargin : half + offRoadMargin);
  const bool wrong = along < (state_ == State::WrongWay ? rightWayCos : wrongWayCos);
  const State wanted = off ? State::OffRoad : wrong ? State::WrongWay : State::None;
  if (wanted == state_) {
    pending_ = state_;
    held_ = 0;
    return state_;
  }
  if (wanted != pending_) {
    pending_ = wanted;
    held_ = 0;
  }
  held_ += dt;
  if (held_ >= (wanted == State::None ? hideAfter : showAfter)) {
    state_ = wanted;
    held_ = 0;
  }
  return state_;
}

// --- Gauges ------------------------------------------------------------------------------------

std::string DriverHud::FormatDistance(float metres) {
  char buf[24];
  metres = std::fmax(0.0f, std::fmin(metres, 1e6f));
  if (metres < 999.5f)
    std::snprintf(buf, sizeof buf, "%d m", static_cast<int>(std::lround(metres)));
  else
    std::snprintf(buf, sizeof buf, "%.1f km", metres / 1000.0f);
  return buf;
}

void DriverHud::update() {
  showSpeed();
  showRoad(engine().time().deltaTime());
}

void DriverHud::showSpeed() {
  GameController* game = GameController::instance.get();
  engine::GameObject* truck = game ? game->playerVehicle.get() : nullptr;
  auto* car = truck ? truck->getComponent<vehicle::CarController>() : nullptr;
  if (!car) return;
  // The on-screen wheel shows how far the truck's wheels are turned, whatever turned them.
  const float lock = car->settings.maxSteerAngle;
  vehicle::drivingControls(engine()).shownSteer =
      lock > 0 ? std::clamp(car->steerAngle() / lock, -1.0f, 1.0f) : 0.0f;
  const int kmh = static_cast<int>(std::lround(std::fabs(car->speedKmh())));
  if (kmh == shownSpeed_) return;
  shownSpeed_ = kmh;
  if (engine::Text* t = speedText.get()) t->text = std::to_string(kmh);
}

void DriverHud::showRoad(float dt) {
  GameController* game = GameController::instance.get();
  engine::GameObject* truck = game ? game->playerVehicle.get() : nullptr;
  LevelDetails* details = game ? game->myLevelDetails.get() : nullptr;
  const LevelRoad* road = details ? details->getComponent<LevelRoad>() : nullptr;
  LevelRoad::Where where;
  if (!truck || !road || !road->locate(truck->transform().position(), where, roadHint_)) {
    refs::setActive(wayWarning, false);
    return;
  }
  roadHint_ = where.index;

  if (engine::Image* fill = progressFill.get()) fill->fillAmount = road->progress(where.distance);
  const float left = std::fmax(0.0f, road->finishDistance - where.distance);
  // Metres change every frame at speed; the text changes only when its words do.
  const int key = left < 999.5f ? static_cast<int>(std::lround(left))
                                : 1000 + static_cast<int>(std::lround(left / 100));
  if (key != shownRemaining_) {
    shownRemaining_ = key;
    if (engine::Text* t = progressText.get()) t->text = FormatDistance(left);
  }

  const engine::Vec3 heading = flatForward(*truck);
  const WayWarning::State state = warning.update(where, road->width, heading, dt);
  // A caption over the view (a fail on its way, the finish) has the middle of the screen.
  const IngameUIHandler* flow = IngameUIHandler::instance.get();
  auto shown = [](const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
  const bool captioned = flow && (shown(flow->preLfObj) || shown(flow->preLcObj));
  refs::setActive(wayWarning, state != WayWarning::State::None && !captioned);
  if (state == WayWarning::State::None || captioned) {
    shownState_ = WayWarning::State::None;
    return;
  }
  if (engine::Text* t = wayText.get()) {
    if (state != shownState_)
      t->text = state == WayWarning::State::OffRoad ? "BACK TO THE ROAD" : "WRONG WAY";
    const bool wordsShown = !(wordsGiveWayTo && wordsGiveWayTo->activeInHierarchy());
    if (t->gameObject().activeSelf() != wordsShown) t->gameObject().setActive(wordsShown);
  }
  shownState_ = state;
  // Aim at the centre line a little ahead of its nearest point: back across the road beside
  // it, back to the road's end past the end.
  const engine::Vec3 aim = where.point + where.direction * aimAhead - truck->transform().position();
  const engine::Vec3 to = engine::normalize(engine::Vec3{aim.x, 0, aim.z});
  // Degrees clockwise seen from above (to the driver's right) from the heading to the target.
  const float cross = heading.z * to.x - heading.x * to.z;
  const float turn = std::atan2(cross, engine::dot(heading, to)) * engine::kRad2Deg;
  // The arrow turns counter-clockwise for a positive z angle on screen.
  if (engine::GameObject* arrow = wayArrow.get())
    arrow->transform().setLocalEulerAngles({0, 0, -turn});
}

// --- Cargo row ---------------------------------------------------------------------------------

void CargoRow::layOut(const EnableGoodsInTruck& cargo, std::size_t items) {
  shown_ = items;
  flashLeft_.assign(items, 0);
  lost_.assign(items, 0);
  const float first = -0.5f * pitch * static_cast<float>(items > 0 ? items - 1 : 0);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    engine::Image* slot = slots[i].get();
    if (!slot) continue;
    engine::GameObject& o = slot->gameObject();
    o.setActive(i < items);
    o.transform().setLocalPosition({first + pitch * static_cast<float>(i), 0, 0});
    slot->color = cargoColor;
    // Each icon shows its item: a carton, a drum or a crate.
    const engine::GameObject* item = i < items ? cargo.myGoodsList[i].get() : nullptr;
    if (const Goods* goods = item ? item->getComponent<Goods>() : nullptr)
      slot->sprite = goods->icon;
    if (engine::GameObject* mark = o.findChild("Lost")) mark->setActive(false);
  }
}

void CargoRow::update() {
  EnableGoodsInTruck* cargo = EnableGoodsInTruck::instance.get();
  if (!cargo) return;
  const std::size_t items = std::min(cargo->myGoodsList.size(), slots.size());
  if (items != shown_) layOut(*cargo, items);
  const float dt = engine().time().deltaTime();
  for (std::size_t i = 0; i < items; ++i) {
    engine::Image* slot = slots[i].get();
    if (!slot) continue;
    engine::GameObject* item = cargo->myGoodsList[i].get();
    const Goods* goods = item ? item->getComponent<Goods>() : nullptr;
    // An item that is gone altogether counts as lost too.
    if (goods && !goods->isFellDown) continue;
    if (!lost_[i]) {
      lost_[i] = 1;
      flashLeft_[i] = flashSeconds;
      if (engine::GameObject* mark = slot->gameObject().findChild("Lost")) mark->setActive(true);
    }
    flashLeft_[i] -= dt;
    const bool bright = flashLeft_[i] > 0 && std::fmod(flashLeft_[i] * kBlinkHz, 1.0f) > 0.5f;
    slot->color = bright ? flashColor : lostColor;
  }
}
