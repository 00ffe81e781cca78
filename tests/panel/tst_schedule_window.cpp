// The Schedule window on the in-memory device: made on first open, what is on the air now
// following every retune (a client's F, a recall, a step) and the minute, announced once per
// change; the list's filters, counts and sort; Enter tuning as a recall does; a broadcast stored
// as a memory; a schedule file opened, and a file that is none refused; Update from a local
// server on loopback, and one that fails.
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "FreeLoopbackPort.h"
#include "PanelFixture.h"
#include "memories/Memory.h"
#include "receiver/Commands.h"
#include "schedule-window/DownloadPluginFile.h"
#include "schedule-window/ScheduleFilter.h"
#include "schedule-window/ScheduleTableModel.h"
#include "schedule-window/ScheduleUpdate.h"
#include "schedule-window/ScheduleWindow.h"
#include "schedule/Calendar.h"
#include "schedule/ScheduleList.h"

using panel_testing::PanelFixture;
using panel_testing::State;

namespace {

QByteArray FixtureBytes() {
    QFile file(QStringLiteral(QUARNEL_SCHEDULE_FIXTURES "/sked-fixture.csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

std::chrono::system_clock::time_point At(int year, unsigned month, unsigned day, int hour,
                                         int minute) {
    const schedule::Moment moment = schedule::MomentOf(year, month, day, hour, minute);
    return std::chrono::system_clock::time_point(moment.day.time_since_epoch()) +
           std::chrono::minutes(moment.minute);
}

std::string Command(std::int32_t hz, int mode, int filter) {
    return receiver::FrequencyCommand(hz, receiver::kModes[static_cast<std::size_t>(mode)].text,
                                      receiver::kFilters[static_cast<std::size_t>(filter)].text)
        .substr(0, receiver::kFrequencyCommandBytes);
}

constexpr int kAm = 2;
constexpr int kAmFilter = 1;  // 6 KHz

// The panel started with the fixture as its schedule, one memory at 1386 kHz, and a listener.
struct SchedulePanel : PanelFixture {
    SchedulePanel() {
        WriteFile(ScheduleFilePath(), FixtureBytes());
        memories::Memory memory;
        memory.location = 1;
        memory.name = "Polskie Radio";
        memory.hz = 1386000;
        memory.mode = kAm;
        memory.filter = kAmFilter;
        QFile::remove(memories::MemoryFilePath());
        WriteFile(memories::MemoryFilePath(),
                  QByteArray::fromStdString(memories::WriteListFile({memory})));
        Store(settings::kRemoteEnabled, "true");
        Store(settings::kRemotePort, QString::number(panel_testing::FreeLoopbackPort()));
        Start();
        ClearRecords();
    }

    // Opens the window by its menu item at 17:30 UTC on Monday 7 April 2025.
    TScheduleWindow* Open() {
        Quarnel->Schedule1->Click();
        TScheduleWindow* window = Quarnel->ScheduleWindow();
        window->Clock = [this] { return now; };
        // What a screen reader is told, each line as it is told, on top of the label's name.
        const auto announce = window->Announce;
        window->Announce = [this, announce](const QString& line) {
            announce(line);
            announced.push_back(line);
        };
        window->ShowMinute();
        announced.clear();
        return window;
    }
    QByteArray Ask(const QByteArray& line) {
        if (client.state() != QAbstractSocket::ConnectedState) {
            client.connectToHost("127.0.0.1", Quarnel->RemoteControl->Server().Port());
            if (!client.waitForConnected(5000)) return "<no connection>";
        }
        client.write(line + "\n");
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                got += client.readAll();
                return got.endsWith('\n');
            },
            5000);
        return got;
    }
    std::chrono::system_clock::time_point now = At(2025, 4, 7, 17, 30);
    std::vector<QString> announced;
    QTcpSocket client;
};

// A web server on loopback that answers every request with `status` and `body`.
class WebServer {
public:
    WebServer(const QByteArray& status, const QByteArray& body) {
        response_ = "HTTP/1.1 " + status + "\r\nContent-Type: text/csv\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                socket->write(response_);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QString Folder() const {
        return QStringLiteral("http://127.0.0.1:%1/dx/").arg(server_.serverPort());
    }

private:
    QTcpServer server_;
    QByteArray response_;
};

// A season's file of `rows` broadcasts on 6070 kHz.
QByteArray Season(int rows) {
    QByteArray bytes = FixtureBytes().left(FixtureBytes().indexOf('\n') + 1);
    for (int i = 0; i < rows; ++i)
        bytes += "6070;0000-2400;;CAN;Station " + QByteArray::number(i) + ";E;NAm;t;1;;\r\n";
    return bytes;
}

QStringList Column(TScheduleWindow* window, int column) {
    QStringList cells;
    for (int row = 0; row < window->View->rowCount(); ++row)
        cells << window->View->index(row, column).data().toString();
    return cells;
}

const QString kOn6070 =
    "6070 kHz: CFRX Toronto, CFRB 1010, English, North America; Channel 292, German, English, "
    "Europe; Shiokaze, Japanese, Korea, North";

}  // namespace

class ScheduleWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The menu item sits before About; the window is made on first open only, every control
    // is named, and its item models pass Qt's model tester.
    void openedFromTheMenu() {
        SchedulePanel panel;
        QStringList captions;
        for (QAction* action : Quarnel->Menu1->Action()->menu()->actions())
            captions << action->text();
        QCOMPARE(captions,
                 QStringList({"Setup", "Remote Control", "Memories", "Schedule", "About"}));
        QVERIFY(Quarnel->ScheduleWindow() == nullptr);
        TScheduleWindow* window = panel.Open();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString(" Schedule  Quarnel / Kavro"));
        QCOMPARE(window->parentWidget(), static_cast<QWidget*>(Quarnel));
        QAbstractItemModelTester rows(window->Rows,
                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester view(window->View,
                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
        window->AllButton->click();
        window->Table->sortByColumn(ScheduleTableModel::Station, Qt::DescendingOrder);
        window->StationBox->setText("radio");
        window->ShowMinute();
        // Every control that takes the focus has a name for a screen reader.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (control->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(control) ||
                !control->isVisibleTo(window))
                continue;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(node && !node->text(QAccessible::Name).isEmpty(),
                     qPrintable(control->metaObject()->className()));
        }
        QVERIFY(panel.Writes().empty());
    }

    // The window's place is kept in a group of its own, made only once the window was used; a
    // later open puts it back.
    void placeKept() {
        {
            SchedulePanel panel;
            panel.CloseMain();
            QCOMPARE(PanelFixture::Stored(settings::kScheduleTop), QString("<none>"));
        }
        {
            SchedulePanel panel;
            TScheduleWindow* window = panel.Open();
            window->resize(950, 440);
            window->close();
            QCOMPARE(PanelFixture::Stored(settings::kScheduleWidth), QString("950"));
            QCOMPARE(PanelFixture::Stored(settings::kScheduleHeight), QString("440"));
        }
        PanelFixture panel(PanelFixture::KeepStore);
        panel.Start();
        Quarnel->Schedule1->Click();
        QCOMPARE(Quarnel->ScheduleWindow()->size(), QSize(950, 440));
    }

    // A client's F, a recall and a step: each retune shows at once what the new frequency
    // carries now, and a screen reader hears it once per change.
    void onNowFollowsEveryRetune() {
        SchedulePanel panel;
        TScheduleWindow* window = panel.Open();
        QCOMPARE(panel.Ask("F 6070000"), QByteArray("RPRT 0\n"));
        QCOMPARE(window->OnNowLabel->accessibleName(), kOn6070);
        QVERIFY(
            window->OnNowLabel->text().contains("0000-2400 UTC  CFRX Toronto, CFRB 1010, "
                                                "English, North America, from Toronto"));
        // 500 Hz off, inside half the 3 KHz filter: the same broadcasts, nothing new to hear.
        QCOMPARE(panel.Ask("F 6070500"), QByteArray("RPRT 0\n"));
        QCOMPARE(window->OnNowLabel->accessibleName(), kOn6070);
        // Outside it.
        QCOMPARE(panel.Ask("F 6072000"), QByteArray("RPRT 0\n"));
        QCOMPARE(window->OnNowLabel->accessibleName(), QString("6072 kHz: nothing scheduled now"));

        // A recall at 15:45: the summer-only broadcast of 1386 kHz.
        panel.now = At(2025, 4, 7, 15, 45);
        window->ShowMinute();
        QVERIFY(Quarnel->MemoryList().Recall(1));
        QCOMPARE(window->OnNowLabel->accessibleName(),
                 QString("1386 kHz: Polskie Radio, Polish, Belarus"));
        // A step of 5 kHz, outside the AM filter's 3 kHz.
        State().FreqStep = 5000;
        Quarnel->Button8->click();
        QCOMPARE(window->OnNowLabel->accessibleName(), QString("1391 kHz: nothing scheduled now"));
        QCOMPARE(panel.announced, std::vector<QString>({kOn6070, "6072 kHz: nothing scheduled now",
                                                        "1386 kHz: Polskie Radio, Polish, Belarus",
                                                        "1391 kHz: nothing scheduled now"}));
    }

    // On the minute, broadcasts begin and end: at 18:05 Shiokaze is off the air.
    void onNowFollowsTheMinute() {
        SchedulePanel panel;
        TScheduleWindow* window = panel.Open();
        QCOMPARE(panel.Ask("F 6070000"), QByteArray("RPRT 0\n"));
        panel.now = At(2025, 4, 7, 18, 4);
        window->ShowMinute();
        QCOMPARE(window->OnNowLabel->accessibleName(), kOn6070);
        panel.now = At(2025, 4, 7, 18, 5);
        window->ShowMinute();
        QCOMPARE(window->OnNowLabel->accessibleName(),
                 QString("6070 kHz: CFRX Toronto, CFRB 1010, English, North America; "
                         "Channel 292, German, English, Europe"));
        // An irregular broadcast is only a maybe.
        panel.now = At(2025, 4, 7, 21, 0);
        window->ShowMinute();
        QCOMPARE(panel.Ask("F 873000"), QByteArray("RPRT 0\n"));
        QVERIFY(window->OnNowLabel->accessibleName().startsWith("873 kHz: maybe Nemzetis"));
        QCOMPARE(panel.announced.size(), std::size_t(3));
    }

    // The filters and their counts, and the sort by any column.
    void filtersAndCounts() {
        SchedulePanel panel;
        TScheduleWindow* window = panel.Open();
        // At 17:30 on a Monday: the three on 6070 kHz, the daily ones, Mo-We-Fr's "135" and an
        // irregular one that may be on.
        QCOMPARE(Column(window, ScheduleTableModel::Station),
                 QStringList({"VTX1 Indian Navy", "JXN Noviken Sub comms", "Goose Channel Marker",
                              "Guangzhou Volmet x00,30", "Music Wave Radio", "Shiokaze",
                              "CFRX Toronto, CFRB 1010", "Channel 292", "Dimtse Radio Erena"}));
        QCOMPARE(window->Counts->text(), QString("9 shown of 31 broadcasts"));
        // At 16:10, Shiokaze is not on yet, but begins within the hour.
        panel.now = At(2025, 4, 7, 16, 10);
        window->ShowMinute();
        QVERIFY(!Column(window, ScheduleTableModel::Station).contains("Shiokaze"));
        window->NextHourButton->click();
        const auto shiokaze = Column(window, ScheduleTableModel::Station).indexOf("Shiokaze");
        QVERIFY(shiokaze >= 0);
        QCOMPARE(Column(window, ScheduleTableModel::OnAir)[shiokaze], QString("soon"));
        window->AllButton->click();
        QCOMPARE(window->Counts->text(), QString("31 shown of 31 broadcasts"));
        window->BandList->setCurrentRow(7);  // 49 m
        QCOMPARE(window->Counts->text(), QString("4 shown of 31 broadcasts"));
        window->LanguageBox->setText("japanese");
        QCOMPARE(Column(window, ScheduleTableModel::Station),
                 QStringList({"Shiokaze", "Voice of Korea"}));
        window->LanguageBox->clear();
        window->StationBox->setText("korea");
        QCOMPARE(Column(window, ScheduleTableModel::Station), QStringList({"Voice of Korea"}));
        window->StationBox->clear();
        window->Table->sortByColumn(ScheduleTableModel::Time, Qt::AscendingOrder);
        QCOMPARE(Column(window, ScheduleTableModel::Time),
                 QStringList({"0000-2400", "0000-2400", "0900-1300", "1705-1805"}));
        window->Table->sortByColumn(ScheduleTableModel::Station, Qt::DescendingOrder);
        QCOMPARE(Column(window, ScheduleTableModel::Station).first(), QString("Voice of Korea"));
    }

    // Enter on a row tunes as a recall does: one frequency command in AM on its normal filter.
    void enterTunes() {
        SchedulePanel panel;
        TScheduleWindow* window = panel.Open();
        window->AllButton->click();
        window->StationBox->setText("Shiokaze");
        window->Table->setFocus();
        window->Table->setCurrentIndex(window->View->index(0, 0));
        QTest::keyClick(window->Table, Qt::Key_Return);
        QCOMPARE(panel.Writes(), std::vector<std::string>{Command(6070000, kAm, kAmFilter)});
        QVERIFY(State().CurrentMode == receiver::Mode::Am);
        QCOMPARE(Quarnel->Edit1->Text(), QString("6.070000"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), kAm);
    }

    // Store as memory: the station the name, its language, target and time the comment.
    void storedAsMemory() {
        SchedulePanel panel;
        TScheduleWindow* window = panel.Open();
        window->AllButton->click();
        window->StationBox->setText("CFRX");
        window->Table->setCurrentIndex(window->View->index(0, 0));
        window->StoreButton->click();
        const std::vector<memories::Memory>& rows = Quarnel->MemoryList().Rows();
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[1].location, 2);
        QCOMPARE(rows[1].name, std::string("CFRX Toronto, CFRB 1010"));
        QCOMPARE(rows[1].hz, 6070000);
        QCOMPARE(rows[1].mode, kAm);
        QCOMPARE(rows[1].comment, std::string("English, North America, 0000-2400 UTC"));
        QVERIFY(FileBytes(memories::MemoryFilePath()).contains("CFRX Toronto"));
        QVERIFY(panel.boxes.empty());
    }

    // An opened file is read and copied beside the settings; a file that is no schedule is
    // refused with its reason, and the schedule stays as it was.
    void openFile() {
        SchedulePanel panel;
        QFile::remove(ScheduleFilePath());
        TScheduleWindow* window = panel.Open();
        QCOMPARE(window->Rows->rowCount(), 0);
        QCOMPARE(window->OnNowLabel->accessibleName(),
                 QString("No schedule: open a schedule file or update it"));
        QTemporaryDir folder;
        QString chosen = folder.filePath("sked-a25.csv");
        WriteFile(chosen, FixtureBytes());
        window->ChooseFile = [&] { return chosen; };
        window->OpenButton->click();
        QCOMPARE(window->Rows->rowCount(), 31);
        QCOMPARE(FileBytes(ScheduleFilePath()), FixtureBytes());
        QVERIFY(window->Status->text().startsWith(
            "31 broadcasts read, 9 of them undecided, 3 inactive; 4 rows unreadable\nline 33: "));

        WriteFile(chosen, "<html><body>404 Not Found</body></html>\n");
        window->OpenButton->click();
        QCOMPARE(panel.boxes.size(), std::size_t(1));
        QVERIFY2(panel.boxes[0].text.contains("sked-a25.csv is not opened: it is not an EiBi "
                                              "schedule"),
                 qPrintable(panel.boxes[0].text));
        QCOMPARE(FileBytes(ScheduleFilePath()), FixtureBytes());
        QCOMPARE(window->Rows->rowCount(), 31);
    }

    // Update: the season's file from the address in the settings, its progress shown, and the
    // list shown from it; a failed one says why and leaves the schedule as it was.
    void update() {
        SetDownloadPluginFileForTests(QStringLiteral(QUARNEL_DOWNLOAD_PLUGIN));
        ScheduleUpdate::AllowLoopbackHttpForTests();
        const QByteArray season = Season(1100);
        WebServer good("200 OK", season);
        SchedulePanel panel;
        PanelFixture::Store(settings::kScheduleAddress, good.Folder());
        TScheduleWindow* window = panel.Open();
        window->UpdateButton->click();
        QVERIFY(window->Progress->isVisible());
        QVERIFY(!window->UpdateButton->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(window->UpdateButton->isEnabled(), 10000);
        QVERIFY(!window->Progress->isVisible());
        QCOMPARE(window->Status->text(),
                 "Updated from " + good.Folder() +
                     "sked-a25.csv: 1100 broadcasts read, 0 of them undecided, 0 inactive; 0 rows "
                     "unreadable");
        QCOMPARE(window->Rows->rowCount(), 1100);
        QCOMPARE(FileBytes(ScheduleFilePath()), season);

        WebServer missing("404 Not Found", "<html><body>Not Found</body></html>");
        PanelFixture::Store(settings::kScheduleAddress, missing.Folder());
        window->UpdateButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(window->UpdateButton->isEnabled(), 10000);
        QCOMPARE(window->Status->text(),
                 "The schedule could not be downloaded from " + missing.Folder() +
                     "sked-a25.csv: the server answered 404 Not Found. The schedule is as it was.");
        QCOMPARE(FileBytes(ScheduleFilePath()), season);
        QCOMPARE(window->Rows->rowCount(), 1100);
        QVERIFY(panel.boxes.empty());
    }
};

QTEST_MAIN(ScheduleWindowTest)
#include "tst_schedule_window.moc"
