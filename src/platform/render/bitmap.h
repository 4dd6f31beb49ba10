// RGBA8 pictures in memory, and the PNG/JPEG codecs behind them.
//
// Decoding is shared by the GL and the null renderer so that a bad downloaded picture is refused
// the same way with or without a window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class Log;

// Straight (not premultiplied) alpha, rows top to bottom, 4 bytes a pixel.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* pixel(int x, int y) const {
    return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  }
};

// Pictures larger than this on either side are refused: a downloaded file must not be able to
// make us allocate gigabytes.
inline constexpr int kMaxBitmapSide = 4096;

// PNG or JPEG (or anything else SDL2_image reads) from bytes or a file; nullopt with an error
// line in `log` when the data is not a picture or is too large.
std::optional<Bitmap> decodeBitmap(std::span<const uint8_t> bytes, Log& log,
                                   int maxSide = kMaxBitmapSide);
std::optional<Bitmap> loadBitmap(const std::filesystem::path& file, Log& log,
                                 int maxSide = kMaxBitmapSide);
// Writes an opaque or translucent PNG; false with an error line on failure.
bool savePng(const Bitmap& image, const std::filesystem::path& file, Log& log);

}  // namespace engine
