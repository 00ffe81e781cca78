// The main window as the user meets it: its layout, menu and About box, the frequency command
// sent by Set, the refusals that send nothing, Initialize's sequence and a vanished device.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "PanelFixture.h"
#include "tools/TestHelpers.h"

using namespace platform;
using panel_testing::PanelFixture;
using panel_testing::State;

namespace {

struct Placed {
    const char* name;
    QWidget* widget;
    QRect rect;
    QString caption;
};

std::vector<Placed> Definition(TQuarnel* q) {
    return {
        {"Label1", q->Label1, {40, 16, 60, 13}, "Frequency"},
        {"Label2", q->Label2, {136, 16, 42, 13}, "Volume"},
        {"Label3", q->Label3, {200, 164, 81, 13}, "IF Shift = 0"},
        {"Edit1", q->Edit1, {24, 40, 89, 21}, "145.300"},
        {"Button1", q->Button1, {48, 72, 49, 25}, "Set"},
        {"Button2", q->Button2, {16, 152, 57, 25}, "Initialize"},
        {"Button3", q->Button3, {144, 40, 33, 25}, "^"},
        {"Button4", q->Button4, {144, 72, 33, 25}, "v"},
        {"RadioGroup1", q->RadioGroup1, {192, 16, 81, 129}, "Mode"},
        {"RadioGroup2", q->RadioGroup2, {288, 16, 89, 129}, "Filter"},
        {"RadioGroup3", q->RadioGroup3, {392, 8, 57, 49}, "AGC"},
        {"RadioGroup4", q->RadioGroup4, {392, 64, 57, 49}, "NB"},
        {"RadioGroup5", q->RadioGroup5, {392, 120, 57, 49}, "ATT"},
        {"TrackBar1", q->TrackBar1, {288, 160, 73, 25}, {}},
        {"Button6", q->Button6, {8, 104, 25, 20}, "<<"},
        {"Button7", q->Button7, {40, 104, 25, 20}, "<"},
        {"Button8", q->Button8, {80, 104, 25, 20}, ">"},
        {"Button9", q->Button9, {112, 104, 25, 20}, ">>"},
        {"Button5", q->Button5, {88, 152, 41, 25}, "Off"},
    };
}

QString CaptionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    return {};
}

QStringList ItemsOf(TRadioGroup* group) {
    QStringList items;
    for (int i = 0; i < group->Count(); ++i) items << group->Button(i)->text();
    return items;
}

// The controls in the order Tab first stops at each (at the control or at a child of it, as a
// group's radio button), following the focus chain from `start`.
std::vector<const QWidget*> TabVisits(QWidget* start, const std::vector<const QWidget*>& controls) {
    std::vector<const QWidget*> visited;
    QWidget* w = start;
    for (int guard = 0; guard < 200; ++guard, w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        for (const QWidget* control : controls)
            if ((w == control || control->isAncestorOf(w)) &&
                std::find(visited.begin(), visited.end(), control) == visited.end())
                visited.push_back(control);
    }
    return visited;
}

void TypeEntry(TQuarnel* q, const QString& text) {
    q->Edit1->clear();
    QTest::keyClicks(q->Edit1, text);
}

}  // namespace

class PanelWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Every control where the definition puts it, with its caption, bold, and the caption
    // fitting inside the control; items, selections, frame and menu as defined.
    void definition() {
        PanelFixture panel;
        // Built only: the definition's values before any start-up step changes them.
        TQuarnel window(std::make_unique<serial::FakeSerialDevice>());
        TQuarnel* q = &window;
        QCOMPARE(q->Caption(), QString(" Quarnel / Kavro"));
        QCOMPARE(q->Client()->size(), QSize(470, 201));
        QVERIFY(!q->windowIcon().isNull());
        for (const Placed& placed : Definition(q)) {
            QVERIFY2(placed.widget->geometry() == placed.rect, placed.name);
            QCOMPARE(CaptionOf(placed.widget), placed.caption);
            QVERIFY2(placed.widget->font().bold(), placed.name);
            const QFontMetrics metrics(placed.widget->font());
            if (qobject_cast<QPushButton*>(placed.widget))
                QVERIFY2(metrics.horizontalAdvance(placed.caption) + 6 <= placed.rect.width(),
                         placed.name);
            if (qobject_cast<QLabel*>(placed.widget))
                QVERIFY2(metrics.horizontalAdvance(placed.caption) <= placed.rect.width(),
                         placed.name);
        }
        QCOMPARE(ItemsOf(q->RadioGroup1), (QStringList{"LSB", "USB", "AM", "CW", "NFM", "WFM"}));
        QCOMPARE(ItemsOf(q->RadioGroup2),
                 (QStringList{"3 KHz", "6 KHz", "15 KHz", "50 KHz", "230 KHz"}));
        for (TRadioGroup* onOff : {q->RadioGroup3, q->RadioGroup4, q->RadioGroup5})
            QCOMPARE(ItemsOf(onOff), (QStringList{"Off", "On"}));
        QCOMPARE(q->TrackBar1->minimum(), 0);
        QCOMPARE(q->TrackBar1->maximum(), 256);
        QCOMPARE(q->TrackBar1->Position(), 128);
        QCOMPARE(q->Label3->toolTip(), QString("L-Click to set new value"));
        QCOMPARE(q->Label3->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

        const QList<QAction*> top = q->menuBar()->actions();
        QCOMPARE(top.size(), 1);
        QCOMPARE(top[0]->text(), QString("Menu"));
        QStringList commands;
        for (QAction* action : top[0]->menu()->actions()) commands << action->text();
        // "Remote Control" (tuning from other programs) and "Memories" stand between the
        // definition's two.
        QCOMPARE(commands,
                 (QStringList{"Setup", "Remote Control", "Memories", "Schedule", "About"}));
    }

    // Tab walks the controls in the definition's order.
    void tabOrder() {
        PanelFixture panel;
        panel.Create();
        TQuarnel* q = Quarnel;
        const std::vector<const QWidget*> order = {
            q->Edit1,       q->Button1,     q->Button2,     q->Button3,
            q->Button4,     q->RadioGroup1, q->RadioGroup2, q->RadioGroup3,
            q->RadioGroup4, q->RadioGroup5, q->TrackBar1,   q->Button6,
            q->Button7,     q->Button8,     q->Button9,     q->Button5};
        QVERIFY(TabVisits(q->Edit1, order) == order);
    }

    // The setup window's lists make their views only as it opens; Tab still walks its controls
    // in the definition's order, each list where it stands.
    void setupTabOrder() {
        PanelFixture panel;
        panel.Start();
        Quarnel->Setup1->Click();
        QVERIFY(QTest::qWaitForWindowExposed(Quarnel2));
        TQuarnel2* s = Quarnel2;
        const std::vector<const QWidget*> order = {s->Button1,          s->Button2,
                                                   s->ListBox1->View(), s->ListBox2->View(),
                                                   s->ListBox3->View(), s->RadioGroup1};
        QVERIFY(TabVisits(s->Button1, order) == order);
        // Tab from Cancel reaches the first list's view.
        s->Button2->setFocus();
        QTest::keyClick(s->Button2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s->ListBox1->View());
    }

    void aboutBoxChangesNothing() {
        PanelFixture panel;
        panel.Start();
        panel.ClearRecords();
        const QByteArray settingsBefore = [] {
            QFile file(PanelFixture::SettingsFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        Quarnel->About1->Click();
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].type, TMsgDlgType::mtInformation);
        QCOMPARE(panel.boxes[0].title, QString("Information"));
        const QStringList lines = panel.boxes[0].text.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("Quarnel Ver 1.1 is written in ") && lines[0].endsWith(' '));
        QVERIFY(lines[1].startsWith("      by ") && lines[1].endsWith(", Kavro "));
        QCOMPARE(lines[1], QString("      by the Quarnel developers, Kavro "));
        QCOMPARE(lines[2], QString("      Last updated: 2004-01-04"));
        QVERIFY(panel.device->events().empty());
        QFile file(PanelFixture::SettingsFile());
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), settingsBefore);
    }

    // Set sends the typed frequency with the mode and filter chosen, byte for byte.
    void setSendsFrequencyCommand_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("145.300 USB 3") << "145.300" << 1 << 0 << QByteArray("K00145300000010000");
        QTest::newRow("14.2 LSB 6") << "14.2" << 0 << 1 << QByteArray("K00014200000000100");
        QTest::newRow("0.5 AM 15") << "0.5" << 2 << 2 << QByteArray("K00000500000020200");
        QTest::newRow("1000 WFM 230") << "1000" << 5 << 4 << QByteArray("K01000000000060400");
        QTest::newRow("largest") << "2147.483647" << 1 << 0 << QByteArray("K02147483647010000");
        QTest::newRow("cut, not rounded")
            << "145.3000009" << 4 << 3 << QByteArray("K00145300000050300");
        QTest::newRow("lone separator") << "." << 1 << 0 << QByteArray("K00000000000010000");
    }
    void setSendsFrequencyCommand() {
        QFETCH(QString, entry);
        QFETCH(int, mode);
        QFETCH(int, filter);
        QFETCH(QByteArray, sent);
        PanelFixture panel;
        PanelFixture::Store(settings::kMode, QString::number(mode));
        PanelFixture::Store(settings::kFilter, QString::number(filter));
        panel.Start();
        panel.ClearRecords();
        TypeEntry(Quarnel, entry);
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{sent.toStdString() + "\r\n"}));
        QCOMPARE(panel.writesBeforePause, (std::vector<std::size_t>{1}));
        QCOMPARE(Quarnel->Edit1->Text(), entry);  // left as typed
        QVERIFY(panel.boxes.empty());
    }

    // Enter and keypad Enter in the entry box send it as Set does (a text that is no frequency
    // gives Set's box); Ctrl+A selects the whole text, so typing replaces it.
    void enterSendsTheEntry_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterSendsTheEntry() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        PanelFixture panel;
        panel.Start();
        panel.ClearRecords();
        Quarnel->Edit1->setFocus();
        QTest::keyClick(Quarnel->Edit1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Quarnel->Edit1->selectedText(), Quarnel->Edit1->Text());
        QTest::keyClicks(Quarnel->Edit1, "7.05");
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.05"));
        QTest::keyClick(Quarnel->Edit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(panel.Writes(), (std::vector<std::string>{"K00007050000000000\r\n"}));
        QCOMPARE(State().FrequencyHz, std::optional<std::int32_t>(7050000));
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.05"));
        QVERIFY(panel.boxes.empty());

        panel.ClearRecords();
        Quarnel->Edit1->SetText("7..05");
        QTest::keyClick(Quarnel->Edit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].text, QString("'7..05' is not a valid floating point value."));
        QVERIFY(panel.Writes().empty());
        QCOMPARE(Quarnel->Edit1->Text(), QString("7..05"));
    }

    // Text that is not a number, and frequencies the field cannot carry: one error box naming
    // the text, nothing written, the previous command kept.
    void setRefusesWhatIsNoFrequency_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        const QString range =
            "'%1' is not a frequency the receiver can take: enter 0 to 2147.483647 MHz.";
        QTest::newRow("empty") << ""
                               << "'' is not a valid floating point value.";
        QTest::newRow("two dots") << "1.2.3"
                                  << "'1.2.3' is not a valid floating point value.";
        QTest::newRow("just past the top") << "2147.483648" << range.arg("2147.483648");
        QTest::newRow("far past") << "99999999999" << range.arg("99999999999");
        QTest::newRow("negative") << "-1" << range.arg("-1");
    }
    void setRefusesWhatIsNoFrequency() {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        PanelFixture panel;
        panel.Start();
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);  // a good command first
        const std::optional<std::int32_t> previous = State().FrequencyHz;
        panel.ClearRecords();
        Quarnel->Edit1->SetText(entry);  // pasted past the key filter, or set by the store
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].text, message);
        QCOMPARE(panel.boxes[0].type, TMsgDlgType::mtError);
        QCOMPARE(panel.boxes[0].title, platform::Application().Title());
        QVERIFY(panel.Writes().empty());
        QCOMPARE(State().FrequencyHz, previous);
    }

    // "." is the separator whatever the user's locale says.
    void separatorIgnoresLocale() {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8");  // may be missing; the C locale then stays
        PanelFixture panel;
        PanelFixture::Store(settings::kFreqStep, "2");  // 10 Hz
        panel.Start();
        panel.ClearRecords();
        TypeEntry(Quarnel, "7,1.5");  // the comma is refused by the key filter
        QCOMPARE(Quarnel->Edit1->Text(), QString("71.5"));
        QTest::mouseClick(Quarnel->Button8, Qt::LeftButton);
        QCOMPARE(Quarnel->Edit1->Text(), QString("71.50001"));
        QCOMPARE(panel.Writes().back().substr(0, 12), std::string("K00071500010"));
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(saved);
    }

    // Initialize: the twelve commands, 97 bytes, in order, each followed by its pause.
    void initializeSequence() {
        PanelFixture panel;
        panel.Start();
        panel.ClearRecords();
        QTest::mouseClick(Quarnel->Button2, Qt::LeftButton);
        const std::vector<std::string> expected = {
            "H101\r\n",  "G103\r\n",  "G300\r\n",  "J4100\r\n",
            "J5100\r\n", "J5000\r\n", "J4380\r\n", "J4500\r\n",
            "J4600\r\n", "J4700\r\n", "J4070\r\n", "ME0000120050000012500\r\n"};
        QCOMPARE(panel.Writes(), expected);
        std::size_t bytes = 0;
        for (const std::string& command : panel.Writes()) bytes += command.size();
        QCOMPARE(bytes, std::size_t{97});
        QCOMPARE(panel.pauses, std::vector<unsigned>(12, 100));
        QCOMPARE(panel.writesBeforePause,
                 (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }

    // An adapter unplugged under the open link: one box on the next command, nothing more; the
    // command after that opens the device afresh once it is back.
    void vanishedDeviceGivesOneBoxThenReopens() {
        PanelFixture panel;
        panel.Start();
        panel.device->loseDevice(true);
        panel.device->setOpenFailure(PanelFixture::PortPath(1), serial::OpenError::NotFound);
        panel.ClearRecords();
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QVERIFY2(panel.boxes[0].text.contains("gone"), qPrintable(panel.boxes[0].text));
        QVERIFY(panel.Writes().empty());
        QVERIFY(!Quarnel->ApdComPort1->Open());

        panel.device->clearOpenFailure(PanelFixture::PortPath(1));  // the device is back
        QTest::mouseClick(Quarnel->Button5, Qt::LeftButton);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.Writes(), (std::vector<std::string>{"H100\r\n"}));
        QVERIFY(Quarnel->ApdComPort1->Open());
    }

    // The link opens on the chosen port; a port that cannot be opened gives the component's
    // message and no write.
    void openErrors_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << int(serial::OpenError::NotFound)
                                 << "ie_BadId - Specified comport doesn't exist";
        QTest::newRow("held elsewhere")
            << int(serial::OpenError::Busy) << "ie_Open - device already open";
    }
    void openErrors() {
        QFETCH(int, error);
        QFETCH(QString, message);
        PanelFixture panel;
        panel.Start();
        Quarnel->ApdComPort1->SetOpen(false);
        panel.device->setOpenFailure(PanelFixture::PortPath(1), serial::OpenError(error));
        panel.ClearRecords();
        QTest::mouseClick(Quarnel->Button5, Qt::LeftButton);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QVERIFY2(panel.boxes[0].text.startsWith(message), qPrintable(panel.boxes[0].text));
        QVERIFY(panel.Writes().empty());
    }
};

QTEST_MAIN(PanelWindowTest)
#include "tst_panel_window.moc"
