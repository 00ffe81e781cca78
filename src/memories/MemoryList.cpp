/*
 * Keeps the list of memories in step with its file, and tunes the receiver to a row on request.
 * The file is read on first use, then watched. Each edit passes MayChange, which settles a
 * conflict with a change on disk, and then Apply, which signals, alters rows_, signals again and
 * saves. A list whose file was not read whole is read-only, so a save cannot lose what was not
 * read. While an EditHold lives, changes on disk are left unread until it ends.
 */
#include "memories/MemoryList.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "core/Exception.h"
#include "receiver/Commands.h"

TMemoryList::TMemoryList(model::ReceiverModel& model, QString path)
    : model_(model), file_(std::move(path)) {}

TMemoryList::~TMemoryList() = default;

const std::vector<memories::Memory>& TMemoryList::Rows() {
    Load();
    return rows_;
}

bool TMemoryList::ReadOnly() {
    Load();
    return readOnly_;
}

std::optional<std::string> TMemoryList::TakeProblem() {
    Load();
    return std::exchange(problem_, std::nullopt);
}

// Throws std::out_of_range for a row past the end. A mode index that ModeAt does not know leaves
// the receiver's current mode. The location is remembered rather than the row index, which Move
// and Delete can shift.
void TMemoryList::RecallRow(std::size_t row) {
    const memories::Memory& memory = Rows().at(row);
    model_.TuneTo(memory.hz, receiver::ModeAt(memory.mode).value_or(model_.State().CurrentMode),
                  receiver::FilterAt(memory.filter));
    recalled_ = memory.location;
}

bool TMemoryList::Recall(int location) {
    // A client may ask the moment another program wrote the file, before its watcher tells.
    if (loaded_ && file_.LooksChanged()) FollowFile();
    const std::vector<memories::Memory>& rows = Rows();
    const auto found = std::find_if(rows.begin(), rows.end(), [location](const auto& memory) {
        return memory.location == location;
    });
    if (found == rows.end()) return false;
    RecallRow(static_cast<std::size_t>(found - rows.begin()));
    return true;
}

// One past the highest location, leaving gaps unfilled: 0, 1 and 7 give 8, and an empty list gives
// 0.
int TMemoryList::NextFreeLocation() {
    int next = 0;
    for (const memories::Memory& memory : Rows()) next = std::max(next, memory.location + 1);
    return next;
}

void TMemoryList::Load() {
    if (loaded_) return;
    // Set even if the read fails, so the problem is kept and the file is not read again at every
    // call.
    loaded_ = true;
    ReadFile();
    Watch();
}

void TMemoryList::ReadFile() {
    readOnly_ = false;
    rows_.clear();
    problem_.reset();
    const core::Result<QByteArray> bytes = file_.Read();
    if (!bytes) {
        // An unreadable file is never overwritten: the list stays empty and read-only.
        readOnly_ = true;
        problem_ = bytes.Message();
        return;
    }
    // A missing file also reads as no bytes, and gives an empty list that can be edited.
    if (bytes->isEmpty()) return;
    memories::ReadResult read = memories::ReadListFile(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    rows_ = std::move(read.rows);
    if (read.failure) {
        // The rows before the bad line are shown, but saving them would drop the rest of the file.
        readOnly_ = true;
        problem_ = QFileInfo(file_.Path()).fileName().toStdString() + ", line " +
                   std::to_string(read.failure->line) + ": " + read.failure->reason;
    }
}

bool TMemoryList::ChangedOnDisk() const {
    return loaded_ && file_.ChangedOnDisk();
}

void TMemoryList::Reload() {
    Load();
    const MemoryListChange change{MemoryListChange::Reloaded, 0, 0};
    emit Changing(change);
    ReadFile();
    emit Changed(change);
}

// Also called after each save and each notice: QFileSystemWatcher stops watching a file that is
// renamed over or removed, as a save does, so the path has to be added again.
void TMemoryList::Watch() {
    if (!watcher_) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, [this] { FollowFile(); });
        connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this,
                [this] { FollowFile(); });
    }
    // The file itself when it is there; and the nearest folder on its way that is, where it
    // appears (or a folder of its way does).
    const QString path = QFileInfo(file_.Path()).absoluteFilePath();
    QString folder = QFileInfo(path).absolutePath();
    // With /a/b/memories.csv and no /a/b, this ends at /a; once b appears, the folder notice
    // brings Watch back to move on to it. The root check ends the climb.
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
        folder = QFileInfo(folder).absolutePath();
    const QStringList folders = watcher_->directories();
    if (!folders.isEmpty() && folders != QStringList{folder}) watcher_->removePaths(folders);
    if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
    if (!watcher_->files().contains(path) && QFileInfo(path).isFile()) watcher_->addPath(path);
}

