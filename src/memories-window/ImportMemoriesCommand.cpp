#include "memories-window/ImportMemoriesCommand.h"

#include <functional>
#include <string_view>
#include <utility>

#include "memories/MemoryList.h"

namespace {

// What the rows hold, in short: what a user sees and a change alters.
std::size_t Fingerprint(const std::vector<memories::Memory>& rows) {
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

ImportMemoriesCommand::ImportMemoriesCommand(TMemoryList& list, std::vector<memories::Memory> rows,
                                             std::function<void()> changed,
                                             std::function<void()> refused)
    : QUndoCommand("Import"),
      list_(list),
      other_(std::move(rows)),
      changed_(std::move(changed)),
      refused_(std::move(refused)) {}

void ImportMemoriesCommand::redo() {
    Swap();
}

void ImportMemoriesCommand::undo() {
    Swap();
}

void ImportMemoriesCommand::Swap() {
    if (done_ && Fingerprint(list_.Rows()) != left_) {
        setObsolete(true);
        refused_();
        return;
    }
    done_ = true;
    other_ = list_.Replace(std::move(other_));
    left_ = Fingerprint(list_.Rows());
    changed_();
}
