/*
 * Ties a device to the port number selected in the window's other list. On Linux a click, a typed
 * path or a finished search stores a pick in picks_ under that port, while on Windows a device
 * choice moves the port selection instead. The display is rebuilt by refill, which ends in
 * showNotes; it runs on showing, on a port change and on a device list change. ChosenDevice has to
 * be read before Saved, which erases the selected port's pick.
 */
#include "setup-window/DeviceChooser.h"

#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "core/Conversions.h"
#include "devices/DeviceAdvice.h"
#include "devices/DeviceList.h"
#include "devices/DeviceMerge.h"
#include "devices/RunningPrograms.h"

using platform::TButton;
using platform::TLabel;

namespace {

// The stable name is kept beside the item's text, which also carries port numbers, so matching and
// picking never parse the label.
constexpr int kStableNameRole = Qt::UserRole;
constexpr int kListHeight = 82;  // six rows

#ifdef _WIN32
// Windows names port n COM<n>: the list picks the number, and no path is typed.
constexpr bool kEntries = false;
#else
constexpr bool kEntries = true;
#endif

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The item of a device: its label, and the ports it is behind already.
QString ItemText(const devices::Device& device) {
    QString text = Text(devices::DeviceLabel(device));
    if (!kEntries || device.ports.empty()) return text;
    QStringList ports;
    for (const std::uint16_t port : device.ports) ports << QString::number(port);
    return text + QStringLiteral(" \u2014 port ") + ports.join(QStringLiteral(", "));
}

}  // namespace

// Lays the controls out downwards from top: the notes label ends at top + 244, within kHeight. The
// device list itself waits for Shown.
TDeviceChooser::TDeviceChooser(QWidget* client, platform::TListBox& ports, int top, int width)
    : ports_(ports) {
    const int inner = width - 32;
    Label4 = new TLabel(client, {16, top, 60, 13}, "Device:");
    ListBox4 = new QListWidget(client);
    ListBox4->setGeometry(16, top + 16, inner, kListHeight);
    ListBox4->setSelectionMode(QAbstractItemView::SingleSelection);
    // A name too long for the box ends in "..." and shows whole under the pointer.
    ListBox4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox4->setTextElideMode(Qt::ElideRight);
    ListBox4->setAccessibleName(QStringLiteral("Device"));
    ListBox4->setAccessibleDescription(QStringLiteral("The selected port's device"));
    Label4->setBuddy(ListBox4);
    Label6 = new TLabel(client, {16, top + 108, 40, 13}, "Path:");
    Edit1 = new QLineEdit(client);
    Edit1->setGeometry(56, top + 104, inner - 40, 21);
    Edit1->setAccessibleName(QStringLiteral("Device path"));
    Edit1->setAccessibleDescription(QStringLiteral("A device not in the list, by its path"));
    Edit1->setPlaceholderText(kEntries ? QStringLiteral("/dev/serial/by-id/...")
                                       : QStringLiteral("COM ports only"));
    Edit1->setEnabled(kEntries);
    Label6->setBuddy(Edit1);
    Button3 = new TButton(client, {16, top + 132, 113, 25}, "Find my adapter");
    Button3->setAccessibleDescription(
        QStringLiteral("Unplug the adapter, plug it in, and it is picked"));
    Label5 = new TLabel(client, {16, top + 164, inner, 80}, "");
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label5->setAccessibleName(QStringLiteral("About the device"));

    // This signal also comes when code changes the selection, hence filling_. textEdited below
    // comes from the user's typing alone, so setText and clear on Edit1 never reach typed.
    QObject::connect(ListBox4, &QListWidget::itemSelectionChanged, ListBox4, [this] { picked(); });
    QObject::connect(Edit1, &QLineEdit::textEdited, Edit1,
                     [this](const QString& text) { typed(text); });
    Button3->OnClick = [this](QObject*) { find(); };
}

// Defined here, where DeviceList is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TDeviceChooser::~TDeviceChooser() = default;

// May be called repeatedly: the list and both connections are made the first time, so one change
// never triggers several refills.
void TDeviceChooser::Shown() {
    if (!list_) {
        list_ = std::make_unique<devices::DeviceList>();
        QObject::connect(list_.get(), &devices::DeviceList::Changed, ListBox4,
                         [this] { listChanged(); });
        QObject::connect(ports_.View(), &QListWidget::currentRowChanged, ListBox4,
                         [this] { refill(); });
    }
    refill();
}

// Empty means no change to the port's entry, which is always the answer on Windows.
std::string TDeviceChooser::ChosenDevice() const {
    const auto pick = picks_.find(selectedPort());
    return kEntries && pick != picks_.end() ? pick->second : std::string();
}

// Drops the selected port's pick and any search; picks made for other ports stay until they are
// saved in turn.
void TDeviceChooser::Saved() {
    picks_.erase(selectedPort());
    finder_.reset();
    finderNote_.clear();
    if (list_) list_->Refresh();
}

// Gives 0 when no row is selected, which callers treat as no port.
std::uint16_t TDeviceChooser::selectedPort() const {
    const int index = ports_.ItemIndex();
    if (index < 0) return 0;
    return static_cast<std::uint16_t>(core::StrToInt(ports_.Items(index).toStdString()));
}

