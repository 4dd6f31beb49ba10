// The shipped data files, mutated a few hundred ways from a fixed seed: every load ends in a
// clean load or a located error, and what loads builds its geometry. Nothing may crash, hang or
// trip the sanitizers; the number of rounds bounds the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/content/content.h"
#include "game/content/geometry/level_geometry.h"
#include "game/content/geometry/vehicle_meshes.h"
#include "platform/core/random.h"
#include "platform/storage/storage.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& ls) {
  std::string out;
  for (const std::string& l : ls)
    out += l + "\n";
  return out;
}

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e';
}

// The values a typo or a hostile file puts where a number belongs.
const char* const kNumbers[] = {"0",    "-1",          "1e9", "-1e9", "+-1",
                                "1e-9", "nan",         "inf", "1e39", "3",
                                "0.01", "99999999999", "-0",  "2,2",  "1e9,1e9,1e9"};
const std::string kBytes = std::string("\0\x1b\x01\x7f\xff\"#= ,\t", 11);

// One mutation of `text`, picked by `rng`.
std::string mutate(const std::string& text, engine::Random& rng) {
  std::vector<std::string> ls = lines(text);
  auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(rng.below(static_cast<int>(n)));
  };
  std::string& line = ls[pick(ls.size())];
  switch (rng.below(6)) {
    case 0: {  // a number becomes an extreme or a broken one
      std::vector<std::size_t> starts;
      for (std::size_t i = 0; i < line.size(); ++i)
        if (isNumberChar(line[i]) && (i == 0 || !isNumberChar(line[i - 1]))) starts.push_back(i);
      if (starts.empty()) break;
      const std::size_t at = starts[pick(starts.size())];
      std::size_t end = at;
      while (end < line.size() && isNumberChar(line[end]))
        ++end;
      line.replace(at, end - at, kNumbers[pick(std::size(kNumbers))]);
      break;
    }
    case 1:  // a line twice
      ls.insert(ls.begin() + static_cast<long>(pick(ls.size())), line);
      break;
    case 2:  // a line gone
      ls.erase(ls.begin() + static_cast<long>(pick(ls.size())));
      break;
    case 3:  // two lines swap
      std::swap(line, ls[pick(ls.size())]);
      break;
    case 4:  // an odd byte
      line.insert(pick(line.size() + 1), 1, kBytes[pick(kBytes.size())]);
      break;
    default:  // the file cut short
      ls.resize(pick(ls.size()) + 1);
      break;
  }
  return joined(ls);
}

TEST(DataMutation, EveryMutatedFileLoadsCleanlyOrSaysWhereItIsWrong) {
  const fs::path shipped = engine::assetsDir();
  test::TempDir dir;
  const fs::path assets = dir / "assets";
  fs::copy(shipped, assets, fs::copy_options::recursive);
  const std::vector<std::string> files = {
      "themes.cfg",        "trucks.cfg",        "cargo.cfg",         "traffic.cfg",
      "levels/theme1.lvl", "levels/theme2.lvl", "levels/theme3.lvl", "levels/theme4.lvl"};
  std::vector<std::string> originals;
  for (const std::string& f : files)
    originals.push_back(readFile(assets / f));

  engine::Random rng(20261224);
  int loaded = 0, rejected = 0;
  for (int round = 0; round < 160; ++round) {
    const std::size_t which = static_cast<std::size_t>(rng.below(static_cast<int>(files.size())));
    std::string text = originals[which];
    for (int edits = 1 + rng.below(3); edits > 0; --edits)
      text = mutate(text, rng);
    const fs::path path = assets / files[which];
    writeFile(path, text);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + files[which]);

    content::Result<content::GameContent> r = content::loadContent(assets.string());
    auto located = [&](const std::string& error) {
      EXPECT_EQ(error.rfind(assets.string() + "/", 0), 0u) << error;
      EXPECT_NE(error.find(".cfg:"), error.find(".lvl:")) << error;  // names its file and line
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    };
    if (!r.ok()) {
      ++rejected;
      located(r.error);
    } else {
      ++loaded;
      const content::GameContent& c = *r.value;
      for (const auto& f : c.levelFaults)
        located(f.error);
      // What loaded must build: the mutated file's levels, vehicles or cargo.
      for (const auto& theme : c.levels)
        for (const content::LevelData& level : theme)
          if (files[which].find(".lvl") != std::string::npos &&
              level.theme == static_cast<int>(which) - 3)
            (void)content::buildLevelGeometry(level, *c.theme(level.theme));
      for (const content::TruckSheet& t : c.trucks)
        (void)content::buildTruckModel(t);
      for (const content::TrafficCarSheet& car : c.trafficCars)
        (void)content::buildTrafficCarModel(car);
      for (const content::CargoSet& set : c.cargoSets)
        for (const content::CargoItem& item : set.items)
          (void)content::buildCargoMesh(item);
    }
    writeFile(path, originals[which]);
  }
  // Both outcomes happen, so the run exercised loading as well as rejecting.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(rejected, 0);
}

}  // namespace
