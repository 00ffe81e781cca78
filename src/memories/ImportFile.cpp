#include "memories/ImportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace memories {

std::optional<QByteArray> ReadImportFile(const QString& path, QString& error) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("%1 does not exist").arg(shown);
        return std::nullopt;
    }
    if (!info.isFile()) {
        error = QStringLiteral("%1 is not a regular file").arg(shown);
        return std::nullopt;
    }
    const QString tooLarge =
        QStringLiteral("%1 is larger than %2 MB, far more than any list of memories")
            .arg(shown)
            .arg(kImportLimitBytes / (1024LL * 1024));
    if (info.size() > kImportLimitBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2").arg(shown, file.errorString());
        return std::nullopt;
    }
    // Read one byte past the limit: a file that grew since it was looked at is refused too.
    QByteArray bytes = file.read(kImportLimitBytes + 1);
    if (bytes.size() > kImportLimitBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1 cannot be read: %2").arg(shown, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace memories
