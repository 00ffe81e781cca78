#pragma once

#include <QUndoStack>
#include <QWidget>
#include <memory>
#include <vector>

#include "memories-window/MemoriesDialogs.h"
#include "memories-window/MemoryScan.h"
#include "memories/MemoryList.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
class MemoryTableModel;
class MemoryDelegate;

// The Memories window: the list as a table to sort, filter, edit, store into, recall from and
// scan, and the list's imports and exports. It belongs to the main window (hides and returns
// with it), and is made the first time it is opened. It shows the list and asks it for every
// change (TMemoryList); a value being edited holds the list's reloads until the edit ends.
class TMemoriesWindow : public QWidget {
    Q_OBJECT
public:
    TMemoriesWindow(TMemoryList& list, QWidget* mainWindow);
    ~TMemoriesWindow() override;

    // Shows the window (its place restored the first time) and brings it to the front.
    void Open();

    // The scan's clock; tests hand in one of their own.
    void UseDwellTimer(std::unique_ptr<DwellTimer> timer);
    void StopScan();
    bool Scanning() const { return scan_->Running(); }

    // Writes the window's place, while it is shown.
    void StorePlace();

    QTableView* Table;
    QLineEdit* FilterBox;
    QLabel* Status;  // why a value was refused, or that the list is read-only
    QPushButton* StoreButton;
    QPushButton* DeleteButton;
    QPushButton* MoveUpButton;
    QPushButton* MoveDownButton;
    QPushButton* ScanButton;
    QPushButton* StopButton;
    QSpinBox* DwellBox;  // seconds on each row of a scan
    QPushButton* ImportButton;
    QPushButton* ExportButton;
    MemoryTableModel* Rows;
    QSortFilterProxyModel* View;
    QUndoStack Undo;
    MemoriesDialogs Dialogs;

    void StoreClick();
    void DeleteClick();
    void MoveClick(int by);
    void ScanClick();
    void ImportClick();
    void ExportClick();
    // Recalls the row the view shows at `row`.
    void RecallViewRow(int row);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void RestorePlace();
    // Once the manager has framed the window, the frame itself is brought within reach.
    void CheckFramedPlace();
    // The list changed: a scan on rows that moved ends; a reload ends the undo history.
    void ListChanged(const MemoryListChange& change);
    // Ctrl+Z (back) or Ctrl+Y. A reload during it (another program's version kept) ends the
    // history once the step is over, not under the command being run.
    void StepUndo(bool back);
    // Whether the change made here goes over another program's change to the file.
    bool PutOver(MemoryListChange::Kind change);
    void ShowState();
    void Refuse(const std::string& reason);
    std::vector<std::size_t> SelectedRows() const;

    TMemoryList& list_;
    MemoryDelegate* delegate_ = nullptr;
    std::unique_ptr<DwellTimer> timer_;
    std::unique_ptr<MemoryScan> scan_;
    bool placeRestored_ = false;
    bool placeCheckPending_ = false;  // placed from the store, frame not known yet
    bool broughtOnScreen_ = false;    // the stored place was off every screen
    bool stepping_ = false;           // an undo or redo is running
    bool clearAfterStep_ = false;     // the list was read again during it
};
