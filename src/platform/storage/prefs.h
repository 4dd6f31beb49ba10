// The persistent key-value preference store on an SQLite file.
//
// Each key holds one typed value: an int, a float or a string. Reading a key as another type than
// it holds, or a missing key, gives the caller's default. Every set is its own transaction in a
// WAL-journalled database, so a value is safe from a process crash as soon as its set returns; a
// power loss may roll back the latest sets but never leaves a damaged file. Reads are served from
// an in-memory copy and cost a hash lookup.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace engine {

// The store's file name inside the data folder.
inline constexpr std::string_view kPrefsFileName = "prefs.sqlite";

class PreferenceStore {
 public:
  // Never fails. A file that cannot be read as a store is moved aside under a new name (with its
  // -wal/-shm companions) and a fresh store is started; when even that is impossible, or the file
  // is busy or read-only, the store runs in memory for this session. Each of these writes an error
  // line to `log`, which must outlive the store.
  static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file, Log& log);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0) const;
  std::string getString(std::string_view key, std::string_view def = "") const;
  bool hasKey(std::string_view key) const;
  // What the key holds (None when absent); the console prints values by it.
  enum class Type { None, Int, Float, String };
  Type typeOf(std::string_view key) const;

  // A set replaces the key's value and type. A failed write is logged; the new value still holds
  // for the rest of the session.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();

  // False when the store runs in memory only (see open).
  bool persistent() const;
  const std::filesystem::path& file() const;
  Log& log() const;

 private:
  struct Impl;
  explicit PreferenceStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
