#include "memories-window/DeleteMemoriesCommand.h"

#include <algorithm>
#include <iterator>

DeleteMemoriesCommand::DeleteMemoriesCommand(std::vector<memories::Memory>& list,
                                             std::vector<std::size_t> rows,
                                             std::function<void()> changed)
    : QUndoCommand("Delete"), list_(list), changed_(std::move(changed)) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const std::size_t row : rows) removed_.emplace_back(row, list_.at(row));
}

void DeleteMemoriesCommand::redo() {
    for (auto it = removed_.rbegin(); it != removed_.rend(); ++it)
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(it->first));
    changed_();
}

void DeleteMemoriesCommand::undo() {
    for (const auto& [row, memory] : removed_)
        list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(row), memory);
    changed_();
}
