#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <optional>

class ScheduleTableModel;

// The broadcasts a listener asks to see: on the air now, beginning within the hour or all; in
// one band; in a language (its name or code); with a text in the station's name.
class ScheduleFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class When { OnNow, NextHour, All };

    ScheduleFilter(ScheduleTableModel& rows, QObject* parent);

    void SetWhen(When when);
    void SetBand(std::optional<int> band);  // a row of schedule::kBands; none: every band
    void SetLanguage(const QString& text);
    void SetStation(const QString& text);
    // The filters are for a new minute: rows come and go.
    void Refresh() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    ScheduleTableModel& rows_;
    When when_ = When::OnNow;
    std::optional<int> band_;
    QString language_;
    QString station_;
};
