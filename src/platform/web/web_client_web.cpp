// The browser's transport. http and https go through the browser's fetch (emscripten's fetch
// API): the page's origin rules apply, so a configuration host must allow it (docs/web.md), the
// browser follows redirects itself and verifies TLS. file addresses are the packaged files of
// the page (the bundled configuration), read at once. Everything runs on the page's one thread:
// a transfer finishes between frames.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "detail/download_state.h"
#include "platform/web/download.h"

namespace web {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The packaged file a file address names ("file:///content/x%20y.xml"); empty for an address
// with a host or a broken escape.
std::string packagedPath(std::string_view url) {
  constexpr std::string_view kPrefix = "file://";
  std::string_view rest = url.substr(kPrefix.size());
  if (rest.empty() || rest[0] != '/') return {};
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size() || hexValue(rest[i + 1]) < 0 || hexValue(rest[i + 2]) < 0) return {};
    const char c = static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
    if (c == '\0') return {};
    path += c;
    i += 2;
  }
  return path;
}

}  // namespace

struct WebClient::Worker {
  WebOptions options;
  std::atomic<int> inFlight{0};
  struct Transfer {
    Worker* worker;
    std::shared_ptr<DownloadState> state;
    emscripten_fetch_t* fetch = nullptr;
  };
  std::vector<std::unique_ptr<Transfer>> running;

  explicit Worker(WebOptions o) : options(std::move(o)) {}
  ~Worker() {
    // Closing a fetch in flight calls its error handler, which finds it ended already.
    std::vector<std::unique_ptr<Transfer>> all = std::move(running);
    running.clear();
    for (auto& t : all) {
      emscripten_fetch_t* fetch = std::exchange(t->fetch, nullptr);
      finish(*t->state, "cancelled");
      emscripten_fetch_close(fetch);
    }
  }

  void readPackaged(DownloadState& s) {
    const std::string path = packagedPath(s.url);
    if (path.empty()) {
      finish(s, "not a file of this page: " + s.url);
      return;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      finish(s, "couldn't read a file: " + path);
      return;
    }
    char buffer[16384];
    std::size_t n = 0;
    bool over = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
      if (s.body.size() + n > s.cap) {
        over = true;
        break;
      }
      s.body.append(buffer, n);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (over)
      finish(s, "larger than " + std::to_string(s.cap) + " bytes");
    else if (failed)
      finish(s, "couldn't read a file: " + path);
    else
      finishBody(s, options);
  }

  // Ends a transfer: the fetch is closed (the browser drops what it still had) and forgotten.
  void end(Transfer* t, std::string error, bool withBody) {
    emscripten_fetch_t* fetch = std::exchange(t->fetch, nullptr);
    if (!fetch) return;  // ended already; this is the close's own error call
    std::shared_ptr<DownloadState> s = t->state;
    auto it =
        std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.get() == t; });
    std::unique_ptr<Transfer> owned;
    if (it != running.end()) {
      owned = std::move(*it);
      running.erase(it);
    }
    if (withBody) {
      if (fetch->numBytes > s->cap) {
        finish(*s, "larger than " + std::to_string(s->cap) + " bytes");
      } else {
        s->body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        finishBody(*s, options);
      }
    } else {
      finish(*s, std::move(error));
    }
    emscripten_fetch_close(fetch);
  }

  static void onSuccess(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (fetch->status >= 400)
      t->worker->end(t, "HTTP " + std::to_string(fetch->status), false);
    else
      t->worker->end(t, {}, true);
  }
  static void onError(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    std::string why = fetch->status == 0
                          ? "no answer (offline, refused by the browser, or timed out)"
                          : "HTTP " + std::to_string(fetch->status);
    t->worker->end(t, std::move(why), false);
  }
  static void onProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    const std::size_t cap = t->state->cap;
    // A download nobody waits for any more (its routine ended with its scene) is dropped, and
    // one larger than its kind allows ends as soon as that shows.
    if (t->state.use_count() == 1)
      t->worker->end(t, "cancelled", false);
    else if (fetch->totalBytes > cap || fetch->dataOffset + fetch->numBytes > cap)
      t->worker->end(t, "larger than " + std::to_string(cap) + " bytes", false);
  }

  void start(std::shared_ptr<DownloadState> s) {
    if (schemeOf(s->url) == "file") {
      readPackaged(*s);
      return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(options.limits.totalTimeout.count());
    attr.onsuccess = onSuccess;
    attr.onerror = onError;
    attr.onprogress = onProgress;
    auto t = std::make_unique<Transfer>(Transfer{this, std::move(s)});
    attr.userData = t.get();
    Transfer* raw = t.get();
    running.push_back(std::move(t));
    // The callbacks never run inside this call: the page's thread runs them later.
    raw->fetch = emscripten_fetch(&attr, raw->state->url.c_str());
  }
};

WebClient::WebClient(WebOptions options) : worker_(std::make_unique<Worker>(std::move(options))) {}

WebClient::~WebClient() = default;

bool WebClient::busy() const {
  return worker_->inFlight.load(std::memory_order_acquire) > 0;
}

const WebLimits& WebClient::limits() const {
  return worker_->options.limits;
}

Download WebClient::fetch(std::string url, DownloadKind kind) {
  std::shared_ptr<DownloadState> s = startState(std::move(url), kind, worker_->options.limits);
  if (!s->done.load(std::memory_order_relaxed)) {
    worker_->inFlight.fetch_add(1, std::memory_order_relaxed);
    s->inFlight = &worker_->inFlight;
    worker_->start(s);
  }
  return Download(std::move(s));
}

}  // namespace web
