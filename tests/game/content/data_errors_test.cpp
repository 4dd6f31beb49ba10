// Malformed content files: each is rejected (or loses only the bad item) with "file:line: reason".
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/content/cargo_data.h"
#include "game/content/geometry/level_seed.h"
#include "game/content/level_data.h"
#include "game/content/theme_data.h"
#include "game/content/truck_data.h"
#include "support/temp_dir.h"

using namespace content;

namespace {

// A valid level: a 406 m road, straight then bending right, with both routes derived from it;
// the one-way route has a waypoint every 20 m over the first 400 m: 21 of them, indices 0..20.
std::string level(int n) {
  return "level " + std::to_string(n) + " \"Test " + std::to_string(n) + "\"\n" +
         "  levelTime 90\n"
         "  levelReward 300\n"
         "  star1_Time 30\n"
         "  star2_Time 15\n"
         "  roadWidth 10\n"
         "  point 0 0\n"
         "  point 0 200\n"
         "  point 50 300\n"
         "  point 120 360\n"
         "  route oneway offset=2.5 spacing=20 to=400\n"
         "  oneWaySpawnPoints 4 8\n"
         "  route twoway offset=-2.5 spacing=20 reverse\n"
         "  twoWaySpawnPonts 2 6\n";
}

std::string levelFile() {
  std::string s;
  for (int n = 1; n <= 5; ++n)
    s += level(n) + "\n";
  return s;
}

// Replaces the first `from` in `text` (which must be there).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  // This does not stop the test: the text comes back unedited, so a case whose search string has
  // gone stale reports that string here and then fails its own check too.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// 1-based number of the first line holding `needle`.
int lineOf(const std::string& text, const std::string& needle) {
  std::size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  // Counts the newlines before the match, so a match in the first line counts none and gives 1.
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::string truck(int n, int price) {
  return "truck " + std::to_string(n) + " \"T" + std::to_string(n) + "\"\n" + "  price " +
         std::to_string(price) + "\n" +
         "  mass 3000\n  maxEngineTorque 1500\n  brakeTorque 2500\n  grip 1.1\n"
         "  steerAngle 32\n  topSpeed 80\n  drive rear\n  axles 2\n  wheelRadius 0.45\n"
         "  bodySize 2.3,2.6,6.0\n  bodyColor #b5472f\n  trimColor #3d3a36\n"
         "  bedSize 2.1,0.6,3.6\n";
}

// Trucks are numbered from 0 and priced at n * 1000, which gives truck 0 the price 0 that the
// parser demands of it. The text "price 0" therefore occurs once, as the other prices start with 1
// to 4.
std::string truckFile() {
  std::string s;
  for (int n = 0; n < 5; ++n)
    s += truck(n, n * 1000);
  return s;
}

std::string cargoFile(int sets) {
  std::string s;
  for (int n = 0; n < sets; ++n) {
    s += "set " + std::to_string(n) + "\n" +
         "  box size=0.9,0.9,0.9 mass=45 color=#b07a3c pos=-0.5,0,-0.9\n"
         "  crate size=0.9,0.9,0.9 mass=45 color=#b07a3c pos=0.5,0,-0.9\n";
  }
  return s;
}

// Themes are numbered from 1, unlike trucks and cargo sets, and each one uses the ambient clip
// with its own number, which keeps the clip within ambient_1 to ambient_4.
std::string themeFile() {
  std::string s;
  for (int n = 1; n <= 4; ++n) {
    s += "theme " + std::to_string(n) + " \"Theme\"\n" +
         "  theme_SkyColor #e8c79aff\n  skybox sky\n  skyTop #4f8fd6\n  skyHorizon #f3d9b0\n"
         "  ground #d2b27a\n  road #5a534c\n  roadLine #f5f1e6\n  kerb #c0392b\n"
         "  shoulder #b89560\n  scenery tree density=2\n  ambient ambient_" +
         std::to_string(n) + "\n";
  }
  return s;
}

// Marks a case whose error belongs to the last line. expectedError() compares against it before
// any search, so it is never looked up in the file text.
const std::string kEnd = "<end>";

// One malformed file and the error it must give. The text is a function, so the edit runs inside
// the test loop; the lambdas capture the valid text by reference, which must outlive the table.
struct Case {
  const char* name;
  std::function<std::string()> text;  // the file
  std::string needle;  // text of the line the error points at; "" = line 0, kEnd = last line
  std::string reason;
};

// Parses `text` as the kind of file its name says; the error, empty when it loaded.
std::string parseError(const std::string& file, const std::string& text) {
  if (file == "t.lvl") return parseLevels(text, file, 3).error;
  if (file == "t.cfg") return parseTrucks(text, file).error;
  if (file == "c.cfg") return parseCargo(text, file).error;
  return parseThemes(text, file).error;
}

// Builds the whole message from the same text the parser was given, so the line number follows
// edits that add or remove lines. The needle must occur first in the faulty line, which is why
// some needles end in a space or carry part of the level's title.
std::string expectedError(const std::string& file, const std::string& text, const Case& c) {
  int line = 0;
  if (c.needle == kEnd) {
    std::size_t last = text.find_last_not_of('\n');
    line = 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(last), '\n'));
  } else if (!c.needle.empty()) {
    line = lineOf(text, c.needle);
  }
  return file + ":" + std::to_string(line) + ": " + c.reason;
}

}  // namespace

