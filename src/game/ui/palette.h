// The game's colours, each defined once and named for what it is used for: the page builders
// (game/scenes), the behaviours that tint what they show (the garage's plate, the daily bonus's
// tiles, the cargo row, held keys) and the window tests that look for them on screen all read
// them here. In game/ui because the menu, engagement and level folders see game/ui, not the
// builders. The procedural art (game/content) paints its own colours into its pictures.
#pragma once

#include "platform/core/math.h"

namespace palette {

using engine::Color;

constexpr Color withAlpha(Color c, float a) {
  c.a = a;
  return c;
}

// The hues most of the look is made of.
inline constexpr Color kGold = Color::hex(0xffc93c);     // titles, amounts, earned stars
inline constexpr Color kNavy = Color::hex(0x1d3557);     // behind pages that no scene shows through
inline constexpr Color kInk = Color::hex(0x16263d);      // panels and the dark keys
inline constexpr Color kNight = Color::hex(0x0b1524);    // what is sunk into a panel
inline constexpr Color kOrange = Color::hex(0xf39c12);   // the way on: buttons, today's bonus
inline constexpr Color kGreen = Color::hex(0x27ae60);    // a video's offer, a truck in use
inline constexpr Color kEmerald = Color::hex(0x2ecc71);  // the next level, a bonus collected
inline constexpr Color kLime = Color::hex(0x3ccf72);     // go: the gas pedal, speed, progress
inline constexpr Color kBlue = Color::hex(0x3498db);     // home, back, links
inline constexpr Color kRed = Color::hex(0xe74c3c);      // close
inline constexpr Color kSlate = Color::hex(0x34495e);    // settings, days still to come
inline constexpr Color kPurple = Color::hex(0x8e44ad);   // sound

// Text.
inline constexpr Color kTitle = kGold;
inline constexpr Color kBody = Color::hex(0xdfe6ee);
inline constexpr Color kMuted = Color::hex(0xa8b6c8);        // taglines, captions, progress
inline constexpr Color kCaption = Color::hex(0xf1c40f);      // the words as a level ends
inline constexpr Color kBad = Color::hex(0xff6b5b);          // why a level failed, coins short
inline constexpr Color kWarning = Color::hex(0xff5a36);      // the play area's countdown
inline constexpr Color kLevelNumber = Color::hex(0xc7d0da);  // on a level's badge
inline constexpr Color kStudio = withAlpha(Color::white(), 0.92f);

// Backdrops and dims. A page over the game dims it; the menu's pages let the splash's road
// through; the daily bonus, the exit question and an ad on its way dim what lies under them more
// (the exit question most, so the menu's big title does not read through it).
inline constexpr Color kBackdrop = kNavy;
inline constexpr Color kMenuBackdrop = withAlpha(kNavy, 0.8f);
inline constexpr Color kDim{0, 0, 0, 0.6f};
inline constexpr Color kDimDailyBonus{0, 0, 0, 0.65f};
inline constexpr Color kDimAdLoading{0, 0, 0, 0.7f};
inline constexpr Color kDimExit{0, 0, 0, 0.85f};
// The exit page's scrolling row, a shade darker than its panel.
inline constexpr Color kShade{0, 0, 0, 0.25f};

// Panels and keys.
inline constexpr Color kGlass = withAlpha(kInk, 0.93f);  // a panel the scene shows through
inline constexpr Color kSolid = kInk;                    // a panel nothing shows through
inline constexpr Color kPromptFace = Color::hex(0x1b2c47);
inline constexpr Color kKey = withAlpha(kInk, 0.78f);  // the driving keys
inline constexpr Color kWheel = Color::hex(0x1c2a3d, 0.85f);
inline constexpr Color kGas = withAlpha(kLime, 0.92f);
inline constexpr Color kBrake = Color::hex(0xe5534b, 0.92f);
inline constexpr Color kWayKey = Color::hex(0xe67e22, 0.92f);
inline constexpr Color kStarSlot = withAlpha(kNight, 0.6f);
inline constexpr Color kLockedRoute = Color::hex(0x3a4656, 0.93f);
inline constexpr Color kOwnedPlate = Color::hex(0x2d6cdf);
inline constexpr Color kLockedPlate = Color::hex(0x5d6d7e);
inline constexpr Color kSpinner = withAlpha(Color::white(), 0.8f);

// Sunk into a panel: the route's track, a picture's tile until its picture arrives, and the
// tracks of the garage's stat bars.
inline constexpr Color kRecess = withAlpha(kNight, 0.85f);
inline constexpr Color kStatTrack = withAlpha(kNight, 0.8f);
inline constexpr Color kAdPicture = Color::hex(0x2b3f5c);  // the menu ad before its picture
inline constexpr Color kAdMarkInk = Color::hex(0x1b1b1b);  // the letters on the ad's mark

// The cargo row: an item on board, one lost, and the flash as it falls.
inline constexpr Color kCargo = Color::hex(0xd9a55b);
inline constexpr Color kCargoLost = Color::hex(0x5b6270, 0.8f);
inline constexpr Color kCargoFlash = Color::hex(0xff5a4e);

}  // namespace palette