// The list's items, with the selected port's device selected: the one picked for it, else the
// one its entry names (on Windows, its COM port); a typed path shows in the path box.
void TDeviceChooser::refill() {
    if (!list_) return;
    // Clearing the list and setting its row signal a selection change, which picked would
    // otherwise store as the user's choice.
    filling_ = true;
    ListBox4->clear();
    for (const devices::Device& device : list_->Devices()) {
        auto* item = new QListWidgetItem(ItemText(device), ListBox4);
        item->setData(kStableNameRole, Text(device.stableName));
        item->setToolTip(Text(device.stableName));
    }
    const std::uint16_t port = selectedPort();
    std::string current;
    if (const auto pick = picks_.find(port); pick != picks_.end()) {
        current = pick->second;
    } else if (!kEntries) {
        current = "COM" + std::to_string(port);
    } else if (const devices::Device* device = list_->ForPort(port)) {
        current = device->stableName;
    }
    bool listed = false;
    for (int row = 0; row < ListBox4->count(); ++row) {
        if (ListBox4->item(row)->data(kStableNameRole).toString() != Text(current)) continue;
        ListBox4->setCurrentRow(row);
        listed = true;
    }
    if (!listed) ListBox4->clearSelection();
    // A refill can come from a device change while the user is typing, so a focused path box is
    // left alone.
    if (kEntries && !Edit1->hasFocus()) Edit1->setText(listed ? QString() : Text(current));
    filling_ = false;
    showNotes(current);
}

// What the current device needs the user to know, one paragraph each.
void TDeviceChooser::showNotes(const std::string& current) {
    QStringList notes;
    if (!finderNote_.isEmpty()) notes << finderNote_;
    const std::uint16_t port = selectedPort();
    // Null for a name that is not in the list, such as a typed path, so each use below tests it.
    const devices::Device* device = list_->Named(current);
    if (port == 0) {
        // No port number selected: nothing to tell of.
    } else if (current.empty()) {
        notes << QStringLiteral(
                     "No device is chosen for port %1: pick one above, type its path, "
                     "or find it")
                     .arg(port);
    } else if (!kEntries && !device) {
        notes << QStringLiteral("COM%1 is not on this computer").arg(port);
    } else if (device && !device->present) {
        notes << QStringLiteral(
            "This device is unplugged: plug it in, and the next command "
            "reaches it");
    }
    // The running programs are looked up last, only for a device the advice could concern.
    if (device && devices::ModemManagerMayProbe(*device) && devices::ProgramRuns("ModemManager"))
        notes << Text(devices::ModemManagerAdvice(*device));
    for (const std::string& advice : list_->Advice()) notes << Text(advice);
    const QString text = notes.join(QStringLiteral("\n\n"));
    Label5->SetCaption(text);
    Label5->setAccessibleDescription(text);
}

void TDeviceChooser::picked() {
    const QList<QListWidgetItem*> selected = ListBox4->selectedItems();
    if (filling_ || selected.isEmpty()) return;
    // A copy, because selectComNumber can change the port and so run refill, which deletes the
    // items.
    const std::string name = selected.front()->data(kStableNameRole).toString().toStdString();
    if (kEntries) {
        if (selectedPort() == 0) return;
        // Kept per port: a pick for port 2 is still there after a look at port 3.
        picks_[selectedPort()] = name;
        Edit1->clear();
    } else {
        selectComNumber(name);
    }
    showNotes(name);
}

// Windows: the COM number is the port number, where the window offers it.
void TDeviceChooser::selectComNumber(const std::string& name) {
    // "COM7" selects the row whose text is "7"; if the window offers no such number, the selection
    // stays.
    if (!name.starts_with("COM")) return;
    const QString number = Text(name.substr(3));
    for (int item = 0; item < ports_.Count(); ++item) {
        if (ports_.Items(item) == number) ports_.SetItemIndex(item);
    }
}

void TDeviceChooser::typed(const QString& text) {
    if (selectedPort() == 0) return;
    // Outer blanks are dropped, so " /dev/ttyUSB0 " is kept as "/dev/ttyUSB0".
    picks_[selectedPort()] = text.trimmed().toStdString();
    filling_ = true;
    ListBox4->clearSelection();
    filling_ = false;
    showNotes(picks_[selectedPort()]);
}

void TDeviceChooser::find() {
    if (!list_) Shown();
    // The finder starts from the devices present in the list now, so the list must exist first. A
    // second click replaces a running search with a new one.
    finder_.emplace(list_->Devices());
    finderNote_ = QStringLiteral(
        "Finding your adapter: unplug it if it is plugged in, then plug "
        "it in");
    refill();
}

void TDeviceChooser::listChanged() {
    // With no port selected the finder is kept but not fed, as there would be no port to put the
    // result on.
    if (finder_ && selectedPort() != 0) {
        if (const auto found = finder_->Update(list_->Devices())) {
            finder_.reset();
            const devices::Device* device = list_->Named(*found);
            finderNote_ = QStringLiteral("Found: %1. Save puts it on port %2")
                              .arg(device ? Text(devices::DeviceLabel(*device)) : Text(*found))
                              .arg(selectedPort());
            if (kEntries) {
                // Stored before the refill below, which then selects the found device like one
                // picked by hand.
                picks_[selectedPort()] = *found;
            } else {
                selectComNumber(*found);
            }
        }
    }
    refill();
}
