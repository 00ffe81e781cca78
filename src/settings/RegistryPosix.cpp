// The store as an INI file, with the guards that file needs (Linux; on Windows the store is the
// registry, RegistryWin32.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "settings/IniText.h"
#include "settings/Registry.h"
#include "settings/StorePaths.h"

namespace settings {

namespace {

// A lock file "<file>.lock" whose owner is dead is removed at once (Qt checks the PID). One
// that cannot be judged (no readable PID, or a live process of the same name) counts as stale
// once it is older than this; a write waits at most kLockWaitMs for it and then fails.
constexpr int kStaleLockMs = 3000;
constexpr int kLockWaitMs = 4000;

// The file the settings are read from and written to: the settings file, or the regular file
// that a symbolic link in its place leads to (written in place, so the link stays). Nothing when
// the name holds anything else, a FIFO, a device node, a folder, or a link to one or to nothing:
// such a file is never opened (an open could block, or read a device) nor replaced by a write.
std::optional<QString> StoreFile() {
    QString file = SettingsFilePath();
    const QByteArray name = QFile::encodeName(file);
    struct stat info {};
    // A regular file in its place is read by its own name: no link to resolve.
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode)) return file;
    if (::stat(name.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return std::nullopt;
        return QFileInfo(file).canonicalFilePath();
    }
    // Missing: the first write creates it. A dangling link is left alone.
    if (errno == ENOENT && ::lstat(name.constData(), &info) != 0) return file;
    return std::nullopt;
}

// QSettings reads and writes the file through these (ini::Read, ini::Write): its own INI reader
// would decode Qt's typed forms, "@Variant(...)" among them, which can make it reserve
// gigabytes. What cannot be read is left out, as QSettings' own reader does.
bool ReadStoreText(QIODevice& device, QSettings::SettingsMap& values) {
    values = ini::Read(device.readAll());
    return true;
}

bool WriteStoreText(QIODevice& device, const QSettings::SettingsMap& values) {
    const QByteArray text = ini::Write(values);
    return device.write(text) == text.size();
}

QSettings::Format StoreFormat() {
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("conf"), &ReadStoreText, &WriteStoreText, Qt::CaseSensitive);
    return format;
}

// The store, or nothing when its file may not be touched.
std::unique_ptr<QSettings> OpenStore() {
    const std::optional<QString> file = StoreFile();
    if (!file) return nullptr;
    return std::make_unique<QSettings>(*file, StoreFormat());
}

// The QSettings group of a registry key path below the application key, or nothing for any
// other path. "Software\Kavro Programs\Quarnel\Form Positions" gives "Form Positions".
std::optional<QString> GroupOfKey(const std::string& key) {
    std::string_view path = key;
    if (path.starts_with('\\')) path.remove_prefix(1);  // a path from the root
    const std::string prefix = std::string(kApplicationKey) + "\\";
    if (!path.starts_with(prefix)) return std::nullopt;
    path.remove_prefix(prefix.size());
    if (path.ends_with('\\')) path.remove_suffix(1);
    if (path.empty()) return std::nullopt;
    const QStringList parts =
        QString::fromUtf8(path.data(), qsizetype(path.size())).split(QLatin1Char('\\'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part.contains(QLatin1Char('/'))) return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

// A value name that QSettings can keep as one key: not empty, no key separators.
bool IsValueName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

[[noreturn]] void FailWrite(const std::string& name) {
    throw core::Exception("Failed to set data for '" + name + "'");
}

// A key below the application key, "Startup/Mode" and the like: what TRegistry writes. Keys in
// no group, or with an empty part ("/b", "a//b"), come only from a file edited by hand, and
// QSettings renames them when it writes the file ("/b" comes back as "b").
bool IsKeyValue(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('/'));
    return parts.size() >= 2 && !parts.contains(QString());
}

// The keys the store is about to write: the file as last read, with the changes pending.
QStringList KeysToWrite(QSettings& store) {
    const QString group = store.group();
    if (!group.isEmpty()) store.endGroup();  // TRegistry opens one group
    QStringList keys = store.allKeys();
    if (!group.isEmpty()) store.beginGroup(group);
    keys.removeIf([](const QString& key) { return !IsKeyValue(key); });
    return keys;
}

// A save killed while it held the lock can leave QSaveFile's new file behind as "<file>.XXXXXX"
// (six letters): Qt gives it that name just before renaming it into place, and without O_TMPFILE
// from the start. With the lock ours no save is under way, so such a file made since the lock's
// last holder took it is that holder's leftover; older ones are left alone, whoever made them.
void RemoveLeftoversOfSave(const QString& file, const QDateTime& lockTaken) {
    const QFileInfo settingsFile(file);
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(settingsFile.fileName()) + QLatin1String("\\.[A-Za-z]{6}")));
    const QFileInfoList entries = settingsFile.dir().entryInfoList(
        {settingsFile.fileName() + QLatin1String(".??????")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && leftover.match(entry.fileName()).hasMatch() &&
            entry.lastModified() >= lockTaken)
            QFile::remove(entry.filePath());
    }
}

