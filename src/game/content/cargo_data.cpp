/*
 * Turns the text of a cargo file into checked cargo sets and tells which of those sets a theme may
 * draw from. Each body line of a set becomes one item, which joins the set only after its kind,
 * attributes, height, the item count and its overlap with earlier items have been checked. The
 * first failed check stops the parse, with its reason and line recorded in the reader.
 */
#include "game/content/cargo_data.h"

#include <algorithm>
#include <cmath>

namespace content {

using engine::Vec3;

namespace {

constexpr float kTouch = 0.001f;  // items may touch, not overlap
constexpr std::size_t kMaxItemsPerSet = 32;
constexpr Vec3Range kItemSize = sizeRange({0.05f, 5.0f}, {0.05f, 5.0f}, {0.05f, 5.0f});
// In the bed frame: across and along within any bed, up to a stack's height above the floor.
constexpr Vec3Range kItemPos{{-5.0f, 5.0f}, {-5.0f, 5.0f}, {-10.0f, 10.0f}};

// Boxes overlap only when they do so on all three axes, so a gap on one is enough to pass; barrels
// are tested by their bounding box too. Position y is the bottom face, hence the added half
// height. With kTouch, unit cubes whose x centres are 0.9995 apart still count as apart.
bool overlaps(const CargoItem& a, const CargoItem& b) {
  auto apart = [](float ca, float ha, float cb, float hb) {
    return std::fabs(ca - cb) >= ha + hb - kTouch;
  };
  return !(apart(a.position.x, a.size.x * 0.5f, b.position.x, b.size.x * 0.5f) ||
           apart(a.position.z, a.size.z * 0.5f, b.position.z, b.size.z * 0.5f) ||
           apart(a.position.y + a.size.y * 0.5f, a.size.y * 0.5f, b.position.y + b.size.y * 0.5f,
                 b.size.y * 0.5f));
}

// In CargoKind's order.
constexpr std::string_view kKindNames[] = {"box", "barrel", "crate"};

bool readItem(DataReader& r, const Entry& e, CargoSet& set) {
  int kind = 0;
  if (!r.toChoice(e.line, e.key, "cargo item", {kKindNames[0], kKindNames[1], kKindNames[2]}, kind))
    return false;
  if (!e.values.empty()) return r.fail(e.line, quoteText(e.key) + " takes attributes only");
  Attrs a(r, e);
  CargoItem item;
  item.kind = static_cast<CargoKind>(kind);
  item.sourceLine = e.line;
  if (!a.only({"size", "mass", "color", "pos"}) || !a.getVec3("size", item.size, true, kItemSize) ||
      !a.getFloat("mass", item.mass, true, {0.5f, 5000.0f}) ||
      !a.getColor("color", item.color, true) || !a.getVec3("pos", item.position, true, kItemPos)) {
    return false;
  }
  // kItemPos admits y down to -10, so a slightly negative height reaches this clearer message.
  if (item.position.y < 0) return r.fail(e.line, "cargo sits below the bed floor (pos y < 0)");
  if (set.items.size() >= kMaxItemsPerSet) {
    return r.fail(e.line, "more than " + std::to_string(kMaxItemsPerSet) + " items in one set");
  }
  for (const CargoItem& other : set.items) {
    if (overlaps(item, other)) {
      return r.fail(e.line, "cargo overlaps the item at line " + std::to_string(other.sourceLine));
    }
  }
  set.items.push_back(item);
  return true;
}

}  // namespace

std::string_view cargoKindName(CargoKind kind) {
  return kKindNames[static_cast<int>(kind)];
}

// The min keeps both ends within setCount. With 8 sets, themes 2 and 4 get [0, 5) and themes 1 and
// 3 get [5, 8); another theme number gets an empty range.
CargoSetRange cargoSetsForTheme(int theme, int setCount) {
  if (theme == 2 || theme == 4) return {0, std::min(5, setCount)};
  if (theme == 1 || theme == 3) return {std::min(5, setCount), setCount};
  return {0, 0};
}

Result<std::vector<CargoSet>> parseCargo(std::string_view text, const std::string& fileName) {
  return parseRecordFile<CargoSet>(
      text, fileName, {"set", 0, kMinCargoSets, kMaxCargoSets, false},
      [](DataReader& r, const Record& rec, const Header& h, CargoSet& set) {
        set.index = h.index;
        for (const Entry& e : rec.body) {
          if (!readItem(r, e, set)) return false;
        }
        if (set.items.empty()) {
          return r.fail(rec.header.line, "set " + std::to_string(h.index) + " has no cargo");
        }
        return true;
      });
}

Result<std::vector<CargoSet>> loadCargo(const std::string& path) {
  return loadWith(path, parseCargo);
}

}  // namespace content
