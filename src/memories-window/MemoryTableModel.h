#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "memories/Memory.h"

class TMemoryList;
struct MemoryListChange;

// The memories as a table: one row per memory, in the list's order, following the list's
// changes. Cells edit in place by asking the list; a value the panel cannot send is refused with
// its reason (OnRefused), and nothing is stored.
class MemoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Location, Name, Frequency, Mode, Filter, Skip, Comment, ColumnCount };
    // The value a column sorts by: numbers as numbers.
    static constexpr int kSortRole = Qt::UserRole;

    MemoryTableModel(TMemoryList& list, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The row a scan stands on, shown highlighted; none when no scan runs.
    void SetCurrent(std::optional<std::size_t> row);
    std::optional<std::size_t> Current() const { return current_; }

    // A value was refused: why.
    std::function<void(const std::string& reason)> OnRefused;
    // A value was stored.
    std::function<void()> OnEdited;

private:
    void Changing(const MemoryListChange& change);
    void Changed(const MemoryListChange& change);
    // The row with the column's value put in: why not, when the value cannot be.
    std::optional<std::string> Store(memories::Memory& memory, int column, const QVariant& value);

    TMemoryList& list_;
    bool readOnly_ = false;
    std::optional<std::size_t> current_;
};
