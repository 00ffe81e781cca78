// Tuning from other programs through the real panel on the in-memory device: a client on a real
// loopback socket sends a line, and the test compares the answer, the bytes on the wire and what
// the window shows; the protocol itself is tested without the panel in tests/remote. Also several
// clients, refused lines, the menu item, a port in use, a failing link and a modal box that holds
// the commands back.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <numeric>

#include "FreeLoopbackPort.h"
#include "PanelFixture.h"
#include "receiver/Commands.h"
#include "tools/TestHelpers.h"

using panel_testing::FreeLoopbackPort;
using panel_testing::PanelFixture;
using panel_testing::State;

namespace {

// A client of the listener.
class Client {
public:
    explicit Client(quint16 port) { socket_.connectToHost("127.0.0.1", port); }

    bool Connected() { return socket_.waitForConnected(5000); }

    // Sends the bytes and waits until at least `expected` bytes came back (or five seconds
    // passed), then a little longer to catch anything more.
    QByteArray Ask(const QByteArray& bytes, qsizetype expected) {
        socket_.write(bytes);
        (void)QTest::qWaitFor(
            [&] { return received_.size() + socket_.bytesAvailable() >= expected; }, 5000);
        QTest::qWait(20);
        received_ += socket_.readAll();
        return std::exchange(received_, {});
    }
    QByteArray Ask(const QByteArray& line, const QByteArray& answer) {
        return Ask(line + "\n", answer.size());
    }

    bool WaitClosed() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::UnconnectedState; },
                               5000);
    }
    QTcpSocket& Socket() { return socket_; }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

// The panel started on an empty store with the listener switched on, on a free loopback port;
// the records of the start cleared. The start leaves 145.312 MHz, LSB, 3 KHz (sent once).
struct ListeningPanel : PanelFixture {
    ListeningPanel() {
        Store(settings::kRemoteEnabled, "true");
        Store(settings::kRemotePort, QString::number(FreeLoopbackPort()));
        Start();
        ClearRecords();
    }
    quint16 Port() const { return Quarnel->RemoteControl->Server().Port(); }
    std::string Wire() const {
        std::string bytes;
        for (const std::string& write : Writes()) bytes += write;
        return bytes;
    }
};

QStringList BoxTexts(const PanelFixture& panel) {
    QStringList texts;
    for (const auto& box : panel.boxes) texts << box.text;
    return texts;
}

std::string Frequency(const char* digits, const char* mode = "00", const char* filter = "00") {
    return std::string("K0") + digits + mode + filter + "00\r\n";
}

}  // namespace

class RemoteControlTest : public QObject {
    Q_OBJECT
private slots:
    // What each receiver control of the window does for a command: answer, bytes on the wire,
    // entry box after. The protocol's own rows are in tests/remote/tst_rigctl.cpp.
    void protocol_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::string>("wire");
        QTest::addColumn<QString>("entry");

        const std::string none;
        const std::string at14074 = Frequency("0014074000");
        // Set with the frequency typed, in MHz with every Hz.
        QTest::newRow("F") << QByteArray("F 14074000") << QByteArray("RPRT 0\n") << at14074
                           << "14.074000";
        QTest::newRow("below 1 MHz") << QByteArray("F 500000") << QByteArray("RPRT 0\n")
                                     << Frequency("0000500000") << "0.500000";
        QTest::newRow("top") << QByteArray("F 2147483647") << QByteArray("RPRT 0\n")
                             << Frequency("2147483647") << "2147.483647";
        QTest::newRow("refused") << QByteArray("F -5") << QByteArray("RPRT -1\n") << none
                                 << "145.312";
        QTest::newRow(";F") << QByteArray(";\\set_freq 14074000")
                            << QByteArray("set_freq: 14074000;RPRT 0\n") << at14074 << "14.074000";

