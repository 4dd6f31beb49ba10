#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string kindWords(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

FileKind kindOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // A link that leads nowhere still holds the name: creating the file would follow it. Any
    // other failure (no such file, a folder on the way we may not search) opens nothing.
    return ::lstat(file.c_str(), &st) == 0 ? FileKind::Other : FileKind::Missing;
  }
  return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

std::string describeKind(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) return kindWords(st.st_mode);
  if (::lstat(file.c_str(), &st) == 0) return "a link that leads nowhere";
  return std::strerror(errno);
}

FileRead readRegularFile(const std::filesystem::path& file, std::size_t cap, std::string& text,
                         std::string& why) {
  text.clear();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT && ::lstat(file.c_str(), &st) == 0) {
      why = "it is a link that leads nowhere, not a regular file";
      return FileRead::NotRegular;
    }
    why = std::strerror(err);
    return err == ENOENT ? FileRead::Missing : FileRead::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "it is " + kindWords(st.st_mode) + ", not a regular file";
    return FileRead::NotRegular;
  }
  // Non-blocking, and checked again on what was opened: the name may have changed hands since.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
  }
  FileRead result = FileRead::Ok;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is " + kindWords(st.st_mode) + ", not a regular file";
    result = FileRead::NotRegular;
  } else {
    const std::size_t expected =
        st.st_size > 0 ? std::min<std::size_t>(static_cast<std::size_t>(st.st_size), cap) : 0;
    text.reserve(expected);
    char buf[16384];
    while (result == FileRead::Ok) {
      const std::size_t room = cap - text.size();
      // One byte past the cap tells a file of exactly `cap` bytes from a larger one.
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, room + 1));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        result = FileRead::Failed;
      } else if (n == 0) {
        break;
      } else if (static_cast<std::size_t>(n) > room) {
        text.append(buf, room);
        why = "it is larger than " + std::to_string(cap) + " bytes";
        result = FileRead::TooLarge;
      } else {
        text.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(fd);
  if (result == FileRead::Failed || result == FileRead::NotRegular) text.clear();
  return result;
}

}  // namespace engine
