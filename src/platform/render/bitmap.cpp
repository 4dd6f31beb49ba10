#include "platform/render/bitmap.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <string>

#include "platform/core/log.h"

namespace engine {

namespace {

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
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    log.error(std::string("image: cannot convert ") + std::string(what) + ": " + SDL_GetError());
    return std::nullopt;
  }
  Bitmap image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(image.pixel(0, y), src + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(image.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace

std::optional<Bitmap> decodeBitmap(std::span<const uint8_t> bytes, Log& log, int maxSide) {
  if (bytes.empty()) {
    log.error("image: cannot decode an empty buffer");
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return fromSurface(IMG_Load_RW(rw, 1), "picture from memory", log, maxSide);
}

std::optional<Bitmap> loadBitmap(const std::filesystem::path& file, Log& log, int maxSide) {
  return fromSurface(IMG_Load(file.c_str()), file.string(), log, maxSide);
}

bool savePng(const Bitmap& image, const std::filesystem::path& file, Log& log) {
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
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
