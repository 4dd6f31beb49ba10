/*
 * Keeps the player's progress in one bound preference store and applies the rules for opening
 * levels, recording stars, buying trucks and choosing the one driven. Two macros generate most
 * named properties over the read and write helpers, which give defaults or do nothing while no
 * store is bound. The rules read a whole progress string, change one character with withChar and
 * store the string again. UnlockNextLevel and RecordStars act on the theme and level held in the
 * session, so selectLevel has to run before them.
 */
#include "game/progress/static_variables.h"

#include <array>
#include <limits>

#include "game/progress/sound_setting.h"

namespace {

// One character per level or truck: the first open, the other four locked. It also limits a fresh
// save to positions 0 to 4, since withChar never lengthens a string.
constexpr std::string_view kLockedAfterFirst = "10000";
constexpr std::string_view kNoStars = "000000000000000";

// The log is reached through the store, so without a store the line is dropped.
void logError(const std::string& line) {
  if (auto* s = StaticVariables::store()) s->log().error(line);
}

bool inRange(std::string_view s, int position) {
  return position >= 0 && static_cast<std::size_t>(position) < s.size();
}

}  // namespace

// Every key of the game and the type it holds; a rule that adds a key adds it here.
constexpr engine::PreferenceStore::Key kKeys[] = {
    {"totalcoins", engine::PreferenceStore::Type::Int},
    {"theme1levels", engine::PreferenceStore::Type::String},
    {"theme2levels", engine::PreferenceStore::Type::String},
    {"theme3levels", engine::PreferenceStore::Type::String},
    {"theme4levels", engine::PreferenceStore::Type::String},
    {"levelstars", engine::PreferenceStore::Type::String},
    {"levels", engine::PreferenceStore::Type::Int},
    {"themes", engine::PreferenceStore::Type::Int},
    {"vehicle", engine::PreferenceStore::Type::String},
    {"latestupgradeunlocked", engine::PreferenceStore::Type::Int},
    {"controls", engine::PreferenceStore::Type::Int},
    {"scenetoload", engine::PreferenceStore::Type::String},
    {"gamesession", engine::PreferenceStore::Type::Int},
    {"DBDay", engine::PreferenceStore::Type::Int},
    {"DBWeek", engine::PreferenceStore::Type::Int},
    {"DBNextRewardTime", engine::PreferenceStore::Type::String},
    {"ratethegame", engine::PreferenceStore::Type::Int},
    {"share", engine::PreferenceStore::Type::Int},
    {"welcomebonuspaid", engine::PreferenceStore::Type::Int},
    {"theme1stars", engine::PreferenceStore::Type::String},
    {"theme2stars", engine::PreferenceStore::Type::String},
    {"theme3stars", engine::PreferenceStore::Type::String},
    {"theme4stars", engine::PreferenceStore::Type::String},
    {kSoundKey, engine::PreferenceStore::Type::String},
};

void StaticVariables::bindStore(engine::PreferenceStore* store) {
  store_ = store;
  if (store) store->declareKeys(kKeys);
}

std::span<const engine::PreferenceStore::Key> StaticVariables::Keys() {
  return kKeys;
}

bool StaticVariables::InOneWrite(const std::function<void()>& writes) {
  if (store_) return store_->transaction(writes);
  writes();
  return true;  // nothing to save to: a rig without a store
}
engine::PreferenceStore* StaticVariables::store() {
  return store_;
}

int StaticVariables::readInt(std::string_view key, int def) {
  return store_ ? store_->getInt(key, def) : def;
}
void StaticVariables::writeInt(std::string_view key, int v) {
  if (store_) store_->setInt(key, v);
}
std::string StaticVariables::readString(std::string_view key, std::string_view def) {
  return store_ ? store_->getString(key, def) : std::string(def);
}
void StaticVariables::writeString(std::string_view key, std::string_view v) {
  if (store_) store_->setString(key, v);
}