void TMemoryList::FollowFile() {
    Watch();
    // The program's own saves raise notices too; the stamp taken by Write makes ChangedOnDisk
    // false for them.
    if (holds_ > 0 || !ChangedOnDisk()) return;
    Reload();
}

TMemoryList::EditHold::EditHold(TMemoryList& list) : list_(list) {
    ++list_.holds_;
}

TMemoryList::EditHold::~EditHold() {
    // Holds nest, and only the last one to end looks at the file. Passing the list as the timer's
    // context drops the call if the list is destroyed first.
    if (--list_.holds_ > 0) return;
    // A change that came meanwhile is read once the edit is over, from the event loop: the end
    // of an edit may come in the middle of its window's teardown.
    QTimer::singleShot(0, &list_, [list = &list_] { list->FollowFile(); });
}

// Returns true only if rows_ was not reloaded, so row indexes checked before the call still fit.
// If the file has changed, AskPutOver decides: yes lets the coming save overwrite it, while no, or
// no handler, reloads the file and gives up the edit.
bool TMemoryList::MayChange(MemoryListChange::Kind kind) {
    if (ReadOnly()) return false;
    if (!file_.ChangedOnDisk()) return true;
    {
        // The question's own event loop reads no file: the change is made on the rows it is for.
        const EditHold hold(*this);
        if (AskPutOver && AskPutOver(kind)) return true;
    }
    Reload();
    return false;
}

// Changing must come before rows_ is touched and Changed after. Save comes last, so when it
// throws, rows_ already holds the change.
void TMemoryList::Apply(const MemoryListChange& change, const std::function<void()>& rowsChange) {
    emit Changing(change);
    rowsChange();
    emit Changed(change);
    Save();
}

void TMemoryList::Save() {
    const std::string bytes = memories::WriteListFile(rows_);
    const core::Result<void> written = file_.Write(QByteArray::fromStdString(bytes));
    Watch();
    if (!written) throw core::Exception(written.Message());
}

std::optional<std::size_t> TMemoryList::StoreTuned() {
    if (ReadOnly()) return std::nullopt;
    const std::optional<std::int32_t> hz = model_.State().FrequencyHz;
    if (!hz) throw core::Exception("There is no frequency to store.");
    if (!MayChange(MemoryListChange::Appended)) return std::nullopt;
    memories::Memory memory;
    memory.location = NextFreeLocation();
    memory.hz = *hz;
    memory.mode = model_.ModeIndex();
    memory.filter = model_.FilterIndex();
    const std::size_t row = rows_.size();
    Apply({MemoryListChange::Appended, row, 1}, [&] { rows_.push_back(std::move(memory)); });
    return row;
}

// The values are checked before MayChange, so nobody is asked about overwriting for an edit that
// would be refused. No text comes back either when the row is stored or when the file was reloaded
// instead.
std::optional<std::string> TMemoryList::Edit(std::size_t row, memories::Memory changed) {
    if (ReadOnly() || row >= rows_.size()) return "The list cannot be changed.";
    if (changed.location < 0) return "A location is a whole number, 0 or more.";
    if (auto refused = memories::RefuseLocation(rows_, changed.location, row)) return refused;
    if (changed.hz < 0) return "A frequency is 0 or more.";
    if (!MayChange(MemoryListChange::Edited)) return std::nullopt;
    Apply({MemoryListChange::Edited, row, 1}, [&] { rows_[row] = std::move(changed); });
    return std::nullopt;
}

