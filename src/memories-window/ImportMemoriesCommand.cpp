#include "memories-window/ImportMemoriesCommand.h"

#include <utility>

#include "memories/MemoryList.h"

ImportMemoriesCommand::ImportMemoriesCommand(TMemoryList& list, std::vector<memories::Memory> rows,
                                             std::function<void()> changed)
    : QUndoCommand("Import"), list_(list), other_(std::move(rows)), changed_(std::move(changed)) {}

void ImportMemoriesCommand::redo() {
    Swap();
}

void ImportMemoriesCommand::undo() {
    Swap();
}

void ImportMemoriesCommand::Swap() {
    other_ = list_.Replace(std::move(other_));
    changed_();
}
