// Triangles of the 2D items: rotation about the pivot, nine-slicing and the fill methods. Kept
// apart from GL so the shapes can be checked without a window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/sprite_art.h"
#include "platform/render/render_frame.h"

namespace engine {

struct UiVertex {
  float x, y;  // drawable pixels
  float u, v;
  uint8_t r, g, b, a;
};

struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Appends a quad item as a triangle list. `sprite` gives the borders for nine-slicing (null or
// borderless: the sprite stretches over the rect).
void appendQuadGeometry(std::vector<UiVertex>& out, const UiItem& item, UvRect uv,
                        const SpriteInfo* sprite);
// Appends a text item whose rendered lines measure textW x textH pixels, placed in the item's
// rect by its alignments.
void appendTextGeometry(std::vector<UiVertex>& out, const UiItem& item, float textW, float textH);

}  // namespace engine
