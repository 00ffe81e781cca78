#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "memories/Memory.h"

// The memories as a table: one row per memory, in the list's order. Cells edit in place; a value
// the panel cannot send is refused with its reason (OnRefused), and nothing is stored.
class MemoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Location, Name, Frequency, Mode, Filter, Skip, Comment, ColumnCount };
    // The value a column sorts by: numbers as numbers.
    static constexpr int kSortRole = Qt::UserRole;

    MemoryTableModel(std::vector<memories::Memory>& rows, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The list changed underneath (a reload, a store, a delete, a move): shows it again.
    void Reset();
    // Adds the memory as the last row; its row.
    int Append(memories::Memory memory);
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The row a scan stands on, shown highlighted; none when no scan runs.
    void SetCurrent(std::optional<std::size_t> row);
    std::optional<std::size_t> Current() const { return current_; }

    // A value was refused: why.
    std::function<void(const std::string& reason)> OnRefused;
    // A value was stored.
    std::function<void()> OnEdited;

private:
    std::optional<std::string> Store(memories::Memory& memory, int column, const QVariant& value);

    std::vector<memories::Memory>& rows_;
    bool readOnly_ = false;
    std::optional<std::size_t> current_;
};
