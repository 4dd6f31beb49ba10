#include <emscripten.h>

#include "platform/web/network.h"

namespace web {

// In a tab the browser knows: navigator.onLine is false when the device has no network at all.
EM_JS(int, chNavigatorOnline, (), { return navigator.onLine ? 1 : 0; });

bool localNetworkUp() {
  return chNavigatorOnline() != 0;
}

}  // namespace web
