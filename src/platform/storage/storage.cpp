#include "platform/storage/storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

std::filesystem::path defaultDataDir() {
  // Relative values are invalid by the XDG rules and would depend on the working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "cargohaul";
  // An empty HOME would give a path relative to the working folder, so it counts as unset.
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "cargohaul";
  return "cargohaul";
}

std::filesystem::path assetsDir() {
  std::error_code ec;
  // Passing ec selects the overload that reports errors instead of throwing, so a path that cannot
  // be examined just counts as no folder.
  auto isDir = [&](const fs::path& p) { return !p.empty() && fs::is_directory(p, ec); };
  if (const char* env = std::getenv("CARGOHAUL_ASSETS"); env && isDir(env)) return env;
  // Linux's link to the running binary, which does not depend on the working folder. A successful
  // read_symlink clears ec, so an error left by isDir above cannot spoil the next test.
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
  // create_directories returns false for a folder that already exists, so success is judged by ec
  // and a second look, not by its result.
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

bool writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& why) {
  fs::path temp = file;
  temp += ".part";
  // A temporary left behind is ours to drop, whatever it is now: opened as it stands, a FIFO
  // there would wait for a reader for ever and a link would lead the write elsewhere.
  ::unlink(temp.c_str());
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot write " + temp.string() + ": " + std::strerror(errno);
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
    why = "cannot write " + temp.string() + ": " + std::strerror(writeErrno);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    why = "cannot replace " + file.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename lives in the folder's entries: until those reach the disk, a crash can still bring
  // back the old file (or none).
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, Log& log) {
  std::string why;
  if (writeFileAtomically(file, text, why)) return true;
  log.error("storage: " + why);
  return false;
}

namespace {

bool present(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as an occupied name.
  return fs::exists(fs::symlink_status(p, ec));
}

// Moves src to dst only when dst does not exist: a hard link fails atomically on an existing name.
// Filesystems without hard links fall back to check-then-rename.
bool moveNoReplace(const fs::path& src, const fs::path& dst, std::error_code& ec) {
  ec.clear();
  if (::link(src.c_str(), dst.c_str()) == 0) {
    if (::unlink(src.c_str()) == 0) return true;
    // The source could not be removed, so its second name is taken away again; errno is saved
    // first because that unlink may change it.
    ec.assign(errno, std::generic_category());
    ::unlink(dst.c_str());
    return false;
  }
  if (errno == EEXIST) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  if (present(dst)) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  fs::rename(src, dst, ec);
  return !ec;
}

}  // namespace

std::filesystem::path moveAside(const std::filesystem::path& file, std::string_view stamp,
                                std::span<const char* const> companions, std::string& why) {
  const std::string stem = file.string() + ".corrupt-" + std::string(stamp);
  for (int n = 1; n <= 1000; ++n) {
    // For "prefs.sqlite" and stamp "7" the names tried are prefs.sqlite.corrupt-7, then
    // prefs.sqlite.corrupt-7-2 and so on. One base serves all companions, so they still belong
    // together after the move.
    const std::string base = n == 1 ? stem : stem + "-" + std::to_string(n);
    bool taken = false;
    for (const char* c : companions)
      taken = taken || present(base + c);
    if (taken) continue;

    std::vector<std::pair<fs::path, fs::path>> moved;
    std::error_code ec;
    for (const char* c : companions) {
      fs::path src = file.string() + c, dst = base + c;
      if (!present(src)) continue;
      if (!moveNoReplace(src, dst, ec)) break;
      // Recorded only after its move succeeded, so the rollback touches nothing else.
      moved.emplace_back(std::move(src), std::move(dst));
    }
    if (!ec) return base;
    // Put back what was moved so the set stays together, then try the next name or give up.
    std::error_code back;
    for (auto& [src, dst] : moved)
      moveNoReplace(dst, src, back);
    // file_exists means the name was taken after the check above, and the next number may be free.
    // Another kind of error ends the search.
    if (ec != std::errc::file_exists) {
      why = ec.message();
      return {};
    }
  }
  why = "no free name to move it to";
  return {};
}

}  // namespace engine
