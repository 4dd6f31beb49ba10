// The content files the game ships: they load cleanly and keep the rules the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "game/content/content.h"
#include "game/content/geometry/driving_line.h"
#include "game/content/geometry/spline.h"

using namespace content;

namespace {

// The assets are loaded on the first call and kept in a function-local static, so later callers in
// the same process share one read-only object.
const GameContent& shipped() {
  static const Result<GameContent> loaded = loadContent(std::string(CH_SOURCE_DIR) + "/assets");
  EXPECT_TRUE(loaded.ok()) << loaded.error;
  // Googletest's ASSERT macros need a void function, and without a value there is nothing to
  // return a reference to, so a failed load ends the process once the error is logged.
  if (!loaded.ok()) std::abort();
  return *loaded.value;
}

// Seconds the autopilot's line takes from spawn to finish with the slowest truck.
float idealTime(const LevelData& l) {
  RoadSpline road(l.roadPoints);
  // Takes truck 0 as the slowest and turns km/h into m/s: 90 km/h would give 25 m/s.
  float slowest = shipped().trucks[0].topSpeed / 3.6f;
  return estimateDriveTime(buildDrivingLine(l, road), l.spawnDistance, l.finishDistance, slowest);
}

int trafficCount(const LevelData& l) {
  return l.oneWay.vehicleCount + l.twoWay.vehicleCount;
}

// How much the road turns in all (radians) and its tightest curvature (1/m).
std::pair<float, float> curviness(const LevelData& l) {
  float turning = 0, tightest = 0;
  for (const RoadSample& s : RoadSpline(l.roadPoints).sample(4)) {
    // Curvature times length is an angle, so the factor must match the 4 m sampling step: 0.01 per
    // metre adds 0.04 rad. The absolute value keeps left and right bends from cancelling out.
    turning += std::fabs(s.curvature) * 4;
    tightest = std::max(tightest, std::fabs(s.curvature));
  }
  return {turning, tightest};
}

}  // namespace

TEST(ShippedContent, LoadsWithoutErrorsOrDroppedData) {
  // Loads afresh because shipped() hands out only the content, not the warnings.
  auto loaded = loadContent(std::string(CH_SOURCE_DIR) + "/assets");
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
  const GameContent& c = *loaded.value;
  EXPECT_EQ(c.themes.size(), 4u);
  for (const auto& theme : c.levels)
    EXPECT_EQ(theme.size(), 5u);
  EXPECT_EQ(c.trucks.size(), 5u);
  EXPECT_GE(c.cargoSets.size(), 6u);
  EXPECT_FALSE(c.trafficCars.empty());
  // Themes and levels count from 1 but trucks from 0, so each of these lookups lies one step
  // outside its range and must give null.
  EXPECT_EQ(c.level(0, 1), nullptr);
  EXPECT_EQ(c.level(1, 6), nullptr);
  EXPECT_EQ(c.truck(5), nullptr);
}

TEST(ShippedContent, ThemesLookDistinctAndCarryTheirFlags) {
  const GameContent& c = shipped();
  std::set<std::string> ambient, skies;
  for (int t = 1; t <= 4; ++t) {
    const ThemeLook& look = *c.theme(t);
    EXPECT_EQ(look.ambientClip, "ambient_" + std::to_string(t));
    skies.insert(look.skybox);
    EXPECT_FALSE(look.scenery.empty()) << t;
    for (const LevelData& l : c.levels[static_cast<std::size_t>(t - 1)]) {
      // Each flag is checked both ways: set in its own theme and clear in the other three.
      EXPECT_EQ(l.isSnowTheme, t == 3) << l.name;
      EXPECT_EQ(l.isOffroadLevel, t == 4) << l.name;
      EXPECT_EQ(l.offroadHillMountain, t == 4) << l.name;
    }
  }
  EXPECT_EQ(skies.size(), 4u);
}

TEST(ShippedContent, EveryThemeHasTrafficAndAWaterfall) {
  const GameContent& c = shipped();
  int withTraffic = 0;
  for (const auto& theme : c.levels) {
    bool waterfall = false;
    for (const LevelData& l : theme) {
      waterfall = waterfall || !l.waterfalls.empty();
      withTraffic += l.hasTraffic() ? 1 : 0;
      for (const TrafficRoute* route : {&l.oneWay, &l.twoWay}) {
        // With at least as many spawn points as vehicles, no two cars of a route have to share
        // one.
        ASSERT_LE(route->vehicleCount, static_cast<int>(route->spawnPoints.size())) << l.name;
        for (int k : route->spawnPoints) {
          ASSERT_GE(k, 0);
          // A spawn waypoint needs another one after it: with 10 waypoints the highest allowed
          // index is 8. As an ASSERT this also keeps the indexing below in bounds.
          ASSERT_LT(k + 1, static_cast<int>(route->waypoints.size())) << l.name;
          // No car appears on top of the truck.
          EXPECT_GT(
              distance(route->waypoints[static_cast<std::size_t>(k)], l.playerSpawnPos.position),
              60.0f)
              << l.name << " spawn " << k;
        }
      }
    }
    EXPECT_TRUE(waterfall);
  }
  EXPECT_GE(withTraffic, 15);
}

