/*
 * Shows the schedule as a sortable, filtered table, tunes to a row or stores it as a memory, and
 * replaces the schedule from a file or a download. Data runs from list_ into Rows, through View,
 * to Table; Table's row numbers are View's and must be mapped back before Rows is asked. The
 * window refreshes when the list changes, when the tuning changes and at the start of each minute.
 * Open restores the place and starts the minute timer; closeEvent stops it and stores the place.
 */
#include "schedule-window/ScheduleWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "model/ReceiverModel.h"
#include "platform/Application.h"
#include "receiver/Commands.h"
#include "resources/ProgramIcon.h"
#include "schedule-window/BroadcastActions.h"
#include "schedule-window/ScheduleFilter.h"
#include "schedule-window/ScheduleTableModel.h"
#include "schedule-window/ScheduleUpdate.h"
#include "schedule/Bands.h"
#include "schedule/Codes.h"
#include "schedule/OnNow.h"
#include "schedule/ScheduleList.h"
#include "settings/SettingsBlock.h"

using platform::Application;

namespace {

constexpr int kMsPerMinute = 60'000;
// The problems a report shows; the rest are counted.
constexpr std::size_t kReportedProblems = 10;

QPushButton* Button(const QString& caption, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAccessibleName(accessibleName);
    return button;
}

QLineEdit* TextBox(const QString& accessibleName, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setAccessibleName(accessibleName);
    // Goes before the search below, since the clear button is a child of the box only once it is
    // enabled.
    box->setClearButtonEnabled(true);
    // The box's own clear button comes without a name for a screen reader.
    for (auto* button : box->findChildren<QAbstractButton*>())
        button->setAccessibleName("Clear " + accessibleName.toLower());
    return box;
}

// The report of a reading, its unreadable rows up to a limit.
QString ReportText(const schedule::Schedule& s) {
    // A copy, so that cutting the list leaves the schedule's own report whole. With 25 problems
    // `more` is 15, ten stay in the list and the text ends in "... and 15 more"; with ten or fewer
    // no such line is added.
    schedule::ReadReport report = s.report;
    const std::size_t more =
        report.problems.size() > kReportedProblems ? report.problems.size() - kReportedProblems : 0;
    report.problems.resize(std::min(report.problems.size(), kReportedProblems));
    QString text = QString::fromStdString(report.Text(s.broadcasts.size()));
    // The counts are of the whole file; the list below them stops at the limit.
    if (more > 0) text += QStringLiteral("\n... and %1 more").arg(more);
    return text;
}

}  // namespace

TScheduleWindow::TScheduleWindow(TScheduleList& list, model::ReceiverModel& model,
                                 TMemoryList& memories, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), list_(list), model_(model), memories_(memories) {
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, "Open a schedule", QString(),
                                            "EiBi schedules (*.csv);;All files (*)");
    };
    // Comes before the observers are registered below, as they write to the widgets made here.
    Build();
    Announce = [this](const QString& line) {
        OnNowLabel->setAccessibleName(line);
        QAccessibleEvent event(OnNowLabel, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    };
    update_ = new ScheduleUpdate(list_, this);
    update_->OnProgress = [this](qint64 received, qint64 total) {
        // Counted in units of 1024 bytes: 2,621,440 bytes make 2560. An unknown total (-1) gives
        // the range 0 to 0, which Qt draws as a busy bar. The range is set first, because the bar
        // ignores a value outside it.
        Progress->setRange(0, total > 0 ? static_cast<int>(total / 1024) : 0);
        Progress->setValue(static_cast<int>(received / 1024));
    };
    // Runs after success and failure alike, and undoes what UpdateClick did to the bar and the
    // button.
    update_->OnDone = [this](const QString& message) {
        Progress->setVisible(false);
        UpdateButton->setEnabled(true);
        Status->setText(message);
    };
    // The model and the list keep these observers, and nothing here takes them back. The QPointer
    // turns null when the window is deleted, and a later call then does nothing.
    const QPointer<TScheduleWindow> self(this);
    model_.ObserveTuning([self] {
        if (self) self->ShowOnNow();
    });
    list_.Observe([self] {
        if (self) self->ShowSchedule();
    });
    // One shot, armed again after each firing: every wait is measured from the clock, so small
    // delays do not add up.
    minuteTimer_.setSingleShot(true);
    connect(&minuteTimer_, &QTimer::timeout, this, [this] {
        ShowMinute();
        ArmMinuteTimer();
    });
}

