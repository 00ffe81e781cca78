// The main window as its definition lays it out: frame, controls at their pixel rectangles, menu,
// tab order and the wiring of every event to its handler.
#include <QShortcut>

#include "main-window/Quarnel_1.h"
#include "memories-window/MemoriesWindow.h"
#include "memories/MemoryFile.h"
#include "platform/Application.h"
#include "receiver/Commands.h"
#include "resources/ProgramIcon.h"
#include "schedule-window/ScheduleWindow.h"
#include "schedule/ScheduleList.h"
#include "serial/PortNames.h"
#include "serial/SystemSerialDevice.h"

using namespace platform;

// The order matters: describeControls and wireEvents use the controls and the model that
// buildFromDefinition makes. Wiring comes last, so nothing the first two steps do to a control can
// run one of the window's handlers.
TQuarnel::TQuarnel(std::unique_ptr<serial::SerialDevice> device) {
    buildFromDefinition(std::move(device));
    describeControls();
    wireEvents();
}

TQuarnel::~TQuarnel() {
    // The Memories window shows the list and the remote control acts on the model and the list:
    // both go before the members they use, which the window's own children would outlive.
    delete scheduleWindow_;
    // A window that was not opened is null here, and deleting null does nothing. One that was
    // opened leaves its Qt parent's child list as it goes, so the base class does not delete it a
    // second time.
    delete memoriesWindow_;
    delete RemoteControl;
}

void TQuarnel::buildFromDefinition(std::unique_ptr<serial::SerialDevice> device) {
    SetCaption(" Quarnel / Kavro");
    SetClientSize(470, 201);
    SetLeft(5);
    SetTop(180);
    setWindowIcon(ProgramIcon());

    if (!device) device = serial::MakeSystemSerialDevice();
    // Built in order of need: the port takes over the device, the model works through the port,
    // and the memory list works on the model. The model and the list keep to this order in the
    // members too, so the list goes before the model it refers to.
    ApdComPort1 = new serial::ComPort(std::move(device), serial::DevicePathForPort, this);
    model_ = std::make_unique<model::ReceiverModel>(*ApdComPort1);
    memories_ = std::make_unique<TMemoryList>(*model_, memories::MemoryFilePath());

    QWidget* client = Client();
    client->setFont(TForm::DefinitionFont(true));

    // Created in tab order, so Tab walks them as the definition numbers them (Qt's focus chain
    // follows creation; a group box takes no part in setTabOrder).
    Edit1 = new TEdit(client, {24, 40, 89, 21}, "145.300");
    Button1 = new TButton(client, {48, 72, 49, 25}, "Set");
    Button2 = new TButton(client, {16, 152, 57, 25}, "Initialize");
    Button3 = new TButton(client, {144, 40, 33, 25}, "^");
    Button4 = new TButton(client, {144, 72, 33, 25}, "v");
    // The groups and the track bar start from the model's start values.
    const model::ReceiverState start;
    RadioGroup1 = new TRadioGroup(client, {192, 16, 81, 129}, "Mode", Captions(receiver::kModes),
                                  receiver::IndexOf(start.CurrentMode));
    RadioGroup2 =
        new TRadioGroup(client, {288, 16, 89, 129}, "Filter", Captions(receiver::kFilters),
                        receiver::IndexOf(start.CurrentFilter));
    // Makes one of the Off/On groups. The caption comes as a string_view, which need not end in a
    // null character, so its length is passed along with it. Item 0 is Off and item 1 is On, so a
    // switch that starts on selects index 1.
    const auto switchGroup = [&](QRect rect, receiver::Switch which, bool on) {
        const std::string_view caption = receiver::Row(which).caption;
        return new TRadioGroup(
            client, rect, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
            {"Off", "On"}, on ? 1 : 0);
    };
    RadioGroup3 = switchGroup({392, 8, 57, 49}, receiver::Switch::Agc, start.Agc);
    RadioGroup4 = switchGroup({392, 64, 57, 49}, receiver::Switch::Nb, start.Nb);
    RadioGroup5 = switchGroup({392, 120, 57, 49}, receiver::Switch::Att, start.Att);
    TrackBar1 = new TTrackBar(client, {288, 160, 73, 25}, 0, 256, start.IFShift);
    Button6 = new TButton(client, {8, 104, 25, 20}, "<<");
    Button7 = new TButton(client, {40, 104, 25, 20}, "<");
    Button8 = new TButton(client, {80, 104, 25, 20}, ">");
    Button9 = new TButton(client, {112, 104, 25, 20}, ">>");
    Button5 = new TButton(client, {88, 152, 41, 25}, "Off");

    Label1 = new TLabel(client, {40, 16, 60, 13}, "Frequency");
    Label2 = new TLabel(client, {136, 16, 42, 13}, "Volume");
    // Worked out from the same start value the track bar gets, so the two agree before the first
    // change. With the centre at 128, position 125 reads "IF Shift = -3".
    Label3 = new TLabel(client, {200, 164, 81, 13}, IfShiftCaption(start.IFShift));
    Label3->SetCentered(true);
    Label3->SetHint("L-Click to set new value");

    MainMenu1 = new TMainMenu(this);
    Menu1 = MainMenu1->AddItem("Menu");
    Setup1 = Menu1->AddItem("Setup");
    RemoteControl1 = Menu1->AddItem("Remote Control");
    Memories1 = Menu1->AddItem("Memories");
    Schedule1 = Menu1->AddItem("Schedule");
    About1 = Menu1->AddItem("About");
    // Comes last because it is handed the model, the memory list and the menu item, which must all
    // exist by now.
    RemoteControl = new TRemoteControl(*model_, *memories_, RemoteControl1, this);
}

