#include "platform/render/picture_codec.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/log.h"
#include "platform/core/regular_file.h"

namespace engine {

namespace {

enum class Format { Png, Jpeg, Other };

Format formatOf(std::span<const uint8_t> b) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() >= sizeof kPng && std::memcmp(b.data(), kPng, sizeof kPng) == 0) return Format::Png;
  if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return Format::Jpeg;
  return Format::Other;
}

// What a picture we do not decode looks like by its first bytes, for the error line.
std::string guessFormat(std::span<const uint8_t> b) {
  const std::string_view head(reinterpret_cast<const char*>(b.data()),
                              std::min<size_t>(b.size(), 64));
  if (head.starts_with("GIF8")) return "a GIF";
  if (head.starts_with("BM")) return "a BMP";
  if (head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") return "a WebP";
  if (head.starts_with("II*") || head.starts_with("MM\0*")) return "a TIFF";
  if (head.starts_with("/* XPM */")) return "an XPM";
  if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7') return "a PNM";
  if (head.find('<') != std::string_view::npos) return "text (SVG or a web page)";
  return "of a kind we do not read";
}

uint32_t bigEndian(std::span<const uint8_t> b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    v = (v << 8) | b[at + i];
  return v;
}

// The size a PNG or JPEG says it has, read from its header before anything is decoded, so a
// small file that claims a huge picture is refused without allocating for it. Nullopt when the
// header cannot be read.
std::optional<std::pair<uint32_t, uint32_t>> declaredSize(std::span<const uint8_t> b, Format f) {
  if (f == Format::Png) {
    static constexpr uint8_t kHeader[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (b.size() < 24 || std::memcmp(b.data() + 8, kHeader, sizeof kHeader) != 0)
      return std::nullopt;
    return std::pair{bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
  }
  // JPEG: walk the marker segments to the first start-of-frame.
  for (size_t at = 2; at + 4 <= b.size();) {
    if (b[at] != 0xff) return std::nullopt;
    const uint8_t marker = b[at + 1];
    if (marker == 0xff) {
      ++at;
      continue;
    }
    const uint32_t length = bigEndian(b, at + 2, 2);
    const bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      return std::pair{bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

bool withinCaps(uint64_t w, uint64_t h, std::string_view what, Log& log, int maxSide,
                const char* says) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  if (w == 0 || h == 0 || w > static_cast<uint64_t>(maxSide) ||
      h > static_cast<uint64_t>(maxSide)) {
    log.error("image: " + std::string(what) + says + size + ", larger than " +
              std::to_string(maxSide) + " on a side; refused");
    return false;
  }
  if (w * h > static_cast<uint64_t>(kMaxBitmapPixels)) {
    log.error("image: " + std::string(what) + says + size + ", more than " +
              std::to_string(kMaxBitmapPixels) + " pixels; refused");
    return false;
  }
  return true;
}

// The decoded picture as RGBA, converted straight into the bitmap (no second full-size copy).
std::optional<Bitmap> fromSurface(SDL_Surface* loaded, std::string_view what, Log& log,
                                  int maxSide) {
  if (!loaded) {
    log.error(std::string("image: cannot decode ") + std::string(what) + ": " + IMG_GetError());
    return std::nullopt;
  }
  if (!withinCaps(static_cast<uint64_t>(std::max(loaded->w, 0)),
                  static_cast<uint64_t>(std::max(loaded->h, 0)), what, log, maxSide, " is ")) {
    SDL_FreeSurface(loaded);
    return std::nullopt;
  }
  Bitmap image(loaded->w, loaded->h);
  bool ok = false;
  if (!loaded->format->palette) {
    SDL_LockSurface(loaded);
    ok = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels,
                           loaded->pitch, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                           loaded->w * 4) == 0;
    SDL_UnlockSurface(loaded);
  } else if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)) {
    // A palette picture: a byte a pixel, so the converted copy is the larger one.
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < image.height; ++y)
      std::memcpy(image.pixel(0, y), src + static_cast<size_t>(y) * rgba->pitch,
                  static_cast<size_t>(image.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    ok = true;
  }
  SDL_FreeSurface(loaded);
  if (!ok) {
    log.error(std::string("image: cannot convert ") + std::string(what) + ": " + SDL_GetError());
    return std::nullopt;
  }
  return image;
}

// The size the header of a PNG or JPEG claims, when it is within the caps; nullopt after one
// error line for anything else. Nothing is decoded.
std::optional<std::pair<uint32_t, uint32_t>> acceptedSize(std::span<const uint8_t> bytes,
                                                          std::string_view what, Log& log,
                                                          int maxSide, Format& format) {
  if (bytes.empty()) {
    log.error("image: cannot decode " + std::string(what) + ": it is empty");
    return std::nullopt;
  }
  // Only the two formats whose size we read before decoding: every other decoder of the
  // library (GIF, SVG, BMP, TGA, ...) would allocate whatever its header claims.
  format = formatOf(bytes);
  if (format == Format::Other) {
    log.error("image: cannot decode " + std::string(what) + ": it is " + guessFormat(bytes) +
              ", not a PNG or JPEG picture");
    return std::nullopt;
  }
  const auto size = declaredSize(bytes, format);
  if (!size) {
    log.error("image: " + std::string(what) + " does not say its size where a " +
              (format == Format::Png ? "PNG" : "JPEG") + " picture does; refused");
    return std::nullopt;
  }
  if (!withinCaps(size->first, size->second, what, log, maxSide, " says it is "))
    return std::nullopt;
  return size;
}

std::optional<Bitmap> decode(std::span<const uint8_t> bytes, std::string_view what, Log& log,
                             int maxSide) {
  Format format = Format::Other;
  if (!acceptedSize(bytes, what, log, maxSide, format)) return std::nullopt;
  // The codecs' own set-up is lazy and not thread-safe; pictures are decoded on worker threads.
  static std::once_flag codecs;
  std::call_once(codecs, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = format == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  return fromSurface(loaded, what, log, maxSide);
}

}  // namespace

std::optional<Bitmap> decodeBitmap(std::span<const uint8_t> bytes, Log& log, int maxSide) {
  return decode(bytes, "picture from memory", log, maxSide);
}

std::optional<Bitmap> readBitmapSize(std::span<const uint8_t> bytes, Log& log, int maxSide) {
  Format format = Format::Other;
  const auto size = acceptedSize(bytes, "picture from memory", log, maxSide, format);
  if (!size) return std::nullopt;
  Bitmap sized;
  sized.width = static_cast<int>(size->first);
  sized.height = static_cast<int>(size->second);
  return sized;
}

std::optional<Bitmap> loadBitmap(const std::filesystem::path& file, Log& log, int maxSide) {
  std::string bytes, why;
  if (readRegularFile(file, kMaxBitmapFileBytes, bytes, why) != FileRead::Ok) {
    log.error("image: cannot read " + file.string() + " (" + why + ")");
    return std::nullopt;
  }
  return decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, file.string(), log,
                maxSide);
}

void releaseBitmapThreadState() {
  SDL_TLSCleanup();
}

bool savePng(const Bitmap& image, const std::filesystem::path& file, Log& log) {
  if (!image.hasPixels()) {
    log.error("image: nothing to save to " + file.string());
    return false;
  }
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