TScheduleWindow::~TScheduleWindow() = default;

// Creates the widgets, connects them and lays them out. First values are set before the signals
// are connected, because the handlers use widgets that are created further down.
void TScheduleWindow::Build() {
    setWindowTitle(" Schedule  Quarnel / Kavro");
    setWindowIcon(ProgramIcon());

    OnNowLabel = new QLabel(this);
    OnNowLabel->setWordWrap(true);
    OnNowLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab as well as a click must reach the label, so that its text can be read and selected from
    // the keyboard.
    OnNowLabel->setFocusPolicy(Qt::StrongFocus);
    auto* onNowCaption = new QLabel("On the air now:", this);

    Rows = new ScheduleTableModel(this);
    View = new ScheduleFilter(*Rows, this);

    auto* show = new QGroupBox("Show", this);
    NowButton = new QRadioButton("On the air &now", show);
    NextHourButton = new QRadioButton("In the ne&xt hour", show);
    AllButton = new QRadioButton("&All", show);
    // Must agree with the filter's own first value, OnNow: no handler is connected yet, so this
    // choice is not passed on to View.
    NowButton->setChecked(true);
    auto* when = new QButtonGroup(this);
    auto* showLayout = new QHBoxLayout(show);
    for (const auto& [button, choice] :
         std::initializer_list<std::pair<QRadioButton*, ScheduleFilter::When>>{
             {NowButton, ScheduleFilter::When::OnNow},
             {NextHourButton, ScheduleFilter::When::NextHour},
             {AllButton, ScheduleFilter::When::All}}) {
        // The choice's number serves as the button's id, which the handler below casts back.
        when->addButton(button, static_cast<int>(choice));
        showLayout->addWidget(button);
    }
    connect(when, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A change of choice toggles two buttons, one off and one on; only the one now on is of
        // interest.
        if (!checked) return;
        View->SetWhen(static_cast<ScheduleFilter::When>(id));
        ShowCounts();
    });
    BandList = new QListWidget(this);
    BandList->addItem("All bands");
    // Row 0 is "All bands", so kBands[i] stands in row i + 1. The name's length is passed along,
    // so no ending null is relied on.
    for (const schedule::Band& band : schedule::kBands)
        BandList->addItem(QString::fromUtf8(band.name.data(), static_cast<int>(band.name.size())));
    // Selected before the handler is connected: the handler calls ShowCounts, and the Counts label
    // does not exist yet.
    BandList->setCurrentRow(0);
    BandList->setAccessibleName("Band");
    BandList->setMaximumHeight(show->sizeHint().height());
    BandList->setMaximumWidth(BandList->fontMetrics().horizontalAdvance("All bands  ") + 24);
    auto* bandLabel = new QLabel("&Band:", this);
    bandLabel->setBuddy(BandList);
    LanguageBox = TextBox("Language", this);
    auto* languageLabel = new QLabel("&Language:", this);
    languageLabel->setBuddy(LanguageBox);
    StationBox = TextBox("Station", this);
    auto* stationLabel = new QLabel("S&tation:", this);
    stationLabel->setBuddy(StationBox);

    connect(BandList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Takes the shift back: row 1 gives band 0. Row 0, or -1 when no row is current, gives no
        // band and so all of them.
        View->SetBand(row > 0 ? std::optional<int>(row - 1) : std::nullopt);
        ShowCounts();
    });
    connect(LanguageBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        View->SetLanguage(text);
        ShowCounts();
    });
    connect(StationBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        View->SetStation(text);
        ShowCounts();
    });

    Table = new QTableView(this);
    Table->setAccessibleName("Broadcasts");
    // Set before the widths below, since the header has no sections to size until the table has a
    // model.
    Table->setModel(View);
    Table->setSortingEnabled(true);
    // View sorts by kSortRole, so frequencies follow each other as numbers; rows of a schedule
    // loaded later are sorted the same way.
    Table->sortByColumn(ScheduleTableModel::Frequency, Qt::AscendingOrder);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the next widget instead of walking through every cell.
    Table->setTabKeyNavigation(false);
    // Columns sized by their usual text, never by every row's: the station takes the rest.
    QHeaderView* header = Table->horizontalHeader();
    const QFontMetrics metrics = Table->fontMetrics();
    const std::pair<ScheduleTableModel::Column, const char*> widths[] = {
        {ScheduleTableModel::Frequency, "26100.5"},
        {ScheduleTableModel::Time, "0000-2400"},
        {ScheduleTableModel::LocalTime, "00:00-00:00"},
        {ScheduleTableModel::Days, "Mo-Fr,Su"},
        {ScheduleTableModel::Language, "German, English"},
        {ScheduleTableModel::Target, "North America"},
        {ScheduleTableModel::Site, "Bangkok (b)"},
        {ScheduleTableModel::OnAir, "maybe"}};
    // The sample's width and three average characters more, for the cell's margins: 49 pixels of
    // text with 7-pixel characters give 70.
    for (const auto& [column, text] : widths)
        header->resizeSection(column,
                              metrics.horizontalAdvance(text) + 3 * metrics.averageCharWidth());
    header->setSectionResizeMode(ScheduleTableModel::Station, QHeaderView::Stretch);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    // Uses the row that was activated. No dispatch is wrapped around it here, as TuneViewRow
    // dispatches the tuning itself.
    connect(Table, &QTableView::activated, this,
            [this](const QModelIndex& index) { TuneViewRow(index.row()); });

    Counts = new QLabel(this);
    Counts->setAccessibleName("Counts");

    TuneButton = Button("T&une", "Tune to the broadcast", this);
    StoreButton = Button("Store as &memory", "Store the broadcast as a memory", this);
    OpenButton = Button("&Open...", "Open a schedule file", this);
    UpdateButton = Button("U&pdate", "Download the season's schedule", this);
    Progress = new QProgressBar(this);
    Progress->setAccessibleName("Download progress");
    Progress->setVisible(false);
    Status = new QLabel(this);
    Status->setAccessibleName("Status");
    Status->setWordWrap(true);
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // StoreClick and OpenClick report problems by throwing, and Qt does not support an exception
    // leaving a slot, so the buttons' handlers run through Application().Dispatch. The handler is
    // copied into the returned lambda, because it is called long after Build has ended.
    const auto dispatch = [](auto handler) {
        return [handler] { Application().Dispatch(handler); };
    };
    connect(TuneButton, &QPushButton::clicked, this,
            dispatch([this] { TuneViewRow(CurrentViewRow()); }));
    connect(StoreButton, &QPushButton::clicked, this, dispatch([this] { StoreClick(); }));
    connect(OpenButton, &QPushButton::clicked, this, dispatch([this] { OpenClick(); }));
    connect(UpdateButton, &QPushButton::clicked, this, dispatch([this] { UpdateClick(); }));

    auto* onNowRow = new QHBoxLayout;
    onNowRow->addWidget(onNowCaption, 0, Qt::AlignTop);
    onNowRow->addWidget(OnNowLabel, 1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(show);
    for (const auto& [label, box] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
             {bandLabel, BandList}, {languageLabel, LanguageBox}, {stationLabel, StationBox}}) {
        filters->addWidget(label);
        filters->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{TuneButton, StoreButton, OpenButton,
                                                           UpdateButton, Progress})
        buttons->addWidget(widget);
    buttons->addStretch();
    buttons->addWidget(Counts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(onNowRow);
    layout->addLayout(filters);
    // The only item in this column with a stretch, so added height goes to the table.
    layout->addWidget(Table, 1);
    layout->addLayout(buttons);
    layout->addWidget(Status);
    // The keyboard's order: what is on now, the filters, the list, the buttons.
    setTabOrder(OnNowLabel, NowButton);
    // The size for a first opening; RestorePlace replaces it when a place has been stored.
    resize(900, 480);
}

