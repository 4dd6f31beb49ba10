/*
 * Turns loaded content into the shared meshes, routes and models of the driving scene.
 * loadInGameAssets reads the files and passes the content to makeInGameAssets, which builds the
 * vehicle and cargo meshes at once. Level geometry waits until level() asks for it and is then
 * cached under the mutex, while levelOutline() builds its result anew and caches nothing. Both
 * send their waypoints through loopRoute, so a level has the same routes either way.
 */
#include "game/scenes/ingame_assets.h"

#include "platform/core/primitives.h"

#include <utility>

#include "game/content/geometry/level_geometry.h"
#include "game/content/geometry/level_seed.h"
#include "game/content/geometry/road_index.h"

namespace scenes {

namespace {

engine::MeshPtr share(engine::MeshData&& mesh) {
  return std::make_shared<const engine::MeshData>(std::move(mesh));
}

// Emptiness is judged by the indices: vertices without triangles also give null.
engine::MeshPtr shareUnlessEmpty(engine::MeshData&& mesh) {
  return mesh.indices.empty() ? nullptr : share(std::move(mesh));
}

VehicleAssets vehicleAssets(content::VehicleModel model) {
  VehicleAssets v;
  v.body = share(std::move(model.body));
  v.wheel = share(std::move(model.wheel));
  // Leaves the moved-from meshes in a defined, empty state: v.model keeps its other data but no
  // geometry, so drawing code must use v.body and v.wheel.
  model.body = {};
  model.wheel = {};
  v.model = std::move(model);
  return v;
}

// The route, then back along its mirror image across the road's centre line. A route that leaves
// the road (listed waypoints) has no mirror image and stays as it is.
std::vector<engine::Vec3> loopRoute(const std::vector<engine::Vec3>& route,
                                    const content::RoadIndex& road, float roadWidth) {
  std::vector<engine::Vec3> loop = route;
  if (route.size() < 3) return loop;
  // The test runs before the decrement: with five points k is 3, 2, 1. Both ends are left out, as
  // the way back starts beside the last point and the wrap to the first closes the loop.
  for (std::size_t k = route.size() - 1; k-- > 1;) {
    const engine::Vec3 p = route[k];
    const content::RoadSample* s = road.nearest(p.x, p.z, roadWidth);
    if (!s) return route;
    const float lateral = engine::dot(p - s->position, s->right);
    // With a unit `right`, a point 3 to the right of the centre moves by 6 and lands 3 to the
    // left.
    loop.push_back(p - s->right * (2 * lateral));
  }
  return loop;
}

// Routes, driving line and side rocks: what is not a mesh, and cheap.
LevelAssets levelOutline(const content::LevelData& level) {
  LevelAssets l;
  const content::RoadSpline spline(level.roadPoints);
  l.sideRocks =
      content::placeSideRocks(level, spline, content::levelSeed(level.theme, level.number));
  l.drivingLine = content::buildDrivingLine(level, spline);
  const content::RoadIndex road(spline);
  l.oneWayRoute = loopRoute(level.oneWay.waypoints, road, level.roadWidth);
  l.twoWayRoute = loopRoute(level.twoWay.waypoints, road, level.roadWidth);
  return l;
}

LevelAssets levelAssets(const content::LevelData& level, const content::ThemeLook* theme) {
  LevelAssets l;
  // The empty result is still cached by level(), which then returns a non-null pointer, so callers
  // check the theme themselves.
  if (!theme) return l;
  content::LevelGeometry g = content::buildLevelGeometry(level, *theme);
  l.road = share(std::move(g.road.render));
  l.roadCollision = share(std::move(g.road.collision));
  l.ground = share(std::move(g.ground.render));
  l.groundCollision = share(std::move(g.ground.collision));
  l.failZones = shareUnlessEmpty(std::move(g.failZones));
  l.finishGate = share(std::move(g.finishGate));
  l.finishMarker = share(std::move(g.finishMarker));
  for (engine::MeshData& w : g.waterfalls)
    l.waterfalls.push_back(share(std::move(w)));
  l.sideRocks = std::move(g.sideRocks);
  l.sideRocksMesh = shareUnlessEmpty(std::move(g.sideRocksMesh));
  l.scenery = shareUnlessEmpty(std::move(g.sceneryMesh));
  // Built from the placed props, which moving the scenery mesh out of `g` has left intact.
  l.sceneryColliders = content::sceneryColliders(g.scenery);
  l.drivingLine = std::move(g.drivingLine);
  const content::RoadIndex road(content::RoadSpline(level.roadPoints));
  l.oneWayRoute = loopRoute(level.oneWay.waypoints, road, level.roadWidth);
  l.twoWayRoute = loopRoute(level.twoWay.waypoints, road, level.roadWidth);
  return l;
}

}  // namespace

const LevelAssets* InGameAssets::level(int theme, int number) const {
  if (theme < 1 || theme > content::kThemeCount) return nullptr;
  const auto t = static_cast<std::size_t>(theme - 1);
  // Slots parallel content.levels, which holds only the levels that loaded.
  for (std::size_t i = 0; i < content.levels[t].size(); ++i) {
    const content::LevelData& data = content.levels[t][i];
    if (data.number != number) continue;
    // Held while the geometry is generated, so two threads asking for the same level build it
    // once; a request for another level waits too.
    std::lock_guard lock(mutex_);
    std::vector<std::unique_ptr<LevelAssets>>& slots = levels_[t];
    // Happens on the theme's first request. The slots hold pointers, so the assets they own never
    // change address.
    if (slots.size() < content.levels[t].size()) slots.resize(content.levels[t].size());
    if (!slots[i])
      slots[i] = std::make_unique<LevelAssets>(levelAssets(data, content.theme(theme)));
    return slots[i].get();
  }
  return nullptr;
}

std::optional<LevelAssets> InGameAssets::levelOutline(int theme, int number) const {
  const content::LevelData* data = content.level(theme, number);
  if (!data || !content.theme(theme)) return std::nullopt;
  // The qualifier is needed: a bare name would find this member function instead of the free one.
  return scenes::levelOutline(*data);
}

std::shared_ptr<const InGameAssets> makeInGameAssets(content::GameContent content) {
  auto a = std::make_shared<InGameAssets>();
  a->content = std::move(content);
  // From here on read `c`: the parameter has been moved from.
  const content::GameContent& c = a->content;
  a->zoneVolume = engine::makeBox();
  for (const content::TruckSheet& t : c.trucks)
    a->trucks.push_back(vehicleAssets(content::buildTruckModel(t)));
  for (const content::TrafficCarSheet& car : c.trafficCars)
    a->trafficCars.push_back(vehicleAssets(content::buildTrafficCarModel(car)));
  for (const content::CargoSet& set : c.cargoSets) {
    // This reference lasts only until the next emplace_back, which may move the outer vector's
    // storage.
    auto& meshes = a->cargo.emplace_back();
    for (const content::CargoItem& item : set.items)
      meshes.push_back(share(content::buildCargoMesh(item)));
  }
  return a;
}

InGameAssetsResult loadInGameAssets(const std::string& assetsDir) {
  InGameAssetsResult r;
  content::Result<content::GameContent> loaded = content::loadContent(assetsDir);
  // Taken before the check, so a rejected load still reports its warnings.
  r.warnings = std::move(loaded.warnings);
  if (!loaded.ok()) {
    r.error = std::move(loaded.error);
    return r;
  }
  r.assets = makeInGameAssets(std::move(*loaded.value));
  return r;
}

}  // namespace scenes
