/*
 * Presents the memory list as a flat Qt table and carries cell edits back to it. The rows are not
 * copied here: reads go straight to list_.Rows(), so the list's Changing and Changed signals have
 * to bracket a change for the views to stay in step. An edit runs from setData through Store,
 * which parses the value into a copy of the memory, and then to list_.Edit; setData emits no
 * dataChanged itself, as that comes from Changed. current_ marks one row to highlight and is
 * dropped when the model resets.
 */
#include "memories-window/MemoryTableModel.h"

#include <QGuiApplication>
#include <QPalette>

#include "memories/MemoryList.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

MemoryTableModel::MemoryTableModel(TMemoryList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    // Passing this as the context ends both connections when the model is destroyed, so the
    // lambdas never run on a dead model. The list is held by reference and must outlive the
    // model's use of it.
    connect(&list_, &TMemoryList::Changing, this,
            [this](const MemoryListChange& change) { Changing(change); });
    connect(&list_, &TMemoryList::Changed, this,
            [this](const MemoryListChange& change) { Changed(change); });
}

int MemoryTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a flat table have no children, hence 0.
    return parent.isValid() ? 0 : static_cast<int>(list_.Rows().size());
}

int MemoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MemoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const memories::Memory& memory = list_.Rows()[static_cast<std::size_t>(index.row())];
    // The captions are built on the first call and reused, since views call data() very often.
    static const QStringList modes = platform::Captions(receiver::kModes);
    static const QStringList filters = platform::Captions(receiver::kFilters);
    // A mode or filter number outside its table shows as an empty cell instead of reading past the
    // end.
    const auto choice = [](const QStringList& captions, int row) {
        return row >= 0 && row < captions.size() ? captions[row] : QString();
    };
    // This comes before the column and role checks so that the highlight covers the whole row, the
    // Skip column included. An empty current_ equals no row.
    if (current_ == static_cast<std::size_t>(index.row())) {
        if (role == Qt::BackgroundRole) return QGuiApplication::palette().highlight();
        if (role == Qt::ForegroundRole) return QGuiApplication::palette().highlightedText();
    }
    // Skip shows only a check box; the empty answer for the display role keeps text from appearing
    // beside it.
    if (index.column() == Skip) {
        if (role == Qt::CheckStateRole) return memory.skip ? Qt::Checked : Qt::Unchecked;
        if (role == kSortRole) return memory.skip;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != kSortRole) return {};
    switch (index.column()) {
        case Location:
            return memory.location;
        case Name:
            return QString::fromStdString(memory.name);
        case Frequency:
            // Sorting uses the number, not the text: as text, "10.1" would come before "7.1". Mode
            // and Filter likewise sort by their position in the table, not by caption.
            if (role == kSortRole) return memory.hz;
            return QString::fromStdString(receiver::FormatFrequencyTextShort(memory.hz));
        case Mode:
            if (role == kSortRole) return memory.mode;
            return choice(modes, memory.mode);
        case Filter:
            if (role == kSortRole) return memory.filter;
            return choice(filters, memory.filter);
        case Comment:
            return QString::fromStdString(memory.comment);
        default:
            return {};
    }
}

QVariant MemoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList headers{"Location", "Name", "Frequency (MHz)", "Mode",
                                     "Filter",   "Skip", "Comment"};
    return section >= 0 && section < headers.size() ? headers[section] : QVariant();
}

Qt::ItemFlags MemoryTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (readOnly_ || !index.isValid()) return flags;
    return flags | (index.column() == Skip ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool MemoryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Read-only is tested here as well as in flags(), because setData can be called without asking
    // for the flags first.
    if (readOnly_ || !index.isValid() || index.row() >= rowCount()) return false;
    const bool check = index.column() == Skip && role == Qt::CheckStateRole;
    if (!check && role != Qt::EditRole) return false;
    const auto row = static_cast<std::size_t>(index.row());
    // This is a copy, so a refused value leaves the list's own row untouched.
    memories::Memory memory = list_.Rows()[row];
    std::optional<std::string> refused = Store(memory, index.column(), value);
    // A file that cannot be written is shown as a handler's failure is: the edit stands.
    const bool written = platform::Application().TryDispatch([&] {
        // Edit runs only if Store accepted the value, and may still refuse it for a reason of its
        // own; both refusals end in the same report below.
        if (!refused) refused = list_.Edit(row, std::move(memory));
    });
    if (refused) {
        if (OnRefused) OnRefused(*refused);
        return false;
    }
    if (written && OnEdited) OnEdited();
    return true;
}

