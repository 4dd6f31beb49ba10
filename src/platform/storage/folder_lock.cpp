#include "platform/storage/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/core/regular_file.h"
#include "platform/storage/storage.h"

namespace engine {

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the lock
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : state_(std::exchange(other.state_, State::Unlocked)), fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    FolderLock gone(std::move(*this));
    state_ = std::exchange(other.state_, State::Unlocked);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

namespace {

// The lock file, opened without following a link and without blocking, and only when it is a
// regular file. -1 with errno set otherwise (ELOOP or EINVAL for something that is not a file).
int openLockFile(const std::filesystem::path& file) {
  constexpr int kFlags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  // A folder or file we may only read (another account's game left it): a read descriptor
  // takes the lock as well.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EISDIR))
    fd = ::open(file.c_str(), O_RDONLY | kFlags);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

FolderLock FolderLock::take(const std::filesystem::path& dir, Log& log) {
  FolderLock lock;
  const std::filesystem::path file = dir / kFolderLockFileName;
  int fd = openLockFile(file);
  if (fd < 0 && (errno == ELOOP || errno == EINVAL || errno == EISDIR || errno == ENXIO)) {
    // Not a file of ours any more (a link, a FIFO, a folder): out of the way, and a fresh one.
    const std::string what = describeKind(file);
    static constexpr const char* kJustTheFile[] = {""};
    std::string why;
    const std::filesystem::path aside =
        moveAside(file, std::to_string(std::time(nullptr)), kJustTheFile, why);
    if (aside.empty()) {
      log.error("storage: " + file.string() + " is " + what +
                ", not a regular file, and cannot be moved aside (" + why +
                "); the game runs without the lock that keeps a second game off this folder");
      return lock;
    }
    log.error("storage: " + file.string() + " is " + what + ", not a regular file; moved it to " +
              aside.string());
    fd = openLockFile(file);
  }
  if (fd < 0) {
    log.error("storage: cannot open " + file.string() + " (" + std::strerror(errno) +
              "); the game runs without the lock that keeps a second game off this folder");
    return lock;
  }
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      lock.state_ = State::HeldByOther;
      return lock;
    }
    log.error("storage: cannot lock " + file.string() + " (" + std::strerror(err) +
              "); the game runs without the lock that keeps a second game off this folder");
    return lock;
  }
  lock.fd_ = fd;
  lock.state_ = State::Held;
  return lock;
}

}  // namespace engine
