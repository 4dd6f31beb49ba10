// Whether the device has a network to use. On a desktop there is no carrier network: a local
// network counts when any interface other than loopback is up and has an address. In a browser
// tab it is the browser's own answer (navigator.onLine).
#pragma once

namespace web {

bool localNetworkUp();

}  // namespace web
