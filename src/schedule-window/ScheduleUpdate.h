#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "schedule-window/Download.h"

class TScheduleList;

// Update: the season's schedule downloaded and, once it reads as a schedule, put in place of the
// file. Qt Network comes with the download plugin, loaded the first time an update starts.
class ScheduleUpdate : public QObject {
public:
    // A download holds at least this many broadcasts (a season has about 10,000).
    static constexpr std::size_t kLeastBroadcasts = 1000;

    ScheduleUpdate(TScheduleList& list, QObject* parent);
    ~ScheduleUpdate() override;

    // The address to fetch: the setting, with the season's file name (sked-a26.csv) added when
    // the setting ends in "/".
    static QString Address(const QString& setting, std::chrono::system_clock::time_point now);

    // Starts the download; OnDone tells how it ended, in a sentence for the user.
    void Start(const QString& setting, std::chrono::system_clock::time_point now);
    bool Running() const { return running_; }

    std::function<void(qint64 received, qint64 total)> OnProgress;
    std::function<void(const QString& message)> OnDone;

    // The tests' local server speaks plain HTTP on the loopback address.
    static void AllowLoopbackHttpForTests();

private:
    void Finished(const QString& address, const QByteArray& bytes, const QString& error);

    TScheduleList& list_;
    std::unique_ptr<download::Download> download_;
    bool running_ = false;
};
