// Pictures named in the configuration documents: downloaded, decoded off the main thread and set
// as the sprite of an image widget. A picture that fails leaves the widget with the empty sprite
// (its plain colour) and an error line; nothing else notices.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "platform/web/download.h"

namespace pictures {

// The routine that fetches `url`, named by the document at `documentUrl`, and fills `image`;
// started by the behaviour that owns the image. A relative address is taken under the content
// host (`GameConfigs::ContentUrl`). Only web addresses are fetched, and local files of the
// bundled content for a document of the bundled content (`web::pictureAddressAllowed`).
engine::Routine downloadInto(engine::Engine& engine, engine::Ref<engine::Image> image,
                             std::string url, std::string documentUrl);

}  // namespace pictures
