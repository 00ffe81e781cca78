// Tuning and the receiver controls, driven through the real widgets: the step buttons, the
// entry box's key filter, mode, filter, AGC, NB, ATT, volume, IF shift, Initialize and Off.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include "PanelFixture.h"
#include "receiver/Commands.h"
#include "settings/StoredValues.h"
#include "tools/TestHelpers.h"

using namespace platform;
using panel_testing::PanelFixture;
using panel_testing::StartedPanel;
using panel_testing::State;

namespace {

QPushButton* StepButton(const QString& caption) {
    for (TButton* button : {Quarnel->Button6, Quarnel->Button7, Quarnel->Button8, Quarnel->Button9})
        if (button->text() == caption) return button;
    return nullptr;
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

void Choose(TRadioGroup* group, int item) {
    Click(group->Button(item));
}

// Only the ten-digit frequency field of a 20-byte frequency command.
std::string FieldOf(const std::string& command) {
    return command.substr(2, 10);
}

}  // namespace

class PanelTuningTest : public QObject {
    Q_OBJECT
private slots:
    void stepTable_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<uint>("step");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("field");
        QTest::newRow("up") << "145.300" << 10u << ">"
                            << "145.30001"
                            << "0145300010";
        QTest::newRow("down") << "145.30001" << 10u << "<"
                              << "145.30000"
                              << "0145300000";
        QTest::newRow("ten up") << "145.300" << 10u << ">>"
                                << "145.30010"
                                << "0145300100";
        QTest::newRow("ten down") << "145.300" << 100u << "<<"
                                  << "145.29900"
                                  << "0145299000";
        // Steps that are not a multiple of 10 Hz are written in whole Hz, so none is rounded away.
        QTest::newRow("1 Hz up") << "145.30000" << 1u << ">"
                                 << "145.300001"
                                 << "0145300001";
        QTest::newRow("1 Hz down") << "145.300001" << 1u << "<"
                                   << "145.300000"
                                   << "0145300000";
        QTest::newRow("5 Hz up") << "145.30000" << 5u << ">"
                                 << "145.300005"
                                 << "0145300005";
        QTest::newRow("5 Hz down") << "145.30000" << 5u << "<"
                                   << "145.299995"
                                   << "0145299995";
        QTest::newRow("1 Hz ten-fold") << "145.300001" << 1u << ">>"
                                       << "145.30001"
                                       << "0145300010";
        QTest::newRow("short entry") << "7.1" << 10u << ">"
                                     << "7.10001"
                                     << "0007100010";
        QTest::newRow("below 1 MHz") << "0.5" << 10u << "<"
                                     << "0.49999"
                                     << "0000499990";
        QTest::newRow("carry") << "9.99999" << 10u << ">"
                               << "10.00000"
                               << "0010000000";
        // A step down past zero stops at zero, never at a negative frequency.
        QTest::newRow("floor") << "0.00001" << 100u << "<"
                               << "0.00000"
                               << "0000000000";
        QTest::newRow("floor, ten-fold") << "0.5" << 100000u << "<<"
                                         << "0.00000"
                                         << "0000000000";
        QTest::newRow("top") << "2147.48364" << 10u << ">"
                             << "2147.48364"
                             << "2147483640";
        QTest::newRow("top from largest") << "2147.483647" << 10u << ">"
                                          << "2147.48364"
                                          << "2147483640";
        QTest::newRow("top from largest, 1 Hz") << "2147.483647" << 1u << ">"
                                                << "2147.483647"
                                                << "2147483647";
        QTest::newRow("top, ten-fold") << "2147.4" << 100000u << ">>"
                                       << "2147.48364"
                                       << "2147483640";
    }
    void stepTable() {
        QFETCH(QString, before);
        QFETCH(uint, step);
        QFETCH(QString, button);
        QFETCH(QString, after);
        QFETCH(QString, field);
        StartedPanel panel;
        Quarnel->Edit1->SetText(before);
        State().FreqStep = step;
        Click(StepButton(button));
        QCOMPARE(Quarnel->Edit1->Text(), after);
        QCOMPARE(panel.Writes().size(), std::size_t{1});
        QCOMPARE(panel.Writes()[0].size(), std::size_t{20});
        QCOMPARE(FieldOf(panel.Writes()[0]), field.toStdString());
        QCOMPARE(State().FreqStep, step);  // the ten-fold buttons give it back
        QVERIFY(panel.boxes.empty());
    }

    // The first run's step of 1 Hz moves the frequency; a stored six-decimal text comes back as
    // it is and is sent to the Hz.
    void firstRunStepsByOneHz() {
        PanelFixture panel;
        PanelFixture::Store(settings::kFrequency, "145.300005");
        panel.Start();
        QCOMPARE(State().FreqStep, 1u);
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300005"));
        Click(StepButton(">"));
        Click(StepButton(">"));
        Click(StepButton("<"));
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300006"));
        std::vector<std::string> fields;
        for (const std::string& command : panel.Writes()) fields.push_back(FieldOf(command));
        QCOMPARE(fields, (std::vector<std::string>{"0145300005", "0145300006", "0145300007",
                                                   "0145300006"}));
    }

