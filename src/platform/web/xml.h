// XML documents: parse text or a file, pick the first element on a slash-separated path
// ("AdSetup/ShowAds", from the root) and read its attributes by exact name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace web {

class XmlDocument;

// A view of one element of a document; empty when a lookup found nothing. Valid while its
// document lives.
class XmlElement {
 public:
  XmlElement() = default;
  explicit operator bool() const { return node_ != nullptr; }
  // The attribute's value; nullopt when the element has no attribute of that name.
  std::optional<std::string_view> attribute(std::string_view name) const;

 private:
  friend class XmlDocument;
  explicit XmlElement(const void* node) : node_(node) {}
  const void* node_ = nullptr;
};

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;

  // A well-formed document, or nullopt with the reason in `error`.
  static std::optional<XmlDocument> parse(std::string_view text, std::string& error);
  // The same from a file, read only when it is a regular file of at most `maxBytes` (a FIFO or
  // a device in its place is never opened; a file that grew past what a download may bring is
  // not a document of ours).
  static std::optional<XmlDocument> load(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string& error);

  XmlElement firstElementByPath(std::string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
