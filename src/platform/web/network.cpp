/*
 * Walks the system's interface list and stops at the first non-loopback interface that is up with
 * an IPv4 or IPv6 address; a failed query counts as no network.
 */
#include "platform/web/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace web {

bool localNetworkUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = i->ifa_addr->sa_family;
    up = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return up;
}

}  // namespace web
