#pragma once

#include <QUndoCommand>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "memories/Memory.h"

// Deleting rows of the list, undone by putting them back where they were.
class DeleteMemoriesCommand : public QUndoCommand {
public:
    // `rows` are indexes into `list`; `changed` runs after each delete and undo.
    DeleteMemoriesCommand(std::vector<memories::Memory>& list, std::vector<std::size_t> rows,
                          std::function<void()> changed);

    void redo() override;
    void undo() override;

private:
    std::vector<memories::Memory>& list_;
    std::vector<std::pair<std::size_t, memories::Memory>> removed_;  // by ascending index
    std::function<void()> changed_;
};