// The malformed cases are small edits of these same texts. If this test fails, look here first,
// since the failures of the other tests then say little about their edits.
TEST(ContentErrors, ValidFilesLoad) {
  auto levels = parseLevels(levelFile(), "t.lvl", 1);
  ASSERT_TRUE(levels.ok()) << levels.error;
  EXPECT_TRUE(levels.warnings.empty());
  EXPECT_EQ(levels.value->size(), 5u);
  EXPECT_EQ((*levels.value)[0].oneWay.waypoints.size(), 21u);
  EXPECT_TRUE(parseTrucks(truckFile(), "t.cfg").ok());
  EXPECT_TRUE(parseCargo(cargoFile(6), "c.cfg").ok());
  EXPECT_TRUE(parseThemes(themeFile(), "th.cfg").ok());
}

TEST(ContentErrors, MalformedLevelsNameFileLineAndReason) {
  // The line numbers in the expected errors come from each edited text, except for "level defined
  // twice", which names the line of the first level 4 and reads it from this unedited base.
  const std::string base = levelFile();
  const std::vector<Case> cases = {
      {"bad number", [&] { return replaced(base, "levelTime 90", "levelTime 9o"); }, "levelTime 9o",
       "bad number '9o' for levelTime"},
      {"not finite", [&] { return replaced(base, "levelTime 90", "levelTime nan"); },
       "levelTime nan", "bad number 'nan' for levelTime"},
      {"unknown key",
       [&] { return replaced(base, "  roadWidth 10\n", "  roadWidth 10\n  fog 3\n"); }, "fog 3",
       "unknown key 'fog' in level 1"},
      {"missing field", [&] { return replaced(base, "  levelReward 300\n", ""); }, "level 1 ",
       "level 1 is missing 'levelReward'"},
      {"duplicate key",
       [&] { return replaced(base, "  roadWidth 10\n", "  roadWidth 10\n  roadWidth 12\n"); },
       "roadWidth 12", "duplicate key 'roadWidth' in level 1"},
      {"level number out of range", [&] { return replaced(base, "level 5 ", "level 6 "); },
       "level 6 ", "level number 6 out of range 1..5"},
      {"level defined twice", [&] { return replaced(base, "level 5 ", "level 4 "); },
       "level 4 \"Test 5",
       "level 4 already defined at line " + std::to_string(lineOf(base, "level 4 "))},
      {"level missing", [&] { return levelFile().substr(0, base.find("level 5 ")); }, kEnd,
       "level 5 is missing (levels 1..5 are needed)"},
      {"empty file", [] { return std::string(); }, "",
       "level 1 is missing (levels 1..5 are needed)"},
      {"key before any level", [&] { return "roadWidth 10\n" + base; }, "roadWidth 10",
       "'roadWidth' before the first 'level' line"},
      {"zero time", [&] { return replaced(base, "levelTime 90", "levelTime 0"); }, "levelTime 0",
       "levelTime must be in (0, 3600], got '0'"},
      {"star2 above star1", [&] { return replaced(base, "star2_Time 15", "star2_Time 31"); },
       "level 1 ", "level 1: star2_Time 31 must not exceed star1_Time 30"},
      {"star1 above levelTime", [&] { return replaced(base, "star1_Time 30", "star1_Time 95"); },
       "level 1 ", "level 1: star1_Time 95 must not exceed levelTime 90"},
      {"bad flag",
       [&] { return replaced(base, "  roadWidth 10\n", "  roadWidth 10\n  isSnowTheme maybe\n"); },
       "isSnowTheme", "bad flag 'maybe' for isSnowTheme (use true or false)"},
      {"unterminated quote", [&] { return replaced(base, "\"Test 3\"", "\"Test 3"); }, "\"Test 3",
       "unterminated quote"},
      {"one road point",
       [&] { return replaced(base, "  point 0 200\n  point 50 300\n  point 120 360\n", ""); },
       "point 0 0", "level 1: the road needs at least 2 points"},
      {"road point too close", [&] { return replaced(base, "point 0 200", "point 0 0.5"); },
       "point 0 0.5", "point is 0.5 m from the previous one; at least 1 m needed"},
      {"road too steep", [&] { return replaced(base, "point 0 200", "point 0 200 90"); },
       "point 0 200 90", "road climbs 90 m over 200 m; at most 35% grade is drivable"},
      {"coordinate out of range", [&] { return replaced(base, "point 0 200", "point 0 25000"); },
       "point 0 25000", "point z must be in [-20000, 20000], got '25000'"},
      {"road too long",
       [&] {
         // Both points stay inside the coordinate range of 20000, so only the length can fail: the
         // first leg is 15 km and passes, the second brings the road to about 30 km, and the error
         // names the point that ends it.
         return replaced(base, "point 0 200\n  point 50 300", "point 0 15000\n  point 15000 15000");
       },
       "point 15000 15000", "road longer than 20 km"},
      {"unknown attribute",
       [&] { return replaced(base, "route oneway offset=2.5", "route oneway offset=2.5 lane=1"); },
       "lane=1", "unknown attribute 'lane' for 'route'"},
      {"fail zone over the road",
       [&] {
         // A zone 8 wide at offset 3 reaches from -1 to 7 across the road, whose edge is 5 from
         // the centre. Its length of 20 around s=100 starts at s=90, the place the message names.
         return replaced(base, "  roadWidth 10\n",
                         "  roadWidth 10\n  failzone water s=100 offset=3 size=8,6,20\n");
       },
       "failzone", "failzone covers the road near s=90; move it off the road with offset="},
      {"zone off the road end",
       [&] {
         return replaced(base, "  roadWidth 10\n",
                         "  roadWidth 10\n  speedzone s=900 increase=true speedVal=4000\n");
       },
       "speedzone", "speedzone at s=900 is off the road (length 406 m)"},
      {"spawn list without its route",
       [&] { return replaced(base, "  route twoway offset=-2.5 spacing=20 reverse\n", ""); },
       "twoWaySpawnPonts", "traffic on the twoway route, but the level has no twoway route"},
      {"unknown route", [&] { return replaced(base, "route oneway", "route sideways"); },
       "route sideways", "unknown route 'sideways' (oneway, twoway)"},
      // One sign at most.
      {"sign after a plus", [&] { return replaced(base, "levelReward 300", "levelReward +-1"); },
       "levelReward +-1", "bad whole number '+-1' for levelReward"},
      {"float sign after a plus", [&] { return replaced(base, "roadWidth 10", "roadWidth +-10"); },
       "roadWidth +-10", "bad number '+-10' for roadWidth"},
      // Values no level designer would write.
      {"fail zone a kilometre up",
       [&] {
         // An offset of 30 puts the near side of the zone 26 m from the centre line, well clear of
         // the road, so the height is the only thing wrong with it.
         return replaced(base, "  roadWidth 10\n",
                         "  roadWidth 10\n  failzone water s=100 offset=30 size=8,6,20 y=1e9\n");
       },
       "failzone", "y must be in [-20, 50], got '1e9'"},
      {"huge fail zone",
       [&] {
         return replaced(base, "  roadWidth 10\n",
                         "  roadWidth 10\n  failzone water s=100 offset=30 size=8,1e9,20\n");
       },
       "failzone", "size height must be in [0.5, 1000], got '1e9'"},
      {"speed zone torque",
       [&] {
         return replaced(base, "  roadWidth 10\n",
                         "  roadWidth 10\n  speedzone s=100 increase=true speedVal=1e9\n");
       },
       "speedzone", "speedVal must be in [100, 50000], got '1e9'"},
      {"waypoint far away",
       [&] {
         // The derived route gives way to waypoints written by hand. The first is valid, so the
         // error has to come from the second line.
         return replaced(base, "  route oneway offset=2.5 spacing=20 to=400\n",
                         "  waypoint oneway 0,0,0\n  waypoint oneway 1e9,0,10\n");
       },
       "1e9,0,10", "waypoint x must be in [-20000, 20000], got '1e9'"},
      {"the same waypoint twice",
       [&] {
         // The numbers 10 and 10.0 are equal in value but not in text: the distance is 0, while
         // the longer spelling lets the needle pick the second line rather than the first.
         return replaced(base, "  route oneway offset=2.5 spacing=20 to=400\n",
                         "  waypoint oneway 2.5,0,10\n  waypoint oneway 2.5,0,10.0\n"
                         "  waypoint oneway 2.5,0,50\n");
       },
       "2.5,0,10.0", "waypoint is 0 m from the previous one; at least 0.5 m needed"},
      {"spawn far along",
       [&] { return replaced(base, "  roadWidth 10\n", "  roadWidth 10\n  spawn s=1e9\n"); },
       "spawn s=", "s must be in [-20000, 20000], got '1e9'"},
      // What a message shows of the file: control bytes escaped, the line whole.
      {"NUL in a key",
       [&] {
         // The length is given because a string built from the bare literal would stop at the NUL
         // byte. It counts 15 characters for the roadWidth line and 9 for the line after it, 24 in
         // all; change it together with the text.
         return replaced(base, "  roadWidth 10\n", std::string("  roadWidth 10\n  fo\0g 3\n", 24));
       },
       "fo", "unknown key 'fo\\x00g' in level 1"},
      {"escape sequence in a key",
       [&] { return replaced(base, "  roadWidth 10\n", "  roadWidth 10\n  \x1b[2Jfog 3\n"); },
       "[2Jfog", "unknown key '\\x1b[2Jfog' in level 1"},
  };
  for (const Case& c : cases) {
    std::string text = c.text();
    auto r = parseLevels(text, "t.lvl", 2);
    EXPECT_FALSE(r.ok()) << c.name;
    // The full message is compared, so a change in a parser's wording has to be made in this table
    // as well.
    EXPECT_EQ(r.error, expectedError("t.lvl", text, c)) << c.name;
  }
}

