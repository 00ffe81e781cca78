#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "serial/LineEvent.h"

namespace serial {

// Carries what a line watcher tells from its thread to the GUI thread, in order. The news waits
// here under a mutex, and a queued call by name asks the GUI thread to fetch it; so nothing made
// on the watcher's thread is read on the GUI thread without a lock both sides take.
class WatcherNews : public QObject {
    Q_OBJECT
public:
    using Deliver = std::function<void(LineEvent)>;
    explicit WatcherNews(Deliver deliver);

    // On the watcher's thread.
    void Post(LineEvent event);
    // On the GUI thread, once the watcher has stopped: what it told and was not fetched yet is
    // dropped, so no news of one open reaches the next.
    void Discard();

private:
    Q_INVOKABLE void Fetch();

    Deliver deliver_;
    std::mutex mutex_;
    std::deque<LineEvent> pending_;
};

}  // namespace serial
