// The PNG/JPEG codecs behind pictures in memory.
//
// Decoding is shared by the GL and the null renderer so that a bad downloaded picture is refused
// the same way with or without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/bitmap.h"

namespace engine {

class Log;

// Pictures larger than this on either side, or with more pixels in all, are refused: a
// downloaded file must not be able to make us allocate gigabytes. At the pixel cap one picture
// is 16 MiB of RGBA, and decoding it (the codec's picture, our copy, the download's bytes) stays
// well under 64 MiB (bench/picture_bench measures it).
inline constexpr int kMaxBitmapSide = 4096;
inline constexpr int kMaxBitmapPixels = 2048 * 2048;
// A picture file larger than this is not read.
inline constexpr std::size_t kMaxBitmapFileBytes = 16 << 20;

// PNG or JPEG only, from bytes or a (regular) file; nullopt with an error line in `log` when the
// data is another format (told by its bytes), not a picture, or too large (the size its header
// claims is checked before anything is decoded). Safe on any thread, given a `log` of that
// thread.
std::optional<Bitmap> decodeBitmap(std::span<const uint8_t> bytes, Log& log,
                                   int maxSide = kMaxBitmapSide);
// The size alone (a Bitmap without pixels), for a picture nobody will see: read from a PNG or
// JPEG header without decoding, refused (with its error line) as decodeBitmap refuses it.
std::optional<Bitmap> readBitmapSize(std::span<const uint8_t> bytes, Log& log,
                                     int maxSide = kMaxBitmapSide);
std::optional<Bitmap> loadBitmap(const std::filesystem::path& file, Log& log,
                                 int maxSide = kMaxBitmapSide);
// Frees what the codecs keep for the calling thread (their error texts); a thread other than the
// main one that decoded pictures calls it before it ends.
void releaseBitmapThreadState();
// Writes an opaque or translucent PNG; false with an error line on failure.
bool savePng(const Bitmap& image, const std::filesystem::path& file, Log& log);

}  // namespace engine
