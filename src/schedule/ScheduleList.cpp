/*
 * Keeps one schedule in memory in step with its file. The first call of Schedule or TakeProblem
 * loads the file, while Replace checks and writes new bytes before it changes what is held. Both
 * paths end in Tell when the schedule has changed.
 */
#include "schedule/ScheduleList.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

TScheduleList::TScheduleList(QString path) : file_(std::move(path)) {}

const schedule::Schedule& TScheduleList::Schedule() {
    if (!loaded_) Load();
    return schedule_;
}

std::optional<std::string> TScheduleList::TakeProblem() {
    if (!loaded_) Load();
    // Taking the problem clears it, so a second call returns nothing.
    return std::exchange(problem_, std::nullopt);
}

void TScheduleList::Load() {
    // Set before reading, so a failed read is not tried again and an observer that calls Schedule
    // does not start another load.
    loaded_ = true;
    const core::Result<QByteArray> bytes = file_.Read();
    if (!bytes) {
        problem_ = bytes.Message();
        return;
    }
    if (bytes->isEmpty()) return;
    schedule_ = schedule::ReadSchedule(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (const auto refused = schedule::RefuseSchedule(schedule_, 1))
        problem_ = QFileInfo(Path()).fileName().toStdString() + " is no schedule: " + *refused;
    Tell();
}

core::Result<void> TScheduleList::Replace(const QByteArray& bytes, std::size_t leastBroadcasts) {
    schedule::Schedule read = schedule::ReadSchedule(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (auto refused = schedule::RefuseSchedule(read, leastBroadcasts))
        return core::Failure{std::move(*refused)};
    // Written before the members change, so a failed write leaves the schedule in memory as it
    // was.
    if (core::Result<void> written = file_.Write(bytes); !written) return written;
    // Keeps a later first call of Schedule from reading the file again.
    loaded_ = true;
    problem_.reset();
    schedule_ = std::move(read);
    Tell();
    return {};
}

void TScheduleList::Tell() const {
    // Observers run inside this loop, so one must not call Observe: growing the vector could
    // invalidate the iteration.
    for (const auto& observer : observers_) observer();
}

QString ScheduleFilePath() {
    return QFileInfo(memories::MemoryFilePath()).dir().filePath(QStringLiteral("schedule.csv"));
}
