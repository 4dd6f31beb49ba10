#include "platform/storage/storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::filesystem::path defaultDataDir() {
  // Relative values are invalid by the XDG rules and would depend on the working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "cargohaul";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "cargohaul";
  return "cargohaul";
}

std::filesystem::path assetsDir() {
  std::error_code ec;
  auto isDir = [&](const fs::path& p) { return !p.empty() && fs::is_directory(p, ec); };
  if (const char* env = std::getenv("CARGOHAUL_ASSETS"); env && isDir(env)) return env;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path dir = exe.parent_path();
    for (fs::path candidate : {dir / "assets", dir / ".." / "share" / "cargohaul" / "assets"})
      if (isDir(candidate)) return candidate.lexically_normal();
  }
  return fs::path(CH_SOURCE_DIR) / "assets";
}

bool ensureDir(const std::filesystem::path& dir, Log& log) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec && fs::is_directory(dir, ec)) return true;
  log.error("storage: cannot use " + dir.string() + " as the data folder (" +
            (ec ? ec.message() : std::string("not a folder")) + ")");
  return false;
}

}  // namespace engine

namespace engine {

std::filesystem::path contentDir() {
  std::error_code ec;
  if (const char* env = std::getenv("CARGOHAUL_CONTENT"); env && fs::is_directory(env, ec))
    return env;
  return (assetsDir().parent_path() / "content").lexically_normal();
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, Log& log) {
  fs::path temp = file;
  temp += ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log.error("storage: cannot write " + temp.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const int writeErrno = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    log.error("storage: cannot write " + temp.string() + ": " + std::strerror(writeErrno));
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    log.error("storage: cannot replace " + file.string() + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
