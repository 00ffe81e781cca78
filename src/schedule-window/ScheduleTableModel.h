#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "schedule/OnAir.h"
#include "schedule/Schedule.h"

// The broadcasts as a table, one row each in the schedule's order: times in UTC as the schedule
// gives them with the local time beside, the codes in words, and whether each is on the air at
// the minute last set (and whether it begins within the hour).
class ScheduleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Frequency,
        Time,
        LocalTime,
        Days,
        Station,
        Language,
        Target,
        Site,
        OnAir,
        ColumnCount
    };
    // The value a column sorts by: numbers as numbers.
    static constexpr int kSortRole = Qt::UserRole;

    explicit ScheduleTableModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The broadcasts shown (they outlive the model or the next call).
    void SetBroadcasts(const std::vector<schedule::Broadcast>* broadcasts);
    // The minute the On air column and the filters are for, and the local time's offset from UTC.
    void SetMoment(schedule::Moment moment, int utcOffsetSeconds);

    const schedule::Broadcast& At(int row) const {
        return (*broadcasts_)[static_cast<std::size_t>(row)];
    }
    schedule::OnAir Status(int row) const { return rows_[static_cast<std::size_t>(row)].status; }
    bool BeginsSoon(int row) const { return rows_[static_cast<std::size_t>(row)].beginsSoon; }
    const QString& StationName(int row) const {
        return rows_[static_cast<std::size_t>(row)].station;
    }
    const QString& LanguageWords(int row) const {
        return rows_[static_cast<std::size_t>(row)].language;
    }

private:
    struct RowText {
        QString station;
        QString language;
        QString target;
        QString site;
        schedule::OnAir status = schedule::OnAir::No;
        bool beginsSoon = false;
    };
    QString LocalTimes(const schedule::Broadcast& broadcast) const;
    int LocalMinute(int utcMinute) const;

    const std::vector<schedule::Broadcast>* broadcasts_ = nullptr;
    std::vector<RowText> rows_;
    int utcOffsetMinutes_ = 0;
};
