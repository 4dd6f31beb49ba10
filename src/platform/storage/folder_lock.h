// One game per data folder. Two games on one folder would each keep their own copy of the
// progress and write it over the other's, so a game holds an advisory lock on a file in the
// folder for as long as it runs; the system lets go of it when the process ends, however it ends.
//
// This is the platform's seam: on a desktop (folder_lock.cpp) the lock is flock(2) on
// "cargohaul.lock"; in the browser (folder_lock_web.cpp) a page is one game with storage of its
// own, so the lock is always held.
#pragma once

#include <filesystem>

#include "platform/core/log.h"

namespace engine {

inline constexpr const char* kFolderLockFileName = "cargohaul.lock";

class FolderLock {
 public:
  enum class State {
    Held,         // this game has the folder
    HeldByOther,  // another game runs on it: this one must not start
    Unlocked,     // no lock can be had here (a read-only folder): the game runs without one
  };

  // Takes the lock of `dir`, which must exist. Never waits. Unlocked comes with an error line.
  static FolderLock take(const std::filesystem::path& dir, Log& log);

  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }

 private:
  State state_ = State::Unlocked;
  int fd_ = -1;
};

}  // namespace engine
