/*
 * Wraps pugixml so that its types stay out of the header. Loading a file reads it whole and hands
 * the text to the parser, and lookups give light views that point into the parsed tree, which the
 * document owns.
 */
#include "platform/web/xml.h"

#include <pugixml.hpp>

#include "platform/core/regular_file.h"

namespace web {

// Lives on the heap, so moving an XmlDocument moves only the pointer and elements already looked
// up stay valid.
struct XmlDocument::Impl {
  pugi::xml_document doc;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

namespace {
std::string describe(const pugi::xml_parse_result& r) {
  return std::string(r.description()) + " at offset " + std::to_string(r.offset);
}
}  // namespace

std::optional<XmlDocument> XmlDocument::parse(std::string_view text, std::string& error) {
  XmlDocument d;
  // pugixml parses a copy of its own, so `text` may go away after the call.
  pugi::xml_parse_result r = d.impl_->doc.load_buffer(text.data(), text.size());
  if (!r) {
    error = describe(r);
    return std::nullopt;
  }
  if (!d.impl_->doc.document_element()) {
    error = "no root element";
    return std::nullopt;
  }
  return d;
}

std::optional<XmlDocument> XmlDocument::load(const std::filesystem::path& file,
                                             std::size_t maxBytes, std::string& error) {
  std::string text, why;
  if (engine::readRegularFile(file, maxBytes, text, why) != engine::FileRead::Ok) {
    error = "cannot read " + file.string() + " (" + why + ")";
    return std::nullopt;
  }
  std::optional<XmlDocument> d = parse(text, error);
  // `parse` knows only the text, so the file's name is put in front of its reason here.
  if (!d) error = file.string() + ": " + error;
  return d;
}

XmlElement XmlDocument::firstElementByPath(std::string_view path) const {
  // pugixml wants a null-terminated path, which a string_view doesn't promise.
  const std::string p(path);
  pugi::xml_node node = impl_->doc.first_element_by_path(p.c_str());
  return XmlElement(node ? node.internal_object() : nullptr);
}

std::optional<std::string_view> XmlElement::attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  pugi::xml_node node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(node_)));
  // The first match wins if a name occurs twice; the value returned points into the document's
  // memory.
  for (pugi::xml_attribute a : node.attributes())
    if (name == a.name()) return std::string_view(a.value());
  return std::nullopt;
}

}  // namespace web
