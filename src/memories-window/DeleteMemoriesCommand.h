#pragma once

#include <QUndoCommand>

#include "memories/MemoryList.h"

// A delete the list has made, undone by asking the list to put the rows back where they were,
// and redone by asking it to take them out again.
class DeleteMemoriesCommand : public QUndoCommand {
public:
    DeleteMemoriesCommand(TMemoryList& list, TMemoryList::RemovedRows removed);

    void redo() override;
    void undo() override;

private:
    TMemoryList& list_;
    TMemoryList::RemovedRows removed_;  // by ascending index
    bool done_ = true;                  // the list made the delete before the push
};
