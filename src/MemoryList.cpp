/*
 * Keeps receiver memories in one file, read on first use and written back whole. Load fills the
 * rows, the read-only flag, the problem text and the exact bytes found. Those bytes are the
 * baseline that ChangedOnDisk compares the file with, and a successful Save renews it.
 */
#include "MemoryList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "core/Exception.h"

TMemoryList::TMemoryList(model::ReceiverModel& model, QString path)
    : model_(model), path_(std::move(path)) {}

std::vector<memories::Memory>& TMemoryList::Rows() {
    Load();
    return rows_;
}

bool TMemoryList::ReadOnly() {
    Load();
    return readOnly_;
}

std::optional<std::string> TMemoryList::TakeProblem() {
    Load();
    return std::exchange(problem_, std::nullopt);
}

void TMemoryList::RecallRow(std::size_t row) {
    const memories::Memory& memory = Rows().at(row);
    model_.TuneTo(memory.hz, memory.mode, memory.filter);
    recalled_ = memory.location;
}

bool TMemoryList::Recall(int location) {
    const std::vector<memories::Memory>& rows = Rows();
    const auto found = std::find_if(rows.begin(), rows.end(), [location](const auto& memory) {
        return memory.location == location;
    });
    if (found == rows.end()) return false;
    RecallRow(static_cast<std::size_t>(found - rows.begin()));
    return true;
}

// One above the highest location, so gaps stay unused: 0, 2 and 7 give 8, and an empty list gives
// 0.
int TMemoryList::NextFreeLocation() {
    int next = 0;
    for (const memories::Memory& memory : Rows()) next = std::max(next, memory.location + 1);
    return next;
}

// A missing file gives nullopt but an empty one an empty string, so creating or deleting the file
// also counts as a change.
std::optional<std::string> TMemoryList::DiskBytes() const {
    QFile file(path_);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw core::Exception("Cannot read " + path_.toStdString() + ": " +
                              file.errorString().toStdString());
    return file.readAll().toStdString();
}

void TMemoryList::Load() {
    if (loaded_) return;
    // Set before the read, so that a failed one is not repeated by each accessor; Reload tries
    // again.
    loaded_ = true;
    try {
        knownBytes_ = DiskBytes();
    } catch (const core::Exception& error) {
        // An unreadable file is never overwritten: the list stays empty and read-only.
        readOnly_ = true;
        problem_ = error.what();
        return;
    }
    if (!knownBytes_) return;
    memories::ReadResult read = memories::ReadListFile(*knownBytes_);
    // Rows that come with a failure are kept, but the list turns read-only, so Save cannot replace
    // the file with them.
    rows_ = std::move(read.rows);
    if (read.failure) {
        readOnly_ = true;
        problem_ = QFileInfo(path_).fileName().toStdString() + ", line " +
                   std::to_string(read.failure->line) + ": " + read.failure->reason;
    }
}

bool TMemoryList::ChangedOnDisk() const {
    if (!loaded_) return false;
    try {
        return DiskBytes() != knownBytes_;
    } catch (const core::Exception&) {
        return true;
    }
}

void TMemoryList::Reload() {
    loaded_ = false;
    readOnly_ = false;
    // Load returns early for a missing or unreadable file, which would leave the old rows
    // standing.
    rows_.clear();
    Load();
}

void TMemoryList::Save() {
    // ReadOnly also loads, so a Save before any other access cannot replace the file with an empty
    // list.
    if (ReadOnly()) return;
    const std::string bytes = memories::WriteListFile(rows_);
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit())
        throw core::Exception("Cannot write " + path_.toStdString() + ": " +
                              file.errorString().toStdString());
    knownBytes_ = bytes;
}