// QSettings takes "<file>.lock" with QLockFile::lock(), which waits without limit. A stale lock
// that cannot be removed (read-only folder) would hang it for ever, so the lock is taken and
// released here first, with a limit; this also removes a stale lock left by a crashed process,
// and what its save left.
bool ClearLock(const QString& file) {
    const QString lockFile = file + QLatin1String(".lock");
    const QFileInfo held(lockFile);
    const QDateTime lockTaken = held.exists() ? held.lastModified() : QDateTime();
    QLockFile probe(lockFile);
    probe.setStaleLockTime(kStaleLockMs);
    if (!probe.tryLock(kLockWaitMs)) return false;
    if (lockTaken.isValid()) RemoveLeftoversOfSave(file, lockTaken);
    probe.unlock();
    return true;
}

// The settings file as it was before a write, to put back when the write leaves it torn.
// QSettings writes through QSaveFile (temporary file, then rename), which keeps the old file on
// every reported error; but Qt 6.4 does not report a short write (disk full, file size limit)
// and renames a truncated file into place. A hard link keeps the old file for that case at no
// cost in space; where no link can be made its bytes are kept instead.
class PreviousFile {
public:
    explicit PreviousFile(const QString& file)
        : file_(file), link_(file + QLatin1String(".previous")) {
        existed_ = QFileInfo::exists(file_);
        if (!existed_) return;
        QFile::remove(link_);  // left over by a crash
        linked_ =
            ::link(QFile::encodeName(file_).constData(), QFile::encodeName(link_).constData()) == 0;
        if (!linked_) {
            QFile old(file_);
            if (old.open(QIODevice::ReadOnly)) bytes_ = old.readAll();
        }
    }
    ~PreviousFile() {
        if (linked_) QFile::remove(link_);
    }
    PreviousFile(const PreviousFile&) = delete;
    PreviousFile& operator=(const PreviousFile&) = delete;

    void Restore() {
        if (!existed_) {
            QFile::remove(file_);
        } else if (linked_) {
            if (::rename(QFile::encodeName(link_).constData(),
                         QFile::encodeName(file_).constData()) == 0)
                linked_ = false;
        } else if (bytes_) {
            QSaveFile out(file_);
            if (out.open(QIODevice::WriteOnly) && out.write(*bytes_) == bytes_->size())
                out.commit();
        }
    }

private:
    QString file_;
    QString link_;
    bool existed_ = false;
    bool linked_ = false;
    std::optional<QByteArray> bytes_;
};

// The identity of the file on disk: QSaveFile replaces it by a new file (a new inode; the old
// one is kept by PreviousFile, so it cannot be reused), a failed write leaves it as it was.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // ns
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const QString& file) {
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size,
            std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// True when the file on disk is whole after a sync that wrote it. A file cut short while written
// (Qt 6.4 puts it in place all the same) ends inside a line, or lacks its last lines and with
// them at least one of the keys it was to hold. Values are not compared: QSettings does not read
// every value back in the form it had (a number typed by hand comes back as text), and another
// process may have changed one meanwhile, which the sync took in.
bool FileHoldsKeys(const QString& file, const QStringList& keys) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return true;  // cannot tell: taken as written
    const QByteArray bytes = f.readAll();
    // QSettings tells an empty file by its size alone and would not read it again.
    if (bytes.isEmpty()) return keys.isEmpty();
    if (!bytes.endsWith('\n')) return false;  // QSettings ends every line
    // QSettings reads the file again only when its size or time changed, so the time is moved.
    const QDateTime written = f.fileTime(QFileDevice::FileModificationTime);
    if (!f.setFileTime(written.addSecs(-2), QFileDevice::FileModificationTime))
        return true;  // likewise
    f.close();
    const std::unique_ptr<QSettings> store = OpenStore();  // the same cached file, at the root
    if (!store) return false;
    store->sync();  // nothing is pending after a sync that wrote: this only reads, takes no lock
    for (const QString& key : keys)
        if (!store->contains(key)) return false;
    return true;
}

// Whether "<file>.lock" could be taken and released.
bool LockClear(const QSettings& store) {
    return ClearLock(store.fileName());
}

// Syncs the store's pending changes, the lock being clear. True when they were stored.
// On a settings file status() is not used. It keeps the first error of the object, and a
// FormatError (a line of the old file that Qt could not read and leaves out) comes with a write
// that did happen and would hide an AccessError after it; Qt also parses a file once per process,
// so a FormatError reaches only the first object that reads it. What counts is whether the file
// was replaced, and by a whole one.
bool Commit(QSettings& store) {
    const QString file = store.fileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    PreviousFile previous(file);
    const FileState before = StateOf(file);
    const QStringList keys = KeysToWrite(store);
    store.sync();
    if (StateOf(file) == before) return false;  // not written; the changes stay pending
    if (FileHoldsKeys(file, keys)) return true;
    previous.Restore();  // cut short while written: the old file again, nothing pending
    return false;
}

