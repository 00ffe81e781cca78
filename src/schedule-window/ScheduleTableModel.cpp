/*
 * Presents the schedule's broadcasts as table cells. SetBroadcasts keeps a pointer to the caller's
 * vector and builds rows_ beside it, one entry for each broadcast at the same index, with the
 * words looked up once instead of at every repaint. SetMoment then fills in what depends on the
 * clock. The display role gives text, while kSortRole gives numbers for the frequency, time and
 * on-air columns.
 */
#include "schedule-window/ScheduleTableModel.h"

#include <array>

#include "schedule/Codes.h"
#include "schedule/OnNow.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kSoonMinutes = 60;

constexpr std::array<const char*, ScheduleTableModel::ColumnCount> kHeaders{
    "kHz", "UTC", "Local", "Days", "Station", "Language", "Target", "Site", "On air"};

// The hour wraps at 24, so minute 1440 reads 00:00, and 65 reads 01:05.
QString Hhmm(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

ScheduleTableModel::ScheduleTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ScheduleTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ScheduleTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Brings the result into 0 to 1439 also for a negative sum, since % keeps the sign in C++. Minute
// 30 at offset -300 gives -270, then 1170, which is 19:30 of the day before; only the time is
// told, not the change of day.
int ScheduleTableModel::LocalMinute(int utcMinute) const {
    return ((utcMinute + utcOffsetMinutes_) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
}

QString ScheduleTableModel::LocalTimes(const schedule::Broadcast& b) const {
    return Hhmm(LocalMinute(b.startMinute)) + QStringLiteral("-") + Hhmm(LocalMinute(b.endMinute));
}

QVariant ScheduleTableModel::data(const QModelIndex& index, int role) const {
    // rowCount is 0 before a schedule is set, so this check also keeps At from following a null
    // pointer.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != kSortRole) return {};
    const schedule::Broadcast& b = At(index.row());
    const RowText& text = rows_[static_cast<std::size_t>(index.row())];
    const bool sort = role == kSortRole;
    switch (static_cast<Column>(index.column())) {
        case Frequency:
            // As text, "11600" would sort before "9500"; the number keeps them in order.
            if (sort) return b.hz;
            return QString::fromStdString(schedule::KhzText(b.hz));
        case Time:
            if (sort) return b.startMinute;
            return QString::fromStdString(schedule::TimesText(b));
        case LocalTime:
            if (sort) return LocalMinute(b.startMinute);
            return LocalTimes(b);
        // This column and the text columns below answer both roles with the same string, so they
        // sort as text.
        case Days:
            return QString::fromStdString(b.daysText);
        case Station:
            return text.station;
        case Language:
            return text.language;
        case Target:
            return text.target;
        case Site:
            return text.site;
        case OnAir:
            // Sorts by the enum's value; "soon" and an empty cell share No and so rank alike.
            if (sort) return static_cast<int>(text.status);
            switch (text.status) {
                case schedule::OnAir::Yes:
                    return QStringLiteral("on");
                case schedule::OnAir::Maybe:
                    return QStringLiteral("maybe");
                case schedule::OnAir::No:
                    return text.beginsSoon ? QStringLiteral("soon") : QString();
            }
            return {};
        case ColumnCount:
            break;
    }
    return {};
}

QVariant ScheduleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return QString::fromLatin1(kHeaders[static_cast<std::size_t>(section)]);
}

// The pointer is kept, not the broadcasts, so this must be called again whenever the vector
// changes. A null pointer empties the table. The new rows start as not on the air and not soon,
// until SetMoment is called.
void ScheduleTableModel::SetBroadcasts(const std::vector<schedule::Broadcast>* broadcasts) {
    // The reset brackets the whole exchange, as views and the proxy must drop their old indexes
    // before the row count changes.
    beginResetModel();
    broadcasts_ = broadcasts;
    rows_.clear();
    if (broadcasts_) {
        rows_.reserve(broadcasts_->size());
        for (const schedule::Broadcast& b : *broadcasts_)
            rows_.push_back({QString::fromStdString(b.station),
                             QString::fromStdString(schedule::LanguageNames(b.language)),
                             QString::fromStdString(schedule::TargetName(b.target)),
                             QString::fromStdString(schedule::SiteName(b.itu, b.remarks))});
    }
    endResetModel();
}

void ScheduleTableModel::SetMoment(schedule::Moment moment, int utcOffsetSeconds) {
    utcOffsetMinutes_ = utcOffsetSeconds / 60;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const schedule::Broadcast& b = (*broadcasts_)[i];
        rows_[i].status = schedule::OnAirAt(b, moment);
        rows_[i].beginsSoon = schedule::StartsWithin(b, moment, kSoonMinutes).has_value();
    }
    // Covers the local time through the on-air column, the span holding all that a new minute or
    // offset can change. Without rows there is no last index to name.
    if (!rows_.empty()) emit dataChanged(index(0, LocalTime), index(rowCount() - 1, OnAir));
}
