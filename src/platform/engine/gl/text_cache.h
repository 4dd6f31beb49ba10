// Strings rendered with SDL2_ttf into textures, kept while they are drawn and dropped once
// unused for a while (a countdown makes a new string every second).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/gl/sprite_store.h"
#include "platform/engine/render_frame.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::gl {

class TextCache {
 public:
  struct Entry {
    GLuint texture = 0;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };

  TextCache(const std::filesystem::path& fontDir, Log& log);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of the item's text in its size and style; null for an empty text or when the
  // fonts are missing (said once in the log).
  const Entry* get(const UiItem& item, uint64_t frame);
  // Drops strings not drawn in the last `keepFrames` frames.
  void evict(uint64_t frame, uint64_t keepFrames);
  size_t size() const { return entries_.size(); }

 private:
  TTF_Font* font(int px, bool bold);
  bool render(const UiItem& item, int px, Entry& out);

  Log& log_;
  std::filesystem::path regular_, bold_;
  bool ttfReady_ = false;
  bool reportedMissing_ = false;
  struct LoadedFont {
    int px;
    bool bold;
    TTF_Font* font;
  };
  std::vector<LoadedFont> fonts_;
  StringMap<Entry> entries_;
  std::string key_;  // reused to look entries up without allocating
};

}  // namespace engine::gl
