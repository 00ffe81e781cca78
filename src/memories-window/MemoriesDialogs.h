#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "memories/Memory.h"

class QWidget;

// How imported memories join the list.
enum class ImportChoice { Add, Replace, Cancel };

// The questions the Memories window asks: file choosers, a yes-or-no question, how an import
// joins the list, and whether a change made here goes over another program's. Tests replace
// them with answers of their own.
struct MemoriesDialogs {
    // The file to import; empty when the user cancels.
    std::function<QString()> ImportFile;
    // The file to export to and its format; nothing when the user cancels.
    std::function<std::optional<std::pair<QString, memories::FileFormat>>()> ExportFile;
    // A question answered Yes (true) or No.
    std::function<bool(const QString& question)> Ask;
    // Another program changed the file under a change made here: true puts the change over it,
    // false keeps the other version.
    std::function<bool(const QString& question)> PutOver;
    // The question after an import's file was read: "Add to the list" (the default, so Return
    // adds), "Replace the list" or "Cancel" (also Escape).
    std::function<ImportChoice(const QString& question)> AskImport;
};

// The real dialogs, over `parent`. The file choosers start in the folder last chosen in either,
// else in the user's documents (their home when there is none), never in the current folder.
MemoriesDialogs StandardMemoriesDialogs(QWidget* parent);
