// The listener on a loopback port with a recorder for its commands, and clients on plain
// sockets, which can do what a QTcpSocket cannot: shut down their sending side and go on
// reading. A client that half-closes gets every answer; silent clients give up their slots.

#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remote/PlainClient.h"
#include "remote/RemoteServer.h"

using remote::RemoteServer;
using std::chrono::seconds;

namespace {

// The listener on a free loopback port; each command's last argument is recorded, and the
// command answered as done. afterAnswer, when set, runs after each answer.
struct Listening {
    Listening()
        : server(
              [this](const remote::Request& request) {
                  ran.push_back(request.args.empty() ? std::string() : request.args.back());
                  return remote::Reply{remote::kOk, {}};
              },
              [] { return remote::Turn::Run; },
              [this] {
                  if (afterAnswer) afterAnswer();
              }) {
        const core::Result<void> listening = server.Listen("127.0.0.1", 0);
        if (!listening) qFatal("cannot listen: %s", listening.Message().c_str());
    }
    std::unique_ptr<PlainClient> Connect() {
        auto client = std::make_unique<PlainClient>(server.Port());
        if (!client->Connected()) qFatal("cannot connect");
        return client;
    }

    std::vector<std::string> ran;
    std::function<void()> afterAnswer;
    RemoteServer server;
};

std::string Lines(int count, bool lastEnds = true) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "F " + std::to_string(7000000 + i) + "\n";
    if (!lastEnds) lines.pop_back();
    return lines;
}

}  // namespace

class RemoteServerTest : public QObject {
    Q_OBJECT
private slots:
    // The client sends its lines and shuts down its sending side at once, as one-shot scripts
    // do: every line runs and is answered, then the listener closes the connection.
    void halfClose_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("lastEnds");
        QTest::newRow("1 line") << 1 << true;
        QTest::newRow("3 lines") << 3 << true;
        QTest::newRow("50 lines") << 50 << true;
        QTest::newRow("3 lines, the last without its LF") << 3 << false;
    }
    void halfClose() {
        QFETCH(int, lines);
        QFETCH(bool, lastEnds);
        Listening listening;
        const auto client = listening.Connect();
        QVERIFY(client->Send(Lines(lines, lastEnds)));
        client->ShutDownSending();
        const std::optional<std::string> answers = client->ReadToEnd();
        QVERIFY(answers);
        std::string expected;
        for (int i = 0; i < lines; ++i) expected += "RPRT 0\n";
        QCOMPARE(answers.value(), expected);
        QCOMPARE(listening.ran.size(), std::size_t(lines));
        QCOMPARE(listening.ran.back(), std::to_string(7000000 + lines - 1));
        QTRY_COMPARE(listening.server.ClientCount(), 0);
    }

    // What a command leaves for after its answer runs once that answer is written, once for
    // each command run; a line refused or in error runs nothing.
    void afterAnswerRunsOnceAnswered() {
        Listening listening;
        const auto client = listening.Connect();
        std::string received;
        std::vector<std::string> receivedBefore;
        listening.afterAnswer = [&] {
            received += client->Available();
            receivedBefore.push_back(received);
        };
        QVERIFY(client->Send("F 1\nF\nF 2\n"));
        QTRY_COMPARE(listening.ran.size(), std::size_t{2});
        received += client->ReadFor(100).value_or("<closed>");
        QCOMPARE(received, std::string("RPRT 0\nRPRT -1\nRPRT 0\n"));
        QCOMPARE(listening.ran, (std::vector<std::string>{"1", "2"}));
        QCOMPARE(receivedBefore,
                 (std::vector<std::string>{"RPRT 0\n", "RPRT 0\nRPRT -1\nRPRT 0\n"}));
    }

    // Eight clients that never send hold every slot: a ninth is refused while the one silent
    // longest has been silent for 60 s or less, and takes its slot after that. A client heard
    // since keeps its slot.
    void silentClientsGiveUpTheirSlots() {
        Listening listening;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        listening.server.SetClock([&] { return now; });
        std::vector<std::unique_ptr<PlainClient>> clients;
        clients.reserve(RemoteServer::kMaxClients);
        for (int i = 0; i < RemoteServer::kMaxClients; ++i) clients.push_back(listening.Connect());
        QTRY_COMPARE(listening.server.ClientCount(), RemoteServer::kMaxClients);

        now += seconds(30);
        QVERIFY(clients[0]->Send("F 1\n"));
        QTRY_COMPARE(listening.ran.size(), std::size_t{1});

        now += seconds(30);  // the others silent for 60 s: not yet
        const auto refused = listening.Connect();
        QCOMPARE(refused->ReadToEnd(), std::optional<std::string>(""));
        QCOMPARE(listening.server.ClientCount(), RemoteServer::kMaxClients);

        now += seconds(1);
        const auto ninth = listening.Connect();
        QVERIFY(ninth->Send("F 2\n"));
        QCOMPARE(ninth->ReadFor(200), std::optional<std::string>("RPRT 0\n"));
        int closed = 0;
        for (std::size_t i = 1; i < clients.size(); ++i)
            if (!clients[i]->ReadFor(0)) ++closed;
        QCOMPARE(closed, 1);
        QCOMPARE(clients[0]->ReadFor(0), std::optional<std::string>("RPRT 0\n"));
        QCOMPARE(listening.server.ClientCount(), RemoteServer::kMaxClients);
    }
};

QTEST_GUILESS_MAIN(RemoteServerTest)
#include "tst_remote_server.moc"
