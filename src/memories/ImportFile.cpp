/*
 * Reads a file picked for import into memory, or returns a message naming its path. Existence,
 * kind and size are checked before the file is opened, and size again on the bytes read, since the
 * file may change in between.
 */
#include "memories/ImportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace memories {
namespace {

core::Failure FailureOf(const QString& message) {
    return {message.toStdString()};
}

}  // namespace

core::Result<QByteArray> ReadImportFile(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        return FailureOf(QStringLiteral("%1 does not exist").arg(shown));
    }
    if (!info.isFile()) {
        return FailureOf(QStringLiteral("%1 is not a regular file").arg(shown));
    }
    // Built ahead because both size checks use it; the limit shows as 64 MB.
    const QString tooLarge =
        QStringLiteral("%1 is larger than %2 MB, far more than any list of memories")
            .arg(shown)
            .arg(kImportLimitBytes / (1024LL * 1024));
    if (info.size() > kImportLimitBytes) {
        return FailureOf(tooLarge);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return FailureOf(QStringLiteral("%1 cannot be read: %2").arg(shown, file.errorString()));
    }
    // Read one byte past the limit: a file that grew since it was looked at is refused too.
    QByteArray bytes = file.read(kImportLimitBytes + 1);
    if (bytes.size() > kImportLimitBytes) {
        return FailureOf(tooLarge);
    }
    // A read that breaks off still returns the bytes it got, so the error must be checked before
    // they count as the whole file.
    if (file.error() != QFileDevice::NoError) {
        return FailureOf(QStringLiteral("%1 cannot be read: %2").arg(shown, file.errorString()));
    }
    return bytes;
}

}  // namespace memories
