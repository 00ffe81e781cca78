// TRegistry against a real QSettings file in a throwaway XDG_CONFIG_HOME.
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "settings/Registry.h"
#include "settings/StorePaths.h"
#include "settings/StoredValues.h"
#include "tools/TestHelpers.h"

using settings::TRegistry;
using testing::MessageOf;

namespace {

// The panel's two keys; the value names below are any names, the store takes them all alike.
const std::string kStartup = settings::kStartup.path;
const std::string kPositions = settings::kFormPositions.path;

void Write(const std::string& key, const std::string& name, const std::string& value) {
    TRegistry registry;
    QVERIFY(registry.OpenKey(key, true));
    registry.WriteString(name, value);
}

std::string Read(const std::string& key, const std::string& name) {
    TRegistry registry;
    registry.OpenKey(key, true);
    return registry.ReadString(name);
}

// Runs `action` with the process's file size limit at `bytes`, so that a write past it fails
// (its signal ignored meanwhile), then puts the limit back; false when it could not be set or
// put back.
template <typename Action>
bool UnderFileSizeLimit(qsizetype bytes, Action&& action) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(bytes);
    signal(SIGXFSZ, SIG_IGN);
    const bool limitedNow = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (limitedNow) action();
    const bool restored = setrlimit(RLIMIT_FSIZE, &saved) == 0;
    signal(SIGXFSZ, SIG_DFL);
    return limitedNow && restored;
}

}  // namespace

class TestRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    QString folder_;
    QString file_;
    int handWrites_ = 0;

    QByteArray FileBytes() const {
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList FolderEntries() const {
        return QDir(folder_).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                       QDir::NoDotAndDotDot);
    }
    // Writes the file by hand, with a time of its own, so that QSettings reads it again.
    void WriteFile(const QByteArray& bytes) {
        QDir().mkpath(folder_);
        QFile f(file_);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
        const QDateTime time = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QVERIFY(f.setFileTime(time.addSecs(++handWrites_), QFileDevice::FileModificationTime));
    }
    // A lock file left behind by a process that took the lock and died, with `leftover` made
    // while it held the lock, as a save cut short would leave its new file.
    void LeaveLockOfDeadProcess(const QString& leftover = {}) {
        const pid_t child = fork();
        if (child == 0) {
            QLockFile lock(file_ + ".lock");
            const bool locked = lock.lock();
            const bool left = leftover.isEmpty() || QFile::copy(file_, leftover);
            _exit(locked && left ? 0 : 1);  // ends without unlocking
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFileInfo::exists(file_ + ".lock"));
    }

    // Runs `body` as an ordinary user: as it is, or, for root (whom file modes do not stop), in
    // a child process that has become "nobody" and owns the settings folder.
    template <class Body>
    void AsOrdinaryUser(Body body) {
        if (geteuid() != 0) {
            body();
            return;
        }
        const passwd* nobody = getpwnam("nobody");
        const group* nogroup = getgrnam("nogroup");
        if (!nobody || !nogroup) QSKIP("root ignores file modes, and there is no user nobody");
        QVERIFY(QDir().mkpath(folder_));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 QFile::encodeName(config_.path()).toStdString()))
            QCOMPARE(lchown(entry.path().c_str(), nobody->pw_uid, nogroup->gr_gid), 0);
        QCOMPARE(
            chown(QFile::encodeName(config_.path()).constData(), nobody->pw_uid, nogroup->gr_gid),
            0);
        const pid_t child = fork();
        if (child == 0) {
            const bool dropped = setgroups(0, nullptr) == 0 && setgid(nogroup->gr_gid) == 0 &&
                                 setuid(nobody->pw_uid) == 0;
            if (dropped) body();
            _exit(dropped && !QTest::currentTestFailed() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "failed as the user nobody");
    }

    // The settings folder can be read but not written.
    void ReadOnlyFolderFailsAndKeepsFile() {
        Write(kStartup, "Frequency", "7.1");
        const QByteArray before = FileBytes();
        QVERIFY(QFile(folder_).setPermissions(QFile::ReadOwner | QFile::ExeOwner));

        TRegistry registry;
        QVERIFY(registry.OpenKey(kStartup, true));  // the file exists and can be read
        QCOMPARE(MessageOf([&] { registry.WriteString("Frequency", "8.2"); }),
                 QString("Failed to set data for 'Frequency'"));
        QCOMPARE(FileBytes(), before);
        QCOMPARE(registry.ReadString("Frequency"), std::string("7.1"));

        // A stale lock that cannot be removed makes the write fail, not hang (the test's timeout
        // catches a hang).
        cleanup();
        LeaveLockOfDeadProcess();
        QVERIFY(QFile(folder_).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(MessageOf([&] { registry.WriteString("Frequency", "8.3"); }),
                 QString("Failed to set data for 'Frequency'"));
        QCOMPARE(FileBytes(), before);

        // Writable again: the failed texts were not kept to be written later.
        cleanup();
        registry.WriteString("Mode", "2");
        QCOMPARE(registry.ReadString("Frequency"), std::string("7.1"));
        QCOMPARE(registry.ReadString("Mode"), std::string("2"));
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Before the first QSettings: QSettings keeps the paths it found on first use.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                 config_.path());
        folder_ = config_.path() + "/Kavro Programs";
        file_ = folder_ + "/Quarnel.conf";
        QCOMPARE(settings::SettingsFilePath(), file_);
    }

    void init() {
        QFile(folder_).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(folder_).removeRecursively();
    }
    void cleanup() {
        QFile(folder_).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void missingValueReadsEmpty() {
        QCOMPARE(Read(kStartup, "Frequency"), std::string());
        Write(kStartup, "Mode", "1");
        QCOMPARE(Read(kStartup, "Frequency"), std::string());
        QCOMPARE(Read(kPositions, "Mode"), std::string());
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("number") << QByteArray("145.312");
        QTest::newRow("negative") << QByteArray("-1");
        QTest::newRow("commas") << QByteArray("1, 2,3");
        QTest::newRow("quotes") << QByteArray("say \"hi\" 'x'");
        QTest::newRow("equals") << QByteArray("a=b=");
        QTest::newRow("spaces") << QByteArray("  two  inner  and trailing ");
        QTest::newRow("non-ASCII") << QByteArray("Grüße, 7 € · 日本");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("single blank") << QByteArray(" ");
        QTest::newRow("at sign") << QByteArray("@Variant(x)");
        QTest::newRow("semicolon hash") << QByteArray("; not # a comment");
        QTest::newRow("backslash tab") << QByteArray("C:\\dir\\\tx");
        QTest::newRow("NUL and digits") << QByteArray(
            "a\0"
            "7\x01"
            "f",
            5);
    }
    void roundTrip() {
        QFETCH(QByteArray, text);
        Write(kStartup, "Frequency", text.toStdString());
        QCOMPARE(QByteArray::fromStdString(Read(kStartup, "Frequency")), text);
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});  // no temporary files left
    }

    // The file has the layout QSettings' own INI format gives it: the same values written one
    // by one make the same bytes (sections and keys by name).
    void layoutAsQSettingsWritesIt() {
        const std::vector<std::array<std::string, 3>> values = {
            {kStartup, "Frequency", "145.312"},
            {kPositions, "Form1.Top", "-20"},
            {kStartup, "Freq. Step", "3"},
            {kStartup, "Commas", "1, 2,3"},
            {kStartup, "Blanks", "  two  "},
            {kStartup, "At", "@Variant(x)"},
            {kStartup, "Controls",
             "a\tb\nc\x01"
             "7"},
            {kStartup, "Quotes", "say \"hi\" \\ x;y"},
            {kStartup, "Grüße", "Grüße, 7 € · 日本"},
            {settings::kRemoteControl.path, "Port", "4532"},
        };
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString qtFile = elsewhere.filePath("qt.conf");
        for (const auto& [key, name, text] : values) {
            Write(key, name, text);
            QSettings qt(qtFile, QSettings::IniFormat);
            const QString group = QString::fromStdString(key).section('\\', -1);
            qt.setValue(group + "/" + QString::fromStdString(name), QString::fromStdString(text));
        }
        QFile qtBytes(qtFile);
        QVERIFY(qtBytes.open(QIODevice::ReadOnly));
        QCOMPARE(FileBytes(), qtBytes.readAll());
        for (const auto& [key, name, text] : values) QCOMPARE(Read(key, name), text);
    }

    void locationAndGroups() {
        QVERIFY(!QFileInfo::exists(file_));
        TRegistry registry;
        QCOMPARE(registry.RootKey(), settings::TRootKey::HKEY_CURRENT_USER);
        QVERIFY(!registry.OpenKey(kStartup, false));  // no store yet
        QVERIFY(registry.OpenKey(kStartup, true));
        QVERIFY(registry.OpenKey(kPositions, true));
        // Creating the keys creates the file, empty: no values appear before the first save.
        QVERIFY(QFileInfo::exists(file_));
        QCOMPARE(FileBytes(), QByteArray());

        Write(kStartup, "Freq. Step", "3");
        Write(kPositions, "Form1.Top", "-20");
        const QByteArray bytes = FileBytes();
        QVERIFY2(bytes.contains("[Startup]\n"), bytes.constData());
        QVERIFY2(bytes.contains("[Form%20Positions]\n"), bytes.constData());
        QSettings store(file_, QSettings::IniFormat);
        QCOMPARE(store.childGroups(), (QStringList{"Form Positions", "Startup"}));
        QCOMPARE(store.value("Startup/Freq. Step"), QVariant(QString("3")));
        QCOMPARE(store.value("Form Positions/Form1.Top"), QVariant(QString("-20")));
        QVERIFY(registry.OpenKey(kStartup, false));
        QCOMPARE(registry.ReadString("Freq. Step"), std::string("3"));
    }

    // Value texts written by hand into the file, read from "Startup" "Mode".
    void handWrittenValues_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");  // null: raises "Invalid data type"
        const QString invalid;
        QTest::newRow("int variant")
            << QByteArray("Mode=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)") << invalid;
        QTest::newRow("short variant")
            << QByteArray("Mode=@Variant(\\0\\0\\0\\x82\\0\\x5)") << invalid;
        QTest::newRow("date variant")
            << QByteArray("Mode=@Variant(\\0\\0\\0\\xe\\0%\\x8a\\x98)") << invalid;
        QTest::newRow("byte array") << QByteArray("Mode=@ByteArray(1)") << invalid;
        QTest::newRow("string list") << QByteArray("Mode=1, 2") << invalid;
        QTest::newRow("trailing comma") << QByteArray("Mode=1,") << invalid;
        QTest::newRow("invalid") << QByteArray("Mode=@Invalid()") << invalid;
        QTest::newRow("rect") << QByteArray("Mode=@Rect(1 2 3 4)") << invalid;
        QTest::newRow("plain") << QByteArray("Mode=3") << QString("3");
        QTest::newRow("empty") << QByteArray("Mode=") << QString("");
        QTest::newRow("quoted commas") << QByteArray("Mode=\"1, 2\"") << QString("1, 2");
        QTest::newRow("escaped at") << QByteArray("Mode=@@x") << QString("@x");
        // Any text with one leading "@" is one of Qt's typed forms, never decoded.
        QTest::newRow("string form") << QByteArray("Mode=@String(abc)") << invalid;
        QTest::newRow("unknown form") << QByteArray("Mode=@Unknown(1)") << invalid;
        QTest::newRow("quoted variant") << QByteArray("Mode=\"@Variant(\\0)\"") << invalid;
        QTest::newRow("escaped at, quoted") << QByteArray("Mode=\"@@1, 2\"") << QString("@1, 2");
        // A string list of a billion strings, as QDataStream gives its count.
        QTest::newRow("huge list variant")
            << QByteArray("Mode=@Variant(\\0\\0\\0\\xb=@Re\\0\\0\\0\\0)") << invalid;
    }
    void handWrittenValues() {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        WriteFile("[Startup]\nFrequency=7.1\n" + line + "\nATT=1\n");
        TRegistry registry;
        QVERIFY(registry.OpenKey(kStartup, true));
        QCOMPARE(registry.ReadString("Frequency"), std::string("7.1"));
        if (text.isNull()) {
            QCOMPARE(MessageOf([&] { registry.ReadString("Mode"); }),
                     QString("Invalid data type for 'Mode'"));
        } else {
            QCOMPARE(QString::fromStdString(registry.ReadString("Mode")), text);
        }
        QCOMPARE(registry.ReadString("ATT"), std::string("1"));
        // A write replaces the value whatever its type was.
        registry.WriteString("Mode", "4");
        QCOMPARE(registry.ReadString("Mode"), std::string("4"));
        QCOMPARE(registry.ReadString("Frequency"), std::string("7.1"));
    }

    void foreignKeyFails() {
        TRegistry registry;
        QCOMPARE(MessageOf([&] { registry.WriteString("Frequency", "1"); }),
                 QString("Failed to set data for 'Frequency'"));  // no key open
        QVERIFY(registry.OpenKey(kStartup, true));
        for (const std::string key :
             {"Software\\Other\\Startup", "Software\\Kavro Programs\\Quarnel",
              "Software\\Kavro Programs\\Quarnel2\\Startup", "Software\\Kavro Programs\\Startup",
              "Software\\Kavro Programs\\Quarnel\\a/b"}) {
            QVERIFY(!registry.OpenKey(key, true));  // also closes the key open before
            QCOMPARE(registry.ReadString("Frequency"), std::string());
            QCOMPARE(MessageOf([&] { registry.WriteString("Frequency", "1"); }),
                     QString("Failed to set data for 'Frequency'"));
        }
        QCOMPARE(Read(kStartup, "Frequency"), std::string());
    }

    void readOnlyFolderFailsAndKeepsFile() {
        AsOrdinaryUser([this] { ReadOnlyFolderFailsAndKeepsFile(); });
    }
    // A full disk: the new file is cut short while written. A file size limit cuts it after some
    // bytes; a full file system (a small tmpfs, filled up) before its first byte.
    void fullDiskKeepsFile_data() {
        QTest::addColumn<bool>("fullFileSystem");
        QTest::newRow("file size limit") << false;
        QTest::newRow("full file system") << true;
    }
    void fullDiskKeepsFile() {
        QFETCH(bool, fullFileSystem);
        struct Unmount {
            QByteArray path;
            ~Unmount() {
                if (!path.isEmpty()) umount2(path.constData(), MNT_DETACH);
            }
        } unmount;
        if (fullFileSystem) {
            if (geteuid() != 0) QSKIP("mounting a small file system needs root");
            QVERIFY(QDir().mkpath(folder_));
            if (mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP(qPrintable(QString("mounting a tmpfs was refused: ") + strerror(errno)));
            unmount.path = QFile::encodeName(folder_);
        }
        Write(kStartup, "Frequency", "7.1");
        Write(kStartup, "Mode", std::string(200, 'm'));
        const QByteArray before = FileBytes();

        QString message;
        if (fullFileSystem) {
            // Filled page by page, then one page given back: room for the lock file, none for
            // the new settings file.
            QStringList fillers;
            for (qint64 written = 4096; written == 4096;) {
                QVERIFY(fillers.size() < 100);
                fillers << folder_ + QString("/filler%1").arg(fillers.size());
                QFile f(fillers.back());
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
                written = f.write(QByteArray(4096, 'f'));
            }
            QVERIFY(QFile::remove(fillers.front()));
            message = MessageOf([] { Write(kStartup, "Frequency", std::string(400, 'x')); });
            for (const QString& filler : fillers) QFile::remove(filler);
        } else {
            QVERIFY(UnderFileSizeLimit(before.size() + 16, [&] {
                message = MessageOf([] { Write(kStartup, "Frequency", std::string(400, 'x')); });
            }));
        }

        QCOMPARE(message, QString("Failed to set data for 'Frequency'"));
        QCOMPARE(FileBytes(), before);
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        Write(kStartup, "ATT", "1");
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        QCOMPARE(Read(kStartup, "ATT"), std::string("1"));
    }

    // A write batch saves once, at its Commit: its values read back meanwhile, the last of a
    // name counts, the file's other values stay. A batch that cannot be stored raises with its
    // first value's name and leaves the file as it was.
    void writeBatch() {
        Write(kStartup, "Frequency", "7.1");
        Write(kStartup, "ATT", "1");
        const QByteArray before = FileBytes();
        {
            settings::TWriteBatch batch;
            Write(kStartup, "Mode", "2");
            Write(kPositions, "Form1.Top", "5");
            Write(kStartup, "Mode", "3");
            QCOMPARE(FileBytes(), before);
            QCOMPARE(Read(kStartup, "Mode"), std::string("3"));
            batch.Commit();
            QCOMPARE(FileBytes().count("Mode="), qsizetype(1));
        }
        QSettings stored(file_, QSettings::IniFormat);
        QCOMPARE(stored.value("Startup/Mode").toString(), QString("3"));
        QCOMPARE(stored.value("Startup/ATT").toString(), QString("1"));
        QCOMPARE(stored.value("Form Positions/Form1.Top").toString(), QString("5"));

        const QByteArray written = FileBytes();
        QString message;
        QVERIFY(UnderFileSizeLimit(written.size() + 16, [&] {
            settings::TWriteBatch batch;
            Write(kPositions, "Form1.Left", "9");
            Write(kStartup, "Frequency", std::string(400, 'x'));
            message = MessageOf([&] { batch.Commit(); });
        }));
        QCOMPARE(message, QString("Failed to set data for 'Form1.Left'"));
        QCOMPARE(FileBytes(), written);
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        QCOMPARE(Read(kPositions, "Form1.Left"), std::string());
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});
    }

    // A process killed at any moment of a save leaves the file as one save or the one before
    // wrote it, never a mix; and what it leaves behind (its lock) does not stop the next save.
    void killDuringSaveNeverTears() {
        Write(kPositions, "Form1.Top", "5");  // a value the saves leave alone
        // Generation g: its number, then 40,000 times one letter of its own.
        const auto text = [](int g) {
            return QString("%1:").arg(g, 6, 10, QLatin1Char('0')) +
                   QString(40000, QLatin1Char(char('a' + g % 26)));
        };
        QTemporaryDir copies;
        QVERIFY(copies.isValid());
        for (int round = 0; round < 25; ++round) {
            int progress[2];
            QCOMPARE(pipe(progress), 0);
            const pid_t child = fork();
            if (child == 0) {
                close(progress[0]);
                for (int g = round * 1000;; ++g) {
                    Write(kStartup, "Frequency", text(g).toStdString());
                    if (write(progress[1], "+", 1) != 1) _exit(1);
                }
            }
            close(progress[1]);
            // Killed after one to three whole saves, somewhere in the next one.
            const int saves = 1 + QRandomGenerator::global()->bounded(3);
            char sign;
            for (int n = 0; n < saves; ++n) QCOMPARE(read(progress[0], &sign, 1), ssize_t(1));
            pollfd next{progress[0], POLLIN, 0};
            poll(&next, 1, QRandomGenerator::global()->bounded(20));
            kill(child, SIGKILL);
            QCOMPARE(waitpid(child, nullptr, 0), child);
            close(progress[0]);

            // Read as a file of its own, so the cache of this process plays no part.
            const QString copy = copies.filePath(QString("round%1.conf").arg(round));
            QVERIFY(QFile::copy(file_, copy));
            QSettings left(copy, QSettings::IniFormat);
            QCOMPARE(left.status(), QSettings::NoError);
            QCOMPARE(left.value("Form Positions/Form1.Top"), QVariant("5"));
            const QString frequency = left.value("Startup/Frequency").toString();
            const int g = frequency.left(6).toInt();
            QVERIFY2(frequency == text(g), qPrintable(frequency.left(20)));
            QVERIFY(g >= round * 1000 + saves - 1);
        }
        Write(kStartup, "Frequency", "7.1");
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});
    }

    // Values that QSettings does not read back in the form it wrote them (typed in by hand) do
    // not stop the saves of other values.
    void foreignValuesDoNotBlockWrites_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("number") << QByteArray(
            "[Startup]\nMode=@Variant(\\0\\0\\0\\x3\\0\\0\\0\\0\\x5)\n");
        QTest::newRow("list with a NUL") << QByteArray("T=,\0", 4);
        QTest::newRow("key in no group") << QByteArray("[\n=");
        QTest::newRow("typed form with an open quote") << QByteArray("[S]\nn=@V\"(\\0\n");
        QTest::newRow("list with an open quote") << QByteArray("[S]\nn=1, \"2\\\n");
    }
    void foreignValuesDoNotBlockWrites() {
        QFETCH(QByteArray, file);
        WriteFile(file);
        QCOMPARE(Read(kStartup, "Frequency"), std::string());  // read first, as a start does
        Write(kStartup, "Frequency", "7.1");
        Write(kPositions, "Form1.Top", "5");
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        QCOMPARE(Read(kPositions, "Form1.Top"), std::string("5"));
    }

    void staleLockOfDeadProcess() {
        Write(kStartup, "Frequency", "7.1");
        LeaveLockOfDeadProcess();
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        Write(kStartup, "Frequency", "7.2");
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.2"));
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});
    }

    // A save killed just before its new file took the settings file's place leaves that file
    // under a name of its own: the next save removes it, and leaves older files of such names.
    void leftoverOfKilledSaveIsRemoved() {
        Write(kStartup, "Frequency", "7.1");
        QVERIFY(QFile::copy(file_, file_ + ".backup"));
        QFile older(file_ + ".backup");
        QVERIFY(older.open(QIODevice::ReadWrite));
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        older.close();
        LeaveLockOfDeadProcess(file_ + ".xKqWzb");
        Write(kStartup, "Frequency", "7.2");
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.2"));
        QCOMPARE(FolderEntries(), (QStringList{"Quarnel.conf", "Quarnel.conf.backup"}));
    }

    // A lock file without a readable owner (cut short by a crash) delays a write by seconds.
    void unreadableLockDelaysOnly() {
        Write(kStartup, "Frequency", "7.1");
        QFile lock(file_ + ".lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        Write(kStartup, "Frequency", "7.2");
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.2"));
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});
    }

    // QSettings reads what it can of a damaged file; a write stores it again without the lines
    // it could not read (QSettings' FormatError comes with a write that did happen).
    void damagedFileIsWrittenAgain() {
        WriteFile("[Startup]\nFrequency=7.1\nnot a value\n[Form%20Positions\nForm1.Top=5\n");
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        Write(kStartup, "Mode", "2");
        const QByteArray bytes = FileBytes();
        QVERIFY2(!bytes.contains("not a value"), bytes.constData());
        QCOMPARE(Read(kStartup, "Frequency"), std::string("7.1"));
        QCOMPARE(Read(kStartup, "Mode"), std::string("2"));
        QCOMPARE(Read(kPositions, "Form1.Top"), std::string("5"));
    }

    // A settings file that is not a regular file, or a link to one that is not, is never opened
    // (a FIFO would block, a device would be read) and never replaced by a write.
    void notARegularFileIsLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("linked");  // the settings file is a link to it
        for (const char* kind : {"fifo", "folder", "device"}) {
            QTest::addRow("%s", kind) << kind << false;
            QTest::addRow("link to a %s", kind) << kind << true;
        }
    }
    void notARegularFileIsLeftAlone() {
        QFETCH(QString, kind);
        QFETCH(bool, linked);
        QTemporaryDir elsewhere;
        QVERIFY(QDir().mkpath(folder_));
        const QByteArray node = QFile::encodeName(linked ? elsewhere.filePath("node") : file_);
        if (kind == "fifo") {
            QCOMPARE(mkfifo(node.constData(), 0600), 0);
        } else if (kind == "folder") {
            QCOMPARE(mkdir(node.constData(), 0700), 0);
        } else if (geteuid() != 0 || mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            QSKIP("making a device node needs root");  // the null device's numbers
        }
        if (linked) QCOMPARE(symlink(node.constData(), QFile::encodeName(file_).constData()), 0);
        struct stat before {};
        QCOMPARE(stat(node.constData(), &before), 0);

        alarm(20);  // an open that blocks ends the test here
        TRegistry registry;
        QVERIFY(!registry.OpenKey(kStartup, true));
        QCOMPARE(registry.ReadString("Frequency"), std::string());
        QCOMPARE(MessageOf([&] { registry.WriteString("Frequency", "7.1"); }),
                 QString("Failed to set data for 'Frequency'"));
        QVERIFY(!registry.OpenKey(kPositions, true));
        QCOMPARE(MessageOf([&] { registry.WriteString("Form1.Top", "5"); }),
                 QString("Failed to set data for 'Form1.Top'"));
        alarm(0);

        struct stat after {};
        QCOMPARE(stat(node.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(QFileInfo(file_).isSymLink(), linked);
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});
        QFile::remove(file_);
        QDir().rmdir(file_);
    }

    // A link to a regular file is read and written through: the link stays, its target changes.
    void linkToRegularFileIsWrittenThrough() {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("quarnel.ini");
        QVERIFY(QDir().mkpath(folder_));
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Startup]\nMode=3\n");
        }
        QVERIFY(QFile::link(target, file_));

        QCOMPARE(Read(kStartup, "Mode"), std::string("3"));
        Write(kStartup, "Frequency", "7.1");
        QVERIFY(QFileInfo(file_).isSymLink());
        QCOMPARE(QFileInfo(file_).symLinkTarget(), target);
        QSettings stored(target, QSettings::IniFormat);
        QCOMPARE(stored.value("Startup/Frequency"), QVariant("7.1"));
        QCOMPARE(stored.value("Startup/Mode"), QVariant("3"));
        QCOMPARE(FolderEntries(), QStringList{"Quarnel.conf"});
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"quarnel.ini"});
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
