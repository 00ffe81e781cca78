/*
 * Checks how a port number is turned into a device path through the com entries of a ports folder,
 * and how such an entry is made. The tests point XDG_CONFIG_HOME or HOME into a temporary folder,
 * put an entry on disk and ask serial::DevicePathForPort for its number. The answer expected is
 * the path of the entry itself, not what it links to, or an empty string without an entry. One
 * test goes the other way and lets serial::SetDeviceForPort write the link. The environment
 * belongs to the whole process, so init saves both variables and cleanup puts them back around
 * every row.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "serial/PortNames.h"
#include "tools/TestHelpers.h"
#include "tools/WithoutCapabilities.h"

namespace {

const char* const kPortsFolder = "Kavro Programs/Quarnel/ports";

// A null value means the variable was not set, which is how qgetenv reports it; qputenv would
// leave it set but empty.
void RestoreEnv(const char* name, const QByteArray& value) {
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

}  // namespace

// Names only: nothing here opens a device.
class PortNamesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entryInTheConfigFolder_data();
    void entryInTheConfigFolder();
    void configFolderFallsBackToHome_data();
    void configFolderFallsBackToHome();
    void entryThatCannotBeCheckedNamesNoDevice_data();
    void entryThatCannotBeCheckedNamesNoDevice();
    void settingADeviceReplacesTheEntry();

private:
    QByteArray savedXdg_;
    QByteArray savedHome_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void PortNamesTest::init() {
    savedXdg_ = qgetenv("XDG_CONFIG_HOME");
    savedHome_ = qgetenv("HOME");
    // Assigning the new folder deletes the one before it, so no row sees the entries of an earlier
    // row.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void PortNamesTest::cleanup() {
    RestoreEnv("XDG_CONFIG_HOME", savedXdg_);
    RestoreEnv("HOME", savedHome_);
}

void PortNamesTest::entryInTheConfigFolder_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("usesEntry");

    QTest::newRow("no entry: no device") << "none" << false;
    QTest::newRow("link to a device") << "link" << true;
    QTest::newRow("dangling link: unplugged, not another port") << "dangling" << true;
    QTest::newRow("a device node or file itself") << "file" << true;
}

void PortNamesTest::entryInTheConfigFolder() {
    QFETCH(QString, entry);
    QFETCH(bool, usesEntry);
    qputenv("XDG_CONFIG_HOME", dir_->path().toLocal8Bit());
    QVERIFY(QDir(dir_->path()).mkpath(kPortsFolder));
    const std::filesystem::path ports = dir_->filePath(kPortsFolder).toStdString();
    const std::filesystem::path com3 = ports / "com3";
    const std::filesystem::path target = dir_->filePath("ttyUSB0").toStdString();
    if (entry == "link") {
        // The temporary QFile closes at the end of the statement and leaves an empty file: a
        // target that exists is enough.
        QVERIFY(QFile(QString::fromStdString(target.string())).open(QIODevice::WriteOnly));
        std::filesystem::create_symlink(target, com3);
    } else if (entry == "dangling") {
        std::filesystem::create_symlink(target, com3);
    } else if (entry == "file") {
        QVERIFY(QFile(QString::fromStdString(com3.string())).open(QIODevice::WriteOnly));
    }

    // For "link" this is the path ending in ports/com3, not the one ending in ttyUSB0.
    QCOMPARE(serial::DevicePathForPort(3), usesEntry ? com3.string() : std::string());
    // Other numbers are not affected by com3's entry.
    QCOMPARE(serial::DevicePathForPort(14), std::string());
}

void PortNamesTest::configFolderFallsBackToHome_data() {
    QTest::addColumn<QByteArray>("xdg");

    QTest::newRow("unset") << QByteArray();
    QTest::newRow("relative, so ignored") << QByteArray("relative/config");
}

void PortNamesTest::configFolderFallsBackToHome() {
    QFETCH(QByteArray, xdg);
    if (xdg.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", xdg);
    }
    qputenv("HOME", dir_->path().toLocal8Bit());
    const QString ports = QStringLiteral(".config/") + kPortsFolder;
    QVERIFY(QDir(dir_->path()).mkpath(ports));
    const std::string com1 = dir_->filePath(ports + "/com1").toStdString();
    std::filesystem::create_symlink("/dev/null", com1);

    QCOMPARE(serial::DevicePathForPort(1), com1);
}

void PortNamesTest::entryThatCannotBeCheckedNamesNoDevice_data() {
    QTest::addColumn<QString>("trouble");
    QTest::newRow("ports folder the user may not search") << "unsearchable";
    QTest::newRow("path too long") << "too long";
}

// Whether the entry exists cannot be told: the built-in port must not stand in for it.
void PortNamesTest::entryThatCannotBeCheckedNamesNoDevice() {
    QFETCH(QString, trouble);
    QString config = dir_->path();
    // Linux file systems commonly allow 255 bytes in one name, so 300 make the lookup itself fail
    // instead of finding nothing.
    if (trouble == "too long") config += "/" + QString(300, QLatin1Char('x'));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString ports = config + "/" + kPortsFolder;
    const std::string entry = (ports + "/com1").toStdString();
    std::unique_ptr<testing::WithoutCapabilities> ordinaryUser;
    std::string reason = "File name too long";
    if (trouble == "unsearchable") {
        QVERIFY(QDir().mkpath(ports));
        // Without the execute bit the names inside cannot be looked up. Root passes such modes by
        // its capabilities, so these are given up next.
        QVERIFY(QFile(ports).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        ordinaryUser = std::make_unique<testing::WithoutCapabilities>(
            std::vector{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
        reason = "Permission denied";
    }
    const std::string message = testing::ErrorOf([] { serial::DevicePathForPort(1); });
    ordinaryUser.reset();
    // Done before the comparison, which returns from the test on failure: the temporary folder
    // needs the search right back to be removed.
    QFile(ports).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(message, "Cannot tell whether the port entry " + entry + " exists: " + reason);
}

// The setup window's choice: the entry becomes a link to the device's stable name, made with its
// folder on a fresh machine and replaced in place later.
void PortNamesTest::settingADeviceReplacesTheEntry() {
    qputenv("XDG_CONFIG_HOME", dir_->path().toLocal8Bit());
    const std::string entry = dir_->filePath(kPortsFolder).toStdString() + "/com2";
    for (const std::string device :
         {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "/dev/ttyS1"}) {
        serial::SetDeviceForPort(2, device);
        QCOMPARE(std::filesystem::read_symlink(entry).string(), device);
        QCOMPARE(serial::DevicePathForPort(2), entry);
    }
    // QDir::System makes the listing include dangling links. A single com2 shows that replacing
    // left no second file behind.
    QCOMPARE(QDir(dir_->filePath(kPortsFolder)).entryList(QDir::System | QDir::Files),
             QStringList{"com2"});
}

QTEST_GUILESS_MAIN(PortNamesTest)
#include "tst_port_names.moc"
