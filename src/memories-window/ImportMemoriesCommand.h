#pragma once

#include <QUndoCommand>
#include <cstddef>
#include <functional>
#include <vector>

#include "memories/Memory.h"

class TMemoryList;

// An import the list has made, added or replacing, undone by asking the list to take the added
// rows out again or to put back the rows it replaced, and redone by asking it to make the import
// again. A list changed since by something that is not undone (a store, an edit, a move) is not
// put back, which would drop that change: the command then goes, and `refused` says so.
class ImportMemoriesCommand : public QUndoCommand {
public:
    enum Kind { Added, Replaced };
    // For an add, `added` holds the indexes the list gave the imported rows; for a replace,
    // `replaced` holds the rows the list held before.
    ImportMemoriesCommand(TMemoryList& list, std::vector<std::size_t> added,
                          std::function<void()> refused);
    ImportMemoriesCommand(TMemoryList& list, std::vector<memories::Memory> replaced,
                          std::function<void()> refused);

    void redo() override;
    void undo() override;

private:
    ImportMemoriesCommand(TMemoryList& list, Kind kind, std::function<void()> refused);
    // False, the command gone, when the list is no longer as this command left it.
    bool StillAsLeft();
    void Left();

    TMemoryList& list_;
    Kind kind_;
    std::vector<std::size_t> added_;       // an add, done: where the imported rows are
    std::vector<memories::Memory> other_;  // a replace: the rows not in the list; an add,
                                           // undone: the rows taken out
    std::size_t left_ = 0;                 // what the list held when this command last left it
    bool done_ = true;                     // the list made the import before the push
    std::function<void()> refused_;
};