TEST(ShippedContent, LevelsGetHarderWithinATheme) {
  for (const auto& theme : shipped().levels) {
    // Starts at 1 so that each level has a predecessor in its own theme. Width, traffic and reward
    // may stay the same between neighbours, but length and both curviness figures must rise.
    for (std::size_t i = 1; i < theme.size(); ++i) {
      const LevelData& easier = theme[i - 1];
      const LevelData& harder = theme[i];
      EXPECT_GT(harder.roadLength, easier.roadLength) << harder.name;
      EXPECT_LE(harder.roadWidth, easier.roadWidth) << harder.name;
      EXPECT_GE(trafficCount(harder), trafficCount(easier)) << harder.name;
      EXPECT_GE(harder.levelReward, easier.levelReward) << harder.name;
      EXPECT_GT(curviness(harder).first, curviness(easier).first) << harder.name;
      EXPECT_GT(curviness(harder).second, curviness(easier).second) << harder.name;
      // Less spare time relative to the ideal drive.
      EXPECT_LE(harder.levelTime / idealTime(harder), easier.levelTime / idealTime(easier) + 1e-3f)
          << harder.name;
    }
  }
}

TEST(ShippedContent, EveryLevelIsWinnableWithTheFreeTruck) {
  for (const auto& theme : shipped().levels) {
    for (const LevelData& l : theme) {
      // For an ideal drive of 60 s the limit must be at least 84 s. With a limit of 90 s,
      // star1_Time may then be at most 30, because it is held against the seconds left over.
      float ideal = idealTime(l);
      // Room for a human (or the autopilot) well short of the ideal line.
      EXPECT_GE(l.levelTime, ideal * 1.4f) << l.name;
      // Three stars are within reach of a clean, near-ideal drive.
      EXPECT_LE(static_cast<float>(l.star1_Time), l.levelTime - ideal) << l.name;
      EXPECT_LE(l.star2_Time, l.star1_Time) << l.name;
    }
  }
}

TEST(ShippedContent, TheDrivingLineNeverEntersAFailZone) {
  for (const auto& theme : shipped().levels) {
    for (const LevelData& l : theme) {
      RoadSpline road(l.roadPoints);
      for (const DrivingPoint& p : buildDrivingLine(l, road)) {
        for (const FailZone& z : l.failZones) {
          ASSERT_FALSE(z.box.contains(p.position + engine::Vec3{0, 1, 0})) << l.name;
        }
      }
      EXPECT_TRUE(l.finish.contains(road.at(l.finishDistance).position + engine::Vec3{0, 1, 0}));
    }
  }
}

TEST(ShippedContent, GarageBarsFollowThePhysics) {
  const auto& trucks = shipped().trucks;
  EXPECT_EQ(trucks[0].price, 0);
  for (std::size_t i = 1; i < trucks.size(); ++i)
    EXPECT_GT(trucks[i].price, trucks[i - 1].price);
  for (const TruckSheet& a : trucks) {
    for (float bar : {a.stats.speed, a.stats.acceleration, a.stats.handling}) {
      EXPECT_GT(bar, 0.0f);
      EXPECT_LE(bar, 1.0f);
    }
    for (const TruckSheet& b : trucks) {
      // A faster truck never shows a shorter speed bar; likewise torque per kilogram.
      if (a.topSpeed > b.topSpeed) {
        EXPECT_GE(a.stats.speed, b.stats.speed);
      }
      // A lighter truck can win with less torque: 1200 / 6000 = 0.2 beats 1500 / 10000 = 0.15.
      if (a.maxEngineTorque / a.mass > b.maxEngineTorque / b.mass) {
        EXPECT_GE(a.stats.acceleration, b.stats.acceleration);
      }
      // Trucks are compared only where one is at least as good in all three figures. The loops
      // visit both orders of a pair, so trucks equal in all three must show equal bars.
      if (a.grip >= b.grip && a.steerAngle >= b.steerAngle && a.mass <= b.mass) {
        EXPECT_GE(a.stats.handling, b.stats.handling);
      }
    }
  }
}

TEST(ShippedContent, CargoSetsServeTheirThemes) {
  int sets = static_cast<int>(shipped().cargoSets.size());
  for (int theme : {2, 4}) {
    CargoSetRange r = cargoSetsForTheme(theme, sets);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.last, 5);
  }
  for (int theme : {1, 3}) {
    CargoSetRange r = cargoSetsForTheme(theme, sets);
    EXPECT_EQ(r.first, 5);
    // The end is exclusive: with 6 sets this range holds only set 5, and with 5 sets it would be
    // empty.
    EXPECT_EQ(r.last, sets);
    EXPECT_LT(r.first, r.last);
  }
  CargoSetRange none = cargoSetsForTheme(7, sets);
  EXPECT_EQ(none.first, none.last);
}

TEST(ShippedContent, CargoMustFitEveryTrucksBed) {
  // A copy, because an oversized item is added below and the shared content must stay as loaded.
  std::vector<CargoSet> sets = shipped().cargoSets;
  DataReader ok("cargo.cfg");
  EXPECT_TRUE(checkCargoFitsTrucks(ok, sets, shipped().trucks));

  CargoItem wide = sets[3].items[0];
  wide.size.x = 2.2f;  // wider than the free truck's 2.1 m bed
  // The check reports this number as the position, so 17 reappears in the expected message.
  wide.sourceLine = 17;
  sets[3].items.push_back(wide);
  DataReader r("cargo.cfg");
  EXPECT_FALSE(checkCargoFitsTrucks(r, sets, shipped().trucks));
  EXPECT_EQ(r.error(),
            "cargo.cfg:17: cargo of set 3 does not fit the 2.1 x 3.6 m bed of truck 0 \"Rusty "
            "Hauler\"");
}
