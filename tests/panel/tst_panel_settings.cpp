// Settings that survive a restart, in a real settings file: the first run, a restart, stored
// values that cannot be trusted, the setup window's Save and Cancel and the window positions.
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <cstring>

#include "PanelFixture.h"
#include "memories-window/MemoriesWindow.h"
#include "tools/ItemModelTesting.h"
#include "tools/TestHelpers.h"

using namespace platform;
using panel_testing::ComPortNumber;
using panel_testing::PanelFixture;
using panel_testing::State;

namespace {

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Replaces the settings file by hand-written text.
void WriteSettingsFile(const QByteArray& text) {
    QFile file(PanelFixture::SettingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

std::string FrequencyLsb(const std::string& digits, const std::string& filter = "00") {
    return "K0" + digits + "00" + filter + "00\r\n";
}

QStringList BoxTexts(const PanelFixture& panel) {
    QStringList texts;
    for (const auto& box : panel.boxes) texts << box.text;
    return texts;
}

}  // namespace

class PanelSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Nothing stored: the defaults, one frequency command for LSB, both keys created.
    void firstRun() {
        PanelFixture panel;
        panel.Start();
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.312"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), 0);
        QCOMPARE(State().CurrentMode, receiver::Mode::Lsb);
        QCOMPARE(panel.Writes(), (std::vector<std::string>{FrequencyLsb("0145312000")}));
        QCOMPARE(panel.device->openAttempts(),
                 (std::vector<std::string>{PanelFixture::PortPath(1)}));
        QCOMPARE(Quarnel->Top(), 50);
        QCOMPARE(Quarnel->Left(), 50);
        QCOMPARE(Quarnel2->Top(), 50);
        QCOMPARE(Quarnel2->Left(), 50);
        QCOMPARE(State().VolumeStep, 2);
        QCOMPARE(State().FreqStep, 1u);
        QCOMPARE(ComPortNumber(), 1);
        QVERIFY(State().ClickTune);
        QCOMPARE(Quarnel2->RadioGroup1->ItemIndex(), 1);
        QVERIFY(panel.boxes.empty());
        QVERIFY(QFile::exists(PanelFixture::SettingsFile()));
    }

    // Everything kept comes back after a close and a new start.
    void restartBringsEverythingBack() {
        {
            PanelFixture panel;
            panel.Start();
            Quarnel->Edit1->SetText("7.1");
            Click(Quarnel->RadioGroup1->Button(3));  // CW
            Click(Quarnel->RadioGroup2->Button(2));  // 15 KHz
            Click(Quarnel->RadioGroup3->Button(1));  // AGC on
            Click(Quarnel->RadioGroup5->Button(1));  // ATT on
            Quarnel->SetLeft(120);
            Quarnel->SetTop(80);
            Quarnel2->ListBox1->SetItemIndex(3);
            Quarnel2->ListBox2->SetItemIndex(4);
            Quarnel2->ListBox3->SetItemIndex(2);
            Quarnel2->RadioGroup1->SetItemIndex(0);
            Click(Quarnel2->Button1);  // Save
            panel.CloseMain();
            QVERIFY(panel.boxes.empty());
        }
        QCOMPARE(PanelFixture::Stored(settings::kFrequency), QString("7.1"));
        QCOMPARE(PanelFixture::Stored(settings::kComPort), QString("2"));
        QCOMPARE(PanelFixture::Stored(settings::kClickTune), QString("false"));

        PanelFixture panel(PanelFixture::KeepStore);
        panel.Start();
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.1"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), 3);
        QCOMPARE(Quarnel->RadioGroup2->ItemIndex(), 2);
        QCOMPARE(Quarnel->RadioGroup3->ItemIndex(), 1);
        QCOMPARE(Quarnel->RadioGroup4->ItemIndex(), 0);
        QCOMPARE(Quarnel->RadioGroup5->ItemIndex(), 1);
        QCOMPARE(Quarnel->Left(), 120);
        QCOMPARE(Quarnel->Top(), 80);
        QCOMPARE(State().VolumeStep, 16);
        QCOMPARE(State().FreqStep, 50u);
        QCOMPARE(ComPortNumber(), 3);
        QVERIFY(!State().ClickTune);
        QCOMPARE(Quarnel2->RadioGroup1->ItemIndex(), 0);  // the restored Off, not the design's On
        // Sent on the stored port 3 only, none on port 1 first: CW 3 KHz, CW 15 KHz, AGC on, ATT
        // on.
        QCOMPARE(panel.Writes(),
                 (std::vector<std::string>{"K00007100000030000\r\n", "K00007100000030200\r\n",
                                           "J4501\r\n", "J4701\r\n"}));
        QCOMPARE(panel.device->openAttempts(),
                 (std::vector<std::string>{PanelFixture::PortPath(3)}));
    }

    // Stored texts that are no good: defaults, clamping, and the errors the store names.
    void badStoredValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("volumeStep");
        QTest::addColumn<bool>("clickTune");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        QTest::newRow("not numbers")
            << QByteArray("[Startup]\nMode=abc\nVolume Step=x\nClick Tune=False\n") << "145.312"
            << 0 << 2 << true << none;
        QTest::newRow("blank frequency kept")
            << QByteArray("[Startup]\nFrequency=\" \"\nMode=1\n") << " " << 1 << 2 << true << none;
        QTest::newRow("hex and blanks") << QByteArray("[Startup]\nMode=\" $3\"\nVolume Step=0x1\n")
                                        << "145.312" << 3 << 4 << true << none;
        QTest::newRow("mode clamped")
            << QByteArray("[Startup]\nMode=9\n") << "145.312" << 5 << 2 << true << none;
        QTest::newRow("no mode") << QByteArray("[Startup]\nMode=-4\nClick Tune=false\n")
                                 << "145.312" << -1 << 2 << false << none;
        QTest::newRow("past 32 bits")
            << QByteArray("[Startup]\nMode=4294967297\n") << "145.312" << 0 << 2 << true << none;
        // A list index that selects no item: one box, the list's default item, and the rest of
        // the restore goes on: one bad value does not cut the start short.
        QTest::newRow("list index past the end")
            << QByteArray("[Startup]\nMode=1\nVolume Step=5\n") << "145.312" << 1 << 2 << true
            << QStringList{"List index out of bounds (-1)"};
        QTest::newRow("negative list index")
            << QByteArray("[Startup]\nMode=1\nVolume Step=-1\n") << "145.312" << 1 << 2 << true
            << QStringList{"List index out of bounds (-1)"};
        QTest::newRow("not a string")
            << QByteArray("[Startup]\nFrequency=7.1\nMode=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)\n")
            << "7.1" << 0 << 2 << true << QStringList{"Invalid data type for 'Mode'"};
        QTest::newRow("a list") << QByteArray("[Startup]\nMode=1\nClick Tune=a, b\n") << "145.312"
                                << 1 << 2 << true
                                << QStringList{"Invalid data type for 'Click Tune'"};
        // Not a number: one box, and the values after it are still restored.
        QTest::newRow("frequency not a number")
            << QByteArray("[Startup]\nFrequency=abc\nMode=0\nFilter=1\n") << "abc" << 0 << 2 << true
            << QStringList{"'abc' is not a valid floating point value."};
    }
    void badStoredValues() {
        QFETCH(QByteArray, file);
        QFETCH(QString, entry);
        QFETCH(int, mode);
        QFETCH(int, volumeStep);
        QFETCH(bool, clickTune);
        QFETCH(QStringList, boxes);
        PanelFixture panel;
        WriteSettingsFile(file);
        panel.Start();
        QCOMPARE(Quarnel->Edit1->Text(), entry);
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), mode);
        QCOMPARE(State().VolumeStep, volumeStep);
        QCOMPARE(State().ClickTune, clickTune);
        QCOMPARE(BoxTexts(panel), boxes);
        QVERIFY(Quarnel->isVisible());
    }

    // A stored "no choice" in every receiver group selects nothing and sends nothing: no group's
    // handler runs, so neither the frequency command nor an "on" command goes out.
    void noChoiceSendsNothing_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("-1, as the close writes it") << "-1";
        QTest::newRow("-5, any negative") << "-5";
    }
    void noChoiceSendsNothing() {
        QFETCH(QString, stored);
        PanelFixture panel;
        for (const settings::NumberValue* value :
             {&settings::kMode, &settings::kFilter, &settings::kAgc, &settings::kNb,
              &settings::kAtt})
            PanelFixture::Store(*value, stored);
        panel.Start();
        QVERIFY(panel.Writes().empty());
        QVERIFY(panel.boxes.empty());
        for (TRadioGroup* group : {Quarnel->RadioGroup1, Quarnel->RadioGroup2, Quarnel->RadioGroup3,
                                   Quarnel->RadioGroup4, Quarnel->RadioGroup5})
            QCOMPARE(group->ItemIndex(), -1);
        QCOMPARE(State().CurrentMode, receiver::Mode::Usb);
    }

    // Files no panel wrote: the panel starts, shows only errors the store names, keeps every
    // selection in range and can still be closed and started again.
    void corruptFilesStillStart_data() {
        QTest::addColumn<QByteArray>("file");
        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) % 256);
        QTest::newRow("binary garbage") << garbage;
        QTest::newRow("line without =") << QByteArray("[Startup]\nMode\nFilter=2\n");
        QTest::newRow("unterminated quote") << QByteArray("[Startup]\nFrequency=\"7.1\nMode=3\n");
        QTest::newRow("NUL byte") << QByteArray("[Startup]\nFrequency=7\0.1\nMode=2\n", 33);
        QTest::newRow("value with commas") << QByteArray("[Startup]\nFrequency=1,2,3\n");
        QTest::newRow("variant") << QByteArray("[Startup]\nAGC=@Variant(\\0\\0\\0\\x7f)\n");
        QTest::newRow("past 32 bits")
            << QByteArray("[Startup]\nMode=99999999999999999999\nVolume Step=-2147483649\n");
        QTest::newRow("1 MiB line") << "[Startup]\nFrequency=" + QByteArray(1 << 20, '7') + "\n";
        QTest::newRow("section only") << QByteArray("[Startup");
    }
    void corruptFilesStillStart() {
        QFETCH(QByteArray, file);
        {
            PanelFixture panel;
            WriteSettingsFile(file);
            panel.Start();
            QVERIFY(Quarnel->isVisible());
            for (const QString& text : BoxTexts(panel))
                QVERIFY2(text.startsWith("Invalid data type for") ||
                             text.startsWith("List index out of bounds") ||
                             text.contains("is not a valid floating point value") ||
                             text.contains("is not a frequency the receiver can take"),
                         qPrintable(text.left(200)));
            for (TRadioGroup* group : Quarnel->findChildren<TRadioGroup*>())
                QVERIFY(group->ItemIndex() >= -1 && group->ItemIndex() < group->Count());
            panel.CloseMain();
            QVERIFY(!Quarnel->isVisible());
        }
        PanelFixture again(PanelFixture::KeepStore);
        again.Start();
        QVERIFY(Quarnel->isVisible());
    }

    // One stored value that cannot be read (another tool's type, a decimal comma read as a list):
    // its box, its default, and every value after it still loaded, so the closes and Save write
    // back what was stored. Click tuning's default is on.
    void unreadableValueTakesItsDefault_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("unreadable");
        QTest::addColumn<QString>("fallback");
        const QByteArray variant = "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)";
        QTest::newRow("Frequency, decimal comma")
            << "Frequency" << QByteArray("14,074") << "145.312";
        QTest::newRow("Mode, variant") << "Mode" << variant << "0";
        QTest::newRow("Filter, invalid") << "Filter" << QByteArray("@Invalid()") << "0";
        QTest::newRow("AGC, byte array") << "AGC" << QByteArray("@ByteArray(1)") << "0";
        QTest::newRow("NB, byte array") << "NB" << QByteArray("@ByteArray(1)") << "0";
        QTest::newRow("ATT, list") << "ATT" << QByteArray("1, 1") << "0";
        QTest::newRow("Click Tune, byte array")
            << "Click Tune" << QByteArray("@ByteArray(false)") << "true";
        QTest::newRow("Click Tune, list") << "Click Tune" << QByteArray("false, false") << "true";
        QTest::newRow("Click Tune, number variant") << "Click Tune" << variant << "true";
        QTest::newRow("Form1.Top, invalid") << "Form1.Top" << QByteArray("@Invalid()") << "50";
        QTest::newRow("Form1.Left, variant") << "Form1.Left" << variant << "50";
        QTest::newRow("Form2.Top, byte array")
            << "Form2.Top" << QByteArray("@ByteArray(1)") << "50";
        QTest::newRow("Form2.Left, list") << "Form2.Left" << QByteArray("1, 1") << "50";
    }
    void unreadableValueTakesItsDefault() {
        QFETCH(QString, name);
        QFETCH(QByteArray, unreadable);
        QFETCH(QString, fallback);
        // Every value differs from its default and from the window definitions'.
        const QList<std::pair<QString, QByteArray>> startup = {
            {"Frequency", "7.1"}, {"Mode", "3"}, {"Filter", "2"},        {"AGC", "1"},
            {"NB", "1"},          {"ATT", "1"},  {"Click Tune", "false"}};
        const QList<std::pair<QString, QByteArray>> positions = {
            {"Form1.Top", "70"}, {"Form1.Left", "90"}, {"Form2.Top", "110"}, {"Form2.Left", "130"}};
        QByteArray file = "[Startup]\n";
        const auto line = [&](const std::pair<QString, QByteArray>& value) {
            file += value.first.toLatin1() + "=" +
                    (value.first == name ? unreadable : value.second) + "\n";
        };
        for (const auto& value : startup) line(value);
        file += "[Form%20Positions]\n";
        for (const auto& value : positions) line(value);
        PanelFixture panel;
        WriteSettingsFile(file);
        panel.Start();
        Quarnel->Setup1->Click();
        Click(Quarnel2->Button1);  // Save
        Quarnel->Setup1->Click();
        Quarnel2->close();  // its close box stores its position
        panel.CloseMain();
        QCOMPARE(BoxTexts(panel), QStringList{"Invalid data type for '" + name + "'"});
        QSettings stored(PanelFixture::SettingsFile(), QSettings::IniFormat);
        for (const auto& [group, values] : {std::pair{QString("Startup"), startup},
                                            std::pair{QString("Form Positions"), positions}})
            for (const auto& [key, text] : values)
                QCOMPARE(stored.value(group + "/" + key).toString(),
                         key == name ? fallback : QString::fromLatin1(text));
    }

    // Closing writes -1 back for "no choice", the entry text unchecked, positions as they are.
    void closeWritesWhatIsShown() {
        PanelFixture panel;
        PanelFixture::Store(settings::kMode, "-1");
        PanelFixture::Store(settings::kForm1Top, "-20");
        panel.Start();
        QCOMPARE(Quarnel->Top(), -20);  // no check against the screen
        Quarnel->Edit1->SetText("");
        panel.CloseMain();
        QCOMPARE(PanelFixture::Stored(settings::kMode), QString("-1"));
        QCOMPARE(PanelFixture::Stored(settings::kFrequency), QString(""));
        QCOMPARE(PanelFixture::Stored(settings::kForm1Top), QString("-20"));
        QCOMPARE(PanelFixture::Stored(settings::kForm1Left), QString("50"));
        QVERIFY(!Quarnel->ApdComPort1->Open());
    }

    // A close saves the settings file once, the Memories window's place included, and keeps
    // the values it does not write.
    void closeSavesTheFileOnce() {
        PanelFixture panel;
        WriteSettingsFile("[Other]\nKept=yes\n[Startup]\nMode=1\n");
        panel.Start();
        Quarnel->Memories1->Click();
        QVERIFY(Quarnel->MemoriesWindow()->isVisible());
        testing::TestItemModels(Quarnel->MemoriesWindow());
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(
                    watch,
                    QFile::encodeName(PanelFixture::ConfigFolder() + "/Kavro Programs").constData(),
                    IN_MOVED_FROM | IN_MOVED_TO) >= 0);
        panel.CloseMain();
        int saves = 0;
        alignas(inotify_event) char events[64 * 1024];
        for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
            for (const char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Each save puts a new file in place (the names it comes from keep the kernel
                // from merging these events).
                if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
                    std::strcmp(event->name, "Quarnel.conf") == 0)
                    ++saves;
                at += sizeof(inotify_event) + event->len;
            }
        }
        close(watch);
        QCOMPARE(saves, 1);
        QVERIFY(panel.boxes.empty());
        QCOMPARE(PanelFixture::Stored(settings::kMode), QString("1"));
        QCOMPARE(PanelFixture::Stored(settings::kFrequency), QString("145.312"));
        QCOMPARE(PanelFixture::Stored(settings::kForm1Left), QString("50"));
        QCOMPARE(PanelFixture::Stored(settings::kMemoriesWidth),
                 QString::number(Quarnel->MemoriesWindow()->width()));
        QSettings stored(PanelFixture::SettingsFile(), QSettings::IniFormat);
        QCOMPARE(stored.value("Other/Kept").toString(), QString("yes"));
    }

    // Without a manager: positions that would show nothing come up whole on the screen, each
    // window moved no further than needed.
    void offScreenPositionsComeBack() {
        PanelFixture panel;
        PanelFixture::Store(settings::kForm1Left, "-30000");
        PanelFixture::Store(settings::kForm1Top, "99999");
        PanelFixture::Store(settings::kForm2Left, "5000");
        PanelFixture::Store(settings::kForm2Top, "-5000");
        panel.Start();
        Quarnel->Setup1->Click();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(Quarnel->frameGeometry().left(), screen.left());
        QCOMPARE(Quarnel->frameGeometry().bottom(), screen.bottom());
        QCOMPARE(Quarnel2->frameGeometry().right(), screen.right());
        QCOMPARE(Quarnel2->frameGeometry().top(), screen.top());
        panel.CloseMain();
        QCOMPARE(PanelFixture::Stored(settings::kForm1Top),
                 QString::number(Quarnel->frameGeometry().top()));
    }

    // Started minimised and closed before ever restored: Startup written, position not.
    void minimisedStartKeepsPosition() {
        PanelFixture panel;
        PanelFixture::Store(settings::kForm1Top, "33");
        Application().SetStartMinimized(true);
        panel.Create();
        Quarnel->ShowStartMinimized();
        Quarnel->SetTop(400);
        panel.CloseMain();
        QCOMPARE(PanelFixture::Stored(settings::kMode), QString("0"));
        QCOMPARE(PanelFixture::Stored(settings::kForm1Top), QString("33"));
        QCOMPARE(PanelFixture::Stored(settings::kForm1Left), QString("<none>"));
    }

    // Save applies and stores the lists' indexes; Cancel applies nothing but keeps the choice.
    void saveAndCancel() {
        PanelFixture panel;
        panel.Start();
        panel.ClearRecords();
        Quarnel->Setup1->Click();
        QVERIFY(Quarnel2->isVisible());
        Quarnel2->ListBox1->SetItemIndex(3);
        Quarnel2->ListBox2->SetItemIndex(4);
        Quarnel2->ListBox3->SetItemIndex(2);
        Click(Quarnel2->Button2);  // Cancel
        QVERIFY(!Quarnel2->isVisible());
        QCOMPARE(State().VolumeStep, 2);
        QCOMPARE(PanelFixture::Stored(settings::kVolumeStep), QString("<none>"));

        Quarnel->Setup1->Click();
        QCOMPARE(Quarnel2->ListBox1->ItemIndex(), 3);  // still the changed selection
        panel.ClearRecords();
        Click(Quarnel2->Button1);  // Save
        QCOMPARE(State().VolumeStep, 16);
        QCOMPARE(State().FreqStep, 50u);
        QCOMPARE(ComPortNumber(), 3);
        QCOMPARE(PanelFixture::Stored(settings::kVolumeStep), QString("3"));
        QCOMPARE(PanelFixture::Stored(settings::kFreqStep), QString("4"));
        QCOMPARE(PanelFixture::Stored(settings::kComPort), QString("2"));
        QCOMPARE(PanelFixture::Stored(settings::kClickTune), QString("true"));
        // The open link moved to port 3, then was cycled with a pause between.
        QCOMPARE(panel.device->openAttempts(),
                 (std::vector<std::string>{PanelFixture::PortPath(3), PanelFixture::PortPath(3)}));
        QCOMPARE(panel.pauses, std::vector<unsigned>{100});
        QVERIFY(Quarnel->ApdComPort1->Open());
        QCOMPARE(PanelFixture::Stored(settings::kForm2Top), QString("<none>"));
    }

    void saveWithClosedPortLeavesItClosed() {
        PanelFixture panel;
        panel.Start();
        Quarnel->ApdComPort1->SetOpen(false);
        panel.ClearRecords();
        Click(Quarnel2->Button1);
        QVERIFY(!Quarnel->ApdComPort1->Open());
        QVERIFY(panel.device->openAttempts().empty());
    }

    // Save with the same port, as a user tries to reconnect after the port's entry vanished:
    // the port stays the entry's, missing until the entry is back, and no command reaches the
    // built-in port that a number without an entry names.
    void saveKeepsAVanishedPortsDevice() {
        PanelFixture panel;
        panel.Start();
        Click(Quarnel->Button1);  // Set
        const std::string entry = PanelFixture::PortPath(1);
        QVERIFY(QFile::remove(QString::fromStdString(entry)));
        panel.device->setOpenFailure(entry, serial::OpenError::NotFound);
        panel.device->loseDevice(true);
        testing::DeliverPending();
        panel.ClearRecords();

        Click(Quarnel->Button1);  // Set: the one box for the loss
        Quarnel->Setup1->Click();
        Click(Quarnel2->Button1);                             // Save
        for (int i = 0; i < 3; ++i) Click(Quarnel->Button8);  // >
        QCOMPARE(panel.boxes.size(), std::size_t{4});
        QVERIFY2(panel.boxes[0].text.contains(" is gone "), qPrintable(panel.boxes[0].text));
        for (std::size_t i = 1; i < panel.boxes.size(); ++i)
            QVERIFY2(panel.boxes[i].text.startsWith("ie_BadId"), qPrintable(panel.boxes[i].text));
        QVERIFY(panel.Writes().empty());
        QCOMPARE(panel.device->openAttempts(), std::vector<std::string>(4, entry));

        // The entry back: the next command goes out on it.
        QFile back(QString::fromStdString(entry));
        QVERIFY(back.open(QIODevice::WriteOnly));
        panel.device->clearOpenFailure(entry);
        Click(Quarnel->Button8);
        QCOMPARE(panel.device->openPath(), entry);
        QCOMPARE(panel.Writes().size(), std::size_t{1});
    }

    // The setup window's close box stores its position (normal state); Save and Cancel do not.
    void setupCloseBoxStoresPosition() {
        PanelFixture panel;
        panel.Start();
        Quarnel->Setup1->Click();
        Quarnel2->SetLeft(222);
        Quarnel2->SetTop(111);
        Quarnel2->close();
        QVERIFY(!Quarnel2->isVisible());
        QCOMPARE(PanelFixture::Stored(settings::kForm2Left), QString("222"));
        QCOMPARE(PanelFixture::Stored(settings::kForm2Top), QString("111"));
        QVERIFY(Quarnel->isVisible());  // closing the setup window never ends the program
    }

    // Closing the main window with the setup window open does not store the setup position.
    void mainCloseSkipsSetupPosition() {
        PanelFixture panel;
        panel.Start();
        Quarnel->Setup1->Click();
        panel.CloseMain();
        QCOMPARE(PanelFixture::Stored(settings::kForm2Top), QString("<none>"));
        QCOMPARE(PanelFixture::Stored(settings::kForm1Top), QString("50"));
    }

    // The stored port missing at start: one box, and every other value still restored, so the
    // close writes back what was stored, not the defaults.
    void missingPortLosesNoSettings() {
        PanelFixture panel;
        WriteSettingsFile(
            "[Startup]\nFrequency=7.1\nMode=3\nFilter=2\nAGC=1\nNB=1\nATT=1\nCom.%20Port=2\n"
            "[Form%20Positions]\nForm1.Top=70\nForm1.Left=90\n");
        panel.device->setOpenFailure(PanelFixture::PortPath(3), serial::OpenError::NotFound);
        panel.Start();
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QVERIFY(panel.boxes[0].text.startsWith("ie_BadId - Specified comport doesn't exist"));
        QVERIFY(panel.Writes().empty());
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.1"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), 3);
        QCOMPARE(Quarnel->RadioGroup5->ItemIndex(), 1);
        QCOMPARE(Quarnel->Top(), 70);
        QCOMPARE(Quarnel->Left(), 90);
        QCOMPARE(ComPortNumber(), 3);
        panel.CloseMain();
        QCOMPARE(PanelFixture::Stored(settings::kFrequency), QString("7.1"));
        QCOMPARE(PanelFixture::Stored(settings::kMode), QString("3"));
        QCOMPARE(PanelFixture::Stored(settings::kFilter), QString("2"));
        QCOMPARE(PanelFixture::Stored(settings::kAtt), QString("1"));
        QCOMPARE(PanelFixture::Stored(settings::kForm1Top), QString("70"));
    }

    // Stored indexes that select no list item cost no other setting: a box for each, the list at
    // its default item, the later values restored, the setup window showing what is in force, and
    // its Save works and keeps the user's click-tuning choice.
    void badListIndexCostsNoOtherSetting() {
        PanelFixture panel;
        WriteSettingsFile(
            "[Startup]\nVolume Step=9\nFreq. Step=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)\n"
            "Com.%20Port=2\nClick Tune=false\n");
        panel.Start();
        QCOMPARE(BoxTexts(panel), (QStringList{"List index out of bounds (-1)",
                                               "Invalid data type for 'Freq. Step'"}));
        QCOMPARE(Quarnel2->ListBox1->ItemIndex(), 0);
        QCOMPARE(Quarnel2->ListBox2->ItemIndex(), 0);
        QCOMPARE(Quarnel2->ListBox3->ItemIndex(), 2);
        QCOMPARE(State().VolumeStep, 2);
        QCOMPARE(State().FreqStep, 1u);
        QCOMPARE(ComPortNumber(), 3);
        QCOMPARE(Quarnel->ApdComPort1->ComNumber(), 3);
        QVERIFY(!State().ClickTune);
        QCOMPARE(Quarnel2->RadioGroup1->ItemIndex(), 0);

        panel.ClearRecords();
        Click(Quarnel2->Button1);  // Save
        QVERIFY(panel.boxes.empty());
        QCOMPARE(PanelFixture::Stored(settings::kVolumeStep), QString("0"));
        QCOMPARE(PanelFixture::Stored(settings::kFreqStep), QString("0"));
        QCOMPARE(PanelFixture::Stored(settings::kComPort), QString("2"));
        QCOMPARE(PanelFixture::Stored(settings::kClickTune), QString("false"));
    }

    // One box per cause for the whole start-up, told by what failed and not by the words: the
    // port reached by the arming and by each command fails the same way every time.
    void oneBoxPerCause_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("holderChanges");
        QTest::addColumn<int>("boxCount");
        // The entry text's refusal comes between the port's failures (arming, AGC, NB).
        QTest::newRow("missing port around a bad entry")
            << QByteArray("[Startup]\nFrequency=abc\nMode=0\nFilter=1\nAGC=1\nNB=1\n") << false
            << 2;
        // A busy port whose holder (and so the message) differs at each try.
        QTest::newRow("busy port, another holder each time")
            << QByteArray("[Startup]\nMode=0\nFilter=1\nAGC=1\nNB=1\n") << true << 1;
    }
    void oneBoxPerCause() {
        QFETCH(QByteArray, file);
        QFETCH(bool, holderChanges);
        QFETCH(int, boxCount);
        PanelFixture panel;
        WriteSettingsFile(file);
        const std::string port1 = PanelFixture::PortPath(1);
        int pid = 4242;
        const auto busy = [&] {
            serial::OpenResult failure;
            failure.error = serial::OpenError::Busy;
            failure.holder = "minicom (PID " + std::to_string(pid++) + ")";
            panel.device->setOpenFailure(port1, failure);
        };
        if (holderChanges) {
            busy();
            panel.onBox = busy;
        } else {
            panel.device->setOpenFailure(port1, serial::OpenError::NotFound);
        }
        panel.Start();
        QCOMPARE(int(panel.boxes.size()), boxCount);
        QVERIFY(panel.boxes[0].text.startsWith(holderChanges ? "ie_Open - device already open"
                                                             : "ie_BadId"));
        if (boxCount == 2)
            QCOMPARE(panel.boxes[1].text, QString("'abc' is not a valid floating point value."));
        QVERIFY(panel.device->openAttempts().size() >= 3);  // each step tried the port again
        QCOMPARE(Quarnel->RadioGroup4->ItemIndex(), 1);     // and the restore went on
    }

    // Settings that cannot be written at close: the error is shown and the program still ends.
    void unwritableStoreStillCloses() {
        PanelFixture panel;
        panel.Start();
        // A folder where the file should be makes every write fail, for root as well.
        QFile::remove(PanelFixture::SettingsFile());
        QVERIFY(QDir().mkpath(PanelFixture::SettingsFile()));
        panel.CloseMain();
        QCOMPARE(BoxTexts(panel), QStringList{"Failed to set data for 'Frequency'"});
        QVERIFY(!Quarnel->isVisible());
        QDir(PanelFixture::SettingsFile()).removeRecursively();
    }
};

QTEST_MAIN(PanelSettingsTest)
#include "tst_panel_settings.moc"
