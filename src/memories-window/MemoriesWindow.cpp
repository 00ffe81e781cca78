/*
 * Shows the memories in a table that can be filtered and sorted, and turns clicks, keys and edits
 * into calls on the list it is given. The table shows View, a proxy over Rows, so a row number
 * from the screen is mapped to a list index before it goes to the list. The list answers through
 * its Changed signal, which stops a scan when rows may have moved and drops the undo steps after a
 * reload. Deletes and imports push commands on Undo. A scan recalls memories on a timer until
 * something stops it.
 */
#include "memories-window/MemoriesWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "core/Exception.h"
#include "memories-window/DeleteMemoriesCommand.h"
#include "memories-window/ImportMemoriesCommand.h"
#include "memories-window/MemoryTableModel.h"
#include "memories-window/QtDwellTimer.h"
#include "memories/ImportFile.h"
#include "memories/MemoryList.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Placement.h"
#include "resources/ProgramIcon.h"
#include "settings/SettingsBlock.h"

using platform::Application;

namespace {

constexpr int kDefaultDwellSeconds = 3;
constexpr int kMaxDwellSeconds = 60;

// Filters by name, comment or frequency.
class MemoryFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // invalidateFilter makes the proxy ask filterAcceptsRow about the rows again. Blanks at either
    // end are dropped, so a text of nothing but blanks shows the whole list.
    void SetText(const QString& text) {
        text_ = text.trimmed();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QString& text = text_;
        if (text.isEmpty()) return true;
        // Looks in the text the table displays, and one matching cell is enough: "ham" finds a
        // memory named "Ham net" and one with "hamlet" in its comment.
        for (const int column :
             {MemoryTableModel::Name, MemoryTableModel::Frequency, MemoryTableModel::Comment}) {
            const QString cell = sourceModel()->index(row, column, parent).data().toString();
            if (cell.contains(text, Qt::CaseInsensitive)) return true;
        }
        return false;
    }

private:
    QString text_;
};

// Asked for afresh at each use, since screens can be plugged in, removed or rearranged while the
// program runs.
QList<platform::ScreenArea> Screens() {
    QList<platform::ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    return screens;
}

// Ends its hold on the list's reloads with the editor it belongs to.
class EditorHold : public QObject {
public:
    EditorHold(QWidget* editor, std::unique_ptr<TMemoryList::EditHold> hold)
        : QObject(editor), hold_(std::move(hold)) {}

private:
    std::unique_ptr<TMemoryList::EditHold> hold_;
};

QPushButton* Button(const QString& caption, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAccessibleName(accessibleName);
    return button;
}

}  // namespace

// The cells' editors: each holds the list's reloads while it is open, so another program's change
// waits for the edit and its question instead of dropping it.
class MemoryDelegate : public QStyledItemDelegate {
public:
    MemoryDelegate(TMemoryList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Without an editor there would be nothing to end the hold, so none is taken.
        if (editor) {
            // Not stored anywhere: as the editor's child it is deleted with it, whether the edit
            // was stored or dropped, and the hold ends there.
            new EditorHold(editor, list_.HoldReloads());
            open_ = editor;
        }
        return editor;
    }

