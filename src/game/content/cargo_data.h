// Cargo sets: what the truck carries. Sets 0..4 serve themes 2 and 4, sets 5 and up serve
// themes 1 and 3, so a file with fewer than six sets is rejected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/content/data_file.h"
#include "platform/core/math.h"

namespace content {

inline constexpr int kMinCargoSets = 6;
inline constexpr int kMaxCargoSets = 32;

enum class CargoKind { Box, Barrel, Crate };
// The kind's word in the cargo file ("box", "barrel", "crate"), which also names its HUD icon.
std::string_view cargoKindName(CargoKind kind);

struct CargoItem {
  CargoKind kind = CargoKind::Box;
  engine::Vec3 size{1, 1, 1};  // width, height, length; a barrel's diameter is min(x, z)
  float mass = 0;              // kg
  engine::Color color;
  // Centre of the item's bottom face in the bed frame: origin at the centre of the bed floor,
  // X right, Y up, Z towards the cab.
  engine::Vec3 position;
  int sourceLine = 0;
};

struct CargoSet {
  int index = 0;
  std::vector<CargoItem> items;
};

// The sets a theme draws from: [first, last) of `setCount` sets.
struct CargoSetRange {
  int first = 0, last = 0;
};
CargoSetRange cargoSetsForTheme(int theme, int setCount);

Result<std::vector<CargoSet>> parseCargo(std::string_view text, const std::string& fileName);
Result<std::vector<CargoSet>> loadCargo(const std::string& path);

}  // namespace content
