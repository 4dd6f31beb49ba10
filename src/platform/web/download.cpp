#include "platform/web/download.h"

#include <cctype>
#include <utility>

#include "detail/download_state.h"

namespace web {

namespace {

const std::string kEmpty;
const engine::Bitmap kNoPicture;

// A download that failed before it started (no client).
Download failedDownload(std::string url, DownloadKind kind, std::string error) {
  auto s = std::make_shared<DownloadState>();
  s->url = std::move(url);
  s->kind = kind;
  finish(*s, std::move(error));
  return Download(std::move(s));
}

}  // namespace

bool Download::isDone() const {
  return !state_ || state_->done.load(std::memory_order_acquire);
}

const std::string& Download::error() const {
  static const std::string kNoDownload = "no download";
  if (!state_) return kNoDownload;
  return isDone() ? state_->error : kEmpty;
}

const std::string& Download::text() const {
  return state_ && isDone() ? state_->body : kEmpty;
}

const engine::Bitmap& Download::picture() const {
  return state_ && isDone() && state_->picture ? state_->picture->levels[0] : kNoPicture;
}

std::shared_ptr<const engine::MipChain> Download::pictureLevels() const {
  return state_ && isDone() ? state_->picture : nullptr;
}

const std::string& Download::url() const {
  return state_ ? state_->url : kEmpty;
}

std::string schemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(u));
  }
  return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

std::string fileUrl(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char c : std::filesystem::absolute(path).lexically_normal().string()) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += c;
    } else {
      url += '%';
      url += kHex[u >> 4];
      url += kHex[u & 15];
    }
  }
  return url;
}

void finishBody(DownloadState& s, const WebOptions& options) {
  if (s.kind == DownloadKind::Picture) {
    std::string error = "no picture decoder";
    std::optional<engine::Bitmap> image;
    if (options.decodePicture)
      image = options.decodePicture(
          {reinterpret_cast<const uint8_t*>(s.body.data()), s.body.size()}, error);
    s.body.clear();
    s.body.shrink_to_fit();
    if (!image) {
      finish(s, error.empty() ? "not a picture" : error);
      return;
    }
    if (!image->hasPixels() && !image->empty()) {
      // The decoder read only the size: nothing will draw it.
      s.picture = std::make_shared<engine::MipChain>(engine::MipChain{{std::move(*image)}});
      finish(s, {});
      return;
    }
    // The mip levels too, so that the main thread only copies pixels into a texture.
    auto chain = std::make_shared<engine::MipChain>(engine::buildMipChain(std::move(*image)));
    if (!chain->wellFormed()) {
      finish(s, "not a picture");
      return;
    }
    s.picture = std::move(chain);
  }
  finish(s, {});
}

Download WebClient::text(std::string url) {
  return fetch(std::move(url), DownloadKind::Document);
}

Download WebClient::fetch(const engine::Engine& engine, std::string url, DownloadKind kind) {
  if (WebClient* client = of(engine)) return client->fetch(std::move(url), kind);
  return failedDownload(std::move(url), kind, "no web client");
}

}  // namespace web
