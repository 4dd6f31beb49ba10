#include "platform/storage/storage.h"

#include <cstdlib>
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