void TQuarnel::wireEvents() {
    OnCreate = [this](QObject* sender) { FormCreate(sender); };
    OnShow = [this](QObject* sender) { FormShow(sender); };
    OnClose = [this](QObject* sender, TCloseAction& action) { FormClose(sender, action); };
    Edit1->OnKeyPress = [this](QObject* sender, char& key) { Edit1KeyPress(sender, key); };
    Edit1->OnStep = [this](QObject* sender, int steps) { Edit1Step(sender, steps); };
    Edit1->OnExit = [this](QObject* sender) { Edit1Exit(sender); };
    model_->Observe([this](model::Change change) { ShowModel(change); });

    // Pairs a button with its member function, so one loop can wire them alike. A new button needs
    // a row here, or its click does nothing.
    const std::pair<TButton*, void (TQuarnel::*)(QObject*)> buttons[] = {
        {Button1, &TQuarnel::Button1Click}, {Button2, &TQuarnel::Button2Click},
        {Button3, &TQuarnel::Button3Click}, {Button4, &TQuarnel::Button4Click},
        {Button5, &TQuarnel::Button5Click}, {Button6, &TQuarnel::Button6Click},
        {Button7, &TQuarnel::Button7Click}, {Button8, &TQuarnel::Button8Click},
        {Button9, &TQuarnel::Button9Click}};
    // The handler is captured by value: the table is local and is gone when this method returns,
    // long before the first click.
    for (const auto& [button, handler] : buttons)
        button->OnClick = [this, handler](QObject* sender) { (this->*handler)(sender); };

    const std::pair<TRadioGroup*, void (TQuarnel::*)(QObject*)> groups[] = {
        {RadioGroup1, &TQuarnel::RadioGroup1Click},
        {RadioGroup2, &TQuarnel::RadioGroup2Click},
        {RadioGroup3, &TQuarnel::RadioGroup3Click},
        {RadioGroup4, &TQuarnel::RadioGroup4Click},
        {RadioGroup5, &TQuarnel::RadioGroup5Click}};
    for (const auto& [group, handler] : groups)
        group->OnClick = [this, handler](QObject* sender) { (this->*handler)(sender); };

    TrackBar1->OnChange = [this](QObject* sender) { TrackBar1Change(sender); };
    Setup1->OnClick = [this](QObject* sender) { Setup1Click(sender); };
    RemoteControl1->OnClick = [this](QObject* sender) { RemoteControl1Click(sender); };
    Memories1->OnClick = [this](QObject* sender) { Memories1Click(sender); };
    // The shortcut calls the handler itself instead of going through the menu item, so it has to
    // enter Dispatch on its own, and it names Memories1 as the sender.
    auto* memoriesKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    QObject::connect(memoriesKey, &QShortcut::activated, this,
                     [this] { Application().Dispatch([this] { Memories1Click(Memories1); }); });
    Schedule1->OnClick = [this](QObject* sender) { Schedule1Click(sender); };
    // A remote set ends a scan, as the user's own hand on the panel does.
    RemoteControl->OnSet = [this] {
        // Tested at the time of the call, not when wired: the Memories window is null until the
        // user first opens it, and without it there is no scan to end.
        if (memoriesWindow_) memoriesWindow_->StopScan();
    };
    About1->OnClick = [this](QObject* sender) { About1Click(sender); };
    // The inner lambda takes the port and the handle by reference, so it counts on Dispatch
    // running it before this callback returns.
    ApdComPort1->OnTriggerStatus = [this](serial::ComPort* port, std::uint16_t handle) {
        Application().Dispatch([&] { ApdComPort1TriggerStatus(port, handle); });
    };
}
