#pragma once

#include <QUndoCommand>
#include <functional>
#include <vector>

#include "memories/Memory.h"

class TMemoryList;

// An import that added to the list or replaced it, undone by putting the list back as it was
// before, and done again by putting back the list as the import left it.
class ImportMemoriesCommand : public QUndoCommand {
public:
    // `rows`: the list as the import leaves it; `changed` runs after each do and undo.
    ImportMemoriesCommand(TMemoryList& list, std::vector<memories::Memory> rows,
                          std::function<void()> changed);

    void redo() override;
    void undo() override;

private:
    void Swap();

    TMemoryList& list_;
    std::vector<memories::Memory> other_;  // the list that is not shown: before or after
    std::function<void()> changed_;
};
