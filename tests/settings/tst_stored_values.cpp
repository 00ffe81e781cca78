// The panel's stored values against the settings file as every earlier version wrote it: the
// groups, names and defaults of settings/StoredValues.h are that file's format, so a renamed
// value or a changed default shows here.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <array>

#include "settings/StorePaths.h"
#include "settings/StoredValues.h"

using namespace settings;

namespace {

// Every value, in the order of kStartupNames and kFormPositionNames, as an earlier version wrote
// it (QSettings spells a space in a name as %20).
const QByteArray kEarlierFile =
    "[Startup]\nFrequency=7.1\nMode=3\nFilter=2\nAGC=1\nNB=1\nATT=1\nVolume%20Step=3\n"
    "Freq.%20Step=4\nCom.%20Port=2\nClick%20Tune=false\n\n"
    "[Form%20Positions]\nForm1.Top=70\nForm1.Left=90\nForm2.Top=110\nForm2.Left=130\n";
const QStringList kEarlierStartup{"7.1", "3", "2", "1", "1", "1", "3", "4", "2", "false"};
const QStringList kEarlierPositions{"70", "90", "110", "130"};

QString Shown(const std::string& text) {
    return QString::fromStdString(text);
}
QString Shown(int number) {
    return QString::number(number);
}

// The values of one key as the panel reads them.
template <class... Values>
QStringList ReadAll(const Key& key, const Values&... values) {
    TRegistry registry;
    if (!registry.OpenKey(key.path, true)) return {};  // as the panel opens it
    return {Shown(Read(registry, values))...};
}

QStringList ReadStartup() {
    return ReadAll(kStartup, kFrequency, kMode, kFilter, kAgc, kNb, kAtt, kVolumeStep, kFreqStep,
                   kComPort, kClickTune);
}
QStringList ReadPositions() {
    return ReadAll(kFormPositions, kForm1Top, kForm1Left, kForm2Top, kForm2Left);
}

template <std::size_t N>
void WriteAll(const Key& key, const std::array<const char*, N>& names, const QStringList& texts) {
    TRegistry registry;
    QVERIFY(registry.OpenKey(key.path, true));
    for (std::size_t i = 0; i < N; ++i)
        registry.WriteString(names[i], texts[qsizetype(i)].toStdString());
}

// Every key of a settings file with its text.
QMap<QString, QString> Contents(const QString& file) {
    QSettings store(file, QSettings::IniFormat);
    QMap<QString, QString> contents;
    for (const QString& key : store.allKeys()) contents[key] = store.value(key).toString();
    return contents;
}

bool WriteFile(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

}  // namespace

class StoredValuesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Before the first QSettings: QSettings keeps the paths it found on first use.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    }

    void init() {
        QFile::remove(SettingsFilePath());
        QVERIFY(QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath()));
    }

    void missingValuesReadTheirDefaults() {
        QCOMPARE(ReadStartup(),
                 (QStringList{"145.312", "0", "0", "0", "0", "0", "0", "0", "0", ""}));
        QCOMPARE(ReadPositions(), (QStringList{"50", "50", "50", "50"}));
    }

    void readsTheEarlierFile() {
        QVERIFY(WriteFile(SettingsFilePath(), kEarlierFile));
        QCOMPARE(ReadStartup(), kEarlierStartup);
        QCOMPARE(ReadPositions(), kEarlierPositions);
    }

    // The listener's port: the default only when missing; a text that gives no port from 1 to
    // 65535, or a value that is no text, raises an error naming the value.
    void portReadsOnlyPortNumbers_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("read");
        const QString invalid = "Invalid port number for 'Port'";
        QTest::newRow("missing") << QByteArray() << "4532";
        QTest::newRow("empty") << QByteArray("Port=") << "4532";
        QTest::newRow("lowest") << QByteArray("Port=1") << "1";
        QTest::newRow("highest") << QByteArray("Port=65535") << "65535";
        QTest::newRow("hexadecimal, blanks") << QByteArray("Port=\"  $11D4\"") << "4564";
        QTest::newRow("zero: any free port") << QByteArray("Port=0") << invalid;
        QTest::newRow("past the highest") << QByteArray("Port=65536") << invalid;
        QTest::newRow("negative") << QByteArray("Port=-4532") << invalid;
        QTest::newRow("past 32 bits") << QByteArray("Port=4294971828") << invalid;
        QTest::newRow("not a number") << QByteArray("Port=abc") << invalid;
        QTest::newRow("trailing blank") << QByteArray("Port=\"4532 \"") << invalid;
        QTest::newRow("no text") << QByteArray("Port=@ByteArray(4532)")
                                 << "Invalid data type for 'Port'";
    }
    void portReadsOnlyPortNumbers() {
        QFETCH(QByteArray, line);
        QFETCH(QString, read);
        QVERIFY(WriteFile(SettingsFilePath(), "[Remote%20Control]\n" + line + "\n"));
        TRegistry registry;
        QVERIFY(registry.OpenKey(kRemoteControl.path, true));
        QString result;
        try {
            result = QString::number(Read(registry, kRemotePort));
        } catch (const std::exception& error) {
            result = QString::fromUtf8(error.what());
        }
        QCOMPARE(result, read);
    }

    // The panel's writes give the same keys and texts as the earlier file, and no others.
    void writesTheEarlierSpelling() {
        WriteAll(kStartup, kStartupNames, kEarlierStartup);
        WriteAll(kFormPositions, kFormPositionNames, kEarlierPositions);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString earlier = folder.filePath("earlier.conf");
        QVERIFY(WriteFile(earlier, kEarlierFile));
        QCOMPARE(Contents(SettingsFilePath()), Contents(earlier));
    }

private:
    QTemporaryDir config_;
};

QTEST_GUILESS_MAIN(StoredValuesTest)
#include "tst_stored_values.moc"