void TScheduleWindow::Open() {
    // The schedule is read the first time the window opens, never at start.
    if (const std::optional<std::string> problem = list_.TakeProblem())
        Status->setText(QString::fromStdString(*problem));
    // Fills the table if no observer call has done so yet. On later openings the rows are already
    // there and are not built again.
    if (Rows->rowCount() == 0 && !list_.Schedule().broadcasts.empty()) ShowSchedule();
    if (!placeRestored_) {
        // Set before the attempt, so that the place is restored at most once; after that a
        // reopened window stays where the user left it.
        placeRestored_ = true;
        RestorePlace();
    }
    // The timer stands still while the window is closed, so the statuses may be old. They are
    // renewed before the window shows.
    ShowMinute();
    ArmMinuteTimer();
    show();
    // A window that is already open is not moved by show(); these two calls bring it to the front
    // and give it the keyboard.
    raise();
    activateWindow();
}

void TScheduleWindow::ShowSchedule() {
    // Rows holds a pointer to the list's vector, so this must run after each change of the list,
    // before a row is read again. It also sets every status back to No, under which the "now"
    // filter hides every row until ShowMinute below fills them in.
    Rows->SetBroadcasts(&list_.Schedule().broadcasts);
    const schedule::Schedule& s = list_.Schedule();
    // With neither broadcasts nor problems to report, the status line keeps what it says.
    if (!s.broadcasts.empty() || !s.report.problems.empty()) Status->setText(ReportText(s));
    ShowMinute();
}

