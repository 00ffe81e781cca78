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
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Exception.h"
#include "memories-window/DeleteMemoriesCommand.h"
#include "memories-window/ImportMemoriesCommand.h"
#include "memories-window/MemoryTableModel.h"
#include "memories-window/QtDwellTimer.h"
#include "memories/ImportFile.h"
#include "memories/MemoryList.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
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

    void SetText(const QString& text) {
        text_ = text.trimmed();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QString& text = text_;
        if (text.isEmpty()) return true;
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

QPushButton* Button(const QString& caption, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAccessibleName(accessibleName);
    return button;
}

}  // namespace

TMemoriesWindow::TMemoriesWindow(TMemoryList& list, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), list_(list) {
    Dialogs = StandardMemoriesDialogs(this);
    UseDwellTimer(std::make_unique<QtDwellTimer>());
    Build();
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { FileChanged(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { FileChanged(); });
    qApp->installEventFilter(this);
}

TMemoriesWindow::~TMemoriesWindow() {
    qApp->removeEventFilter(this);
    scan_->Stop();
}

void TMemoriesWindow::Build() {
    setWindowTitle(" Memories  Quarnel / Kavro");
    setWindowIcon(ProgramIcon());
    setToolTip(
        "The link to the receiver is output only: a scan cannot stop on a signal by itself. "
        "Press Stop, or use the main window, to stay on a channel.");

    Rows = new MemoryTableModel(list_.Rows(), this);
    Rows->OnRefused = [this](const std::string& reason) { Refuse(reason); };
    Rows->OnEdited = [this] {
        Status->clear();
        Commit();
    };
    auto* filter = new MemoryFilter(this);
    View = filter;
    View->setSourceModel(Rows);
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
    Table->setSortingEnabled(true);
    Table->sortByColumn(-1, Qt::AscendingOrder);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::AnyKeyPressed);
    Table->horizontalHeader()->setStretchLastSection(true);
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
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [handler = handler] { Application().Dispatch(handler); });
    }
    // Undo and redo work anywhere in the window.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this,
            [this] { Application().Dispatch([this] { Undo.undo(); }); });
    auto* redo = new QShortcut(QKeySequence::Redo, this);
    connect(redo, &QShortcut::activated, this,
            [this] { Application().Dispatch([this] { Undo.redo(); }); });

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
    StopButton->setEnabled(false);
    ShowState();
}

void TMemoriesWindow::UseDwellTimer(std::unique_ptr<DwellTimer> timer) {
    if (scan_) scan_->Stop();
    scan_.reset();
    timer_ = std::move(timer);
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
        placeRestored_ = true;
        RestorePlace();
    }
    WatchFile();
    ShowState();
    show();
    raise();
    activateWindow();
}

void TMemoriesWindow::RestorePlace() {
    RunSettingsBlock(settings::kMemories, [this](settings::TRegistry& registry) {
        if (registry.ReadString(settings::kMemoriesTop.name).empty()) return;
        move(settings::Read(registry, settings::kMemoriesLeft),
             settings::Read(registry, settings::kMemoriesTop));
        resize(settings::Read(registry, settings::kMemoriesWidth),
               settings::Read(registry, settings::kMemoriesHeight));
    });
}

void TMemoriesWindow::StorePlace() {
    if (!isVisible()) return;
    RunSettingsBlock(settings::kMemories, [this](settings::TRegistry& registry) {
        settings::Write(registry, settings::kMemoriesTop, y());
        settings::Write(registry, settings::kMemoriesLeft, x());
        settings::Write(registry, settings::kMemoriesWidth, width());
        settings::Write(registry, settings::kMemoriesHeight, height());
    });
}

void TMemoriesWindow::closeEvent(QCloseEvent* event) {
    StopScan();
    Application().Dispatch([this] { StorePlace(); });
    QWidget::closeEvent(event);
}

