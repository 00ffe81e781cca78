#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "memories/Memory.h"

class QWidget;

// The questions the Memories window asks: file choosers and a yes-or-no question. Tests replace
// them with answers of their own.
struct MemoriesDialogs {
    // The file to import; empty when the user cancels.
    std::function<QString()> ImportFile;
    // The file to export to and its format; nothing when the user cancels.
    std::function<std::optional<std::pair<QString, memories::FileFormat>>()> ExportFile;
    // A question answered Yes (true) or No.
    std::function<bool(const QString& question)> Ask;
};

// The real dialogs, over `parent`.
MemoriesDialogs StandardMemoriesDialogs(QWidget* parent);
