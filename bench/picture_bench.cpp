// Peak memory of one downloaded picture, per format, at and over the picture caps: the game's own
// download path (the web client's worker reads the file, the game's decoder decodes it and the
// worker makes its mip levels), each case in a fresh process. "Idle" is the process after a small
// picture went the same way (codecs loaded, worker running); the peak is the kernel's high-water
// mark of resident memory (VmHWM, reset through /proc/self/clear_refs before the download).
// Prints one line per case: format, claimed size, decoded or refused, peak MiB above idle.
// Memory, not time: no callgrind mode.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/standard_systems.h"
#include "platform/render/picture_codec.h"
#include "platform/web/download.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

namespace {

long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

web::Download fetchAndWait(web::WebClient& client, const std::string& url) {
  web::Download d = client.fetch(url, web::DownloadKind::Picture);
  while (!d.isDone())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return d;
}

// In a child: the peak above idle in KiB, or -1; whether the picture decoded.
void measure(const std::vector<uint8_t>& bytes, int out) {
  test::TempDir dir;
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return web::fileUrl(dir / name);
  };
  web::WebOptions options;
  options.decodePicture = app::pictureDecoder();
  options.workerExit = engine::releaseBitmapThreadState;
  web::WebClient client(std::move(options));
  const std::string small = write("small", test::picturesOfSize(16, 16)[0].bytes);
  const std::string big = write("big", bytes);
  { fetchAndWait(client, small); }
  const long idle = statusKiB("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";
  long peak = 0;
  bool decoded = false;
  {
    web::Download d = fetchAndWait(client, big);
    decoded = d.succeeded();
    peak = statusKiB("VmHWM:");
  }
  const long result[2] = {peak - idle, decoded ? 1 : 0};
  (void)!::write(out, result, sizeof result);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // memory only
  struct Size {
    int width, height;
  };
  std::printf("%-18s %-12s %-9s %s\n", "format", "claims", "outcome", "peak above idle");
  for (const Size size : {Size{2048, 2048}, Size{4096, 1024}, Size{2049, 2048}, Size{65535, 65535}})
    for (const test::PictureSample& p : test::picturesOfSize(size.width, size.height)) {
      int fds[2];
      if (::pipe(fds) != 0) return 1;
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        measure(p.bytes, fds[1]);
        ::_exit(0);
      }
      ::close(fds[1]);
      long result[2] = {-1, 0};
      const bool got = ::read(fds[0], result, sizeof result) == sizeof result;
      ::close(fds[0]);
      ::waitpid(pid, nullptr, 0);
      const std::string claims = std::to_string(size.width) + "x" + std::to_string(size.height);
      std::printf("%-18s %-12s %-9s %s\n", p.format.c_str(), claims.c_str(),
                  !got        ? "?"
                  : result[1] ? "decoded"
                              : "refused",
                  got ? (std::to_string(result[0] / 1024.0).substr(0, 5) + " MiB").c_str() : "-");
    }
  return 0;
}
