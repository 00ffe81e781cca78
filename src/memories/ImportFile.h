#pragma once

// The file chosen for an import, read whole: only a regular file, and only up to a size far
// above any real list, so that a FIFO cannot block the panel nor a device fill its memory.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace memories {

inline constexpr qint64 kImportLimitBytes = 64LL * 1024 * 1024;

// The file's bytes; nothing, with the reason in `error`, when it is missing, not a regular file,
// larger than kImportLimitBytes or cannot be read.
std::optional<QByteArray> ReadImportFile(const QString& path, QString& error);

}  // namespace memories