    // Stores the value of the editor that is open, and closes it.
    void CommitOpen() {
        QWidget* editor = open_;
        // Qt hides an editor it closes and deletes it a little later, so the pointer may still be
        // set for an edit that is already over. The visibility test keeps that value from being
        // stored twice.
        if (!editor || !editor->isVisible()) return;
        // The value is stored first, while the editor still holds it; closing first would drop
        // what was typed.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

private:
    TMemoryList& list_;
    // Turns null by itself when Qt deletes the editor. Mutable because Qt declares createEditor
    // const.
    mutable QPointer<QWidget> open_;
};

TMemoriesWindow::TMemoriesWindow(TMemoryList& list, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), list_(list) {
    Dialogs = StandardMemoriesDialogs(this);
    // The scan has to exist before the signal is connected and the event filter goes in, as the
    // code behind both uses scan_ without testing it.
    UseDwellTimer(std::make_unique<QtDwellTimer>());
    Build();
    connect(&list_, &TMemoryList::Changed, this,
            [this](const MemoryListChange& change) { ListChanged(change); });
    list_.AskPutOver = [this](MemoryListChange::Kind change) { return PutOver(change); };
    // Installed on the application, so it sees events for the main window's controls as well;
    // eventFilter picks those out.
    qApp->installEventFilter(this);
}

TMemoriesWindow::~TMemoriesWindow() {
    qApp->removeEventFilter(this);
    // The scan's OnChange touches Rows and two of the buttons, so it is stopped while these are
    // still there.
    scan_->Stop();
    // A value being typed is stored now, while everything its storing touches is here (the
    // widgets' own teardown would move the focus off it later). Nobody is asked, the program may
    // be ending: a file another program changed meanwhile is kept as it is.
    list_.AskPutOver = nullptr;
    delegate_->CommitOpen();
    // Comes after the commit, so ListChanged still hears of that last store. Left to Qt, the
    // connection would last until the base destructor, and a signal before then would reach a
    // window half taken down.
    disconnect(&list_, nullptr, this, nullptr);
}

void TMemoriesWindow::Build() {
    setWindowTitle(" Memories  Quarnel / Kavro");
    setWindowIcon(ProgramIcon());
    setToolTip(
        "The link to the receiver is output only: a scan cannot stop on a signal by itself. "
        "Press Stop, or use the main window, to stay on a channel.");

    Rows = new MemoryTableModel(list_, this);
    // A refused edit leaves its reason in Status, and the next edit that is accepted clears it.
    Rows->OnRefused = [this](const std::string& reason) { Refuse(reason); };
    Rows->OnEdited = [this] { Status->clear(); };
    auto* filter = new MemoryFilter(this);
    View = filter;
    View->setSourceModel(Rows);
    // Sorts by a role of its own instead of the text shown: as plain text, 1000 comes before 145.
    View->setSortRole(MemoryTableModel::kSortRole);

    auto* filterLabel = new QLabel("Fi&lter:", this);
    FilterBox = new QLineEdit(this);
    FilterBox->setAccessibleName("Filter by name, comment or frequency");
    FilterBox->setClearButtonEnabled(true);
    // The box's own clear button comes without a name for a screen reader.
    for (auto* button : FilterBox->findChildren<QAbstractButton*>())
        button->setAccessibleName("Clear the filter");
    filterLabel->setBuddy(FilterBox);
    connect(FilterBox, &QLineEdit::textChanged, this,
            [filter](const QString& text) { filter->SetText(text); });

    Table = new QTableView(this);
    Table->setAccessibleName("Memories");
    Table->setModel(View);
    delegate_ = new MemoryDelegate(list_, Table);
    Table->setItemDelegate(delegate_);
    Table->setSortingEnabled(true);
    // Column -1 means no sorting. Turning sorting on has just sorted by the header's current
    // column, and this brings back the list's own order.
    Table->sortByColumn(-1, Qt::AscendingOrder);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double click is left out of the edit triggers, so it stays free for the activated signal
    // below, which recalls the row.
    Table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::AnyKeyPressed);
    // Every heading whole: a column is at least as wide as its heading needs.
    QHeaderView* header = Table->horizontalHeader();
    header->setStretchLastSection(true);
    for (int column = 0; column < MemoryTableModel::ColumnCount; ++column)
        header->resizeSection(
            column, std::max(header->defaultSectionSize(), header->sectionSizeHint(column)));
    Table->verticalHeader()->hide();
    connect(Table, &QTableView::activated, this,
            [this](const QModelIndex& index) { RecallViewRow(index.row()); });

    Status = new QLabel(this);
    Status->setAccessibleName("Status");
    Status->setWordWrap(true);

