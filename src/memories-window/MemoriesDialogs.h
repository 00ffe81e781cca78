#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "memories/Memory.h"

class QWidget;

// How imported memories join the list.
enum class ImportChoice { Add, Replace, Cancel };

// The questions the Memories window asks: file choosers, a yes-or-no question and how an import
// joins the list. Tests replace them with answers of their own.
struct MemoriesDialogs {
    // The file to import; empty when the user cancels.
    std::function<QString()> ImportFile;
    // The file to export to and its format; nothing when the user cancels.
    std::function<std::optional<std::pair<QString, memories::FileFormat>>()> ExportFile;
    // A question answered Yes (true) or No.
    std::function<bool(const QString& question)> Ask;
    // The question after an import's file was read: "Add to the list" (the default, so Return
    // adds), "Replace the list" or "Cancel" (also Escape).
    std::function<ImportChoice(const QString& question)> AskImport;
};

// The real dialogs, over `parent`.
MemoriesDialogs StandardMemoriesDialogs(QWidget* parent);
