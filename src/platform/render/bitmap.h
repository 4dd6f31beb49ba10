// The PNG/JPEG codecs behind pictures in memory.
//
// Decoding is shared by the GL and the null renderer so that a bad downloaded picture is refused
// the same way with or without a window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/bitmap.h"

namespace engine {

class Log;

// Pictures larger than this on either side are refused: a downloaded file must not be able to
// make us allocate gigabytes.
inline constexpr int kMaxBitmapSide = 4096;

// PNG or JPEG (or anything else SDL2_image reads) from bytes or a file; nullopt with an error
// line in `log` when the data is not a picture or is too large (a header that claims too large a
// picture is refused before decoding). Safe on any thread, given a `log` of that thread.
std::optional<Bitmap> decodeBitmap(std::span<const uint8_t> bytes, Log& log,
                                   int maxSide = kMaxBitmapSide);
// The size alone (a Bitmap without pixels), for a picture nobody will see: read from a PNG or
// JPEG header without decoding, refused as decodeBitmap refuses a header. Pictures of other
// kinds are decoded to learn their size.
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
