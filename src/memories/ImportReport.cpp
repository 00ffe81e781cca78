// The report shown after every import.

#include <string>

#include "memories/Memory.h"

namespace memories {
namespace {

void AddLines(std::string& text, const std::vector<ImportLine>& lines) {
    for (const ImportLine& line : lines) {
        text += "  line " + std::to_string(line.line) + ": " + line.reason + "\n";
    }
}

}  // namespace

std::string ImportReport::Text() const {
    const std::string kind = format == FileFormat::Gqrx ? "gqrx bookmarks" : "CHIRP CSV";
    if (failure) {
        return "The file could not be imported (" + kind + "): line " +
               std::to_string(failure->line) + ": " + failure->reason + ".\nNothing was added.\n";
    }
    std::string text = kind + ": " + std::to_string(read) + " rows read, " +
                       std::to_string(imported) + " imported, " + std::to_string(mapped.size()) +
                       " mapped to a nearer mode, " + std::to_string(skipped.size()) +
                       " skipped.\n";
    if (!mapped.empty()) {
        text += "Mapped to a nearer mode:\n";
        AddLines(text, mapped);
    }
    if (!skipped.empty()) {
        text += "Skipped:\n";
        AddLines(text, skipped);
    }
    return text;
}

}  // namespace memories
