/*
 * Takes an import back and makes it again. A replace is the same swap in both directions: the rows
 * kept here go in, and the rows that come out are kept. An add is undone by deleting its rows by
 * index and redone by merging them again. A step that succeeds ends with a fingerprint of the
 * list, and the next step goes ahead if the list still matches it.
 */
#include "memories-window/ImportMemoriesCommand.h"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "memories/MemoryList.h"

namespace {

// What the rows hold, in short: what a user sees and a change alters.
std::size_t Fingerprint(const std::vector<memories::Memory>& rows) {
    // Starts from the row count and mixes the running value into itself at each field, so the
    // order of the rows counts: a move changes the result just as an edit does.
    std::size_t seed = rows.size();
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    for (const memories::Memory& row : rows) {
        mix(std::hash<int>{}(row.location));
        mix(std::hash<std::string_view>{}(row.name));
        mix(std::hash<int>{}(row.hz));
        mix(std::hash<int>{}(row.mode * 8 + row.filter * 2 + (row.skip ? 1 : 0)));
        mix(std::hash<std::string_view>{}(row.comment));
    }
    return seed;
}

}  // namespace

ImportMemoriesCommand::ImportMemoriesCommand(TMemoryList& list, Kind kind,
                                             std::function<void()> refused)
    : QUndoCommand("Import"), list_(list), kind_(kind), refused_(std::move(refused)) {
    // Runs before the public constructors fill added_ or other_, which does no harm, since the
    // fingerprint is taken from the list alone.
    Left();
}

ImportMemoriesCommand::ImportMemoriesCommand(TMemoryList& list, std::vector<std::size_t> added,
                                             std::function<void()> refused)
    : ImportMemoriesCommand(list, Added, std::move(refused)) {
    added_ = std::move(added);
}

ImportMemoriesCommand::ImportMemoriesCommand(TMemoryList& list,
                                             std::vector<memories::Memory> replaced,
                                             std::function<void()> refused)
    : ImportMemoriesCommand(list, Replaced, std::move(refused)) {
    other_ = std::move(replaced);
}

void ImportMemoriesCommand::redo() {
    // QUndoStack::push calls redo at once. done_ starts true, so that call does nothing; undo sets
    // it false, and the next redo goes through.
    if (std::exchange(done_, true) || !StillAsLeft()) return;
    // A list that refuses (the other program's version kept and read) has cleared the stack.
    if (kind_ == Replaced) {
        auto replaced = list_.Replace(other_);
        if (!replaced) return;
        other_ = std::move(*replaced);
    } else {
        auto added = list_.Merge(other_);
        if (!added) return;
        // The merge gives the rows new indexes, and the next undo must delete by these and not by
        // the earlier ones.
        added_ = std::move(*added);
    }
    Left();
}

void ImportMemoriesCommand::undo() {
    done_ = false;
    if (!StillAsLeft()) return;
    if (kind_ == Replaced) {
        auto replaced = list_.Replace(other_);
        if (!replaced) return;
        other_ = std::move(*replaced);
    } else {
        auto removed = list_.Delete(added_);
        if (!removed) return;
        other_.clear();
        for (auto& [row, memory] : *removed) other_.push_back(std::move(memory));
    }
    Left();
}

bool ImportMemoriesCommand::StillAsLeft() {
    if (Fingerprint(list_.Rows()) == left_) return true;
    // QUndoStack removes an obsolete command after its undo or redo has returned, so refused_ can
    // still be called here.
    setObsolete(true);
    refused_();
    return false;
}

void ImportMemoriesCommand::Left() {
    left_ = Fingerprint(list_.Rows());
}
