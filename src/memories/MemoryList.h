#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "memories/Memory.h"
#include "memories/MemoryFile.h"
#include "model/ReceiverModel.h"

class QFileSystemWatcher;

// What one change did to the list, as its observers are told.
struct MemoryListChange {
    enum Kind {
        Edited,    // `first` changed in place
        Appended,  // `count` rows added at the end, from `first` on (a store, a merge)
        Removed,   // rows taken out (a delete, an undone merge)
        Restored,  // rows put back where they were (an undone delete)
        Moved,     // `first` and the row beside it changed places
        Replaced,  // the list replaced whole (an import's replace and its undo)
        Reloaded,  // the file read again
    };
    Kind kind = Reloaded;
    std::size_t first = 0;
    std::size_t count = 0;
};

// The memories' one owner: the list and its file. The file is read only when first needed (the
// window opens, a recall or a scan), and from then on followed: another program's change is read
// again at once unless a value is being edited, in which case it waits until the edit ends. A
// change made here when the file was changed meanwhile is written over it only when the user
// says so (AskPutOver). A file that cannot be read whole leaves the list read-only on what could
// be read, and is never written.
//
// Every change goes through the members below: each saves the file and tells the observers once,
// with Changing just before the rows change and Changed just after. The window, the table model
// and the undo commands only read the rows and ask for changes.
class TMemoryList : public QObject {
    Q_OBJECT
public:
    TMemoryList(model::ReceiverModel& model, QString path);
    ~TMemoryList() override;

    // The rows, read from the file first when they have not been.
    const std::vector<memories::Memory>& Rows();
    bool ReadOnly();
    // Why the file could not be read ("line n: reason"), handed out once, to be shown.
    std::optional<std::string> TakeProblem();

    // Tunes to the row as the controls would: one frequency command with its mode and filter.
    void RecallRow(std::size_t row);
    // The same for the row at that location, the file's latest state first read when another
    // program changed it; false, nothing sent, when there is none.
    bool Recall(int location);
    // The location last recalled.
    std::optional<int> Recalled() const { return recalled_; }

    // A location no row uses: one past the highest.
    int NextFreeLocation();

    // Rows taken out, by ascending index where they stood: what puts them back.
    using RemovedRows = std::vector<std::pair<std::size_t, memories::Memory>>;

    // The changes. Each one first checks the file: when another program changed it and the
    // user would rather keep that version, the file is read again instead (one Reloaded) and the
    // change is not made. A read-only list makes none. A file that cannot be written throws
    // core::Exception after the change is made and told.

    // Adds the panel's frequency, mode and filter at the next free location: its row. Throws
    // core::Exception when the panel has no frequency.
    std::optional<std::size_t> StoreTuned();
    // Puts `changed` in place of the row: why not, when its location is another row's.
    std::optional<std::string> Edit(std::size_t row, memories::Memory changed);
    // Takes the rows out (indexes, in any order): what puts them back.
    std::optional<RemovedRows> Delete(std::vector<std::size_t> rows);
    // Puts rows back where they were; one whose location was taken meanwhile gets a free one.
    bool Restore(const RemovedRows& removed);
    // Swaps the row with the one `by` (-1 or 1) away; false when there is none.
    bool Move(std::size_t row, int by);
    // An import's add: the rows appended as they come. Their locations should be free and
    // distinct (the import numbers them); one that is not gets the next free location. The
    // indexes of the rows added, which Delete takes to undo it.
    std::optional<std::vector<std::size_t>> Merge(std::vector<memories::Memory> rows);
    // An import's replace: the list becomes `rows` (locations settled as Merge does). The rows it
    // replaced, which Replace takes to undo it.
    std::optional<std::vector<memories::Memory>> Replace(std::vector<memories::Memory> rows);
    // Reads the file again; the list's unsaved state is dropped.
    void Reload();

    // Whether another program changed the file since it was read or written here.
    bool ChangedOnDisk() const;

    // While one of these lives (a value is being edited), another program's change to the file
    // is not read: it waits until the last one ends.
    class EditHold {
    public:
        explicit EditHold(TMemoryList& list);
        ~EditHold();
        EditHold(const EditHold&) = delete;
        EditHold& operator=(const EditHold&) = delete;

    private:
        TMemoryList& list_;
    };
    std::unique_ptr<EditHold> HoldReloads() { return std::make_unique<EditHold>(*this); }

    // Asked when a change is made over another program's change not yet read: true writes the
    // list with the change over the file, false keeps the other version. Unset (nobody to ask),
    // the other version is kept.
    std::function<bool(MemoryListChange::Kind change)> AskPutOver;

    const QString& Path() const { return file_.Path(); }
    const model::ReceiverModel& Model() const { return model_; }

signals:
    void Changing(const MemoryListChange& change);
    void Changed(const MemoryListChange& change);

private:
    void Load();
    // Reads the file into the list (without telling anyone).
    void ReadFile();
    // Before a change: false when the change is not to be made (read-only, or the other
    // program's version kept and read).
    bool MayChange(MemoryListChange::Kind kind);
    // Makes the change with the observers told around it, then writes the file.
    void Apply(const MemoryListChange& change, const std::function<void()>& rowsChange);
    void Save();
    // The file or its folder changed: read again when nobody edits.
    void FollowFile();
    void Watch();
    // Locations taken twice, or by the list, moved to free ones.
    void SettleLocations(std::vector<memories::Memory>& rows, std::size_t keptBefore);

    model::ReceiverModel& model_;
    memories::MemoryFile file_;
    bool loaded_ = false;
    bool readOnly_ = false;
    std::vector<memories::Memory> rows_;
    std::optional<std::string> problem_;
    std::optional<int> recalled_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    int holds_ = 0;
};
