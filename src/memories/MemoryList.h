#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "memories/Memory.h"
#include "memories/MemoryFile.h"
#include "model/ReceiverModel.h"

// The memories the main window owns: the list and its file. The file is read only when first
// needed (the window opens, a recall or a scan), and written atomically only when the user
// changes the list. A file that cannot be read whole leaves the list read-only on what could be
// read, and is never written.
class TMemoryList {
public:
    TMemoryList(model::ReceiverModel& model, QString path);

    // The rows, read from the file first when they have not been.
    std::vector<memories::Memory>& Rows();
    bool ReadOnly();
    // Why the file could not be read ("line n: reason"), handed out once, to be shown.
    std::optional<std::string> TakeProblem();

    // Tunes to the row as the controls would: one frequency command with its mode and filter.
    void RecallRow(std::size_t row);
    // The same for the row at that location; false, nothing sent, when there is none.
    bool Recall(int location);
    // The location last recalled.
    std::optional<int> Recalled() const { return recalled_; }

    // A location no row uses: one past the highest.
    int NextFreeLocation();

    // The list as an import would leave it: the imported rows placed among the list's and added
    // after them, or alone for a replace (memories::PlaceImported, which reports the rows moved).
    std::vector<memories::Memory> AfterImport(memories::ImportResult& imported, bool replace);
    // The list replaced whole by `rows` (an import, and its undo); the rows it held.
    std::vector<memories::Memory> Replace(std::vector<memories::Memory> rows);

    // Whether another program changed the file since it was read or written here.
    bool ChangedOnDisk() const;
    // Reads the file again (the list's changes are dropped).
    void Reload();
    // Writes the list to the file (replacing it whole); nothing when read-only.
    void Save();

    const QString& Path() const { return file_.Path(); }
    const model::ReceiverModel& Model() const { return model_; }

private:
    void Load();

    model::ReceiverModel& model_;
    memories::MemoryFile file_;
    bool loaded_ = false;
    bool readOnly_ = false;
    std::vector<memories::Memory> rows_;
    std::optional<std::string> problem_;
    std::optional<int> recalled_;
};
