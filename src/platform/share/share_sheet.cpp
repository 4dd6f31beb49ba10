/*
 * Answers every share with success, overwriting the stored subject and text but counting the
 * calls, so repeats stay visible.
 */
#include "platform/share/share_sheet.h"

namespace engine {

ShareSheet::Outcome MemoryShareSheet::share(std::string_view subjectText, std::string_view text,
                                            Log& log) {
  subject = std::string(subjectText);
  clipboard = std::string(text);
  ++shares;
  log.info("share::copied to the clipboard");
  return Outcome::CopiedToClipboard;
}

}  // namespace engine
