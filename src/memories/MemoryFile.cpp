/*
 * Reads and replaces the memories file, and tells whether something else has changed it since. A
 * successful Read or Write records a stamp of size, time and content hash; LooksChanged and
 * ChangedOnDisk compare the disk with that stamp, so the program's own writes do not count as
 * changes.
 */
#include "memories/MemoryFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace memories {
namespace {

QByteArray HashOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The hash comes from the bytes just read or written, not from a second read; a missing file gives
// the default stamp, whose exists is false.
FileStamp StampOf(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    return {true, info.size(), info.lastModified(), HashOf(bytes)};
}

// The bytes of a regular file, without blocking on anything else (a FIFO, a device).
core::Failure FailureOf(const QString& message) {
    return {message.toStdString()};
}

core::Result<QByteArray> ReadWhole(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return QByteArray();
    }
    if (!info.isFile()) {
        return FailureOf(
            QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path)));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return FailureOf(QStringLiteral("%1 cannot be read: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return file.readAll();
}

}  // namespace

MemoryFile::MemoryFile(QString path) : path_(std::move(path)) {}

core::Result<QByteArray> MemoryFile::Read() {
    auto bytes = ReadWhole(path_);
    // A failed read keeps the earlier stamp.
    if (bytes) {
        stamp_ = StampOf(path_, *bytes);
    }
    return bytes;
}

core::Result<void> MemoryFile::Write(const QByteArray& bytes) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        return FailureOf(
            QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder)));
    }
    QSaveFile file(path_);
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a
    // failure in any of the three steps leaves the old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return FailureOf(QStringLiteral("%1 cannot be written: %2")
                             .arg(QDir::toNativeSeparators(path_), file.errorString()));
    }
    stamp_ = StampOf(path_, bytes);
    return {};
}

bool MemoryFile::LooksChanged() const {
    const QFileInfo info(path_);
    if (info.exists() != stamp_.exists) {
        return true;
    }
    return info.exists() && (info.size() != stamp_.size || info.lastModified() != stamp_.modified);
}

// The cheap test runs first, and a new time alone counts as changed; the file is read and hashed
// only when size and time still match.
bool MemoryFile::ChangedOnDisk() const {
    if (LooksChanged()) {
        return true;
    }
    if (!stamp_.exists) {
        return false;
    }
    const auto bytes = ReadWhole(path_);
    // A file that can no longer be read counts as changed.
    return !bytes || HashOf(*bytes) != stamp_.hash;
}

}  // namespace memories
