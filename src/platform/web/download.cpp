/*
 * Gives callers read access to a shared download state, converts and checks addresses, and
 * completes a body that has arrived. The accessors hold back results until the done flag is seen;
 * finishBody fills in the picture first and sets that flag last, through finish. File addresses
 * are turned into paths before any folder check, so the check works on decoded names with links
 * resolved.
 */
#include "platform/web/download.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "detail/download_state.h"
#include "platform/core/regular_file.h"

namespace web {

namespace {

// The accessors return references, so they need objects that outlive the call when there is no
// result to show.
const std::string kEmpty;
const engine::Bitmap kNoPicture;

// A download that failed before it started (no client).
Download failedDownload(std::string url, DownloadKind kind, std::string error) {
  // No client count is attached to this state, so finish() has nothing to decrement.
  auto s = std::make_shared<DownloadState>();
  s->url = std::move(url);
  s->kind = kind;
  finish(*s, std::move(error));
  return Download(std::move(s));
}

}  // namespace

bool Download::isDone() const {
  // The acquire load pairs with the release store in finish(): whoever sees true also sees the
  // error, body and picture written before it. A handle without a state counts as done, so waiting
  // on it ends.
  return !state_ || state_->done.load(std::memory_order_acquire);
}

const std::string& Download::error() const {
  static const std::string kNoDownload = "no download";
  if (!state_) return kNoDownload;
  // The state's error is not touched before done, because the worker may still be writing it.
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
    // As an unsigned byte, the value shifted right by 4 stays within 0..15 and can index kHex; a
    // space (0x20) becomes "%20".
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

std::optional<std::filesystem::path> filePathOf(std::string_view url) {
  if (schemeOf(url) != "file") return std::nullopt;
  std::string_view rest = url.substr(url.find(':') + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  // The host part: empty or "localhost" only.
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  // The slash itself stays, so the resulting path is absolute.
  rest.remove_prefix(slash);
  // The query and fragment are cut before decoding, so an escaped "%3F" remains a question mark in
  // the file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const auto hex = [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
             : std::isxdigit(static_cast<unsigned char>(c))
                 ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                 : -1;
    };
    // An escape needs two more characters: "%2" at the end is refused, while "%20" at the end just
    // fits.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hex(rest[i + 1]), lo = hex(rest[i + 2]);
    // "%00" is refused because a NUL would end the name early in system calls that take C strings.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return std::filesystem::path(path);
}

namespace {

// `path` with every link resolved, when it lies inside `folder` (itself resolved).
bool insideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const std::filesystem::path f = std::filesystem::weakly_canonical(folder, ec);
  if (ec || f.empty()) return false;
  // Whole path components are compared, not characters, so "/srv/data2/a" is not inside
  // "/srv/data". The folder itself does not count as inside either, since nothing of the path is
  // left over.
  const auto [fEnd, pAt] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return fEnd == f.end() && pAt != p.end();
}

}  // namespace

bool pictureAddressAllowed(std::string_view url, std::string_view documentUrl,
                           std::span<const std::filesystem::path> contentFolders,
                           std::string& why) {
  const std::string scheme = schemeOf(url);
  if (scheme == "http" || scheme == "https") return true;
  if (scheme != "file") {
    why = "only web addresses are fetched for a document";
    return false;
  }
  const std::optional<std::filesystem::path> picture = filePathOf(url);
  const std::optional<std::filesystem::path> document = filePathOf(documentUrl);
  if (!picture || !document) {
    why = "a local file named by a document that did not come from the bundled content";
    return false;
  }
  for (const std::filesystem::path& folder : contentFolders) {
    // The first folder that holds the document decides; later ones are not tried. With nested
    // folders their order therefore matters.
    if (!insideFolder(*document, folder)) continue;
    if (!insideFolder(*picture, folder)) {
      why = "a local file outside the bundled content";
      return false;
    }
    if (engine::kindOf(*picture) != engine::FileKind::Regular) {
      why = "not a regular file";
      return false;
    }
    return true;
  }
  why = "a local file named by a document that did not come from the bundled content";
  return false;
}

void finishBody(DownloadState& s, const WebOptions& options) {
  if (s.kind == DownloadKind::Picture) {
    // This text stands when no decoder is set; a decoder gets it by reference to replace with its
    // own reason.
    std::string error = "no picture decoder";
    std::optional<engine::Bitmap> image;
    if (options.decodePicture)
      image = options.decodePicture(
          {reinterpret_cast<const uint8_t*>(s.body.data()), s.body.size()}, error);
    // The encoded bytes are released before the mip levels are built, so the two do not add up in
    // memory.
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
    // The picture must be in place before finish(), because readers may use the state as soon as
    // done is set.
    s.picture = std::move(chain);
  }
  finish(s, {});
}

Download WebClient::text(std::string url) {
  return fetch(std::move(url), DownloadKind::Document);
}

Download WebClient::fetch(const engine::Engine& engine, std::string url, DownloadKind kind) {
  if (WebClient* client = of(engine)) return client->fetch(std::move(url), kind);
  // The caller gets a finished, failed handle, so a missing client is handled like any other
  // failed download.
  return failedDownload(std::move(url), kind, "no web client");
}

}  // namespace web
