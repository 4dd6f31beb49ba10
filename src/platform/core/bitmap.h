// RGBA8 pictures in memory: what procedural art paints and the renderers upload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Straight (not premultiplied) alpha, rows top to bottom, 4 bytes a pixel.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  // A size and exactly the bytes it takes: what may be copied into a texture or a file.
  bool hasPixels() const {
    return !empty() && rgba.size() == static_cast<size_t>(width) * height * 4;
  }
  uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* pixel(int x, int y) const {
    return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  }
};

// A picture and its mip levels, each half the one before (rounded down, at least 1) down to 1x1.
// Built off the main thread, so that making a texture of it is only copying pixels in.
struct MipChain {
  std::vector<Bitmap> levels;  // [0] is the picture itself

  // Bytes of pixels over all levels.
  std::size_t bytes() const;
  // Every level has its pixels and the size that follows from the one before it.
  bool wellFormed() const;
};

// Each level averages 2x2 pixels of the one above (the last row or column of an odd side is
// folded into its neighbour's average), weighting colour by alpha so that transparent pixels do
// not darken the edges of a shape. Stops after `maxLevels` levels (the picture counts as one)
// when a texture samples no smaller ones.
MipChain buildMipChain(Bitmap base, std::size_t maxLevels = SIZE_MAX);

}  // namespace engine
