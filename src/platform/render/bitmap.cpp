/*
 * Turns encoded pictures, from memory or from a file, into tightly packed RGBA bitmaps and writes
 * such bitmaps back out as PNG. Both decoding routes end in one helper that enforces the side
 * limit and converts the pixel format. Pictures in memory first have their header checked, and the
 * same header reader lets a caller learn a size without decoding. Failures are logged and come
 * back as an empty optional or false.
 */
#include "platform/render/bitmap.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/log.h"

namespace engine {

namespace {

// Takes ownership of `loaded` and frees it on each path, so callers must not touch it afterwards.
// A null surface means the decoder failed, and IMG_GetError still holds the reason.
std::optional<Bitmap> fromSurface(SDL_Surface* loaded, std::string_view what, Log& log,
                                  int maxSide) {
  if (!loaded) {
    log.error(std::string("image: cannot decode ") + std::string(what) + ": " + IMG_GetError());
    return std::nullopt;
  }
  if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > maxSide || loaded->h > maxSide) {
    log.error("image: " + std::string(what) + " is " + std::to_string(loaded->w) + "x" +
              std::to_string(loaded->h) + ", larger than " + std::to_string(maxSide) +
              " on a side; refused");
    SDL_FreeSurface(loaded);
    return std::nullopt;
  }
  // RGBA32 names the byte order in memory, R first, whatever the endianness of the machine.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    log.error(std::string("image: cannot convert ") + std::string(what) + ": " + SDL_GetError());
    return std::nullopt;
  }
  Bitmap image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  // Rows are copied one by one because the surface's pitch may include padding, while the bitmap's
  // rows are width * 4 bytes apart.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(image.pixel(0, y), src + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(image.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

// Does no bounds check: the caller makes sure that at + n bytes exist. The bytes 0x01 0x02 give
// 0x0102, which is 258.
uint32_t bigEndian(std::span<const uint8_t> b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    v = (v << 8) | b[at + i];
  return v;
}

// The size a PNG or JPEG says it has, read from its header before anything is decoded, so a
// small file that claims a huge picture is refused without allocating for it. Nullopt when the
// header cannot be read (the decoder then has its say).
std::optional<std::pair<uint32_t, uint32_t>> declaredSize(std::span<const uint8_t> b) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The 8-byte signature is followed by a chunk length and type of 4 bytes each, so width starts
  // at 16, height at 20, and 24 bytes are enough.
  if (b.size() >= 24 && std::memcmp(b.data(), kPng, sizeof kPng) == 0)
    return std::pair{bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
  if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
  // JPEG: walk the marker segments to the first start-of-frame.
  for (size_t at = 2; at + 4 <= b.size();) {
    if (b[at] != 0xff) return std::nullopt;
    const uint8_t marker = b[at + 1];
    // A marker may be preceded by extra 0xff fill bytes; step over them one at a time.
    if (marker == 0xff) {
      ++at;
      continue;
    }
    const uint32_t length = bigEndian(b, at + 2, 2);
    // C4, C8 and CC lie inside the start-of-frame range but are not frames, so they are skipped
    // like other segments.
    const bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      // The frame stores height before width, hence the swapped offsets.
      return std::pair{bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
    }
    if (length < 2) return std::nullopt;
    // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
    // leads to the next marker at 20.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Bitmap> decodeBitmap(std::span<const uint8_t> bytes, Log& log, int maxSide) {
  if (bytes.empty()) {
    log.error("image: cannot decode an empty buffer");
    return std::nullopt;
  }
  // Compared as unsigned, so a declared side above INT_MAX cannot turn negative and pass.
  if (auto size = declaredSize(bytes); size && (size->first > static_cast<uint32_t>(maxSide) ||
                                                size->second > static_cast<uint32_t>(maxSide))) {
    log.error("image: picture from memory says it is " + std::to_string(size->first) + "x" +
              std::to_string(size->second) + ", larger than " + std::to_string(maxSide) +
              " on a side; refused");
    return std::nullopt;
  }
  // The codecs' own set-up is lazy and not thread-safe; pictures are decoded on worker threads.
  static std::once_flag codecs;
  std::call_once(codecs, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
  // The stream reads the caller's bytes in place; the 1 below makes IMG_Load_RW close it, even
  // when decoding fails.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return fromSurface(IMG_Load_RW(rw, 1), "picture from memory", log, maxSide);
}

// The result carries width and height but no pixels. When the header suffices, the picture data is
// never looked at, so a size here does not promise that decoding will succeed.
std::optional<Bitmap> readBitmapSize(std::span<const uint8_t> bytes, Log& log, int maxSide) {
  const auto size = declaredSize(bytes);
  const bool fits = size && size->first > 0 && size->second > 0 &&
                    size->first <= static_cast<uint32_t>(maxSide) &&
                    size->second <= static_cast<uint32_t>(maxSide);
  std::optional<Bitmap> decoded;
  if (!fits) {
    // Too large, or a header only the decoder knows: it refuses or reads it as it always does.
    decoded = decodeBitmap(bytes, log, maxSide);
    if (!decoded) return std::nullopt;
  }
  Bitmap sized;
  sized.width = fits ? static_cast<int>(size->first) : decoded->width;
  sized.height = fits ? static_cast<int>(size->second) : decoded->height;
  return sized;
}

std::optional<Bitmap> loadBitmap(const std::filesystem::path& file, Log& log, int maxSide) {
  return fromSurface(IMG_Load(file.c_str()), file.string(), log, maxSide);
}

// Frees what SDL keeps for the calling thread, such as its error text, so it must run on the
// thread that did the decoding, before that thread ends.
void releaseBitmapThreadState() {
  SDL_TLSCleanup();
}

bool savePng(const Bitmap& image, const std::filesystem::path& file, Log& log) {
  if (!image.hasPixels()) {
    log.error("image: nothing to save to " + file.string());
    return false;
  }
  // The surface borrows the bitmap's pixels, so freeing it leaves them alone; the const_cast is
  // only there because SDL takes a non-const pointer.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    log.error(std::string("image: cannot wrap pixels: ") + SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
  SDL_FreeSurface(surface);
  if (!ok) log.error("image: cannot write " + file.string() + ": " + IMG_GetError());
  return ok;
}

}  // namespace engine