    StoreButton = Button("&Store", "Store the panel's frequency", this);
    DeleteButton = Button("&Delete", "Delete the selected memories", this);
    MoveUpButton = Button("Move &up", "Move the memory up", this);
    MoveDownButton = Button("Move do&wn", "Move the memory down", this);
    ScanButton = Button("S&can", "Scan the memories", this);
    StopButton = Button("S&top", "Stop the scan", this);
    ImportButton = Button("&Import...", "Import memories", this);
    ExportButton = Button("&Export...", "Export memories", this);
    auto* dwellLabel = new QLabel("D&well (s):", this);
    DwellBox = new QSpinBox(this);
    DwellBox->setRange(1, kMaxDwellSeconds);
    DwellBox->setValue(kDefaultDwellSeconds);
    DwellBox->setAccessibleName("Seconds on each memory of a scan");
    dwellLabel->setBuddy(DwellBox);

    // Wraps a handler so that it runs inside Dispatch. An exception from it, such as the one
    // ExportClick throws when a write fails, then comes to Dispatch first instead of going
    // straight into Qt's event code.
    const auto dispatch = [](auto handler) {
        return [handler] { Application().Dispatch(handler); };
    };
    connect(StoreButton, &QPushButton::clicked, this, dispatch([this] { StoreClick(); }));
    connect(DeleteButton, &QPushButton::clicked, this, dispatch([this] { DeleteClick(); }));
    connect(MoveUpButton, &QPushButton::clicked, this, dispatch([this] { MoveClick(-1); }));
    connect(MoveDownButton, &QPushButton::clicked, this, dispatch([this] { MoveClick(1); }));
    connect(ScanButton, &QPushButton::clicked, this, dispatch([this] { ScanClick(); }));
    connect(StopButton, &QPushButton::clicked, this, [this] { StopScan(); });
    connect(ImportButton, &QPushButton::clicked, this, dispatch([this] { ImportClick(); }));
    connect(ExportButton, &QPushButton::clicked, this, dispatch([this] { ExportClick(); }));
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence::Delete, [this] { DeleteClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveClick(-1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveClick(1); }},
    };
    for (const auto& [key, handler] : keys) {
        auto* shortcut = new QShortcut(key, Table);
        // Works while the table itself has the focus. In a cell's editor or the filter box, Delete
        // must go on deleting characters, not memories.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [handler = handler] { Application().Dispatch(handler); });
    }
    // Undo and redo work anywhere in the window.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this,
            [this] { Application().Dispatch([this] { StepUndo(true); }); });
    auto* redo = new QShortcut(QKeySequence::Redo, this);
    connect(redo, &QShortcut::activated, this,
            [this] { Application().Dispatch([this] { StepUndo(false); }); });

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(FilterBox);
    auto* buttons = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             StoreButton, DeleteButton, MoveUpButton, MoveDownButton, ScanButton, StopButton,
             dwellLabel, DwellBox, ImportButton, ExportButton})
        buttons->addWidget(widget);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(Table);
    layout->addLayout(buttons);
    layout->addWidget(Status);
    // No scan runs yet; from the first change on, OnChange keeps Scan and Stop opposite to each
    // other.
    StopButton->setEnabled(false);
    ShowState();
}

void TMemoriesWindow::UseDwellTimer(std::unique_ptr<DwellTimer> timer) {
    if (scan_) scan_->Stop();
    // The scan was built on a reference to the timer, so it goes first; replacing timer_ before it
    // would leave the scan with a timer already deleted.
    scan_.reset();
    timer_ = std::move(timer);
    // The rows a scan recalls are list indexes, not places in the view, so sorting or filtering
    // while it runs does not change which memories it tunes to.
    scan_ = std::make_unique<MemoryScan>(
        *timer_,
        [this](std::size_t row) {
            return Application().TryDispatch([this, row] { list_.RecallRow(row); });
        },
        [] { return platform::ModalBoxOpen(); });
    scan_->OnChange = [this] {
        Rows->SetCurrent(scan_->Current());
        StopButton->setEnabled(scan_->Running());
        ScanButton->setEnabled(!scan_->Running());
    };
}