// The order matters: the filter reads the statuses SetMoment writes, and the counts read the rows
// the filter leaves.
void TScheduleWindow::ShowMinute() {
    const auto now = Clock();
    const schedule::Moment moment = schedule::MomentAt(now);
    // The offset is taken for this very moment, so a change to or from summer time shows at the
    // next minute.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    Rows->SetMoment(moment, local.offsetFromUtc());
    View->Refresh();
    ShowCounts();
    ShowOnNow();
}

// Builds two texts: `shown`, with a line for each matching broadcast, and `spoken`, the
// announcement for a screen reader. It runs at each tuning change, each minute and each new
// schedule. The visible text is set every time, but only a changed announcement is passed on, so a
// listener is not told the same thing again every minute.
void TScheduleWindow::ShowOnNow() {
    const schedule::Schedule& s = list_.Schedule();
    const std::optional<std::int32_t> hz = model_.State().FrequencyHz;
    QString shown;
    std::string spoken;
    if (s.broadcasts.empty()) {
        spoken = "No schedule: open a schedule file or update it";
        shown = QString::fromStdString(spoken);
    } else if (!hz) {
        spoken = "No frequency tuned";
        shown = QString::fromStdString(spoken);
    } else {
        // Derived from the current filter's width, so the matches can differ at the same frequency
        // once the filter changes.
        const std::int32_t tolerance =
            schedule::MatchToleranceHz(receiver::Row(model_.State().CurrentFilter).widthHz);
        // This minute's, also while the window is closed and its list waits for the next open.
        const std::vector<schedule::OnNowEntry> entries =
            schedule::OnNow(s.broadcasts, *hz, tolerance, schedule::MomentAt(Clock()));
        spoken = schedule::Announcement(s.broadcasts, entries, *hz);
        // Without a match the announcement serves as the visible text too, so the label is not
        // left blank.
        if (entries.empty()) shown = QString::fromStdString(spoken);
        for (const schedule::OnNowEntry& entry : entries) {
            const schedule::Broadcast& b = s.broadcasts[entry.index];
            // The break goes before every line but the first, so the label does not end in an
            // empty one.
            if (!shown.isEmpty()) shown += '\n';
            shown += QStringLiteral("%1%2 kHz  %3 UTC  %4, from %5")
                         .arg(entry.status == schedule::OnAir::Maybe ? "maybe: " : "",
                              QString::fromStdString(schedule::KhzText(b.hz)),
                              QString::fromStdString(schedule::TimesText(b)),
                              QString::fromStdString(schedule::Words(b)),
                              QString::fromStdString(schedule::SiteName(b.itu, b.remarks)));
        }
    }
    OnNowLabel->setText(shown);
    // Read once per change: the label's name is what a screen reader announces.
    if (spoken == announced_) return;
    announced_ = spoken;
    Announce(QString::fromStdString(spoken));
}

// Reads the row counts as they stand, so it must be called after each change to the filters or the
// rows.
void TScheduleWindow::ShowCounts() {
    Counts->setText(
        QStringLiteral("%1 shown of %2 broadcasts").arg(View->rowCount()).arg(Rows->rowCount()));
}

// Waits for the rest of the current minute: 20,500 ms into it, the timer gets 39,500 ms. Exactly
// on the minute it gets the full 60,000, so the wait is never zero. A firing slightly early only
// arms the timer again for the short rest.
void TScheduleWindow::ArmMinuteTimer() {
    const auto now = Clock();
    const auto intoMinute =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        kMsPerMinute;
    minuteTimer_.start(static_cast<int>(kMsPerMinute - intoMinute));
}

