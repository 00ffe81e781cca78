#pragma once

// The file chosen for an import, read whole: only a regular file, and only up to a size far
// above any real list, so that a FIFO cannot block the panel nor a device fill its memory.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "core/Result.h"

namespace memories {

inline constexpr qint64 kImportLimitBytes = 64LL * 1024 * 1024;

// The file's bytes; a failure when it is missing, not a regular file, larger than
// kImportLimitBytes or cannot be read.
core::Result<QByteArray> ReadImportFile(const QString& path);

}  // namespace memories
