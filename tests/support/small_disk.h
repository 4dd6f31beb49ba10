// A small disk of its own (a tmpfs mounted on a temp folder) that a test can fill up, to see what
// the game does when the disk is full. Mounting needs root (CI runs as root); where it is not
// possible `mounted()` is false and the test skips what needs it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes = 1 << 20);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Why it could not be mounted, for the skip message.
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return dir_ / name; }

  // Takes every free byte with a filler file; `release` gives them back.
  void fill();
  void release();

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace test
