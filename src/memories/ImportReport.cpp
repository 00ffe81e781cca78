// The report shown after every import: the counts, then the lines behind them, those that share
// a reason as one line of line ranges, and rows moved one after another as one line.

#include <string>
#include <unordered_map>
#include <vector>

#include "memories/Memory.h"

namespace memories {
namespace {

// The line numbers as ranges: "line 4", "lines 2–39, 41, 43–58". The numbers come ascending.
std::string Ranges(const std::vector<std::size_t>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t last = i;
        while (last + 1 < lines.size() && lines[last + 1] == lines[last] + 1) {
            ++last;
        }
        if (i > 0) {
            text += ", ";
        }
        text += std::to_string(lines[i]);
        if (last > i) {
            text += "\u2013" + std::to_string(lines[last]);
        }
        i = last + 1;
    }
    return text;
}

// One line for each reason, in the order the reasons first come, with the lines that give it.
void AddGroups(std::string& text, const char* heading, const std::vector<ImportLine>& lines) {
    if (lines.empty()) {
        return;
    }
    std::vector<const std::string*> reasons;
    std::unordered_map<std::string_view, std::vector<std::size_t>> linesOf;
    for (const ImportLine& line : lines) {
        auto [entry, added] = linesOf.try_emplace(line.reason);
        if (added) {
            reasons.push_back(&line.reason);
        }
        entry->second.push_back(line.line);
    }
    text += heading;
    text += "\n";
    for (const std::string* reason : reasons) {
        text += "  " + *reason + ": " + Ranges(linesOf.at(*reason)) + "\n";
    }
}

// Rows moved one after another (each line, location and new location one past the last) as one
// line.
void AddMoved(std::string& text, const std::vector<MovedRow>& moved) {
    if (moved.empty()) {
        return;
    }
    text += "Moved to a free location:\n";
    for (std::size_t i = 0; i < moved.size();) {
        std::size_t last = i;
        while (last + 1 < moved.size() && moved[last + 1].line == moved[last].line + 1 &&
               static_cast<long long>(moved[last + 1].from) == moved[last].from + 1LL &&
               static_cast<long long>(moved[last + 1].to) == moved[last].to + 1LL) {
            ++last;
        }
        const MovedRow& first = moved[i];
        const MovedRow& end = moved[last];
        if (last == i) {
            text += "  location " + std::to_string(first.from) + " was taken, moved to " +
                    std::to_string(first.to) + ": line " + std::to_string(first.line) + "\n";
        } else {
            text += "  locations " + std::to_string(first.from) + "\u2013" +
                    std::to_string(end.from) + " were taken, moved to " + std::to_string(first.to) +
                    "\u2013" + std::to_string(end.to) + ": lines " + std::to_string(first.line) +
                    "\u2013" + std::to_string(end.line) + "\n";
        }
        i = last + 1;
    }
}

}  // namespace

std::string ImportReport::Summary() const {
    const std::string kind = format == FileFormat::Gqrx ? "gqrx bookmarks" : "CHIRP CSV";
    if (failure) {
        return "The file could not be imported (" + kind + "): line " +
               std::to_string(failure->line) + ": " + failure->reason + ".\nNothing was added.\n";
    }
    return kind + ": " + std::to_string(read) + " rows read, " + std::to_string(imported) +
           " imported, " + std::to_string(moved.size()) + " moved to a free location, " +
           std::to_string(mapped.size()) + " mapped to a nearer mode, " +
           std::to_string(skipped.size()) + " skipped.\n";
}

std::string ImportReport::Details() const {
    std::string text;
    AddMoved(text, moved);
    AddGroups(text, "Mapped to a nearer mode:", mapped);
    AddGroups(text, "Skipped:", skipped);
    return text;
}

}  // namespace memories
