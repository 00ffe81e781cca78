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

FileStamp StampOf(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    return {true, info.size(), info.lastModified(), HashOf(bytes)};
}

// The bytes of a regular file, without blocking on anything else (a FIFO, a device).
std::optional<QByteArray> ReadWhole(const QString& path, QString& error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return QByteArray();
    }
    if (!info.isFile()) {
        error = QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace

MemoryFile::MemoryFile(QString path) : path_(std::move(path)) {}

std::optional<QByteArray> MemoryFile::Read(QString& error) {
    auto bytes = ReadWhole(path_, error);
    if (bytes) {
        stamp_ = StampOf(path_, *bytes);
    }
    return bytes;
}

bool MemoryFile::Write(const QByteArray& bytes, QString& error) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        error =
            QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("%1 cannot be written: %2")
                    .arg(QDir::toNativeSeparators(path_), file.errorString());
        return false;
    }
    stamp_ = StampOf(path_, bytes);
    return true;
}

bool MemoryFile::LooksChanged() const {
    const QFileInfo info(path_);
    if (info.exists() != stamp_.exists) {
        return true;
    }
    return info.exists() && (info.size() != stamp_.size || info.lastModified() != stamp_.modified);
}

bool MemoryFile::ChangedOnDisk() const {
    if (LooksChanged()) {
        return true;
    }
    if (!stamp_.exists) {
        return false;
    }
    QString error;
    const auto bytes = ReadWhole(path_, error);
    return !bytes || HashOf(*bytes) != stamp_.hash;
}

}  // namespace memories