bool TMemoriesWindow::eventFilter(QObject* watched, QEvent* event) {
    // Any click, key or wheel of the user's on the main window ends a scan.
    if (scan_->Running() && watched->isWidgetType() && parentWidget() &&
        static_cast<QWidget*>(watched)->window() == parentWidget()) {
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
    for (QWidget* widget :
         {static_cast<QWidget*>(StoreButton), static_cast<QWidget*>(DeleteButton),
          static_cast<QWidget*>(MoveUpButton), static_cast<QWidget*>(MoveDownButton),
          static_cast<QWidget*>(ImportButton)})
        widget->setEnabled(!readOnly);
    if (readOnly)
        Status->setText("Read-only: " + QFileInfo(list_.Path()).fileName() +
                        " could not be read whole, and is left as it is.");
}

void TMemoriesWindow::Refuse(const std::string& reason) {
    Status->setText("Not stored: " + QString::fromStdString(reason));
}

void TMemoriesWindow::WatchFile() {
    const QString folder = QFileInfo(list_.Path()).absolutePath();
    if (!watcher_.directories().contains(folder) && QFileInfo::exists(folder))
        watcher_.addPath(folder);
    if (!watcher_.files().contains(list_.Path()) && QFileInfo::exists(list_.Path()))
        watcher_.addPath(list_.Path());
}

void TMemoriesWindow::Commit() {
    if (list_.ChangedOnDisk() &&
        !Dialogs.Ask(QFileInfo(list_.Path()).fileName() +
                     " was changed by another program. Replace it with the list shown?\n"
                     "No reads the file again and drops the change made here.")) {
        list_.Reload();
        Reloaded();
        return;
    }
    list_.Save();
    WatchFile();
}

void TMemoriesWindow::FileChanged() {
    WatchFile();
    if (!list_.ChangedOnDisk()) return;
    // Every change made here is written as it is made: nothing here is left to lose.
    StopScan();
    list_.Reload();
    Reloaded();
}

void TMemoriesWindow::Reloaded() {
    Undo.clear();
    Rows->Reset();
    Status->clear();
    if (const std::optional<std::string> problem = list_.TakeProblem())
        platform::MessageDlg(QString::fromStdString(*problem), platform::TMsgDlgType::mtError,
                             {platform::TMsgDlgBtn::mbOK}, 0);
    ShowState();
}

std::vector<std::size_t> TMemoriesWindow::SelectedRows() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(View->mapToSource(index).row()));
    if (rows.empty() && Table->currentIndex().isValid())
        rows.push_back(static_cast<std::size_t>(View->mapToSource(Table->currentIndex()).row()));
    return rows;
}

void TMemoriesWindow::StoreClick() {
    if (list_.ReadOnly()) return;
    const model::ReceiverModel& model = list_.Model();
    if (!model.State().FrequencyHz) throw core::Exception("There is no frequency to store.");
    memories::Memory memory;
    memory.location = list_.NextFreeLocation();
    memory.hz = *model.State().FrequencyHz;
    memory.mode = model.ModeIndex();
    memory.filter = model.FilterIndex();
    // The main window shows the frequency stored, the receiver's, not a text never sent.
    model.ShowFrequency();
    const int row = Rows->Append(std::move(memory));
    Commit();
    const QModelIndex name = View->mapFromSource(Rows->index(row, MemoryTableModel::Name));
    Table->setFocus();
    Table->setCurrentIndex(name);
    Table->edit(name);
}

void TMemoriesWindow::DeleteClick() {
    if (list_.ReadOnly()) return;
    const std::vector<std::size_t> rows = SelectedRows();
    if (rows.empty()) return;
    StopScan();
    Undo.push(new DeleteMemoriesCommand(list_.Rows(), rows, [this] {
        Rows->Reset();
        Commit();
    }));
}

void TMemoriesWindow::MoveClick(int by) {
    if (list_.ReadOnly()) return;
    const QModelIndex current = Table->currentIndex();
    if (!current.isValid()) return;
    // Rows move in the list's own order, which the view then shows.
    const int column = current.column();
    const std::size_t from = static_cast<std::size_t>(View->mapToSource(current).row());
    Table->sortByColumn(-1, Qt::AscendingOrder);
    View->sort(-1);
    std::vector<memories::Memory>& rows = list_.Rows();
    const auto to = static_cast<std::ptrdiff_t>(from) + by;
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(rows.size())) return;
    StopScan();
    std::swap(rows[from], rows[static_cast<std::size_t>(to)]);
    Rows->Reset();
    Commit();
    Table->setCurrentIndex(View->mapFromSource(Rows->index(static_cast<int>(to), column)));
}

void TMemoriesWindow::RecallViewRow(int row) {
    const QModelIndex index = View->mapToSource(View->index(row, 0));
    if (!index.isValid()) return;
    StopScan();
    Application().Dispatch(
        [this, index] { list_.RecallRow(static_cast<std::size_t>(index.row())); });
}

void TMemoriesWindow::ScanClick() {
    std::vector<std::size_t> rows;
    const std::vector<memories::Memory>& list = list_.Rows();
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
    if (!imported.report.failure && !imported.rows.empty()) {
        ImportChoice choice = ImportChoice::Add;
        if (!list_.Rows().empty())
            choice = Dialogs.AskImport(
                QString("Add the %1 memories read to the list, or replace the list with them?\n"
                        "A replace can be undone with Ctrl+Z.")
                    .arg(imported.rows.size()));
        if (choice == ImportChoice::Cancel) return;
        StopScan();
        Undo.push(new ImportMemoriesCommand(
            list_, list_.AfterImport(imported, choice == ImportChoice::Replace),
            [this] {
                StopScan();
                Rows->Reset();
                Commit();
            },
            [this] {
                Status->setText(
                    "The import cannot be undone: the list has changed since, and undoing it "
                    "would lose that change.");
            }));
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
    if (!path.endsWith(".csv", Qt::CaseInsensitive)) {
        path += ".csv";
        if (QFileInfo::exists(path) &&
            !Dialogs.Ask(QFileInfo(path).fileName() + " already exists. Replace it?"))
            return;
    }
    const std::string bytes = memories::Export(list_.Rows(), chosen->second);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit())
        throw core::Exception("Cannot write " + path.toStdString() + ": " +
                              file.errorString().toStdString());
}