// A road that turns back on itself would overlap its own surface.
TEST(ContentErrors, ARoadThatComesBackOntoItselfIsRejected) {
  const std::string base = levelFile();
  // The road runs 100 m out, 2 m sideways and back again, so its two long legs lie 2 m apart
  // although the road is 10 m wide.
  const std::string text = replaced(base, "  point 0 200\n  point 50 300\n  point 120 360\n",
                                    "  point 0 100\n  point 2 100\n  point 2 0\n");
  auto r = parseLevels(text, "t.lvl", 1);
  ASSERT_FALSE(r.ok());
  // With a start position of 0, rfind matches only at the very beginning, so this is a prefix
  // test. The measured distance that follows in the message is left open.
  EXPECT_EQ(r.error.rfind("t.lvl:" + std::to_string(lineOf(text, "point 0 0")) +
                              ": level 1: the road comes back within ",
                          0),
            0u)
      << r.error;
  // A wide bend is fine: the parts of the road stay a road's width apart.
  EXPECT_TRUE(parseLevels(base, "t.lvl", 1).ok());
}

// Unusable spawn points cost the level only those points: the file still loads, and each loss is
// told in a warning instead of an error. Index 19 is the highest usable one, because waypoint 20
// is still ahead of it.
TEST(ContentErrors, SpawnPointsWithoutANextWaypointAreDroppedWithAReason) {
  // 21 waypoints (0..20): 20 is the last, 25 is past it, -1 before the first.
  struct SpawnCase {
    const char* spawns;
    std::vector<int> kept;
    std::vector<std::string> reasons;
  };
  const std::vector<SpawnCase> cases = {
      {"4 20",
       {4},
       {"oneway spawn index 20 is the last waypoint, so a car there has no waypoint to head "
        "for (waypoints 0..20); spawn dropped"}},
      {"25 3",
       {3},
       {"oneway spawn index 25 is past the last waypoint (waypoints 0..20); spawn dropped"}},
      {"-1 19", {19}, {"oneway spawn index -1 is negative (waypoints 0..20); spawn dropped"}},
  };
  for (const SpawnCase& c : cases) {
    // The vehicle total goes on the line right after the spawn list and asks for 2 cars. Each case
    // keeps one spawn point, so the total must come down to 1, and its warning is expected one
    // line further on.
    std::string text =
        replaced(levelFile(), "oneWaySpawnPoints 4 8",
                 std::string("oneWaySpawnPoints ") + c.spawns + "\n  totalOneWayVehicles 2");
    auto r = parseLevels(text, "t.lvl", 1);
    ASSERT_TRUE(r.ok()) << r.error;
    const LevelData& l = (*r.value)[0];
    EXPECT_EQ(l.oneWay.spawnPoints, c.kept) << c.spawns;
    // The count follows the usable spawn points, so the spawner never reads past them.
    EXPECT_EQ(l.oneWay.vehicleCount, 1) << c.spawns;
    int line = lineOf(text, "oneWaySpawnPoints");
    std::vector<std::string> want;
    for (const std::string& reason : c.reasons) {
      want.push_back("t.lvl:" + std::to_string(line) + ": " + reason);
    }
    want.push_back("t.lvl:" + std::to_string(line + 1) +
                   ": oneway route wants 2 cars but has 1 usable spawn points; placing 1");
    // This compares the whole list, order included: first the dropped spawn points, then the
    // reduced car count, and no other warning from the file.
    EXPECT_EQ(r.warnings, want) << c.spawns;
    // The other levels are untouched.
    EXPECT_EQ((*r.value)[1].oneWay.spawnPoints, (std::vector<int>{4, 8}));
  }
}