// The persistent properties, one line per key: property, key, default. A getter returns the stored
// value or the default (never writing it back); a setter stores at once.
#define CH_INT_PROPERTY(Name, key, def) \
  int StaticVariables::Name() {         \
    return readInt(key, def);           \
  }                                     \
  void StaticVariables::Name(int v) {   \
    writeInt(key, v);                   \
  }
// The getter returns a copy; changing it stores nothing until it is passed to the setter.
#define CH_STRING_PROPERTY(Name, key, def)         \
  std::string StaticVariables::Name() {            \
    return readString(key, def);                   \
  }                                                \
  void StaticVariables::Name(std::string_view v) { \
    writeString(key, v);                           \
  }

// clang-format off
CH_INT_PROPERTY(TotalCoins, "totalcoins", 0)
CH_INT_PROPERTY(SessionCount, "gamesession", 0)
CH_STRING_PROPERTY(LevelStars, "levelstars", kNoStars)
CH_INT_PROPERTY(LevelsUnlocked, "levels", 0)
CH_INT_PROPERTY(ThemesUnlocked, "themes", 4)
CH_STRING_PROPERTY(VehiclesUnlocked, "vehicle", kLockedAfterFirst)
CH_INT_PROPERTY(LatestUpgradeUnlocked, "latestupgradeunlocked", 0)
CH_INT_PROPERTY(GameControls, "controls", 0)
CH_STRING_PROPERTY(_sSceneToLoad, "scenetoload", "InGame")
// clang-format on

#undef CH_INT_PROPERTY
#undef CH_STRING_PROPERTY

namespace {
// Entry t - 1 belongs to theme t, so callers test isTheme before indexing. The keys repeat those
// in kKeys and must match them.
constexpr std::array<std::string_view, StaticVariables::kThemes> kThemeKeys{
    "theme1levels", "theme2levels", "theme3levels", "theme4levels"};
constexpr std::array<std::string_view, StaticVariables::kThemes> kThemeStarKeys{
    "theme1stars", "theme2stars", "theme3stars", "theme4stars"};
}  // namespace

// starsAt reads the empty result as no stars, so a route card with a number outside 1 to 4 shows
// zeros.
std::string StaticVariables::ThemeStars(int theme) {
  if (!isTheme(theme)) return {};
  return readString(kThemeStarKeys[static_cast<std::size_t>(theme - 1)], kNoStars);
}

std::string StaticVariables::themeProgress(int theme) {
  if (!isTheme(theme)) return {};
  return readString(kThemeKeys[static_cast<std::size_t>(theme - 1)], kLockedAfterFirst);
}

void StaticVariables::themeProgress(int theme, std::string_view v) {
  if (isTheme(theme)) writeString(kThemeKeys[static_cast<std::size_t>(theme - 1)], v);
}

// Both level numbers matter later: RecordStars uses currentLevelNumber, while UnlockNextLevel uses
// the theme's own field. selectLevel(3, 4) sets theme 3, level 4 and themeLevel[2] = 4.
void StaticVariables::selectLevel(int theme, int level) {
  currentThemeNumber = theme;
  currentLevelNumber = level;
  if (int* field = themeLevel(theme)) *field = level;
}

int StaticVariables::drivenTruck() {
  const int latest = LatestUpgradeUnlocked();
  // currentVehicleNumber starts at 0, a valid truck, so vehicleSelected is what tells a real
  // choice from the default.
  if (session.vehicleSelected && isUnlocked(VehiclesUnlocked(), currentVehicleNumber))
    return currentVehicleNumber;
  return latest;
}