void TMemoriesWindow::Open() {
    if (const std::optional<std::string> problem = list_.TakeProblem())
        platform::MessageDlg(QString::fromStdString(*problem), platform::TMsgDlgType::mtError,
                             {platform::TMsgDlgBtn::mbOK}, 0);
    if (!placeRestored_) {
        // Just the first opening uses the stored place; later ones leave the window where the user
        // had it. The flag is set before the call, so a restore that throws is not tried again.
        placeRestored_ = true;
        RestorePlace();
    }
    ShowState();
    show();
    raise();
    activateWindow();
}

void TMemoriesWindow::RestorePlace() {
    RunSettingsBlock(settings::kMemories, [this](settings::TRegistry& registry) {
        // An empty top counts as no stored place: the window system chooses one, and no later
        // check of the frame is asked for.
        if (registry.ReadString(settings::kMemoriesTop.name).empty()) return;
        const QPoint corner =
            platform::ReachablePosition({settings::Read(registry, settings::kMemoriesLeft),
                                         settings::Read(registry, settings::kMemoriesTop)});
        // Stored numbers can be out of range. A width of -5 is first raised to 1 by the clamp and
        // then to the layout's minimum by expandedTo, and a huge one is cut to the largest size Qt
        // allows.
        const QSize size =
            QSize(
                std::clamp(settings::Read(registry, settings::kMemoriesWidth), 1, QWIDGETSIZE_MAX),
                std::clamp(settings::Read(registry, settings::kMemoriesHeight), 1, QWIDGETSIZE_MAX))
                .expandedTo(minimumSizeHint());
        const QList<platform::ScreenArea> screens = Screens();
        // The frame's own size is known only once the manager has framed it: checked again then.
        const QRect place = screens.isEmpty()
                                ? QRect(corner, size)
                                : platform::RescueFrame(QRect(corner, size), 1, screens);
        // Remembered for CheckFramedPlace: a window that had to be moved here is later fitted
        // whole on its screen, frame included.
        broughtOnScreen_ = place.topLeft() != corner;
        move(place.topLeft());
        resize(place.size());
        placeCheckPending_ = true;
    });
}

bool TMemoriesWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The frame's margins become known some time after the window is shown, and a move or resize
    // is a chance to look. The check is repeated until CheckFramedPlace has seen a frame and
    // clears the flag.
    if (placeCheckPending_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        CheckFramedPlace();
    return handled;
}

void TMemoriesWindow::CheckFramedPlace() {
    if (!isVisible() || !windowHandle()) return;
    const QRect client = geometry();
    const QRect frame = client.marginsAdded(windowHandle()->frameMargins());
    if (frame == client) return;  // no frame yet
    // Cleared before the resize and move below, because these send the same events again and would
    // start the check anew from inside itself.
    placeCheckPending_ = false;
    const QList<platform::ScreenArea> screens = Screens();
    if (screens.isEmpty()) return;
    // The second argument is the height of the frame above the client area, the title bar: a
    // client top of 130 under a frame top of 100 gives 30.
    QRect rescued = platform::RescueFrame(frame, client.top() - frame.top(), screens);
    // Brought back from off every screen: whole on it, as the frame really is.
    if (broughtOnScreen_)
        rescued.moveTopLeft(
            platform::FitInto(rescued, platform::NearestScreen(rescued, screens).available));
    if (rescued == frame) return;
    // resize takes the client's size while rescued is the frame's, so the client shrinks by what
    // the frame lost. A client 600 wide in a frame of 610 that is cut to 500 becomes 600 - 110 =
    // 490. move takes the frame's corner and needs no such step.
    resize(client.size() - (frame.size() - rescued.size()));
    move(rescued.topLeft());
}

void TMemoriesWindow::StorePlace() {
    if (!isVisible()) return;
    RunSettingsBlock(settings::kMemories, [this](settings::TRegistry& registry) {
        // y() and x() give the frame's corner, while width() and height() leave the frame out.
        // move and resize in RestorePlace take them the same way, so the window does not creep by
        // the frame's thickness from one run to the next.
        settings::Write(registry, settings::kMemoriesTop, y());
        settings::Write(registry, settings::kMemoriesLeft, x());
        settings::Write(registry, settings::kMemoriesWidth, width());
        settings::Write(registry, settings::kMemoriesHeight, height());
    });
}

