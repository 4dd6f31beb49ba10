/*
 * Loads the game's data files into one GameContent and answers lookups on it. Loading stops at the
 * first rejected file, except that level files contribute the levels that parsed and record faults
 * for the rest. The cargo check comes last because it needs both the sets and the trucks. Lookups
 * return pointers into the content's own vectors, so they hold only while those vectors live
 * unchanged.
 */
#include "game/content/content.h"

#include <cmath>
#include <sstream>

namespace content {

const LevelData* GameContent::level(int themeNumber, int number) const {
  if (themeNumber < 1 || themeNumber > kThemeCount) return nullptr;
  // Searches by number because a rejected level leaves a gap, so position need not equal number -
  // 1.
  for (const LevelData& l : levels[static_cast<std::size_t>(themeNumber - 1)])
    if (l.number == number) return &l;
  return nullptr;
}

// The first matching fault wins, and one numbered 0 answers for any level of its theme.
std::string GameContent::levelFault(int themeNumber, int number) const {
  for (const LevelFault& f : levelFaults)
    if (f.theme == themeNumber && (f.number == number || f.number == 0)) return f.error;
  return {};
}

const ThemeLook* GameContent::theme(int number) const {
  if (number < 1 || number > static_cast<int>(themes.size())) return nullptr;
  return &themes[static_cast<std::size_t>(number - 1)];
}

// Truck indices start at 0, unlike theme numbers, which start at 1.
const TruckSheet* GameContent::truck(int index) const {
  if (index < 0 || index >= static_cast<int>(trucks.size())) return nullptr;
  return &trucks[static_cast<std::size_t>(index)];
}

bool checkCargoFitsTrucks(DataReader& cargoFile, const std::vector<CargoSet>& sets,
                          const std::vector<TruckSheet>& trucks) {
  for (const CargoSet& set : sets) {
    for (const CargoItem& item : set.items) {
      for (const TruckSheet& t : trucks) {
        // Positions are measured from the bed's centre, so an item's farthest edge is |position|
        // plus half its size. A 1 m wide item at x = 0.7 reaches 1.2 and just fits a 2.4 m bed.
        // Height is not limited, and the 1 mm slack absorbs rounding.
        bool fits = std::fabs(item.position.x) + item.size.x * 0.5f <= t.bedSize.x * 0.5f + 1e-3f &&
                    std::fabs(item.position.z) + item.size.z * 0.5f <= t.bedSize.z * 0.5f + 1e-3f;
        if (!fits) {
          std::ostringstream s;
          s << "cargo of set " << set.index << " does not fit the " << t.bedSize.x << " x "
            << t.bedSize.z << " m bed of truck " << t.index << " \"" << t.name << "\"";
          return cargoFile.fail(item.sourceLine, s.str());
        }
      }
    }
  }
  return true;
}

Result<GameContent> loadContent(const std::string& assetsDir) {
  Result<GameContent> out;
  GameContent c;
  // Takes one file's result; false (with the error kept) when it was rejected.
  auto take = [&out](auto&& result, auto& into) {
    // Warnings move out before the result is tested, so those of a rejected file still reach the
    // caller.
    for (std::string& w : result.warnings)
      out.warnings.push_back(std::move(w));
    if (!result.ok()) {
      out.error = result.error;
      return false;
    }
    into = std::move(*result.value);
    return true;
  };
  if (!take(loadThemes(assetsDir + "/themes.cfg"), c.themes)) return out;
  for (int t = 1; t <= kThemeCount; ++t) {
    LevelFile file = loadLevelsEach(assetsDir + "/levels/theme" + std::to_string(t) + ".lvl", t);
    for (std::string& w : file.warnings)
      out.warnings.push_back(std::move(w));
    for (LevelFile::Fault& f : file.faults)
      c.levelFaults.push_back({t, f.number, std::move(f.error)});
    c.levels[static_cast<std::size_t>(t - 1)] = std::move(file.levels);
  }
  if (!take(loadTrucks(assetsDir + "/trucks.cfg"), c.trucks)) return out;
  if (!take(loadCargo(assetsDir + "/cargo.cfg"), c.cargoSets)) return out;
  if (!take(loadTrafficCars(assetsDir + "/traffic.cfg"), c.trafficCars)) return out;

  // Serves only to report a misfit as an error in the cargo file, at the item's own line.
  DataReader cargoFile(assetsDir + "/cargo.cfg");
  if (!checkCargoFitsTrucks(cargoFile, c.cargoSets, c.trucks)) {
    out.error = cargoFile.error();
    return out;
  }
  out.value = std::move(c);
  return out;
}

LevelRef busiestLevel(const GameContent& c) {
  LevelRef best;
  // Starting below zero lets a level without traffic be chosen. With no levels loaded, the result
  // stays theme 0, number 0.
  int most = -1;
  float longest = 0;
  for (const auto& theme : c.levels)
    for (const LevelData& l : theme) {
      int cars = l.oneWay.vehicleCount + l.twoWay.vehicleCount;
      // Strict comparisons keep the earlier level when both traffic and road length are equal.
      if (cars > most || (cars == most && l.roadLength > longest)) {
        best = {l.theme, l.number};
        most = cars;
        longest = l.roadLength;
      }
    }
  return best;
}

}  // namespace content