// Parses value into one field of memory and returns nothing on success, or the reason for the
// refusal as text for the user.
std::optional<std::string> MemoryTableModel::Store(memories::Memory& memory, int column,
                                                   const QVariant& value) {
    const std::string text = value.toString().trimmed().toStdString();
    const auto pick = [&text](const auto& table, const char* what,
                              int& into) -> std::optional<std::string> {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].caption == text || table[i].text == text) {
                into = static_cast<int>(i);
                return std::nullopt;
            }
        return std::string("The panel has no ") + what + " \"" + text + "\".";
    };
    switch (column) {
        case Location: {
            bool number = false;
            const int location = value.toString().trimmed().toInt(&number);
            // toInt clears number for empty text, for "1.5" and for values too large for an int,
            // so those are refused along with negatives.
            if (!number || location < 0) return "A location is a whole number, 0 or more.";
            memory.location = location;
            return std::nullopt;
        }
        case Name:
            // Names and comments keep their outer spaces; the trimmed text serves the other
            // columns.
            memory.name = value.toString().toStdString();
            return std::nullopt;
        case Frequency:
            if (auto refused = memories::RefuseFrequencyText(text)) return refused;
            memory.hz = receiver::ConvertFrequency(text).hz;
            return std::nullopt;
        case Mode:
            return pick(receiver::kModes, "mode", memory.mode);
        case Filter:
            return pick(receiver::kFilters, "filter", memory.filter);
        case Skip:
            // The check box hands in a Qt::CheckState, so the value is compared with Checked and
            // not read as a bool.
            memory.skip = value.toInt() == Qt::Checked;
            return std::nullopt;
        case Comment:
            memory.comment = value.toString().toStdString();
            return std::nullopt;
        default:
            return "No such column.";
    }
}

// Must run before the list changes, as Qt requires of the begin calls, and each begin needs its
// matching end in Changed. The two switches therefore have to sort the kinds alike.
void MemoryTableModel::Changing(const MemoryListChange& change) {
    switch (change.kind) {
        case MemoryListChange::Edited:
            break;
        case MemoryListChange::Appended:
            // Qt takes the last row inclusively: first 10 and count 3 announce rows 10 to 12.
            beginInsertRows({}, static_cast<int>(change.first),
                            static_cast<int>(change.first + change.count) - 1);
            break;
        default:
            beginResetModel();
            break;
    }
}

void MemoryTableModel::Changed(const MemoryListChange& change) {
    switch (change.kind) {
        case MemoryListChange::Edited:
            emit dataChanged(index(static_cast<int>(change.first), 0),
                             index(static_cast<int>(change.first), ColumnCount - 1));
            break;
        case MemoryListChange::Appended:
            endInsertRows();
            break;
        default:
            // The rows a scan stood on are gone.
            current_.reset();
            endResetModel();
            break;
    }
}

void MemoryTableModel::SetCurrent(std::optional<std::size_t> row) {
    // current_ is replaced before the signals go out, so views that ask data() again already get
    // the new highlight. Both the old and the new row are repainted, and a row past the end of the
    // list is passed over.
    const std::optional<std::size_t> before = std::exchange(current_, row);
    for (const std::optional<std::size_t>& changed : {before, row})
        if (changed && *changed < list_.Rows().size())
            emit dataChanged(index(static_cast<int>(*changed), 0),
                             index(static_cast<int>(*changed), ColumnCount - 1));
}
