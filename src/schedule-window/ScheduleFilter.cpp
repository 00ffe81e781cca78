/*
 * Decides which rows of the schedule table are visible. Each setter stores one condition and has
 * the rows tested again; filterAcceptsRow lets a row through only if it meets them all. The on-air
 * answers come from the source model as of its last SetMoment, so that call must go before
 * Refresh.
 */
#include "schedule-window/ScheduleFilter.h"

#include "schedule-window/ScheduleTableModel.h"
#include "schedule/Bands.h"

ScheduleFilter::ScheduleFilter(ScheduleTableModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(rows) {
    setSourceModel(&rows);
    setSortRole(ScheduleTableModel::kSortRole);
}

void ScheduleFilter::SetWhen(When when) {
    when_ = when;
    invalidateFilter();
}

void ScheduleFilter::SetBand(std::optional<int> band) {
    band_ = band;
    invalidateFilter();
}

void ScheduleFilter::SetLanguage(const QString& text) {
    language_ = text.trimmed();
    invalidateFilter();
}

void ScheduleFilter::SetStation(const QString& text) {
    station_ = text.trimmed();
    invalidateFilter();
}

// Conditions left unset (no band, empty text) let every row pass.
bool ScheduleFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    const bool onAir = rows_.Status(row) != schedule::OnAir::No;
    if (when_ == When::OnNow && !onAir) return false;
    // The next hour includes what is on the air already.
    if (when_ == When::NextHour && !onAir && !rows_.BeginsSoon(row)) return false;
    const schedule::Broadcast& b = rows_.At(row);
    if (band_) {
        const schedule::Band& band = schedule::kBands[static_cast<std::size_t>(*band_)];
        // Both edges belong to the band.
        if (b.hz < band.lowHz || b.hz > band.highHz) return false;
    }
    // Part of the language's name is enough, but the code must match whole; otherwise a one-letter
    // text would also find each longer code containing it.
    if (!language_.isEmpty() &&
        !rows_.LanguageWords(row).contains(language_, Qt::CaseInsensitive) &&
        QString::fromStdString(b.language).compare(language_, Qt::CaseInsensitive) != 0)
        return false;
    if (!station_.isEmpty() && !rows_.StationName(row).contains(station_, Qt::CaseInsensitive))
        return false;
    return true;
}
