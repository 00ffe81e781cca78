#pragma once

// Where the memories live and how the bytes get there: memories.csv beside the settings, read
// whole, written atomically (a reader never sees half a file, and a failed write leaves the old
// one), and watched for a change another program made since the panel last read or wrote it.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/Result.h"

namespace memories {

// $XDG_CONFIG_HOME/Kavro Programs/Quarnel/memories.csv (~/.config without XDG_CONFIG_HOME) on
// Linux, %APPDATA%\Kavro Programs\Quarnel\memories.csv on Windows.
QString MemoryFilePath();

// The file as the panel last saw it.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash;  // of the content: a rewrite within the clock's resolution still shows

    bool operator==(const FileStamp& other) const = default;
};

class MemoryFile {
public:
    explicit MemoryFile(QString path);

    const QString& Path() const { return path_; }

    // The file's bytes; a file that does not exist reads as no bytes. A failure when it exists
    // but cannot be read (or is not a regular file).
    core::Result<QByteArray> Read();

    // Replaces the file with `bytes` at once, making its folder if needed. A failure when it
    // cannot; the file is then as it was.
    core::Result<void> Write(const QByteArray& bytes);

    // Whether the file on disk differs from what the last Read or Write left (made, changed or
    // removed by another program).
    bool ChangedOnDisk() const;
    // The same told from the file's size, time and being there alone, without reading it: a
    // rewrite of the same size within the clock's resolution does not show.
    bool LooksChanged() const;

private:
    FileStamp stamp_;
    QString path_;
};

}  // namespace memories