std::optional<TMemoryList::RemovedRows> TMemoryList::Delete(std::vector<std::size_t> rows) {
    Load();
    // Sorted, without repeats or rows past the end: 5, 1, 1, 9 in a list of 6 becomes 1, 5. The
    // single pass below and Restore both rely on the ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::lower_bound(rows.begin(), rows.end(), rows_.size()), rows.end());
    if (rows.empty() || !MayChange(MemoryListChange::Removed)) return std::nullopt;
    RemovedRows removed;
    for (const std::size_t row : rows) removed.emplace_back(row, rows_[row]);
    // The change carries the first row and the count, though the rows removed need not be
    // adjacent.
    Apply({MemoryListChange::Removed, rows.front(), rows.size()}, [&] {
        std::vector<memories::Memory> kept;
        kept.reserve(rows_.size() - rows.size());
        auto next = rows.begin();
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            if (next != rows.end() && *next == row) {
                ++next;
                continue;
            }
            kept.push_back(std::move(rows_[row]));
        }
        rows_ = std::move(kept);
    });
    return removed;
}

bool TMemoryList::Restore(const RemovedRows& removed) {
    if (removed.empty() || !MayChange(MemoryListChange::Restored)) return false;
    Apply({MemoryListChange::Restored, removed.front().first, removed.size()}, [&] {
        std::unordered_set<int> taken;
        for (const memories::Memory& memory : rows_) taken.insert(memory.location);
        int next = NextFreeLocation();
        // Going upwards puts each row back at its old index: with B and D removed from A B C D, B
        // goes in at 1 and then D at 3. If the list has shrunk since, the row goes at the end.
        for (const auto& [row, memory] : removed) {
            memories::Memory back = memory;
            // A location reused since the removal is not taken back; the row gets the next one
            // above all seen so far.
            if (!taken.insert(back.location).second) {
                back.location = next;
                taken.insert(next);
            }
            next = std::max(next, back.location + 1);
            const std::size_t at = std::min(row, rows_.size());
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(back));
        }
    });
    return true;
}

bool TMemoryList::Move(std::size_t row, int by) {
    Load();
    // Signed arithmetic, so that row 0 moved by -1 gives -1 and is refused instead of wrapping
    // round.
    const auto to = static_cast<std::ptrdiff_t>(row) + by;
    if (row >= rows_.size() || to < 0 || to >= static_cast<std::ptrdiff_t>(rows_.size()))
        return false;
    if (!MayChange(MemoryListChange::Moved)) return false;
    const auto other = static_cast<std::size_t>(to);
    // The two rows trade places and take their locations with them.
    Apply({MemoryListChange::Moved, std::min(row, other), 2},
          [&] { std::swap(rows_[row], rows_[other]); });
    return true;
}

// Makes locations unique among the incoming rows and the first keptBefore rows of rows_, which
// keep theirs. With 0 and 1 kept, incoming 1, 4, 4 become 5, 4, 6.
void TMemoryList::SettleLocations(std::vector<memories::Memory>& rows, std::size_t keptBefore) {
    std::unordered_set<int> taken;
    int next = 0;
    for (std::size_t i = 0; i < keptBefore; ++i) {
        taken.insert(rows_[i].location);
        next = std::max(next, rows_[i].location + 1);
    }
    // next must pass every incoming location first, or a renumbered row could take one that a
    // later row holds.
    for (const memories::Memory& memory : rows) next = std::max(next, memory.location + 1);
    for (memories::Memory& memory : rows) {
        if (memory.location >= 0 && taken.insert(memory.location).second) continue;
        memory.location = next++;
        taken.insert(memory.location);
    }
}

std::optional<std::vector<std::size_t>> TMemoryList::Merge(std::vector<memories::Memory> rows) {
    if (rows.empty() || !MayChange(MemoryListChange::Appended)) return std::nullopt;
    SettleLocations(rows, rows_.size());
    const std::size_t first = rows_.size();
    std::vector<std::size_t> added(rows.size());
    for (std::size_t i = 0; i < added.size(); ++i) added[i] = first + i;
    Apply({MemoryListChange::Appended, first, rows.size()}, [&] {
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
    });
    return added;
}

std::optional<std::vector<memories::Memory>> TMemoryList::Replace(
    std::vector<memories::Memory> rows) {
    if (!MayChange(MemoryListChange::Replaced)) return std::nullopt;
    // No current row stays, so only repeated or negative locations among the new rows change.
    // Unlike Merge, an empty set is accepted and clears the list.
    SettleLocations(rows, 0);
    std::vector<memories::Memory> replaced;
    Apply({MemoryListChange::Replaced, 0, rows.size()},
          [&] { replaced = std::exchange(rows_, std::move(rows)); });
    return replaced;
}
