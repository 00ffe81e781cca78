#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

#include "settings/Registry.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QProgressBar;
class QPushButton;
class QTableView;
class ScheduleFilter;
class ScheduleTableModel;
class TMemoryList;
class TScheduleList;
class ScheduleUpdate;
namespace model {
class ReceiverModel;
}

// The Schedule window: what the panel's frequency carries now, and the whole schedule as a
// table to filter, sort, tune to and store from; a schedule file opened or the season's
// downloaded. It belongs to the main window (hides and returns with it), and is made the first
// time it is opened, which is when the schedule is first read.
class TScheduleWindow : public QWidget {
    Q_OBJECT
public:
    TScheduleWindow(TScheduleList& list, model::ReceiverModel& model, TMemoryList& memories,
                    QWidget* mainWindow);
    ~TScheduleWindow() override;

    // Shows the window (its place restored the first time) and brings it to the front.
    void Open();
    // Writes the window's place, while it is shown.
    void StorePlace();

    // The time "now" is; tests hand in a clock of their own.
    std::function<std::chrono::system_clock::time_point()> Clock = std::chrono::system_clock::now;
    // The file to open as the schedule; empty when the user chose none. Tests replace it.
    std::function<QString()> ChooseFile;
    // Tells a screen reader the on-the-air line once it changed (the label's name is the line).
    // Tests replace it to hear what is told.
    std::function<void(const QString& line)> Announce;

    QLabel* OnNowLabel;  // the broadcasts on the panel's frequency at this minute
    // Show: on the air now, in the next hour, or all.
    QRadioButton* NowButton;
    QRadioButton* NextHourButton;
    QRadioButton* AllButton;
    QListWidget* BandList;  // all bands, or one
    QLineEdit* LanguageBox;
    QLineEdit* StationBox;
    QTableView* Table;
    QLabel* Counts;
    QPushButton* TuneButton;
    QPushButton* StoreButton;
    QPushButton* OpenButton;
    QPushButton* UpdateButton;
    QProgressBar* Progress;
    QLabel* Status;
    ScheduleTableModel* Rows;
    ScheduleFilter* View;

    settings::TRegistry* Registry = nullptr;

    // Shows what the panel's frequency carries at this minute, and the list for this minute.
    void ShowMinute();
    // Shows the on-the-air line for the frequency the panel is tuned to.
    void ShowOnNow();
    void TuneViewRow(int row);
    void StoreClick();
    void OpenClick();
    void UpdateClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void RestorePlace();
    void ShowSchedule();
    void ShowCounts();
    void ArmMinuteTimer();
    int CurrentViewRow() const;

    TScheduleList& list_;
    model::ReceiverModel& model_;
    TMemoryList& memories_;
    QTimer minuteTimer_;
    std::string announced_;
    bool placeRestored_ = false;
    ScheduleUpdate* update_ = nullptr;
};
