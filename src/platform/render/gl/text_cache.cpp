/*
 * Renders UI strings into textures and finds them again by a key made of the text and its style.
 * get is the way in: it searches the slots, renders on a miss with a font opened once per size and
 * weight, and stamps the entry with the frame, which evict later compares to free what went
 * unused. The slots own their textures, so a GL context must be current in get, evict and the
 * destructor.
 */
#include "gl/text_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.h"

namespace engine::gl {

TextCache::TextCache(const std::filesystem::path& fontDir, Log& log)
    : log_(log), regular_(fontDir / "DejaVuSans.ttf"), bold_(fontDir / "DejaVuSans-Bold.ttf") {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) log_.error(std::string("renderer: text disabled: ") + TTF_GetError());
}

TextCache::~TextCache() {
  for (Slot& s : slots_)
    if (s.entry.texture) glDeleteTextures(1, &s.entry.texture);
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (LoadedFont& f : fonts_)
    TTF_CloseFont(f.font);
  if (ttfReady_) TTF_Quit();
}

TTF_Font* TextCache::font(int px, bool bold) {
  for (LoadedFont& f : fonts_)
    if (f.px == px && f.bold == bold) return f.font;
  const std::filesystem::path& file = bold ? bold_ : regular_;
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f) {
    // The flag is shared by both files and all sizes, so only the first failure is logged. The
    // failure is not stored as a font, so the next new string tries to open the file again.
    if (!reportedMissing_)
      log_.error("renderer: cannot open font " + file.string() + ": " + TTF_GetError());
    reportedMissing_ = true;
    return nullptr;
  }
  fonts_.push_back({px, bold, f});
  return f;
}

bool TextCache::render(const UiItem& item, int px, Entry& out) {
  TTF_Font* f = font(px, item.bold);
  if (!f) return false;
  // Alignment is state of the font object, which strings share, so it is set before each
  // rendering.
  TTF_SetFontWrappedAlign(f, item.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : item.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
  // SDL_ttf takes 0 as "break only at newlines", so a wrapped item in a very narrow rect gets at
  // least 1.
  Uint32 wrapWidth = item.wrap ? static_cast<Uint32>(std::max(1.0f, item.rect.w)) : 0;
  // Rendered in white, and the key leaves colour out, so one texture serves the same string in any
  // colour.
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended_Wrapped(f, item.text.c_str(),
                                                       SDL_Color{255, 255, 255, 255}, wrapWidth);
  if (!glyphs) {
    log_.error("renderer: cannot render text \"" + item.text + "\": " + TTF_GetError());
    return false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(glyphs);
  if (!rgba) return false;
  glGenTextures(1, &out.texture);
  glBindTexture(GL_TEXTURE_2D, out.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Surface rows may be padded: a pitch of 416 bytes means 104 pixels a row even if the text is
  // 101 wide. The setting belongs to the context, so it goes back to 0 afterwards or later uploads
  // would be read askew.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // GL's default minifying filter expects mipmaps, and this texture has none.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  out.width = rgba->w;
  out.height = rgba->h;
  SDL_FreeSurface(rgba);
  return true;
}

TextCache::Slot* TextCache::find(const std::string& key) {
  for (Slot& s : slots_)
    if (!s.key.empty() && s.key == key) return &s;
  return nullptr;
}

TextCache::Slot& TextCache::freeSlot(std::size_t keySize) {
  // Rather a free slot whose key already has the room, so taking it does not allocate.
  Slot* pick = nullptr;
  for (Slot& s : slots_) {
    if (!s.key.empty()) continue;
    if (s.key.capacity() >= keySize) return s;
    if (!pick) pick = &s;
  }
  // Adding a slot can move the others in memory, which is why an entry from get does not outlive
  // the next get.
  return pick ? *pick : slots_.emplace_back();
}

const TextCache::Entry* TextCache::get(const UiItem& item, uint64_t frame) {
  if (!ttfReady_ || item.text.empty()) return nullptr;
  // Sizes 23.6 and 24 both become 24 and share a texture.
  int px = std::clamp(static_cast<int>(std::lround(item.fontSize)), 1, 512);
  // The key names everything that changes the pixels: text, size, style, wrap width, alignment.
  // It is never empty (the text is not), so an empty key marks a free slot.
  char style[48];
  // An unwrapped item puts 0 here, so resizing its rect does not render it again.
  int wrapWidth = item.wrap ? static_cast<int>(item.rect.w) : 0;
  std::snprintf(style, sizeof style, "\x1f%d/%d/%d/%d", px, item.bold ? 1 : 0, wrapWidth,
                static_cast<int>(item.align));
  key_.assign(item.text);
  key_.append(style);
  Slot* slot = find(key_);
  if (!slot) {
    slot = &freeSlot(key_.size());
    slot->key.assign(key_);
    slot->entry = Entry{};
    // A failure is kept too (texture 0), so it is reported only once.
    render(item, px, slot->entry);
    ++held_;
  }
  // Failures are stamped too, so evict does not drop them, and cause a new try, while they are
  // still asked for.
  slot->entry.lastUsed = frame;
  return slot->entry.texture ? &slot->entry : nullptr;
}

void TextCache::evict(uint64_t frame, uint64_t keepFrames) {
  for (Slot& s : slots_) {
    // Added rather than subtracted, as `frame - keepFrames` would wrap round in the first frames.
    // With keepFrames 60, a string last used in frame 100 survives frame 160 and goes in 161.
    if (s.key.empty() || s.entry.lastUsed + keepFrames >= frame) continue;
    if (s.entry.texture) glDeleteTextures(1, &s.entry.texture);
    s.entry = Entry{};
    s.key.clear();  // keeps its capacity for the next string
    --held_;
  }
}

}  // namespace engine::gl