void TMemoriesWindow::closeEvent(QCloseEvent* event) {
    StopScan();
    // Done before the base class handles the close, while the window is still visible; StorePlace
    // does nothing for a hidden one.
    Application().Dispatch([this] { StorePlace(); });
    QWidget::closeEvent(event);
}

bool TMemoriesWindow::eventFilter(QObject* watched, QEvent* event) {
    // Any click, key or wheel of the user's on the main window ends a scan.
    if (scan_->Running() && watched->isWidgetType() && parentWidget() &&
        static_cast<QWidget*>(watched)->window() == parentWidget()) {
        // The event is watched, not taken: it goes on to the base class afterwards, so the click
        // that ends a scan also does its usual work. Events in this window or in a dialog do not
        // get here, since their window() is not the main window.
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                StopScan();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMemoriesWindow::StopScan() {
    scan_->Stop();
}

void TMemoriesWindow::ShowState() {
    const bool readOnly = list_.ReadOnly();
    Rows->SetReadOnly(readOnly);
    // Scan and Export are not in this list because neither changes the memories, so they stay
    // usable on a read-only list.
    for (QWidget* widget :
         {static_cast<QWidget*>(StoreButton), static_cast<QWidget*>(DeleteButton),
          static_cast<QWidget*>(MoveUpButton), static_cast<QWidget*>(MoveDownButton),
          static_cast<QWidget*>(ImportButton)})
        widget->setEnabled(!readOnly);
    // Writes the text but does not clear it when the list can be written; ListChanged clears
    // Status before it calls here.
    if (readOnly)
        Status->setText("Read-only: " + QFileInfo(list_.Path()).fileName() +
                        " could not be read whole, and is left as it is.");
}

void TMemoriesWindow::Refuse(const std::string& reason) {
    Status->setText("Not stored: " + QString::fromStdString(reason));
}

void TMemoriesWindow::ListChanged(const MemoryListChange& change) {
    // A store, an edit and a merge leave every row where it was; anything else moves them.
    if (change.kind != MemoryListChange::Edited && change.kind != MemoryListChange::Appended)
        StopScan();
    // After a reload the rows come from the file again, and the indexes and rows kept by the undo
    // commands no longer belong to them.
    if (change.kind != MemoryListChange::Reloaded) return;
    // A reload can come in the middle of an undo or redo, when the list finds the file changed.
    // Clearing the stack then would delete the command that is still running, so StepUndo does it
    // afterwards.
    if (stepping_)
        clearAfterStep_ = true;
    else
        Undo.clear();
    Status->clear();
    if (const std::optional<std::string> problem = list_.TakeProblem())
        platform::MessageDlg(QString::fromStdString(*problem), platform::TMsgDlgType::mtError,
                             {platform::TMsgDlgBtn::mbOK}, 0);
    ShowState();
}

void TMemoriesWindow::StepUndo(bool back) {
    {
        // The rollback resets stepping_ even when the step throws. The inner braces end it before
        // the stack is cleared.
        const QScopedValueRollback<bool> stepping(stepping_, true);
        if (back)
            Undo.undo();
        else
            Undo.redo();
    }
    if (std::exchange(clearAfterStep_, false)) Undo.clear();
}

bool TMemoriesWindow::PutOver(MemoryListChange::Kind change) {
    const QString file = QFileInfo(list_.Path()).fileName();
    // The edit has a question of its own because the user loses a value just typed if the other
    // version is kept.
    if (change == MemoryListChange::Edited)
        return Dialogs.PutOver(file +
                               " was changed by another program while this value was edited.\n"
                               "Keep the other version (the edit is dropped), or put the list "
                               "shown, with the edit, over it?");
    return Dialogs.PutOver(file +
                           " was changed by another program.\n"
                           "Keep the other version (this change is dropped), or put the list "
                           "shown, with the change, over it?");
}

// Gives list indexes, not places in the view, in the order the selection reports them, which need
// not be ascending.
std::vector<std::size_t> TMemoriesWindow::SelectedRows() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(View->mapToSource(index).row()));
    // With no row selected, the row of the current cell counts, so Delete also works there. The
    // result is empty when there is no current cell either.
    if (rows.empty() && Table->currentIndex().isValid())
        rows.push_back(static_cast<std::size_t>(View->mapToSource(Table->currentIndex()).row()));
    return rows;
}

