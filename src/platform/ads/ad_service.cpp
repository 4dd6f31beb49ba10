/*
 * Carries ad events across threads: post queues them under the mutex, and deliverEvents takes the
 * whole queue and runs the handlers.
 */
#include "platform/ads/ad_service.h"

#include <utility>

namespace ads {

void AdService::on(AdEvent event, Handler handler) {
  const auto index = static_cast<std::size_t>(event);
  if (index >= handlers_.size() || !handler) return;
  // Growing a handler list while deliverEvents iterates over it could invalidate the loop's
  // iterators.
  if (inDelivery_)
    added_.emplace_back(event, std::move(handler));
  else
    handlers_[index].push_back(std::move(handler));
}

void AdService::post(AdEvent event, bool available, std::string text) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back({event, available, std::move(text)});
}

void AdService::deliverEvents() {
  {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return;
    // Taking the queue by swap frees the lock before the handlers run, so they can call post
    // without deadlock.
    delivering_.swap(queue_);
  }
  inDelivery_ = true;
  for (const AdEventInfo& info : delivering_) {
    const auto index = static_cast<std::size_t>(info.event);
    if (index >= handlers_.size()) continue;
    for (const Handler& h : handlers_[index])
      h(info);
  }
  inDelivery_ = false;
  delivering_.clear();
  for (auto& [event, handler] : added_)
    handlers_[static_cast<std::size_t>(event)].push_back(std::move(handler));
  added_.clear();
}

}  // namespace ads
