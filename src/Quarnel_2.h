#pragma once

#include <QStringList>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "settings/Registry.h"

// The setup window: volume step, frequency step, port number and click tuning.
class TQuarnel2 : public platform::TForm {
public:
    TQuarnel2();

    platform::TLabel* Label1;
    platform::TLabel* Label2;
    platform::TLabel* Label3;
    platform::TButton* Button1;
    platform::TButton* Button2;
    platform::TListBox* ListBox1;
    platform::TListBox* ListBox2;
    platform::TListBox* ListBox3;
    platform::TRadioGroup* RadioGroup1;

    settings::TRegistry* Registry = nullptr;

    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, platform::TCloseAction& Action);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);

    // The number the list's selected item shows; the list-index error when none is selected.
    static int SelectedNumber(const platform::TListBox* list);

    // The port list's items; the main window needs them before this window exists.
    static QStringList PortItems();
};

// The one setup window, set by the entry sequence before the window's creation handler runs.
extern TQuarnel2* Quarnel2;
