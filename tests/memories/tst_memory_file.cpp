// memories.csv on disk: its place beside the settings, the atomic write, and a change made by
// another program noticed; and the file an import reads.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "memories/ImportFile.h"
#include "memories/MemoryFile.h"

namespace {

void WriteAsAnotherProgram(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class MemoryFileTest : public QObject {
    Q_OBJECT
private slots:
    void liesBesideTheSettings();
    void writesAtomicallyAndOnlyWhenAsked();
    void aWriteThatCannotBeDoneLeavesTheFile();
    void noticesAChangeByAnotherProgram_data();
    void noticesAChangeByAnotherProgram();
    void anImportReadsOnlyARegularFileOfAListsSize_data();
    void anImportReadsOnlyARegularFileOfAListsSize();
};

void MemoryFileTest::liesBesideTheSettings() {
#ifdef Q_OS_WIN
    // The roaming application data folder, which Wine also names in APPDATA. (Under Wine this
    // suite runs only inside tests/windows/wine-session, which sets COM1..COM14 in
    // HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts.)
    const QString config = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    // The suites run with XDG_CONFIG_HOME set to a folder of their own.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
#endif
    QVERIFY(!config.isEmpty());
    QCOMPARE(memories::MemoryFilePath(), config + "/Kavro Programs/Quarnel/memories.csv");
}

void MemoryFileTest::writesAtomicallyAndOnlyWhenAsked() {
    QTemporaryDir folder;
    const QString path = folder.filePath("Kavro Programs/Quarnel/memories.csv");
    memories::MemoryFile file(path);

    // No file reads as no rows, and reading makes nothing.
    const auto absent = file.Read();
    QVERIFY(absent && absent->isEmpty());
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));

    for (const char* bytes : {"first\r\n", "second, longer\r\n"}) {
        const auto written = file.Write(bytes);
        QVERIFY2(written, written ? "" : written.Message().c_str());
    }
    QCOMPARE(file.Read().Value(), QByteArray("second, longer\r\n"));
    // Replaced through a file of its own, renamed over the old one: nothing else is left.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"memories.csv"});
}

void MemoryFileTest::aWriteThatCannotBeDoneLeavesTheFile() {
    QTemporaryDir folder;
    // A folder where the file would be: neither read nor replaced.
    const QString path = folder.filePath("memories.csv");
    QVERIFY(QDir(folder.path()).mkdir("memories.csv"));
    memories::MemoryFile file(path);
    const auto read = file.Read();
    QVERIFY(!read);
    QVERIFY(QString::fromStdString(read.Message()).contains("is not a regular file"));
    const auto written = file.Write("rows\r\n");
    QVERIFY(!written);
    QVERIFY(QString::fromStdString(written.Message()).contains("cannot be written"));
    QVERIFY(QFileInfo(path).isDir());
}

void MemoryFileTest::noticesAChangeByAnotherProgram_data() {
    QTest::addColumn<bool>("existedBefore");
    QTest::addColumn<QByteArray>("written");  // by the other program; "-": removed
    QTest::addColumn<bool>("sameTime");       // its modification time set back to the panel's
    QTest::addColumn<bool>("changed");

    QTest::newRow("untouched") << true << QByteArray() << false << false;
    QTest::newRow("rewritten with the same bytes")
        << true << QByteArray("0,a\r\n") << true << false;
    QTest::newRow("rewritten, longer") << true << QByteArray("0,a\r\n1,b\r\n") << false << true;
    QTest::newRow("same size and time, other bytes")
        << true << QByteArray("0,b\r\n") << true << true;
    QTest::newRow("removed") << true << QByteArray("-") << false << true;
    QTest::newRow("made where there was none") << false << QByteArray("0,a\r\n") << false << true;
    QTest::newRow("still none") << false << QByteArray() << false << false;
}

void MemoryFileTest::noticesAChangeByAnotherProgram() {
    QFETCH(bool, existedBefore);
    QFETCH(QByteArray, written);
    QFETCH(bool, sameTime);
    QTemporaryDir folder;
    const QString path = folder.filePath("memories.csv");
    if (existedBefore) {
        WriteAsAnotherProgram(path, "0,a\r\n");
    }
    memories::MemoryFile file(path);
    QVERIFY(file.Read());
    QVERIFY(!file.ChangedOnDisk());
    const QDateTime readTime = QFileInfo(path).lastModified();

    if (written == "-") {
        QVERIFY(QFile::remove(path));
    } else if (!written.isEmpty()) {
        WriteAsAnotherProgram(path, written);
        if (sameTime) {
            QFile touched(path);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(readTime, QFileDevice::FileModificationTime));
        }
    }
    QTEST(file.ChangedOnDisk(), "changed");

    // The panel's own write is no change.
    QVERIFY(file.Write("9,z\r\n"));
    QVERIFY(!file.ChangedOnDisk());
}

// A FIFO must not block, a device that never ends must not be read, and a file far larger than
// any list is refused before it is read.
void MemoryFileTest::anImportReadsOnlyARegularFileOfAListsSize_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // empty: read
    QTest::newRow("a list") << "list"
                            << "";
    QTest::newRow("at the limit") << "limit"
                                  << "";
    QTest::newRow("over the limit") << "over"
                                    << "is larger than 64 MB";
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("a folder") << "folder"
                              << "is not a regular file";
#ifndef Q_OS_WIN
    QTest::newRow("a FIFO") << "fifo"
                            << "is not a regular file";
    QTest::newRow("a device that never ends") << "device"
                                              << "is not a regular file";
#endif
}

void MemoryFileTest::anImportReadsOnlyARegularFileOfAListsSize() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QString path = folder.filePath("import.csv");
    qint64 size = 12;
    if (kind == "list") {
        WriteAsAnotherProgram(path, "Frequency,M\n");
    } else if (kind == "limit" || kind == "over") {
        // Sparse: no disk is filled.
        size = memories::kImportLimitBytes + (kind == "over" ? 1 : 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    } else if (kind == "folder") {
        QVERIFY(QDir(folder.path()).mkdir("import.csv"));
    } else if (kind == "fifo") {
        QCOMPARE(QProcess::execute("mkfifo", {path}), 0);
    } else if (kind == "device") {
        path = "/dev/zero";
    }
    const core::Result<QByteArray> bytes = memories::ReadImportFile(path);
    QFETCH(QString, reason);
    if (reason.isEmpty()) {
        QVERIFY2(bytes, bytes ? "" : bytes.Message().c_str());
        QCOMPARE(bytes->size(), size);
        return;
    }
    QVERIFY(!bytes);
    const QString error = QString::fromStdString(bytes.Message());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(error.startsWith(QDir::toNativeSeparators(path)));
}

QTEST_GUILESS_MAIN(MemoryFileTest)
#include "tst_memory_file.moc"
