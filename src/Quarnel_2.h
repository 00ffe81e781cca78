#pragma once

#include <QStringList>

#include "controls/Controls.h"
#include "controls/Form.h"
#include "settings/Registry.h"

// The setup window: volume step, frequency step, port number and click tuning.
class TQuarnel2 : public controls::TForm {
public:
    TQuarnel2();

    controls::TLabel* Label1;
    controls::TLabel* Label2;
    controls::TLabel* Label3;
    controls::TButton* Button1;
    controls::TButton* Button2;
    controls::TListBox* ListBox1;
    controls::TListBox* ListBox2;
    controls::TListBox* ListBox3;
    controls::TRadioGroup* RadioGroup1;

    settings::TRegistry* Registry = nullptr;

    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, controls::TCloseAction& Action);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);

    // The number the list's selected item shows; the list-index error when none is selected.
    static int SelectedNumber(const controls::TListBox* list);

    // The port list's items; the main window needs them before this window exists.
    static QStringList PortItems();
};

// The one setup window, set by the entry sequence before the window's creation handler runs.
extern TQuarnel2* Quarnel2;