void TMemoriesWindow::StoreClick() {
    const std::optional<std::size_t> row = list_.StoreTuned();
    // No index means the list did not take the store, so there is no row to name.
    if (!row) return;
    // The main window shows the frequency stored, the receiver's, not a text never sent.
    list_.Model().ShowFrequency();
    // The store gives a list index, and a sorted view may show that row elsewhere, so the index is
    // mapped before the name is opened for typing.
    const QModelIndex name =
        View->mapFromSource(Rows->index(static_cast<int>(*row), MemoryTableModel::Name));
    Table->setFocus();
    Table->setCurrentIndex(name);
    Table->edit(name);
}

void TMemoriesWindow::DeleteClick() {
    // The button is disabled for a read-only list, but the Delete key's shortcut is not, so the
    // test is needed here too.
    if (list_.ReadOnly()) return;
    const std::vector<std::size_t> rows = SelectedRows();
    if (rows.empty()) return;
    // The scan holds list indexes, and a delete shifts those behind it: with row 2 gone, the old
    // row 5 is row 4.
    StopScan();
    // A delete the list refuses gives no rows and leaves nothing to undo. Otherwise the stack owns
    // the command, and the redo that push calls is the one the command lets pass.
    if (std::optional<TMemoryList::RemovedRows> removed = list_.Delete(rows))
        Undo.push(new DeleteMemoriesCommand(list_, std::move(*removed)));
}

// Moves the current row by one place up (-1) or down (1) in the list. With a filter on, the
// neighbour it passes may be a hidden row, and the table then looks unchanged.
void TMemoriesWindow::MoveClick(int by) {
    if (list_.ReadOnly()) return;
    const QModelIndex current = Table->currentIndex();
    if (!current.isValid()) return;
    // Rows move in the list's own order, which the view then shows.
    const int column = current.column();
    // Taken before the sort is dropped: that puts the rows in other places in the view, and the
    // current index read above no longer fits.
    const std::size_t from = static_cast<std::size_t>(View->mapToSource(current).row());
    Table->sortByColumn(-1, Qt::AscendingOrder);
    View->sort(-1);
    // Worked out in signed numbers: the first row moved up gives -1, which the test below turns
    // away, where an unsigned index would wrap to a huge one.
    const auto to = static_cast<std::ptrdiff_t>(from) + by;
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(list_.Rows().size())) return;
    StopScan();
    if (!list_.Move(from, by)) return;
    // Follows the row to its new place in the same column, so pressing the key again moves the
    // same memory further.
    Table->setCurrentIndex(View->mapFromSource(Rows->index(static_cast<int>(to), column)));
}

void TMemoriesWindow::RecallViewRow(int row) {
    const QModelIndex index = View->mapToSource(View->index(row, 0));
    // A row the view does not have gives an invalid index, and mapToSource passes it on as
    // invalid.
    if (!index.isValid()) return;
    // Stopped before the recall, or the scan's next step would tune away from the memory the user
    // has just picked.
    StopScan();
    Application().Dispatch(
        [this, index] { list_.RecallRow(static_cast<std::size_t>(index.row())); });
}

