// Checks of a screen's layout as a player meets it: what stands on a page must not lie over
// another part of it (in any frame of its entrance), and every button must take the tap at its
// centre, whatever else (a banner, a toast, a panel) is on screen.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace test {

inline constexpr engine::Vec2 kScreen{1280, 720};

// The parts of a layer: its active buttons and its texts with something to show, each with the
// rect it covers on screen (a text its ink, estimated from its length and size, not its box).
struct LayoutPart {
  const engine::GameObject* object = nullptr;
  engine::Rect rect;
};
std::vector<LayoutPart> layoutParts(const engine::GameObject& layer, engine::Vec2 screen = kScreen);

// "A / B" for every two parts of `layers` that overlap on screen (neither inside the other's
// object), a button's own caption and icon being part of it.
std::vector<std::string> overlaps(const std::vector<const engine::GameObject*>& layers,
                                  engine::Vec2 screen = kScreen);

// The same over `frames` frames run with `step` (an entrance): every pair that overlapped in any
// of them, once.
std::vector<std::string> overlapsOverFrames(engine::Engine& engine,
                                            const std::vector<std::string>& layerPaths, int frames,
                                            engine::Vec2 screen = kScreen);

// The buttons under `layer` (active, interactable, centre on screen) that a tap at their centre,
// or a little in from the middle of an edge, does not reach: "Name (hits Other)".
std::vector<std::string> unreachableButtons(engine::Engine& engine, const engine::GameObject& layer,
                                            engine::Vec2 screen = kScreen);

// The object's path from its root, for messages.
std::string pathOf(const engine::GameObject& object);

}  // namespace test
