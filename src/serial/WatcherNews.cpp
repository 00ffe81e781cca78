#include "serial/WatcherNews.h"

#include <optional>

namespace serial {

WatcherNews::WatcherNews(Deliver deliver) : deliver_(std::move(deliver)) {}

void WatcherNews::Post(LineEvent event) {
    bool fetchAsked = false;
    {
        const std::lock_guard lock(mutex_);
        fetchAsked = !pending_.empty();
        pending_.push_back(event);
    }
    if (!fetchAsked) QMetaObject::invokeMethod(this, "Fetch", Qt::QueuedConnection);
}

void WatcherNews::Discard() {
    const std::lock_guard lock(mutex_);
    pending_.clear();
}

void WatcherNews::Fetch() {
    // One at a time: what a delivery does may stop the watcher and discard the rest.
    for (;;) {
        std::optional<LineEvent> event;
        {
            const std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            event = pending_.front();
            pending_.pop_front();
        }
        deliver_(*event);
    }
}

}  // namespace serial
