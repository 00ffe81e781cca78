#pragma once

#include <QUndoCommand>
#include <cstddef>
#include <functional>
#include <vector>

#include "memories/Memory.h"

class TMemoryList;

// An import that added to the list or replaced it, undone by putting the list back as it was
// before, and done again by putting back the list as the import left it. A list changed since
// by something that is not undone (a store, an edit, a move) is not put back, which would drop
// that change: the command then goes, and `refused` says so.
class ImportMemoriesCommand : public QUndoCommand {
public:
    // `rows`: the list as the import leaves it; `changed` runs after each do and undo.
    ImportMemoriesCommand(TMemoryList& list, std::vector<memories::Memory> rows,
                          std::function<void()> changed, std::function<void()> refused);

    void redo() override;
    void undo() override;

private:
    void Swap();

    TMemoryList& list_;
    std::vector<memories::Memory> other_;  // the list that is not shown: before or after
    std::size_t left_ = 0;                 // what the list held when this command last left it
    bool done_ = false;
    std::function<void()> changed_;
    std::function<void()> refused_;
};
