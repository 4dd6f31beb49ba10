/*
 * Calls are logged by name and applied to in-memory lists; no fire time is acted on, so sent
 * notifications stay pending until cancelAllScheduled.
 */
#include "platform/notifications/notifications.h"

#include <algorithm>

namespace notifications {

void RecordingNotificationService::cancelAllDisplayed() {
  calls.push_back("cancelAllDisplayed");
}

void RecordingNotificationService::cancelAllScheduled() {
  calls.push_back("cancelAllScheduled");
  pending.clear();
}

void RecordingNotificationService::registerChannel(const Channel& channel) {
  calls.push_back("registerChannel");
  auto same = std::find_if(channels.begin(), channels.end(),
                           [&](const Channel& c) { return c.id == channel.id; });
  // Overwriting in place keeps first-registration order: ids A, B, A leave two entries.
  if (same != channels.end())
    *same = channel;
  else
    channels.push_back(channel);
}

void RecordingNotificationService::send(const Notification& n, const std::string& channelId) {
  calls.push_back("send");
  // The channel id is stored unchecked, and sending twice adds two entries.
  pending.push_back({n, channelId});
}

}  // namespace notifications
