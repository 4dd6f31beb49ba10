// The persistent key-value preference store on an SQLite file.
//
// Each key holds one typed value: an int, a float or a string. Reading a key as another type than
// it holds, or a missing key, gives the caller's default. Every set is its own transaction in a
// WAL-journalled database (or several sets one, see transaction), so a value is safe from a
// process crash as soon as its set returns; a power loss may roll back the latest sets but never
// leaves a damaged file. Reads are served from an in-memory copy and cost a hash lookup.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace engine {

// The store's file name inside the data folder.
inline constexpr std::string_view kPrefsFileName = "prefs.sqlite";

class PreferenceStore {
 public:
  // Never fails. The file is adopted only when it is a database holding exactly our table (no
  // other tables, no triggers, no views) and nothing is written to it before that is known. A
  // file that is not such a database is moved aside, byte for byte, under a new name (with its
  // -wal/-shm companions) and a fresh store is started; so is anything that is not a regular
  // file (a FIFO, a device, a folder), which is never opened; when even that is impossible the
  // store runs in memory for this session. A store the game may not write to (a read-only file
  // or folder, a full or failing disk, a file that cannot be opened for writing) is never moved:
  // it is read as it stands and its values served, but changes last only for the session. Each
  // of these writes one error line to `log`, which must outlive the store.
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

  // The keys the game uses and the type each holds, for tools that store values typed as text
  // (the console), which must not guess a type from the text. The table must outlive the store.
  struct Key {
    std::string_view name;
    Type type;
  };
  void declareKeys(std::span<const Key> keys);
  Type declaredType(std::string_view key) const;  // None for a key not declared

  // A set replaces the key's value and type. A failed write is logged; the new value still holds
  // for the rest of the session.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();
  // Runs `writes` (sets and deletes on this store) as one transaction: on disk, after a crash at
  // any moment, either all of them hold or none. A failure is logged and rolls back every one of
  // them on disk; the new values still hold for the session. Nested calls join the outer one.
  // True when the writes reached the file (for a nested call: when the store has one), so the
  // caller can tell the player when progress was not saved.
  bool transaction(const std::function<void()>& writes);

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