        // Mode and filter changed together: one frequency command carrying both.
        QTest::newRow("M FM 0: the 15 KHz filter")
            << QByteArray("M FM 0") << QByteArray("RPRT 0\n") << Frequency("0145312000", "05", "02")
            << "145.312";
        QTest::newRow("M AM 6000 from LSB on 3 KHz")
            << QByteArray("M AM 6000") << QByteArray("RPRT 0\n")
            << Frequency("0145312000", "02", "01") << "145.312";
        QTest::newRow("M PKTUSB -1") << QByteArray("M PKTUSB -1") << QByteArray("RPRT 0\n")
                                     << Frequency("0145312000", "01") << "145.312";
        QTest::newRow("M wider than every filter")
            << QByteArray("M VFOA LSB 300000") << QByteArray("RPRT 0\n")
            << Frequency("0145312000", "00", "04") << "145.312";
        QTest::newRow("M unchanged")
            << QByteArray("M LSB 3000") << QByteArray("RPRT 0\n") << none << "145.312";

        // The other controls.
        QTest::newRow("volume") << QByteArray("L AF 0.5") << QByteArray("RPRT 0\n")
                                << std::string("J4080\r\n") << "145.312";
        QTest::newRow("ATT on") << QByteArray("L ATT 12") << QByteArray("RPRT 0\n")
                                << std::string("J4701\r\n") << "145.312";
        QTest::newRow("AGC on") << QByteArray("\\set_level AGC 3") << QByteArray("RPRT 0\n")
                                << std::string("J4501\r\n") << "145.312";
        QTest::newRow("AGC already off")
            << QByteArray("L AGC 0") << QByteArray("RPRT 0\n") << none << "145.312";
        QTest::newRow("NB on") << QByteArray("U NB 1") << QByteArray("RPRT 0\n")
                               << std::string("J4601\r\n") << "145.312";
        QTest::newRow("Off") << QByteArray("\\set_powerstat 0") << QByteArray("RPRT 0\n")
                             << std::string("H100\r\n") << "145.312";
        std::string initialize;
        for (const std::string& command : receiver::InitializeSequence()) initialize += command;
        QTest::newRow("Initialize")
            << QByteArray("\\set_powerstat 1") << QByteArray("RPRT 0\n") << initialize << "145.312";