    // A ten-fold step that fails still gives FreqStep back, and sends nothing.
    void tenFoldRestoresStepAfterError() {
        StartedPanel panel;
        State().FreqStep = 50;
        for (const char* caption : {">>", "<<"}) {
            Quarnel->Edit1->SetText("");
            Click(StepButton(caption));
            QCOMPARE(State().FreqStep, 50u);
        }
        QCOMPARE(panel.boxes.size(), std::size_t{2});
        QVERIFY(panel.Writes().empty());
    }

    // Typing into the entry box: digits, backspace and one "." over the whole text; every other
    // typed character, Ctrl+V included, is discarded. Shift+Insert types nothing: it pastes, and
    // the pasted text does not pass the filter.
    void keyFilter() {
        StartedPanel panel;
        Quarnel->Edit1->SetText("145.300");
        QTest::keyClicks(Quarnel->Edit1, ".");
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300"));
        QTest::keyClicks(Quarnel->Edit1, "7");
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.3007"));
        QTest::keyClick(Quarnel->Edit1, Qt::Key_Backspace);
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300"));
        QTest::keyClicks(Quarnel->Edit1, "a -+,e");
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300"));

        QApplication::clipboard()->setText("99");
        QTest::keyClick(Quarnel->Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300"));

        // The "." deleted (cursor after it), a "." is taken again.
        Quarnel->Edit1->setCursorPosition(4);
        QTest::keyClick(Quarnel->Edit1, Qt::Key_Backspace);
        QCOMPARE(Quarnel->Edit1->Text(), QString("145300"));
        QTest::keyClicks(Quarnel->Edit1, ".");
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300"));

        QApplication::clipboard()->setText("9.9");
        Quarnel->Edit1->end(false);
        QTest::keyClick(Quarnel->Edit1, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.3009.9"));
        QVERIFY(panel.Writes().empty());
    }

    // Mode and filter resend the frequency with their code; the on/off groups their commands.
    void receiverGroups_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("sent");
        QTest::newRow("NFM") << "Mode" << 4 << "K00145312000050000\r\n";
        QTest::newRow("CW") << "Mode" << 3 << "K00145312000030000\r\n";
        QTest::newRow("230 KHz") << "Filter" << 4 << "K00145312000000400\r\n";
        QTest::newRow("6 KHz") << "Filter" << 1 << "K00145312000000100\r\n";
        QTest::newRow("AGC on") << "AGC" << 1 << "J4501\r\n";
        QTest::newRow("NB on") << "NB" << 1 << "J4601\r\n";
        QTest::newRow("ATT on") << "ATT" << 1 << "J4701\r\n";
    }
    void receiverGroups() {
        QFETCH(QString, group);
        QFETCH(int, item);
        QFETCH(QString, sent);
        StartedPanel panel;  // first run: LSB, 3 KHz, "145.312"
        auto* radioGroup = Quarnel->findChild<TRadioGroup*>();
        for (TRadioGroup* g : Quarnel->findChildren<TRadioGroup*>())
            if (g->title() == group) radioGroup = g;
        Choose(radioGroup, item);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{sent.toStdString()}));
        Choose(radioGroup, item);  // the same item again: no click, nothing sent
        QCOMPARE(panel.Writes().size(), std::size_t{1});
    }

    void onOffBackToOff() {
        StartedPanel panel;
        Choose(Quarnel->RadioGroup3, 1);
        Choose(Quarnel->RadioGroup3, 0);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{"J4501\r\n", "J4500\r\n"}));
    }

    // Volume by its step, held to 0..255: a press past a limit, or at it, still sends the limit.
    void volume_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("sent");
        QTest::newRow("up") << 112 << 10 << "^" << 122 << "J407A\r\n";
        QTest::newRow("down") << 122 << 10 << "v" << 112 << "J4070\r\n";
        QTest::newRow("down by 16") << 112 << 16 << "v" << 96 << "J4060\r\n";
        QTest::newRow("to the top") << 245 << 10 << "^" << 255 << "J40FF\r\n";
        QTest::newRow("past the top") << 250 << 32 << "^" << 255 << "J40FF\r\n";
        QTest::newRow("at the top") << 255 << 2 << "^" << 255 << "J40FF\r\n";
        QTest::newRow("past the floor") << 8 << 16 << "v" << 0 << "J4000\r\n";
        QTest::newRow("at the floor") << 0 << 2 << "v" << 0 << "J4000\r\n";
    }
    void volume() {
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(QString, button);
        QFETCH(int, after);
        QFETCH(QString, sent);
        StartedPanel panel;
        State().Volume = start;
        State().VolumeStep = step;
        Click(button == "^" ? Quarnel->Button3 : Quarnel->Button4);
        QCOMPARE(State().Volume, after);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{sent.toStdString()}));
    }

    // The track bar: label and command at every position that matters; at 256 the label reads
    // 128 while the command stays at "FF", the highest two hex digits.
    void ifShift_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sent");
        QTest::newRow("0") << 0 << "IF Shift = -128"
                           << "J4300\r\n";
        QTest::newRow("1") << 1 << "IF Shift = -127"
                           << "J4301\r\n";
        QTest::newRow("centre") << 128 << "IF Shift = 0"
                                << "J4380\r\n";
        QTest::newRow("255") << 255 << "IF Shift = 127"
                             << "J43FF\r\n";
        QTest::newRow("256") << 256 << "IF Shift = 128"
                             << "J43FF\r\n";
    }
    void ifShift() {
        QFETCH(int, position);
        QFETCH(QString, label);
        QFETCH(QString, sent);
        StartedPanel panel;
        // Moved there by one arrow key, as the user would.
        Quarnel->TrackBar1->SetPosition(position == 0 ? 1 : position - 1);
        QTest::keyClick(Quarnel->TrackBar1, position == 0 ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(Quarnel->Label3->Caption(), label);
        QCOMPARE(State().IFShift, position);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{sent.toStdString()}));
    }

    // The keyboard moves the bar by 1 (arrows) and 2 (page keys), each move one command.
    void ifShiftByKeyboard() {
        StartedPanel panel;
        Quarnel->TrackBar1->setFocus();
        QTest::keyClick(Quarnel->TrackBar1, Qt::Key_Right);
        QTest::keyClick(Quarnel->TrackBar1, Qt::Key_PageDown);
        QCOMPARE(Quarnel->TrackBar1->Position(), 131);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{"J4381\r\n", "J4383\r\n"}));
    }

    // After Initialize the controls and the model show what its sequence set: AGC, NB and ATT
    // Off, the IF shift at the centre, the volume at 112. Nothing more is sent; a click on "On"
    // then sends its command, the next volume press starts from 112, and the close stores Off.
    void initializeShowsWhatItSet() {
        StartedPanel panel;
        for (TRadioGroup* group :
             {Quarnel->RadioGroup3, Quarnel->RadioGroup4, Quarnel->RadioGroup5})
            Choose(group, 1);
        Click(Quarnel->Button3);  // Volume 112 + 2
        Quarnel->TrackBar1->setFocus();
        QTest::keyClick(Quarnel->TrackBar1, Qt::Key_End);
        panel.ClearRecords();
        Click(Quarnel->Button2);
        QCOMPARE(panel.Writes(), receiver::InitializeSequence());
        for (TRadioGroup* group :
             {Quarnel->RadioGroup3, Quarnel->RadioGroup4, Quarnel->RadioGroup5})
            QCOMPARE(group->ItemIndex(), 0);
        QVERIFY(Quarnel->RadioGroup3->Button(0)->isChecked());
        QCOMPARE(Quarnel->TrackBar1->Position(), 128);
        QCOMPARE(Quarnel->Label3->Caption(), QString("IF Shift = 0"));
        QVERIFY(!State().Agc && !State().Nb && !State().Att);
        QCOMPARE(State().IFShift, 128);
        QCOMPARE(State().Volume, 112);

        panel.ClearRecords();
        Choose(Quarnel->RadioGroup3, 1);
        Click(Quarnel->Button3);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{"J4501\r\n", "J4072\r\n"}));
        Choose(Quarnel->RadioGroup3, 0);
        Click(Quarnel->Button2);
        panel.CloseMain();
        for (const auto* value : {&settings::kAgc, &settings::kNb, &settings::kAtt})
            QCOMPARE(PanelFixture::Stored(*value), QString("0"));
    }

    // Off sends its command and changes nothing.
    void offChangesNothing() {
        StartedPanel panel;
        Choose(Quarnel->RadioGroup3, 1);  // AGC on
        Click(Quarnel->Button3);          // Volume 112 + 2
        QTest::keyClick(Quarnel->TrackBar1, Qt::Key_End);
        panel.ClearRecords();
        const auto snapshot = [] {
            return std::make_tuple(
                Quarnel->Edit1->Text(), Quarnel->RadioGroup1->ItemIndex(),
                Quarnel->RadioGroup2->ItemIndex(), Quarnel->RadioGroup3->ItemIndex(),
                Quarnel->RadioGroup4->ItemIndex(), Quarnel->RadioGroup5->ItemIndex(),
                Quarnel->TrackBar1->Position(), Quarnel->Label3->Caption(), State().Volume,
                State().IFShift, State().CurrentMode, State().CurrentFilter, State().FrequencyHz);
        };
        const auto before = snapshot();
        Click(Quarnel->Button5);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{"H100\r\n"}));
        QVERIFY(snapshot() == before);
    }
};

QTEST_MAIN(PanelTuningTest)
#include "tst_panel_tuning.moc"