// Each case is paired with a file name, and that name does double duty: parseError() picks the
// parser by it, and it also has to appear at the front of the message.
TEST(ContentErrors, MalformedTrucksCargoAndThemes) {
  const std::string trucks = truckFile();
  const std::string cargo = cargoFile(6);
  const std::string themes = themeFile();
  const std::vector<std::pair<Case, std::string>> cases = {
      {{"truck index out of range", [&] { return replaced(trucks, "truck 4 ", "truck 5 "); },
        "truck 5 ", "truck number 5 out of range 0..4"},
       "t.cfg"},
      {{"truck missing", [&] { return trucks.substr(0, trucks.find("truck 4 ")); }, kEnd,
        "truck 4 is missing (trucks 0..4 are needed)"},
       "t.cfg"},
      {{"free truck priced", [&] { return replaced(trucks, "price 0", "price 10"); }, "truck 0 ",
        "truck 0 is owned from the start; its price must be 0"},
       "t.cfg"},
      {{"unknown drive", [&] { return replaced(trucks, "drive rear", "drive tracks"); },
        "drive tracks", "unknown drive 'tracks' (front, rear, all, biased)"},
       "t.cfg"},
      {{"vector with two numbers",
        [&] { return replaced(trucks, "bodySize 2.3,2.6,6.0", "bodySize 2.3,2.6"); },
        "bodySize 2.3,2.6", "bodySize needs 3 comma-separated numbers, got '2.3,2.6'"},
       "t.cfg"},
      {{"bed longer than the body",
        [&] { return replaced(trucks, "bedSize 2.1,0.6,3.6", "bedSize 2.1,0.6,5.6"); }, "truck 0 ",
        "truck 0: bedSize does not fit the body (at most body width and 70% of its length)"},
       "t.cfg"},
      {{"fewer than six cargo sets", [] { return cargoFile(5); }, kEnd,
        "only 5 sets; at least 6 are needed"},
       "c.cfg"},
      {{"cargo overlaps", [&] { return replaced(cargo, "pos=0.5,0,-0.9", "pos=0.3,0,-0.9"); },
        "pos=0.3,0,-0.9", "cargo overlaps the item at line 2"},
       "c.cfg"},
      {{"bad colour", [&] { return replaced(cargo, "color=#b07a3c", "color=#b07a3"); }, "#b07a3 ",
        "bad colour '#b07a3' for color (use #RRGGBB or #RRGGBBAA)"},
       "c.cfg"},
      {{"unknown cargo kind", [&] { return replaced(cargo, "  crate", "  sack"); }, "sack",
        "unknown cargo item 'sack' (box, barrel, crate)"},
       "c.cfg"},
      {{"cargo without mass",
        [&] {
          // The search text runs on to the box's position, so only the box in the first set loses
          // its mass and the crate beside it keeps its own.
          return replaced(cargo, " mass=45 color=#b07a3c pos=-0.5", " color=#b07a3c pos=-0.5");
        },
        "box size=0.9,0.9,0.9 color", "'box' needs mass="},
       "c.cfg"},
      {{"ambient clip out of range", [&] { return replaced(themes, "ambient_4", "ambient_5"); },
        "ambient_5", "ambient clip must be ambient_1 .. ambient_4, got 'ambient_5'"},
       "th.cfg"},
      {{"engine torque of a ship",
        [&] { return replaced(trucks, "maxEngineTorque 1500", "maxEngineTorque 1e9"); },
        "maxEngineTorque 1e9", "maxEngineTorque must be in [100, 50000], got '1e9'"},
       "t.cfg"},
      {{"body of a building",
        [&] { return replaced(trucks, "bodySize 2.3,2.6,6.0", "bodySize 2.3,1e9,6.0"); },
        "bodySize 2.3,1e9", "bodySize height must be in [1, 6], got '1e9'"},
       "t.cfg"},
      {{"cargo in orbit", [&] { return replaced(cargo, "pos=-0.5,0,-0.9", "pos=-0.5,1e9,-0.9"); },
        "pos=-0.5,1e9", "pos y must be in [-5, 5], got '1e9'"},
       "c.cfg"},
      {{"cargo of no weight", [&] { return replaced(cargo, "mass=45", "mass=1e-9"); }, "mass=1e-9",
        "mass must be in [0.5, 5000], got '1e-9'"},
       "c.cfg"},
      {{"unknown scenery", [&] { return replaced(themes, "scenery tree", "scenery palm"); },
        "scenery palm", "unknown scenery kind 'palm' (tree, cactus, building, pine, rock, bush)"},
       "th.cfg"},
  };
  for (const auto& [c, file] : cases) {
    std::string text = c.text();
    // There is no separate check that parsing failed: a file that loaded gives an empty error,
    // which can't equal the expected text.
    EXPECT_EQ(parseError(file, text), expectedError(file, text, c)) << c.name;
  }
}

