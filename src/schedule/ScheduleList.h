#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "memories/MemoryFile.h"
#include "schedule/Schedule.h"

// The schedule's one owner: schedule.csv beside the settings, read only when first needed (the
// Schedule window opens), and replaced whole and atomically by a file the user opens or an
// update downloads, once the new bytes have been read and found a schedule. A file that is
// refused leaves the one in place as it was.
class TScheduleList {
public:
    explicit TScheduleList(QString path);

    // The broadcasts, the file read first when it has not been (none while there is no file).
    const schedule::Schedule& Schedule();
    // Why the file could not be read, handed out once, to be shown.
    std::optional<std::string> TakeProblem();

    // Reads `bytes` as a schedule and, when it is one with at least `leastBroadcasts` rows,
    // puts it in place of the file; a failure with the reason when not, the file then as it was.
    core::Result<void> Replace(const QByteArray& bytes, std::size_t leastBroadcasts);

    const QString& Path() const { return file_.Path(); }

    // Called after the schedule changed (read, replaced).
    void Observe(std::function<void()> observer) { observers_.push_back(std::move(observer)); }

private:
    void Load();
    void Tell() const;

    memories::MemoryFile file_;
    bool loaded_ = false;
    schedule::Schedule schedule_;
    std::optional<std::string> problem_;
    std::vector<std::function<void()>> observers_;
};

// schedule.csv in the folder of the settings and the memories.
QString ScheduleFilePath();
