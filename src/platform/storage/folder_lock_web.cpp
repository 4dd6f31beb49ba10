// The browser's lock: a page is one game and its storage its own, so there is nothing to share
// and the lock is always held.
#include <utility>

#include "platform/storage/folder_lock.h"

namespace engine {

FolderLock::~FolderLock() = default;

FolderLock::FolderLock(FolderLock&& other) noexcept
    : state_(std::exchange(other.state_, State::Unlocked)), fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  state_ = std::exchange(other.state_, State::Unlocked);
  fd_ = std::exchange(other.fd_, -1);
  return *this;
}

FolderLock FolderLock::take(const std::filesystem::path&, Log&) {
  FolderLock lock;
  lock.state_ = State::Held;
  return lock;
}

}  // namespace engine
