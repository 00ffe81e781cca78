#pragma once

#include <QTimer>

#include "memories-window/MemoryScan.h"

// The scan's clock on the event loop.
class QtDwellTimer : public DwellTimer {
public:
    QtDwellTimer();
    void Start(int ms, std::function<void()> due) override;
    void Stop() override;

private:
    QTimer timer_;
    std::function<void()> due_;
};