void TMemoriesWindow::ScanClick() {
    std::vector<std::size_t> rows;
    const std::vector<memories::Memory>& list = list_.Rows();
    // Walks the view, not the list, so the scan follows what the table shows: filtered rows are
    // left out and the sort sets the order. A view of list rows 4, 0 and 2 with row 0 marked to
    // skip gives 4, 2.
    for (int row = 0; row < View->rowCount(); ++row) {
        const auto source = static_cast<std::size_t>(View->mapToSource(View->index(row, 0)).row());
        if (!list[source].skip) rows.push_back(source);
    }
    scan_->Start(std::move(rows), DwellBox->value());
}

void TMemoriesWindow::ImportClick() {
    if (list_.ReadOnly()) return;
    const QString path = Dialogs.ImportFile();
    if (path.isEmpty()) return;
    const core::Result<QByteArray> bytes = memories::ReadImportFile(path);
    if (!bytes) {
        platform::MessageDlg("The file could not be imported: " +
                                 QString::fromStdString(bytes.Message()) + ".\nNothing was added.",
                             platform::TMsgDlgType::mtError, {platform::TMsgDlgBtn::mbOK}, 0);
        return;
    }
    memories::ImportResult imported = memories::Import(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    // A file that failed or held no memories goes straight to the report at the end, and the list
    // is not touched.
    if (!imported.report.failure && !imported.rows.empty()) {
        ImportChoice choice = ImportChoice::Add;
        // An empty list has nothing to replace, so the rows are added without a question.
        if (!list_.Rows().empty())
            choice = Dialogs.AskImport(
                QString("Add the %1 memories read to the list, or replace the list with them?\n"
                        "A replace can be undone with Ctrl+Z.")
                    .arg(imported.rows.size()));
        if (choice == ImportChoice::Cancel) return;
        // Needed for an add as well, since ListChanged lets a scan run on when rows are just
        // appended.
        StopScan();
        // The command keeps this and calls it from a later undo or redo, so it captures the window
        // and none of this method's locals.
        const auto refused = [this] {
            Status->setText(
                "The import cannot be undone: the list has changed since, and undoing it "
                "would lose that change.");
        };
        // The rows are placed among the list's (or alone, for a replace) before the list takes
        // them, so the report says which moved.
        if (choice == ImportChoice::Replace) {
            memories::PlaceImported({}, imported);
            // The rows are moved out of the result, but its report stays whole for the box below.
            if (auto replaced = list_.Replace(std::move(imported.rows)))
                Undo.push(new ImportMemoriesCommand(list_, std::move(*replaced), refused));
        } else {
            memories::PlaceImported(list_.Rows(), imported);
            if (auto added = list_.Merge(std::move(imported.rows)))
                Undo.push(new ImportMemoriesCommand(list_, std::move(*added), refused));
        }
    }
    platform::DetailedMessageDlg(QString::fromStdString(imported.report.Summary()),
                                 QString::fromStdString(imported.report.Details()),
                                 imported.report.failure ? platform::TMsgDlgType::mtError
                                                         : platform::TMsgDlgType::mtInformation);
}

void TMemoriesWindow::ExportClick() {
    const auto chosen = Dialogs.ExportFile();
    if (!chosen) return;
    // Both formats are read from .csv files; a name given without it gets it, and a file of that
    // name is not replaced unasked (the dialog asked about the name as typed).
    QString path = chosen->first;
    // "radio" becomes "radio.csv", while "radio.CSV" stays as typed because the case of the ending
    // does not count.
    if (!path.endsWith(".csv", Qt::CaseInsensitive)) {
        path += ".csv";
        if (QFileInfo::exists(path) &&
            !Dialogs.Ask(QFileInfo(path).fileName() + " already exists. Replace it?"))
            return;
    }
    // The whole list goes out in its own order, whatever the filter and the sort show at the
    // moment.
    const std::string bytes = memories::Export(list_.Rows(), chosen->second);
    // QSaveFile writes to a temporary file that commit puts in place, so a failed export leaves an
    // existing file as it was. A short write counts as a failure, just like an open or a commit
    // that fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit())
        throw core::Exception("Cannot write " + path.toStdString() + ": " +
                              file.errorString().toStdString());
}