        // Questions read the window's state and send nothing.
        QTest::newRow("f") << QByteArray("f") << QByteArray("145312000\n") << none << "145.312";
        QTest::newRow("m") << QByteArray("m") << QByteArray("LSB\n3000\n") << none << "145.312";
        QTest::newRow("volume level")
            << QByteArray("l AF") << QByteArray("0.439216\n") << none << "145.312";
        QTest::newRow("ATT level") << QByteArray("l ATT") << QByteArray("0\n") << none << "145.312";
        QTest::newRow("NB") << QByteArray("u NB") << QByteArray("0\n") << none << "145.312";
        // DCD by its command character, a byte outside printable ASCII: no protocol error.
        QTest::newRow("DCD") << QByteArray("\x8b") << QByteArray("RPRT -11\n") << none << "145.312";
    }
    void protocol() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, answer);
        QFETCH(std::string, wire);
        QFETCH(QString, entry);
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask(line, answer), answer);
        QCOMPARE(panel.Wire(), wire);
        QCOMPARE(Quarnel->Edit1->Text(), entry);
        QVERIFY(panel.boxes.empty());
        // Still served after any of them.
        QCOMPARE(client.Ask("v", "VFOA\n"), QByteArray("VFOA\n"));
    }

    // A set is answered once its command is written, in the pause after it; the pause still
    // comes before the next command, also between the commands of one set (Initialize).
    void answeredBeforeThePause() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        std::vector<qint64> answeredAtPause;
        panel.onPause = [&] {
            (void)client.Socket().waitForReadyRead(0);
            answeredAtPause.push_back(client.Socket().bytesAvailable());
        };
        QCOMPARE(client.Ask("F 14074000\nF 7074000\n", 14), QByteArray("RPRT 0\nRPRT 0\n"));
        QCOMPARE(panel.Wire(), Frequency("0014074000") + Frequency("0007074000"));
        QCOMPARE(panel.writesBeforePause, (std::vector<std::size_t>{1, 2}));
        QCOMPARE(answeredAtPause, (std::vector<qint64>{7, 14}));

        panel.ClearRecords();
        answeredAtPause.clear();
        QCOMPARE(client.Ask("\\set_powerstat 1", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        const std::size_t commands = receiver::InitializeSequence().size();
        QCOMPARE(panel.Writes().size(), commands);
        std::vector<std::size_t> writesBeforePause(commands);
        std::iota(writesBeforePause.begin(), writesBeforePause.end(), std::size_t{1});
        QCOMPARE(panel.writesBeforePause, writesBeforePause);
        // Only the last pause comes after the answer.
        QCOMPARE(answeredAtPause.back(), qint64(7));
        QCOMPARE(std::count(answeredAtPause.begin(), answeredAtPause.end(), 0),
                 std::ptrdiff_t(commands - 1));
    }

    // The window shows what a command changed, and get answers what was sent last.
    void windowFollows() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask("M FM 50000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), 4);  // NFM
        QCOMPARE(Quarnel->RadioGroup2->ItemIndex(), 3);  // 50 KHz
        QCOMPARE(client.Ask("m", "FM\n50000\n"), QByteArray("FM\n50000\n"));
        QCOMPARE(client.Ask("U NB 1", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->RadioGroup4->ItemIndex(), 1);
        QCOMPARE(client.Ask("u NB", "1\n"), QByteArray("1\n"));
        // A step by hand, then f: the frequency the step sent.
        State().FreqStep = 10;
        Quarnel->Button8->click();
        QCOMPARE(client.Ask("f", "145312010\n"), QByteArray("145312010\n"));
        // Typed but not sent: f still answers what was sent.
        Quarnel->Edit1->SetText("7.05");
        QCOMPARE(client.Ask("f", "145312010\n"), QByteArray("145312010\n"));
        // A client's mode name holds while the mode stays; clicked away and back, it is the
        // plain name again.
        QCOMPARE(client.Ask("M PKTUSB -1", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), 1);  // USB
        QCOMPARE(client.Ask("m", "PKTUSB\n50000\n"), QByteArray("PKTUSB\n50000\n"));
        QCOMPARE(client.Ask("F 14074000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(client.Ask("m", "PKTUSB\n50000\n"), QByteArray("PKTUSB\n50000\n"));
        Quarnel->RadioGroup1->Button(0)->click();
        Quarnel->RadioGroup1->Button(1)->click();
        QCOMPARE(client.Ask("m", "USB\n50000\n"), QByteArray("USB\n50000\n"));
    }

    // Before anything was sent, f answers the frequency the entry box started with; typing
    // changes nothing until Set. A start text that is no frequency leaves nothing to answer, and
    // a mode change nothing to send.
    void frequencyBeforeAnySend() {
        PanelFixture panel;
        PanelFixture::Store(settings::kRemoteEnabled, "true");
        PanelFixture::Store(settings::kRemotePort, QString::number(FreeLoopbackPort()));
        PanelFixture::Store(settings::kMode, "1");  // the window's own USB: the start sends nothing
        panel.Start();
        QVERIFY(panel.Writes().empty());
        Client client(Quarnel->RemoteControl->Server().Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask("f", "145312000\n"), QByteArray("145312000\n"));
        Quarnel->Edit1->SetText("7.05");
        QCOMPARE(client.Ask("f", "145312000\n"), QByteArray("145312000\n"));
    }
    void noFrequencyAtStart() {
        PanelFixture panel;
        PanelFixture::Store(settings::kRemoteEnabled, "true");
        PanelFixture::Store(settings::kRemotePort, QString::number(FreeLoopbackPort()));
        PanelFixture::Store(settings::kMode, "1");
        PanelFixture::Store(settings::kFrequency, "7,05");
        panel.Start();
        Client client(Quarnel->RemoteControl->Server().Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask("f", "RPRT -1\n"), QByteArray("RPRT -1\n"));
        QCOMPARE(client.Ask("M AM 0", "RPRT -1\n"), QByteArray("RPRT -1\n"));
        QVERIFY(panel.Writes().empty());
        QVERIFY(panel.boxes.empty());
    }

    // The entry box belongs to the user while they type: a client's frequency goes out and f
    // answers it, but the box keeps the typed text until Set (which sends it) or until the user
    // leaves the box (which then shows the frequency last sent).
    void typingKeepsTheBox() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        Quarnel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Quarnel));
        Quarnel->Edit1->setFocus();
        Quarnel->Edit1->selectAll();
        // Selected, about to type over: already the user's.
        QCOMPARE(client.Ask("F 145000750", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.312"));
        QTest::keyClicks(Quarnel->Edit1, "7.12");
        QCOMPARE(client.Ask("F 145001500", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QTest::keyClicks(Quarnel->Edit1, "3456");
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.123456"));
        QCOMPARE(client.Ask("f", "145001500\n"), QByteArray("145001500\n"));
        panel.ClearRecords();
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
        QCOMPARE(panel.Wire(), Frequency("0007123456"));
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.123456"));
        QCOMPARE(client.Ask("f", "7123456\n"), QByteArray("7123456\n"));

        // Typed, a client tunes, and the user leaves the box: it shows what was sent last.
        Quarnel->Edit1->setFocus();
        QTest::keyClicks(Quarnel->Edit1, "9");
        QCOMPARE(client.Ask("F 14074000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.1234569"));
        Quarnel->Button3->setFocus(Qt::TabFocusReason);
        QCOMPARE(Quarnel->Edit1->Text(), QString("14.074000"));
        // Not editing: a client's frequency shows at once.
        QCOMPARE(client.Ask("F 7000000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.000000"));
    }

    // A client's mode goes out with the frequency last sent, and the box then shows that
    // frequency, not a text that was never sent; while the user types, the box keeps the text
    // until they leave it.
    void modeFromAClientShowsTheFrequencySent() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask("F 14074000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        Quarnel->Edit1->SetText("7.05");  // unsent, the box not being edited
        panel.ClearRecords();
        QCOMPARE(client.Ask("M AM 6000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(panel.Wire(), Frequency("0014074000", "02", "01"));
        QCOMPARE(Quarnel->Edit1->Text(), QString("14.074000"));

        Quarnel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Quarnel));
        Quarnel->Edit1->setFocus();
        QTest::keyClicks(Quarnel->Edit1, "9");
        QCOMPARE(client.Ask("M USB 0", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->Edit1->Text(), QString("14.0740009"));
        Quarnel->Button3->setFocus(Qt::TabFocusReason);
        QCOMPARE(Quarnel->Edit1->Text(), QString("14.074000"));
    }

    // A mode and filter change from a client shows in the groups without sending again.
    void modeAndFilterShownWithoutResend() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask("M AM 6000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), 2);
        QCOMPARE(Quarnel->RadioGroup2->ItemIndex(), 1);
        QCOMPARE(panel.Writes().size(), std::size_t{1});
        QCOMPARE(panel.pauses.size(), std::size_t{1});
    }

    // The opening sequence of a digital-mode program, then q closes that client only.
    void openingSequence() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        const QByteArray state = client.Ask("\\dump_state\n", 300);
        QVERIFY2(state.startsWith("1\n2\n"), state.constData());
        QVERIFY2(state.endsWith("\ndone\n"), state.constData());
        QCOMPARE(client.Ask("v", "VFOA\n"), QByteArray("VFOA\n"));
        Client other(panel.Port());
        QVERIFY(other.Connected());
        client.Socket().write("q\n");
        QVERIFY(client.WaitClosed());
        QCOMPARE(other.Ask("t", "0\n"), QByteArray("0\n"));
        QVERIFY(panel.Wire().empty());
    }

    // Several clients at once, their commands each whole, one after the other; a ninth
    // connection is closed at once.
    void severalClients() {
        ListeningPanel panel;
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 8; ++i) {
            clients.push_back(std::make_unique<Client>(panel.Port()));
            QVERIFY(clients.back()->Connected());
        }
        QVERIFY(QTest::qWaitFor([] { return Quarnel->RemoteControl->Server().ClientCount() == 8; },
                                5000));
        Client ninth(panel.Port());
        QVERIFY(ninth.WaitClosed());

        for (int i = 0; i < 4; ++i)
            clients[i]->Socket().write(QByteArray("F ") + QByteArray::number(7000000 + i) + "\n");
        for (int i = 0; i < 4; ++i) QCOMPARE(clients[i]->Ask("", 7), QByteArray("RPRT 0\n"));
        QCOMPARE(panel.Writes().size(), std::size_t{4});
        for (const std::string& write : panel.Writes()) QCOMPARE(write.size(), std::size_t{20});
        // Each command had its pause after it, before the next one was written.
        QCOMPARE(panel.writesBeforePause, (std::vector<std::size_t>{1, 2, 3, 4}));
    }

    // A line too long or not text answers an error; a second one in a row closes the client.
    // Nothing reaches the port.
    void refusedLines() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask(QByteArray(2000, 'F') + "\n", 8), QByteArray("RPRT -8\n"));
        QCOMPARE(client.Ask("v", "VFOA\n"), QByteArray("VFOA\n"));
        // However long, one line is one refused line.
        QCOMPARE(client.Ask(QByteArray(20000, 'F') + "\n", 8), QByteArray("RPRT -8\n"));
        QCOMPARE(client.Ask("v", "VFOA\n"), QByteArray("VFOA\n"));
        QCOMPARE(client.Ask(QByteArray("F 7\x00"
                                       "100000\n",
                                       11),
                            8),
                 QByteArray("RPRT -8\n"));
        QCOMPARE(client.Ask("v", "VFOA\n"), QByteArray("VFOA\n"));
        QCOMPARE(client.Ask("\xff\xfe\n\x01\x02\n", 16), QByteArray("RPRT -8\nRPRT -8\n"));
        QVERIFY(client.WaitClosed());
        // An endless line without a line end: refused, and closed as it goes on (unread bytes
        // may reset the connection, so what came back is not compared).
        Client flood(panel.Port());
        QVERIFY(flood.Connected());
        flood.Socket().write(QByteArray(qsizetype{256} * 1024, 'x'));
        QVERIFY(flood.WaitClosed());
        QVERIFY(panel.Wire().empty());
        QVERIFY(panel.boxes.empty());
    }

    // A link that fails: the client gets the error code, no box comes up, the link stays
    // closed; the next command opens it again, as a local one would.
    void linkFailure() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        panel.device->loseOnNextWrite();
        QCOMPARE(client.Ask("F 7100000", "RPRT -6\n"), QByteArray("RPRT -6\n"));
        QVERIFY(!Quarnel->ApdComPort1->Open());
        QVERIFY(panel.boxes.empty());
        // The box and f show what the receiver really got, not the frequency attempted.
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.312"));
        QCOMPARE(client.Ask("f", "145312000\n"), QByteArray("145312000\n"));
    }

    // While a modal box runs its own event loop, reads are answered at once and sets wait; a
    // set let through within the hold runs when the box closes.
    void modalBoxHoldsSetsNotReads() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        QDialog box;
        box.setModal(true);
        box.show();
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        const std::pair<QByteArray, QByteArray> reads[] = {
            {"f", "145312000\n"}, {"m", "LSB\n3000\n"}, {"l AF", "0.439216\n"},
            {"u NB", "0\n"},      {"v", "VFOA\n"},      {"s", "0\nVFOA\n"},
            {"t", "0\n"},         {"\\chk_vfo", "0\n"}};
        for (const auto& [read, answer] : reads) QCOMPARE(client.Ask(read, answer), answer);
        QVERIFY(client.Ask("\\dump_state\n", 300).endsWith("done\n"));
        client.Socket().write("F 7100000\n");
        QTest::qWait(300);
        QVERIFY(panel.Writes().empty());
        QCOMPARE(client.Socket().bytesAvailable(), 0);
        box.hide();
        QCOMPARE(client.Ask("", 7), QByteArray("RPRT 0\n"));
        QCOMPARE(panel.Wire(), Frequency("0007100000"));
    }

    // A set a box holds for two seconds is answered as timed out and never carried out; the
    // client's next line is answered in step, and another client's reads go on meanwhile.
    void heldSetTimesOut() {
        ListeningPanel panel;
        Client setter(panel.Port());
        Client reader(panel.Port());
        QVERIFY(setter.Connected());
        QVERIFY(reader.Connected());
        QDialog box;
        box.setModal(true);
        box.show();
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        QElapsedTimer held;
        held.start();
        setter.Socket().write("F 7100000\nf\n");
        QElapsedTimer read;
        read.start();
        QCOMPARE(reader.Ask("f", "145312000\n"), QByteArray("145312000\n"));
        qInfo("f answered in %lld ms behind the box", read.elapsed());
        QVERIFY(QTest::qWaitFor([&] { return setter.Socket().bytesAvailable() > 0; }, 5000));
        qInfo("the held F answered in %lld ms", held.elapsed());
        QCOMPARE(setter.Ask("", 18), QByteArray("RPRT -5\n145312000\n"));
        box.hide();
        QTest::qWait(300);
        QVERIFY(panel.Writes().empty());
        // The next set runs as usual.
        QCOMPARE(setter.Ask("F 7100000", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(panel.Wire(), Frequency("0007100000"));
    }

    // The menu item between Setup and About switches the listener and keeps its state.
    void menuItem() {
        PanelFixture panel;
        const QString port = QString::number(FreeLoopbackPort());
        PanelFixture::Store(settings::kRemotePort, port);
        panel.Start();
        QStringList captions;
        for (QAction* action : Quarnel->Menu1->Action()->menu()->actions())
            captions << action->text();
        QCOMPARE(captions,
                 (QStringList{"Setup", "Remote Control", "Memories", "Schedule", "About"}));
        QVERIFY(!Quarnel->RemoteControl1->Checked());
        QVERIFY(!Quarnel->RemoteControl->Server().IsListening());

        Quarnel->RemoteControl1->Click();
        QVERIFY(Quarnel->RemoteControl1->Checked());
        QVERIFY(Quarnel->RemoteControl->Server().IsListening());
        QCOMPARE(PanelFixture::Stored(settings::kRemoteEnabled), QString("true"));
        QCOMPARE(PanelFixture::Stored(settings::kRemoteAddress), QString("127.0.0.1"));
        QCOMPARE(PanelFixture::Stored(settings::kRemotePort), port);
        Client client(Quarnel->RemoteControl->Server().Port());
        QVERIFY(client.Connected());
#ifdef Q_OS_WIN
        // Under Wine a connection reset in the listener's backlog never reports its end to a
        // client that asks for FD_CLOSE after the reset (as Qt's event loop does); a connection
        // the listener has taken in ends in order. The client is taken in first there. (Under
        // Wine this suite runs only inside tests/windows/wine-session, which sets COM1..COM14 in
        // HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts.)
        QTRY_COMPARE(Quarnel->RemoteControl->Server().ClientCount(), 1);
#endif

        Quarnel->RemoteControl1->Click();
        QVERIFY(!Quarnel->RemoteControl1->Checked());
        QVERIFY(!Quarnel->RemoteControl->Server().IsListening());
        QVERIFY(client.WaitClosed());
        QCOMPARE(PanelFixture::Stored(settings::kRemoteEnabled), QString("false"));
        QVERIFY(panel.boxes.empty());
        // The fourteen values of the other keys are untouched by it.
        QCOMPARE(PanelFixture::Stored(settings::kFrequency), QString("<none>"));
    }

    // A start and a close leave no key of remote control behind (menuItem: the first switch on
    // makes it).
    void startLeavesNoKey() {
        PanelFixture panel;
        panel.Start();
        panel.CloseMain();
        QVERIFY(testing::KeyStored(settings::kStartup.group));
        QVERIFY(!testing::KeyStored(settings::kRemoteControl.group));
        QVERIFY(panel.boxes.empty());
    }

    // Stored values read with the panel's defaults and integer rules.
    void storedValues_data() {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("listening");
        const quint16 free = FreeLoopbackPort();
        // Off: the port, even one that is no port, is not used and so not told of.
        QTest::newRow("missing") << QString() << "0" << false;
        QTest::newRow("not exactly true") << "TRUE"
                                          << "abc" << false;
        QTest::newRow("hexadecimal port") << "true"
                                          << "$" + QString::number(free, 16) << true;
        QTest::newRow("port with blanks") << "true"
                                          << "  " + QString::number(free) << true;
    }
    void storedValues() {
        QFETCH(QString, enabled);
        QFETCH(QString, port);
        QFETCH(bool, listening);
        PanelFixture panel;
        if (!enabled.isNull()) PanelFixture::Store(settings::kRemoteEnabled, enabled);
        PanelFixture::Store(settings::kRemotePort, port);
        panel.Start();
        QCOMPARE(Quarnel->RemoteControl->Server().IsListening(), listening);
        QCOMPARE(Quarnel->RemoteControl1->Checked(), listening);
        QVERIFY(panel.boxes.empty());
    }

    // A stored port that is no port from 1 to 65535 (0 would take any free one), or that cannot
    // be read: one box naming it, then the default port, at the start and from the menu; the
    // menu writes the default back. An address that is no IP address makes the listen fail with
    // the port named, so no fixed port is bound.
    void unusablePortTakesTheDefault_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("box");
        const QString invalid = "Invalid port number for 'Port'";
        QTest::newRow("any free port") << QVariant("0") << invalid;
        QTest::newRow("past the highest") << QVariant("65536") << invalid;
        QTest::newRow("negative") << QVariant("-1") << invalid;
        QTest::newRow("not a number") << QVariant("abc") << invalid;
#ifdef Q_OS_WIN
        const QVariant notText(4532);  // a REG_DWORD
#else
        const QVariant notText(QByteArray("4532"));  // "@ByteArray(4532)"
#endif
        QTest::newRow("not a text") << notText << "Invalid data type for 'Port'";
    }
    void unusablePortTakesTheDefault() {
        QFETCH(QVariant, stored);
        QFETCH(QString, box);
        PanelFixture panel;
        PanelFixture::Store(settings::kRemoteEnabled, "true");
        PanelFixture::Store(settings::kRemoteAddress, "my.receiver");
        QSettings(QSettings::NativeFormat, QSettings::UserScope, settings::kOrganization,
                  settings::kApplication)
            .setValue(QString("Remote Control/") + settings::kRemotePort.name, stored);
        const QStringList boxes{
            box, "Remote control cannot listen on my.receiver, port 4532: not an IP address."};
        panel.Start();
        QCOMPARE(BoxTexts(panel), boxes);
        panel.ClearRecords();
        Quarnel->RemoteControl1->Click();
        QCOMPARE(BoxTexts(panel), boxes);
        QCOMPARE(PanelFixture::Stored(settings::kRemotePort), QString("4532"));
    }

    // A port that cannot be bound: one box naming address, port and reason, the item
    // unchecked, the panel goes on. At start the stored switch stays on (the next start tries
    // again); from the menu it is stored off, as the item shows.
    void addressInUse() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(holder.serverPort());
        PanelFixture panel;
        PanelFixture::Store(settings::kRemoteEnabled, "true");
        PanelFixture::Store(settings::kRemotePort, port);
        panel.Start();
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        const QString text = panel.boxes[0].text;
        QVERIFY2(text.contains("127.0.0.1") && text.contains(port) && text.contains("in use"),
                 qPrintable(text));
        QCOMPARE(panel.boxes[0].type, platform::TMsgDlgType::mtError);
        QVERIFY(!Quarnel->RemoteControl1->Checked());
        QCOMPARE(PanelFixture::Stored(settings::kRemoteEnabled), QString("true"));
        QVERIFY(panel.Writes().size() > 0);  // the start went on

        Quarnel->RemoteControl1->Click();
        QCOMPARE(panel.boxes.size(), std::size_t{2});
        QCOMPARE(panel.boxes[1].text, text);
        QVERIFY(!Quarnel->RemoteControl1->Checked());
        QCOMPARE(PanelFixture::Stored(settings::kRemoteEnabled), QString("false"));
    }

    void badAddress() {
        PanelFixture panel;
        PanelFixture::Store(settings::kRemoteEnabled, "true");
        PanelFixture::Store(settings::kRemoteAddress, "my.receiver");
        panel.Start();
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].text,
                 QString("Remote control cannot listen on my.receiver, port 4532: not an IP "
                         "address."));
        QVERIFY(!Quarnel->RemoteControl1->Checked());
    }

    // Closing the window drops every client before the link closes: nothing reopens it.
    void closeDropsClients() {
        ListeningPanel panel;
        Client client(panel.Port());
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask("v", "VFOA\n"), QByteArray("VFOA\n"));
        client.Socket().write("F 7100000\nF 7200000\n");
        panel.CloseMain();
        const std::size_t writes = panel.Writes().size();
        QVERIFY(client.WaitClosed());
        QTest::qWait(200);
        QCOMPARE(panel.Writes().size(), writes);
        QVERIFY(!Quarnel->ApdComPort1->Open());
        QVERIFY(!Quarnel->RemoteControl->Server().IsListening());
    }
};

QTEST_MAIN(RemoteControlTest)
#include "tst_remote_control.moc"