void StaticVariables::UnlockNextLevel() {
  const int* field = themeLevel(currentThemeNumber);
  if (!field) {
    logError("progress: theme num::" + std::to_string(currentThemeNumber) +
             " is not a theme; no level opened");
    return;
  }
  const int level = *field;  // level n sits at position n - 1, so n is the next level's position
  std::string progress = themeProgress(currentThemeNumber);
  // With five characters, level 4 opens position 4, while level 5 falls outside and ends here
  // without being counted.
  if (!inRange(progress, level)) {
    if (level < 0) logError("progress: level num::" + std::to_string(level) + " is not a level");
    return;  // the theme's last level: nothing follows it
  }
  // After level 2, 11000 becomes 11100. Replaying a level writes '1' over '1' but still raises the
  // count below.
  themeProgress(currentThemeNumber, withChar(std::move(progress), level, '1'));
  LevelsUnlocked(addSaturated(LevelsUnlocked(), 1));
}

bool StaticVariables::RecordStars(int stars) {
  std::string recorded = LevelStars();
  // Levels below 1 all map to -1, which inRange rejects; testing first also keeps the subtraction
  // from overflowing at the lowest int.
  const int position = currentLevelNumber > 0 ? currentLevelNumber - 1 : -1;
  if (stars < 0 || stars > 3) {
    logError("progress: cannot record " + std::to_string(stars) +
             " stars for level num::" + std::to_string(currentLevelNumber) + "; stars unchanged");
    return false;
  }
  if (!inRange(recorded, position)) {
    logError("progress: level num::" + std::to_string(currentLevelNumber) +
             " has no place in the star string; stars unchanged");
    return false;
  }
  // This string is indexed by level number alone, so the themes share it, and a lower result
  // replaces a higher one.
  LevelStars(withChar(std::move(recorded), position, static_cast<char>('0' + stars)));
  // The route's own record keeps the best of each of its levels.
  if (isTheme(currentThemeNumber)) {
    const std::string best = ThemeStars(currentThemeNumber);
    // Only a better result is written: with a best of 02000, level 2 finished with 3 stars gives
    // 03000, and with 1 star it stays 02000.
    if (stars > starsAt(best, position))
      writeString(kThemeStarKeys[static_cast<std::size_t>(currentThemeNumber - 1)],
                  withChar(best, position, static_cast<char>('0' + stars)));
  }
  return true;
}

bool StaticVariables::BuyTruck(int index, int price) {
  if (!store_) return false;  // nothing could be recorded, so nothing is bought
  std::string owned = VehiclesUnlocked();
  if (price < 0 || !inRange(owned, index)) {
    logError("progress: cannot buy truck::" + std::to_string(index) +
             " at price::" + std::to_string(price) + "; nothing bought");
    return false;
  }
  const int coins = TotalCoins();
  if (coins < price) return false;
  // The checks all come before this first write, so a refusal changes nothing. Truck 2 at 500 with
  // 800 coins: 10000 becomes 10100, the latest truck is 2 and 300 coins remain.
  VehiclesUnlocked(withChar(std::move(owned), index, '1'));
  LatestUpgradeUnlocked(index);
  // Price is at least 0 and at most coins here, so the difference can neither go negative nor
  // overflow.
  TotalCoins(coins - price);
  return true;
}

bool StaticVariables::isUnlocked(std::string_view progress, int position) {
  return inRange(progress, position) && progress[static_cast<std::size_t>(position)] == '1';
}

int StaticVariables::starsAt(std::string_view stars, int position) {
  if (!inRange(stars, position)) return 0;
  const char c = stars[static_cast<std::size_t>(position)];
  return c >= '0' && c <= '3' ? c - '0' : 0;
}

// The string is taken by value, so the caller's own is untouched unless moved in. Its length stays
// the same, so a short stored string is not extended.
std::string StaticVariables::withChar(std::string s, int position, char c) {
  if (inRange(s, position)) s[static_cast<std::size_t>(position)] = c;
  return s;
}

void StaticVariables::AddCoins(int coinsAmount) {
  TotalCoins(addSaturated(TotalCoins(), coinsAmount));
}

int StaticVariables::addSaturated(int a, int b) {
  // Widening before adding keeps the sum exact: 2147483647 + 1 gives 2147483648, which is then cut
  // back to 2147483647.
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}
