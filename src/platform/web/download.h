// Web downloads of documents and pictures. Transfers run on a worker thread; a routine waits for
// one on the main thread:
//
//   web::Download d = web::WebClient::of(engine()).text(url);
//   co_await d;                                 // resumes in the routine pass once it is done
//   if (d.succeeded()) use(d.text()); else log(d.error());
//
// Only http, https and file addresses are fetched, file addresses only of regular files (a FIFO
// or a device is never opened); redirects stay on http and https and are
// limited, TLS peers are verified, and every transfer has a connect timeout, a total timeout and
// a size cap by kind. Pictures are decoded (and their mip levels made) on the worker thread. A
// failure is a finished download with an error text, never an exception.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/background_work.h"
#include "platform/core/bitmap.h"
#include "platform/core/engine.h"

namespace web {

enum class DownloadKind { Document, Picture };

struct DownloadState;

// A handle to one download; copies share it. A default handle is a finished download that failed.
class Download {
 public:
  Download() = default;
  explicit Download(std::shared_ptr<DownloadState> state) : state_(std::move(state)) {}

  bool isDone() const;
  // Done without an error.
  bool succeeded() const { return isDone() && error().empty(); }
  // Empty while running and on success.
  const std::string& error() const;
  // The body (documents); empty until done.
  const std::string& text() const;
  // The decoded picture (pictures); empty until done or when decoding failed.
  const engine::Bitmap& picture() const;
  // The same with its mip levels, made on the worker; null until done or when decoding failed.
  std::shared_ptr<const engine::MipChain> pictureLevels() const;
  const std::string& url() const;

 private:
  std::shared_ptr<DownloadState> state_;
};

struct WebLimits {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds totalTimeout{20000};
  std::size_t maxDocumentBytes = 512 * 1024;
  std::size_t maxPictureBytes = 4 * 1024 * 1024;
  int maxRedirects = 5;
};

// Turns picture bytes into pixels; on failure returns nullopt and says why in `error`. Runs on the
// worker thread, so it must not touch the engine.
using PictureDecoder = std::function<std::optional<engine::Bitmap>(std::span<const uint8_t> bytes,
                                                                   std::string& error)>;

struct WebOptions {
  WebLimits limits;
  PictureDecoder decodePicture;  // unset: every picture download fails
  // Run on the worker thread as it ends (the decoder's per-thread state goes with it).
  std::function<void()> workerExit;
};

// The download service, one per engine (added as a system by whoever runs it).
class WebClient : public engine::EngineSystem, public engine::BackgroundWork {
 public:
  explicit WebClient(WebOptions options = {});
  ~WebClient() override;  // abandons what is in flight and joins the worker
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  Download text(std::string url);
  Download fetch(std::string url, DownloadKind kind);
  // Downloads started and not yet done.
  bool busy() const override;
  const WebLimits& limits() const;

  // The engine's client; null when none was added.
  static WebClient* of(const engine::Engine& engine) { return engine.system<WebClient>(); }
  // A download through the engine's client, or one that failed at once when there is none.
  static Download fetch(const engine::Engine& engine, std::string url, DownloadKind kind);

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

// The scheme of an address, lower-cased ("https"); empty when it has none.
std::string schemeOf(std::string_view url);
// The file address of an absolute path ("file:///srv/x%20y.xml").
std::string fileUrl(const std::filesystem::path& path);
// The local path a file address names ("file:///srv/x%20y.xml" -> "/srv/x y.xml"); nullopt for
// any other address, one of another host, a relative path, or an escaped NUL.
std::optional<std::filesystem::path> filePathOf(std::string_view url);

// Whether a picture address named by a document may be fetched (`why` says why not). Web
// addresses (http, https) always. A file address only when the document itself was read from a
// file address inside one of `contentFolders` (the bundled content) and the picture is a regular
// file inside that same folder, links resolved: a document from the network never reaches a
// local file, and the bundled content reaches nothing but its own files.
bool pictureAddressAllowed(std::string_view url, std::string_view documentUrl,
                           std::span<const std::filesystem::path> contentFolders, std::string& why);

}  // namespace web
