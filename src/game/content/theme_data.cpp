/*
 * Turns the text of the themes file into ThemeLook records. themeRules maps each key to a member
 * or to a reader function, and parseFieldRecords applies that table to each record. Scenery and
 * ambient have readers of their own because one takes attributes and builds a list, and the other
 * accepts a fixed set of clip names.
 */
#include "game/content/theme_data.h"

#include <iterator>
#include <string>

namespace content {

namespace {

// In SceneryKind order.
constexpr std::string_view kKindNames[] = {"tree", "cactus", "building", "pine", "rock", "bush"};

// The rule is appended after its kind, density and scale have all been accepted, so a rejected
// entry leaves t.scenery as it was.
bool readScenery(DataReader& r, const Entry& e, ThemeLook& t) {
  Attrs a(r, e);
  if (!a.only({"density", "scale"})) return false;
  if (e.values.size() != 1) return r.fail(e.line, "'scenery' takes one kind, e.g. 'scenery tree'");
  SceneryRule rule;
  int kind = 0;
  if (!r.toChoiceList(e.line, e.values[0], "scenery kind",
                      {std::begin(kKindNames), std::end(kKindNames)}, kind)) {
    return false;
  }
  // The position in kKindNames becomes the enum value: "cactus" is 1, SceneryKind::Cactus. A new
  // kind has to go at the same place in both.
  rule.kind = static_cast<SceneryKind>(kind);
  if (!a.getFloat("density", rule.density, true, {0.0f, 50.0f})) return false;
  if (!a.getFloat("scale", rule.scale, false, {0.1f, 10.0f})) return false;
  t.scenery.push_back(rule);
  return true;
}

bool readAmbient(DataReader& r, const Entry& e, ThemeLook& t) {
  if (!r.expectValues(e, 1)) return false;
  const std::string& v = e.values[0];
  // The length is tested first, which makes v[8] valid to read. "ambient_3" passes; "ambient_5"
  // and "ambient_12" fail.
  if (v.size() != 9 || v.compare(0, 8, "ambient_") != 0 || v[8] < '1' || v[8] > '4') {
    return r.fail(e.line, "ambient clip must be ambient_1 .. ambient_4, got " + quoteText(v));
  }
  t.ambientClip = v;
  return true;
}

// Built on the first call and shared after that. Keys are the file's spelling and can differ from
// the member, as "streetLamps" does from streetLampSpacing.
const std::vector<FieldRule<ThemeLook>>& themeRules() {
  using T = ThemeLook;
  static const std::vector<FieldRule<T>> rules = {
      colorField<T>("theme_SkyColor", &T::theme_SkyColor),
      textField<T>("skybox", &T::skybox),
      colorField<T>("skyTop", &T::skyTop),
      colorField<T>("skyHorizon", &T::skyHorizon),
      colorField<T>("ground", &T::groundColor),
      colorField<T>("road", &T::roadColor),
      colorField<T>("roadLine", &T::lineColor),
      colorField<T>("kerb", &T::kerbColor),
      colorField<T>("shoulder", &T::shoulderColor),
      floatField<T>("terrainRelief", &T::terrainRelief, {0.0f, 50.0f}, false),
      colorField<T>("pavement", &T::pavementColor, false),
      floatField<T>("streetLamps", &T::streetLampSpacing, {10.0f, 200.0f}, false),
      {"scenery", false, 16, readScenery},
      {"ambient", true, 1, readAmbient},
  };
  return rules;
}

}  // namespace

Result<std::vector<ThemeLook>> parseThemes(std::string_view text, const std::string& fileName) {
  return parseFieldRecords<ThemeLook>(text, fileName, {"theme", 1, kThemeCount, kThemeCount, true},
                                      themeRules(),
                                      [](DataReader&, const Record&, ThemeLook&) { return true; });
}

Result<std::vector<ThemeLook>> loadThemes(const std::string& path) {
  return loadWith(path, parseThemes);
}

}  // namespace content