// Gives the row in View's order, or -1 when the table has no current cell.
int TScheduleWindow::CurrentViewRow() const {
    const QModelIndex current = Table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Sorting and filtering make View's row differ from the row in Rows, hence the mapping. A row of
// -1 gives an invalid index, which stays invalid when mapped, so Tune without a choice does
// nothing.
void TScheduleWindow::TuneViewRow(int row) {
    const QModelIndex index = View->mapToSource(View->index(row, 0));
    if (!index.isValid()) return;
    Application().Dispatch([this, index] { TuneToBroadcast(model_, Rows->At(index.row())); });
}

void TScheduleWindow::StoreClick() {
    const QModelIndex index = View->mapToSource(View->index(CurrentViewRow(), 0));
    // Storing without a choice is told to the user, unlike tuning.
    if (!index.isValid()) throw core::Exception("Choose a broadcast in the list first.");
    const schedule::Broadcast& broadcast = Rows->At(index.row());
    StoreBroadcast(memories_, broadcast);
    // Reached only when the memory was stored: StoreBroadcast throws if the list is read-only.
    Status->setText(QString::fromStdString("Stored as a memory: " + broadcast.station));
}

void TScheduleWindow::OpenClick() {
    const QString path = ChooseFile();
    // The file dialog gives an empty path when the user cancels.
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("%1 cannot be read: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString())
                                  .toStdString());
    // One broadcast is enough here, while a download needs kLeastBroadcasts: a file the user picks
    // may well be a short one. On success nothing more is done in this method; showing the new
    // rows is left to the list's observer, set in the constructor.
    if (const core::Result<void> replaced = list_.Replace(file.readAll(), 1); !replaced)
        throw core::Exception(
            QStringLiteral("%1 is not opened: %2 The schedule is as it was.")
                .arg(QFileInfo(path).fileName(), QString::fromStdString(replaced.Message() + "."))
                .toStdString());
}

// Prepares the bar, the button and the status line before the start. OnDone puts the first two
// back, also when the plugin cannot be loaded.
void TScheduleWindow::UpdateClick() {
    QString address;
    RunSettingsBlock(Registry, settings::kSchedule, [&](settings::TRegistry& registry) {
        address = QString::fromStdString(settings::Read(registry, settings::kScheduleAddress));
    });
    // A range of 0 to 0 shows a busy bar until the first progress report brings a total.
    Progress->setRange(0, 0);
    Progress->setVisible(true);
    UpdateButton->setEnabled(false);
    Status->setText("Downloading " + update_->Address(address, Clock()) + " ...");
    // Takes the setting itself, not the address shown above: Start adds the season's file name on
    // its own.
    update_->Start(address, Clock());
}

void TScheduleWindow::RestorePlace() {
    RunSettingsBlock(Registry, settings::kSchedule, [this](settings::TRegistry& registry) {
        // StorePlace writes all four values together, so a missing top stands for no stored place,
        // and the size from Build is kept.
        if (registry.ReadString(settings::kScheduleTop.name).empty()) return;
        move(settings::Read(registry, settings::kScheduleLeft),
             settings::Read(registry, settings::kScheduleTop));
        resize(settings::Read(registry, settings::kScheduleWidth),
               settings::Read(registry, settings::kScheduleHeight));
    });
}

void TScheduleWindow::StorePlace() {
    // A window that is not showing keeps the place stored when it was last closed.
    if (!isVisible()) return;
    RunSettingsBlock(Registry, settings::kSchedule, [this](settings::TRegistry& registry) {
        // x() and y() include the window frame, as move() expects, while width() and height()
        // leave it out, as resize() does. Each pair therefore comes back unchanged.
        settings::Write(registry, settings::kScheduleTop, y());
        settings::Write(registry, settings::kScheduleLeft, x());
        settings::Write(registry, settings::kScheduleWidth, width());
        settings::Write(registry, settings::kScheduleHeight, height());
    });
}

void TScheduleWindow::closeEvent(QCloseEvent* event) {
    // No minute work for a hidden table; Open arms the timer again. Tuning still updates the "on
    // the air" text, which takes its own time from the clock.
    minuteTimer_.stop();
    // Done while the window is still visible, since StorePlace writes nothing for a hidden one.
    Application().Dispatch([this] { StorePlace(); });
    QWidget::closeEvent(event);
}