TEST(ContentErrors, UnreadableFileIsAnError) {
  auto r = loadLevels("/nonexistent/theme1.lvl", 1);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, "/nonexistent/theme1.lvl:0: cannot read the file");
  // A folder where the file should be cannot be read either; it is not an empty file.
  test::TempDir dir;
  // A directory takes the place of the level file, so the path exists and yet has no text to read.
  // The loaders must report this just as they report a path that does not exist.
  std::filesystem::create_directory(dir / "theme1.lvl");
  const std::string folder = (dir / "theme1.lvl").string();
  EXPECT_EQ(loadLevels(folder, 1).error, folder + ":0: cannot read the file");
  EXPECT_EQ(loadTrucks(folder).error, folder + ":0: cannot read the file");
  EXPECT_FALSE(parseLevels(levelFile(), "t.lvl", 5).ok());  // there is no theme 5
}

TEST(ContentErrors, DamagedFilesNeverCrashAndAlwaysSayWhere) {
  // Seeded byte damage to valid files: whatever comes out is a clean result or a located error.
  const std::vector<std::pair<std::string, std::string>> files = {{"t.lvl", levelFile()},
                                                                  {"t.cfg", truckFile()},
                                                                  {"c.cfg", cargoFile(6)},
                                                                  {"th.cfg", themeFile()}};
  // Mixes characters that the file formats use, such as spaces, newlines, quotes, '#', '=' and
  // digits, with two bytes that are not printable ASCII, so damage hits the structure of a line as
  // well as its values.
  const std::string junk = " \n\t#\"=,.-+0123456789eE xyz\x01\xff";
  // The fixed seed repeats the same damage on every run. All four files draw from this one
  // generator, so adding a file, a round or an extra draw changes the damage that comes after it.
  engine::Random rng(42);
  for (const auto& [name, original] : files) {
    for (int round = 0; round < 300; ++round) {
      std::string text = original;
      int edits = 1 + rng.below(4);
      // Erasing can use up the text, and an empty text has no position to pick, so the edits stop
      // there.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        auto at = static_cast<std::size_t>(rng.below(static_cast<int>(text.size())));
        char ch = junk[static_cast<std::size_t>(rng.below(static_cast<int>(junk.size())))];
        switch (rng.below(3)) {
          case 0:
            text[at] = ch;
            break;
          case 1:
            text.insert(at, 1, ch);
            break;
          default:
            // Takes out 1 to 8 bytes. Near the end of the text fewer may be left, and erase then
            // removes just those.
            text.erase(at, 1 + static_cast<std::size_t>(rng.below(8)));
            break;
        }
      }
      std::string error = parseError(name, text);
      // An empty error means that the damaged file still loaded, which is a valid outcome, for
      // instance when only a digit changed. The checks apply to rejected files.
      if (!error.empty()) {
        EXPECT_EQ(error.rfind(name + ":", 0), 0u) << error;
        // The message has to stay on one line even when the damage put odd bytes into the key or
        // value it quotes.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      }
    }
  }
}
