/*
 * Takes a memory delete back and makes it again, keeping the removed rows with their indexes
 * between the two.
 */
#include "memories-window/DeleteMemoriesCommand.h"

#include <utility>

DeleteMemoriesCommand::DeleteMemoriesCommand(TMemoryList& list, TMemoryList::RemovedRows removed)
    : QUndoCommand("Delete"), list_(list), removed_(std::move(removed)) {}

void DeleteMemoriesCommand::redo() {
    // QUndoStack::push calls redo at once; that first call just clears done_, as the rows are
    // already out.
    if (std::exchange(done_, false)) return;
    std::vector<std::size_t> rows;
    for (const auto& [row, memory] : removed_) rows.push_back(row);
    if (auto removed = list_.Delete(std::move(rows))) removed_ = std::move(*removed);
}

void DeleteMemoriesCommand::undo() {
    list_.Restore(removed_);
}
