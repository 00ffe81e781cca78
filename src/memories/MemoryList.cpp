#include "memories/MemoryList.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "core/Exception.h"
#include "receiver/Commands.h"

TMemoryList::TMemoryList(model::ReceiverModel& model, QString path)
    : model_(model), file_(std::move(path)) {}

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
    model_.TuneTo(memory.hz, receiver::ModeAt(memory.mode).value_or(model_.State().CurrentMode),
                  receiver::FilterAt(memory.filter));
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

int TMemoryList::NextFreeLocation() {
    int next = 0;
    for (const memories::Memory& memory : Rows()) next = std::max(next, memory.location + 1);
    return next;
}

std::vector<memories::Memory> TMemoryList::AfterImport(memories::ImportResult& imported,
                                                       bool replace) {
    std::vector<memories::Memory> rows;
    if (!replace) rows = Rows();
    memories::PlaceImported(rows, imported);
    rows.insert(rows.end(), std::make_move_iterator(imported.rows.begin()),
                std::make_move_iterator(imported.rows.end()));
    imported.rows.clear();
    return rows;
}

std::vector<memories::Memory> TMemoryList::Replace(std::vector<memories::Memory> rows) {
    Load();
    rows_.swap(rows);
    return rows;
}

void TMemoryList::Load() {
    if (loaded_) return;
    loaded_ = true;
    const core::Result<QByteArray> bytes = file_.Read();
    if (!bytes) {
        // An unreadable file is never overwritten: the list stays empty and read-only.
        readOnly_ = true;
        problem_ = bytes.Message();
        return;
    }
    if (bytes->isEmpty()) return;
    memories::ReadResult read = memories::ReadListFile(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    rows_ = std::move(read.rows);
    if (read.failure) {
        readOnly_ = true;
        problem_ = QFileInfo(file_.Path()).fileName().toStdString() + ", line " +
                   std::to_string(read.failure->line) + ": " + read.failure->reason;
    }
}

bool TMemoryList::ChangedOnDisk() const {
    return loaded_ && file_.ChangedOnDisk();
}

void TMemoryList::Reload() {
    loaded_ = false;
    readOnly_ = false;
    rows_.clear();
    Load();
}

void TMemoryList::Save() {
    if (ReadOnly()) return;
    const std::string bytes = memories::WriteListFile(rows_);
    const core::Result<void> written = file_.Write(QByteArray::fromStdString(bytes));
    if (!written) throw core::Exception(written.Message());
}
