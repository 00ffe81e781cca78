#include "setup-window/Quarnel_2.h"

#include "core/Conversions.h"
#include "resources/ProgramIcon.h"
#include "settings/SettingsBlock.h"
#include "startup/StartupRestore.h"

using namespace platform;

TQuarnel2* Quarnel2 = nullptr;

QStringList TQuarnel2::PortItems() {
    return {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"};
}

namespace {

// The window's own area, and the device chooser's below it, as wide as its device names need.
constexpr int kOwnHeight = 191;
constexpr int kWidth = 481;

}  // namespace

TQuarnel2::TQuarnel2() {
    SetCaption(" Setup  Quarnel / Kavro");
    SetClientSize(kWidth, kOwnHeight + TDeviceChooser::kHeight);
    SetLeft(205);
    SetTop(501);
    setWindowIcon(ProgramIcon());

    QWidget* client = Client();
    client->setFont(TForm::DefinitionFont(true));
    Label1 = new TLabel(client, {16, 16, 76, 13}, "Volume Step:");
    Label2 = new TLabel(client, {16, 72, 91, 13}, "Freq. Step (Hz):");
    Label3 = new TLabel(client, {16, 136, 60, 13}, "Com. Port:");
    // Created in tab order.
    Button1 = new TButton(client, {128, 104, 57, 25}, "Save");
    Button2 = new TButton(client, {128, 144, 57, 25}, "Cancel");
    ListBox1 = new TListBox(client, {24, 40, 49, 17}, {"2", "4", "8", "16", "32"});
    ListBox2 = new TListBox(client, {24, 96, 49, 17}, {"1", "5", "10", "20", "50", "100"});
    ListBox3 = new TListBox(client, {24, 152, 49, 17}, PortItems());
    RadioGroup1 = new TRadioGroup(client, {128, 24, 89, 57}, "Click Tuning", {"Off", "On"}, 1);

    // What assistive technology reads: the lists by what they set, since their labels are not
    // tied to them (a list takes no buddy).
    ListBox1->setAccessibleName("Volume step");
    ListBox2->setAccessibleName("Frequency step");
    ListBox2->setAccessibleDescription("In Hz");
    ListBox3->setAccessibleName("Port");
    RadioGroup1->setAccessibleName("Click tuning");
    Button1->setAccessibleDescription("Put these settings in force and close");
    Button2->setAccessibleDescription("Close without saving");

    OnCreate = [this](QObject* sender) { FormCreate(sender); };
    OnClose = [this](QObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnShow = [this](QObject* sender) { FormShow(sender); };
    Button1->OnClick = [this](QObject* sender) { Button1Click(sender); };
    Button2->OnClick = [this](QObject* sender) { Button2Click(sender); };
}

void TQuarnel2::FormCreate(QObject*) {
    // A value that cannot be read is shown and takes its default; the other one still loads.
    StartupRestore restore;
    RunSettingsBlock(Registry, settings::kFormPositions, [&](settings::TRegistry& registry) {
        SetTop(restore.Read(registry, settings::kForm2Top));
        SetLeft(restore.Read(registry, settings::kForm2Left));
    });
}

// The chooser and its list are made when the window is first shown, never at start-up: a list
// view is a large part of the toolkit to load and build.
void TQuarnel2::FormShow(QObject*) {
    if (!Chooser)
        Chooser = std::make_unique<TDeviceChooser>(Client(), *ListBox3, kOwnHeight - 7, kWidth);
    Chooser->Shown();
}

void TQuarnel2::FormClose(QObject*, TCloseAction&) {
    if (WindowState() != TWindowState::wsNormal) return;
    RunSettingsBlock(Registry, settings::kFormPositions, [this](settings::TRegistry& registry) {
        settings::Write(registry, settings::kForm2Top, Top());
        settings::Write(registry, settings::kForm2Left, Left());
    });
}

int TQuarnel2::SelectedNumber(const TListBox* list) {
    return core::StrToInt(list->Items(list->ItemIndex()).toStdString());
}

void TQuarnel2::Button1Click(QObject*) {
    const model::SetupValues values{
        SelectedNumber(ListBox1), static_cast<std::uint32_t>(SelectedNumber(ListBox2)),
        static_cast<std::uint16_t>(SelectedNumber(ListBox3)), RadioGroup1->ItemIndex() != 0,
        Chooser ? Chooser->ChosenDevice() : std::string()};
    if (OnSave) OnSave(values);
    if (Chooser) Chooser->Saved();
    RunSettingsBlock(Registry, settings::kStartup, [this, &values](settings::TRegistry& registry) {
        settings::Write(registry, settings::kVolumeStep, ListBox1->ItemIndex());
        settings::Write(registry, settings::kFreqStep, ListBox2->ItemIndex());
        settings::Write(registry, settings::kComPort, ListBox3->ItemIndex());
        settings::Write(registry, settings::kClickTune,
                        values.ClickTune ? settings::kClickTuneOn : settings::kClickTuneOff);
    });
    SetVisible(false);
}

void TQuarnel2::Button2Click(QObject*) {
    SetVisible(false);
}
