/*
 * Downloads a schedule file and offers it to the schedule list, which takes it or stays as it is.
 * Start loads the plugin, makes a download and connects its callbacks; Finished turns the outcome
 * into one message for OnDone. From the start of a download until Finished, running_ is set and a
 * further Start is ignored. The download object is kept until its own callback has returned.
 */
#include "schedule-window/ScheduleUpdate.h"

#include <QTimer>

#include "schedule-window/DownloadPluginFile.h"
#include "schedule/Calendar.h"
#include "schedule/ScheduleList.h"

namespace {

bool& LoopbackHttp() {
    static bool allowed = false;
    return allowed;
}

const QString kKept = QStringLiteral(" The schedule is as it was.");

}  // namespace

ScheduleUpdate::ScheduleUpdate(TScheduleList& list, QObject* parent)
    : QObject(parent), list_(list) {}

ScheduleUpdate::~ScheduleUpdate() {
    // The callbacks hold `this`, so they must be silenced before the object goes.
    if (download_) download_->Abort();
}

// A setting that does not end in "/" is taken as the whole address, and `now` then plays no part.
QString ScheduleUpdate::Address(const QString& setting, std::chrono::system_clock::time_point now) {
    QString address = setting.trimmed();
    if (!address.endsWith('/')) return address;
    const schedule::Season season = schedule::SeasonOn(schedule::MomentAt(now).day);
    return address + QString::fromStdString(schedule::SeasonFileName(season));
}

void ScheduleUpdate::AllowLoopbackHttpForTests() {
    LoopbackHttp() = true;
}

void ScheduleUpdate::Start(const QString& setting, std::chrono::system_clock::time_point now) {
    if (running_) return;
    const QString address = Address(setting, now);
    // With `this` as the timer's context, the message is dropped if the object is deleted first.
    const auto done = [this](const QString& message) {
        // Told after the click's handler has returned, as a download's end is.
        QTimer::singleShot(0, this, [this, message] {
            if (OnDone) OnDone(message);
        });
    };
    const core::Result<download::DownloadPlugin*> loaded = LoadDownloadPlugin();
    // running_ is not set yet, so after a failed load the next Start tries again.
    if (!loaded) {
        done(QString::fromStdString(loaded.Message()) + "." + kKept);
        return;
    }
    running_ = true;
    download_ = (*loaded)->MakeDownload(LoopbackHttp());
    download::Callbacks callbacks;
    callbacks.progress = [this](qint64 received, qint64 total) {
        if (OnProgress) OnProgress(received, total);
    };
    // Keeps the address by value: the message at the end names it, long after Start has returned.
    callbacks.finished = [this, address](const QByteArray& bytes, const QString& error) {
        Finished(address, bytes, error);
    };
    download_->Start(QUrl(address), std::move(callbacks));
}

void ScheduleUpdate::Finished(const QString& address, const QByteArray& bytes,
                              const QString& error) {
    // Cleared before OnDone, so that its handler already sees Running() as false.
    running_ = false;
    QString message;
    if (!error.isEmpty()) {
        // Both texts go into one arg call. With two calls, an escape such as %2F in the address
        // would be taken for the place of the error text.
        message = QStringLiteral("The schedule could not be downloaded from %1: %2.")
                      .arg(address, error) +
                  kKept;
    } else if (const core::Result<void> replaced = list_.Replace(bytes, kLeastBroadcasts);
               !replaced) {
        message = QStringLiteral("The file downloaded from %1 is not taken: %2.")
                      .arg(address, QString::fromStdString(replaced.Message())) +
                  kKept;
    } else {
        // Read after the exchange, so the counts are those of the new schedule.
        const schedule::Schedule& s = list_.Schedule();
        message = QStringLiteral("Updated from %1: %2")
                      .arg(address, QString::fromStdString(s.report.Text(s.broadcasts.size())));
    }
    // The download is calling from its own code: it goes once that has returned, unless a new
    // one has taken its place meanwhile.
    QTimer::singleShot(0, this, [this, finished = download_.get()] {
        // The captured pointer is only compared, never followed, as its object may be gone by now.
        if (download_.get() == finished) download_.reset();
    });
    if (OnDone) OnDone(message);
}
