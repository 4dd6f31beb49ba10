// What a download is while it runs and once it is done, shared by the download handles and the
// transport that fills it in (curl on a worker thread on the desktop, the browser's fetch in a
// tab).
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/bitmap.h"
#include "platform/core/regular_file.h"
#include "platform/web/download.h"

namespace web {

// Written by the worker until `done` is set (release); read-only for everyone afterwards.
struct DownloadState {
  std::string url;
  DownloadKind kind = DownloadKind::Document;
  std::size_t cap = 0;
  std::atomic<bool> done{false};
  std::string error;
  std::string body;
  std::shared_ptr<const engine::MipChain> picture;
  bool overCap = false;
  std::atomic<int>* inFlight = nullptr;  // the client's count, while this one is running
};

// Ends the download with `error` (empty: success) and lets go of the client's count.
inline void finish(DownloadState& s, std::string error) {
  s.error = std::move(error);
  if (!s.error.empty()) {
    s.body.clear();
    s.body.shrink_to_fit();
  }
  std::atomic<int>* count = std::exchange(s.inFlight, nullptr);
  s.done.store(true, std::memory_order_release);
  if (count) count->fetch_sub(1, std::memory_order_release);
}

inline bool allowedScheme(std::string_view scheme) {
  return scheme == "https" || scheme == "http" || scheme == "file";
}

// A new download of `url` with the cap of its kind; already finished (failed) when its address
// may not be fetched.
inline std::shared_ptr<DownloadState> startState(std::string url, DownloadKind kind,
                                                 const WebLimits& limits) {
  auto s = std::make_shared<DownloadState>();
  s->url = std::move(url);
  s->kind = kind;
  s->cap = kind == DownloadKind::Picture ? limits.maxPictureBytes : limits.maxDocumentBytes;
  const std::string scheme = schemeOf(s->url);
  if (!allowedScheme(scheme)) {
    finish(*s, "address scheme not allowed: " + (scheme.empty() ? s->url : scheme));
  } else if (scheme == "file") {
    // The transport would wait for ever on a FIFO, or read a device without end.
    const std::optional<std::filesystem::path> path = filePathOf(s->url);
    if (!path)
      finish(*s, "not a local file address");
    else if (engine::kindOf(*path) == engine::FileKind::Other)
      finish(*s, "not a regular file: " + engine::describeKind(*path));
  }
  return s;
}

// The body has arrived whole: pictures are decoded (with their mip levels), then the download
// ends, failed when the picture is not one.
void finishBody(DownloadState& s, const WebOptions& options);

}  // namespace web
