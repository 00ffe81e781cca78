#pragma once

#include <QFileSystemWatcher>
#include <QUndoStack>
#include <QWidget>
#include <memory>
#include <vector>

#include "memories-window/MemoriesDialogs.h"
#include "memories-window/MemoryScan.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
class MemoryTableModel;
class TMemoryList;

// The Memories window: the list as a table to sort, filter, edit, store into, recall from and
// scan, and the list's imports and exports. It belongs to the main window (hides and returns
// with it), and is made the first time it is opened.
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
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void RestorePlace();
    // The list has changed by the user's hand: written to the file, unless another program
    // changed the file meanwhile and the user would rather have theirs.
    void Commit();
    // The file changed on disk: read again (every change is written as it is made).
    void FileChanged();
    void Reloaded();
    void ShowState();
    void Refuse(const std::string& reason);
    std::vector<std::size_t> SelectedRows() const;
    void WatchFile();

    TMemoryList& list_;
    std::unique_ptr<DwellTimer> timer_;
    std::unique_ptr<MemoryScan> scan_;
    QFileSystemWatcher watcher_;
    bool placeRestored_ = false;
};
