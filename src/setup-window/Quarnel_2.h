#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "model/SetupValues.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "settings/Registry.h"
#include "setup-window/DeviceChooser.h"

// The setup window: volume step, frequency step, port number and click tuning.
class TQuarnel2 : public platform::TForm {
public:
    TQuarnel2();

    platform::TLabel* Label1;            // "Volume Step:": names ListBox1
    platform::TLabel* Label2;            // "Freq. Step (Hz):": names ListBox2
    platform::TLabel* Label3;            // "Com. Port:": names ListBox3
    platform::TButton* Button1;          // "Save": puts the choices in force and stores them
    platform::TButton* Button2;          // "Cancel": hides the window
    platform::TListBox* ListBox1;        // the volume step: 2 to 32
    platform::TListBox* ListBox2;        // the frequency step: 1 to 100 Hz
    platform::TListBox* ListBox3;        // the serial port number: 1 to 14
    platform::TRadioGroup* RadioGroup1;  // "Click Tuning": Off, On
    // Below the window's own controls: the device the selected port names, and the finder;
    // made at the window's first showing.
    std::unique_ptr<TDeviceChooser> Chooser;

    settings::TRegistry* Registry = nullptr;

    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, platform::TCloseAction& Action);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void FormShow(QObject* Sender);

    // The number the list's selected item shows; the list-index error when none is selected.
    static int SelectedNumber(const platform::TListBox* list);

    // The port list's items; the main window needs them before this window exists.
    static QStringList PortItems();

    // Save hands the values chosen to this, which puts them in force.
    std::function<void(const model::SetupValues&)> OnSave;
};

// The one setup window, set by the entry sequence before the window's creation handler runs.
extern TQuarnel2* Quarnel2;
