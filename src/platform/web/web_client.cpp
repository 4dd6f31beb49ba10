// The desktop's transport: curl on a worker thread.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "detail/download_state.h"
#include "platform/web/download.h"

namespace web {

namespace {

// How long an idle worker waits: `submit` and shutdown end the wait with `curl_multi_wakeup`.
constexpr int kIdleWaitMs = std::numeric_limits<int>::max();

// Runs on the worker thread for each piece of body that arrives. With a cap of 1000 and 900 bytes
// held, a piece of 200 makes 1100: nothing is appended and the flag is set, which lets `complete`
// report the size rather than curl's write error.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& s = *static_cast<DownloadState*>(user);
  const size_t n = size * count;
  if (s.body.size() + n > s.cap) {
    s.overCap = true;
    return 0;  // curl ends the transfer with a write error
  }
  s.body.append(data, n);
  return n;
}

}  // namespace

// One thread with one curl multi handle: requests queue under the mutex, the thread adds them,
// drives every transfer and finishes them (decoding pictures) as they complete.
struct WebClient::Worker {
  WebOptions options;
  // Raised by `submit` and read by `busy` on the caller's side without the mutex, hence atomic.
  std::atomic<int> inFlight{0};
  std::mutex mutex;
  // Guarded by `mutex`, like `stopping`; the two are what callers and the worker thread exchange.
  std::deque<std::shared_ptr<DownloadState>> queue;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::thread thread;

  struct Transfer {
    CURL* easy;
    std::shared_ptr<DownloadState> state;
  };
  // Touched by the worker thread alone until the destructor has joined it, so it needs no lock.
  // Held by pointer because curl keeps each Transfer's address, which must stay put when the
  // vector grows.
  std::vector<std::unique_ptr<Transfer>> running;

  explicit Worker(WebOptions o) : options(std::move(o)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    // Started last: the loop uses `multi` and the other members at once. `workerExit` runs on this
    // thread, before the destructor's join returns.
    thread = std::thread([this] {
      loop();
      if (options.workerExit) options.workerExit();
    });
  }

  // The wakeup matters: an idle worker would otherwise sleep on for up to 2147483647 ms, about 24
  // days. After the join nothing else touches the transfers or the queue, so both are finished
  // here as cancelled, and the multi handle goes only once its easy handles are out.
  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    thread.join();
    for (auto& t : running) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
      finish(*t->state, "cancelled");
    }
    for (auto& s : queue)
      finish(*s, "cancelled");
    curl_multi_cleanup(multi);
  }

  void submit(std::shared_ptr<DownloadState> s) {
    // Counted before it is queued, so the worker can't finish a download that `busy` has not seen
    // yet.
    inFlight.fetch_add(1, std::memory_order_relaxed);
    s->inFlight = &inFlight;
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(s));
    }
    curl_multi_wakeup(multi);
  }

  void start(std::shared_ptr<DownloadState> s) {
    CURL* easy = curl_easy_init();
    if (!easy) {
      finish(*s, "cannot start a transfer");
      return;
    }
    const WebLimits& l = options.limits;
    curl_easy_setopt(easy, CURLOPT_URL, s->url.c_str());
    // The first address may be a file, but a redirect may lead only to http or https, so a
    // server's answer can't turn the transfer to a local file.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(l.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(l.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(l.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Refuses a body whose announced size is over the cap; `onBody` counts the bytes for answers
    // that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s->cap));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "CargoHaul/0.1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, s.get());
    auto t = std::make_unique<Transfer>(Transfer{easy, std::move(s)});
    // A download nobody waits for any more (its routine ended with its scene) is dropped.
    curl_easy_setopt(
        easy, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
          return static_cast<Transfer*>(user)->state.use_count() == 1;
        });
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
    // curl leaves the progress callback uncalled unless this is switched off; a nonzero result
    // from it aborts the transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    running.push_back(std::move(t));
    curl_multi_add_handle(multi, easy);
  }

  void complete(CURL* easy, CURLcode code) {
    auto it = std::find_if(running.begin(), running.end(),
                           [&](const auto& t) { return t->easy == easy; });
    if (it == running.end()) return;
    // Taken out before the erase destroys the Transfer, since the state is still needed to report
    // the result.
    std::shared_ptr<DownloadState> s = std::move((*it)->state);
    running.erase(it);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    if (s->overCap || code == CURLE_FILESIZE_EXCEEDED) {
      finish(*s, "larger than " + std::to_string(s->cap) + " bytes");
      return;
    }
    if (code != CURLE_OK) {
      finish(*s, curl_easy_strerror(code));
      return;
    }
    // curl counts an answered request as a success whatever its status, so a 404 arrives here as
    // CURLE_OK. A file transfer has status 0 and passes.
    if (status >= 400) {
      finish(*s, "HTTP " + std::to_string(status));
      return;
    }
    finishBody(*s, options);
  }

  void loop() {
    // Kept across turns: a deque allocates as it is made.
    std::deque<std::shared_ptr<DownloadState>> fresh;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        fresh.swap(queue);
      }
      // Started outside the lock, so `submit` never waits for curl's set-up. A request queued
      // after the swap isn't missed: its wakeup makes the coming poll return at once.
      for (auto& s : fresh)
        start(std::move(s));
      fresh.clear();
      int still = 0;
      curl_multi_perform(multi, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE) complete(msg->easy_handle, msg->data.result);
      // A running transfer is looked at every second at least, so a dropped download stops soon.
      curl_multi_poll(multi, nullptr, 0, running.empty() ? kIdleWaitMs : 1000, nullptr);
    }
  }
};

WebClient::WebClient(WebOptions options) : worker_(std::make_unique<Worker>(std::move(options))) {}

// Blocks until the worker thread has ended.
WebClient::~WebClient() = default;

bool WebClient::busy() const {
  return worker_->inFlight.load(std::memory_order_acquire) > 0;
}

const WebLimits& WebClient::limits() const {
  return worker_->options.limits;
}

Download WebClient::fetch(std::string url, DownloadKind kind) {
  std::shared_ptr<DownloadState> s = startState(std::move(url), kind, worker_->options.limits);
  // The worker gets its own reference beside the caller's; when only the worker's is left, the
  // progress callback drops the transfer. A state that is already done is never queued or counted.
  if (!s->done.load(std::memory_order_relaxed)) worker_->submit(s);
  return Download(std::move(s));
}

}  // namespace web
