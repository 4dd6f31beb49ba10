// The game's procedural art: panels, buttons, stars, icons, a coin, and tileable ground
// textures for materials.
#pragma once

#include "platform/core/sprite_art.h"

namespace content {

// Every generated sprite (the renderers add "white" themselves; the table in sprites.cpp gives
// each its size and painter): "panel", "button", "circle", "ring", "star", "star_empty",
// "steering_wheel", "arrow_left", "arrow_right", "arrow_up", "arrow_down", "pause", "play",
// "gear", "coin", the cargo "crate" / "box" (a carton) / "barrel" (a drum), "close", "home",
// "retry", "lock", "horn" (an air horn), "speaker" / "speaker_off" (the sound setting), "spinner"
// (a fading ring to spin), "pedal", "video" (a camera), "swap" (two opposed arrows), the coloured
// stars "star_gold" / "star_slot" (earned, not earned), the level badges "level_open" /
// "level_locked", the route cards "route_1" to "route_4", and the tileable "road", "road_strip"
// (the road running along u) and "grass". Shapes are white (tint them with the item colour)
// except the coin, the coloured stars, the level badges, the route cards and the ground textures.
engine::SpriteCatalogue spriteCatalogue();
// The same, its sheet already being painted, laid out and mipmapped on threads from this call on,
// so that a renderer made meanwhile (while the window opens) finds it made or nearly.
engine::SpriteCatalogue spriteCataloguePaintedAhead();
// The pixels of one of them.
engine::Bitmap paintSprite(const engine::SpriteArt& art);

}  // namespace content