// A value to be stored: its group, name and text.
struct PendingValue {
    QString group;
    QString name;
    QString text;
};

// The values the write batch under way has gathered; nothing while no batch is under way.
std::optional<std::vector<PendingValue>>& Gathered() {
    static std::optional<std::vector<PendingValue>> values;
    return values;
}

// Stores the values in one save. False when they could not be stored: then the store keeps
// what it held.
bool StoreValues(const std::vector<PendingValue>& values) {
    std::unique_ptr<QSettings> store = OpenStore();
    if (!store) return false;
    struct Previous {
        bool existed;
        QVariant value;
    };
    std::vector<Previous> previous;
    previous.reserve(values.size());
    for (const PendingValue& value : values) {
        const QString key = value.group + QLatin1Char('/') + value.name;
        previous.push_back({store->contains(key), store->value(key)});
    }

    if (!LockClear(*store)) return false;
    for (const PendingValue& value : values)
        store->setValue(value.group + QLatin1Char('/') + value.name, value.text);
    if (Commit(*store)) return true;

    // Not stored. QSettings keeps the texts pending in its process-wide cache of the file and
    // would write them with the next sync that succeeds: put the previous state back instead.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString key = values[i].group + QLatin1Char('/') + values[i].name;
        if (previous[i].existed)
            store->setValue(key, previous[i].value);
        else
            store->remove(key);
    }
    if (LockClear(*store)) {
        Commit(*store);
    } else {
        // Its destructor would sync, waiting on the lock without limit.
        (void)store.release();  // NOLINT(bugprone-unused-return-value): left unfreed on purpose
    }
    return false;
}

}  // namespace

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    const std::optional<QString> group = GroupOfKey(key);
    if (!group) return false;

    if (canCreate) {
        // An INI file keeps no empty group: creating the key means creating the folder and the
        // file (empty when new). The group itself appears with its first value.
        const QString file = SettingsFilePath();
        if (!QFileInfo::exists(file)) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile created(file);
            if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) created.close();
        }
        if (!StoreFile() || !QFileInfo::exists(file)) return false;
    } else {
        // Without creation the key must exist, that is, hold a value or a key of its own.
        const std::unique_ptr<QSettings> store = OpenStore();
        if (!store) return false;
        const qsizetype slash = group->lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) store->beginGroup(group->left(slash));
        if (!store->childGroups().contains(group->mid(slash + 1))) return false;
    }

    group_ = group->toStdString();
    keyOpen_ = true;
    return true;
}

std::string TRegistry::ReadString(const std::string& name) {
    const QString key = QString::fromStdString(name);
    if (!keyOpen_ || !IsValueName(key)) return {};

    const std::unique_ptr<QSettings> store = OpenStore();
    if (!store) return {};
    const QString group = QString::fromStdString(group_);
    if (const auto& gathered = Gathered()) {
        for (const PendingValue& value : *gathered)
            if (value.group == group && value.name == key) return value.text.toStdString();
    }
    store->beginGroup(group);
    if (!store->contains(key)) return {};
    // A value in one of Qt's typed forms ("@Variant(...)", "@ByteArray(...)", ...) or an
    // unquoted text with commas (a list) is kept as its own text, never decoded, and is no
    // string (IniText.h).
    const QVariant value = store->value(key);
    if (value.typeId() != QMetaType::QString)
        throw core::Exception("Invalid data type for '" + name + "'");
    return value.toString().toStdString();
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    const QString key = QString::fromStdString(name);
    if (!keyOpen_ || !IsValueName(key)) FailWrite(name);

    if (!StoreFile()) FailWrite(name);
    PendingValue pending{QString::fromStdString(group_), key, QString::fromStdString(value)};
    if (auto& gathered = Gathered()) {
        const auto same = std::find_if(gathered->begin(), gathered->end(), [&](const auto& v) {
            return v.group == pending.group && v.name == pending.name;
        });
        if (same != gathered->end())
            same->text = pending.text;
        else
            gathered->push_back(std::move(pending));
        return;
    }
    if (!StoreValues({std::move(pending)})) FailWrite(name);
}

void TRegistry::CloseKey() {
    keyOpen_ = false;
    group_.clear();
}

TWriteBatch::TWriteBatch() {
    Gathered().emplace();
}

TWriteBatch::~TWriteBatch() {
    const std::vector<PendingValue> values =
        std::exchange(Gathered(), std::nullopt).value_or(std::vector<PendingValue>{});
    if (!values.empty()) StoreValues(values);
}

void TWriteBatch::Commit() {
    std::optional<std::vector<PendingValue>>& gathered = Gathered();
    if (!gathered || gathered->empty()) return;
    const std::vector<PendingValue> values = std::exchange(*gathered, {});
    if (!StoreValues(values)) FailWrite(values.front().name.toStdString());
}

}  // namespace settings
