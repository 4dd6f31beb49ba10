// Strings rendered with SDL2_ttf into textures, kept while they are drawn and dropped once
// unused for a while (a countdown makes a new string every second). Each string lives in a slot;
// slots are only added, and a dropped string's slot, key capacity included, serves the next new
// one, so a steady scene allocates nothing here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gl/gl_util.h"
#include "platform/render/render_frame.h"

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
  // Drops strings not drawn in the last `keepFrames` frames. An entry from `get` stays valid
  // until the next `get` or `evict`.
  void evict(uint64_t frame, uint64_t keepFrames);
  // Strings held now.
  size_t size() const { return held_; }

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
  struct Slot {
    std::string key;  // empty while the slot is free
    Entry entry;
  };
  Slot* find(const std::string& key);
  Slot& freeSlot(std::size_t keySize);

  std::vector<Slot> slots_;
  size_t held_ = 0;
  std::string key_;  // reused to look entries up without allocating
};

}  // namespace engine::gl
