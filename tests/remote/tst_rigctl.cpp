// The remote-control protocol without a window or a socket: lines through the framer, and
// commands through the executor against a recording fake of the receiver: line in, answer out,
// calls made.
#include <unistd.h>

#include <QTemporaryFile>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Conversions.h"
#include "remote/CommandExecutor.h"
#include "remote/Receiver.h"
#include "remote/Rigctl.h"
#include "remote/Vocabulary.h"
#include "serial/LinkError.h"

namespace {

std::string SwitchName(receiver::Switch which) {
    switch (which) {
        case receiver::Switch::Agc:
            return "AGC";
        case receiver::Switch::Nb:
            return "NB";
        case receiver::Switch::Att:
            return "ATT";
    }
    return "?";
}

// The receiver as the panel starts it: 145.312 MHz sent, LSB, 3 KHz, volume 112, every switch
// off. Each setter is recorded before it acts; a failure set for it raises instead of acting.
class RecordingReceiver : public remote::Receiver {
public:
    enum class Failure { None, Link, Fault };

    std::optional<std::int32_t> sentHz = 145312000;
    int mode = 0;
    int filter = 0;
    std::uint64_t modeChanges = 0;
    int volume = 112;
    bool switches[3] = {false, false, false};
    Failure failure = Failure::None;
    std::vector<std::string> calls;

    // What a click on the Mode group does to the receiver.
    void ChangeModeByHand(int newMode) {
        mode = newMode;
        ++modeChanges;
    }

    std::string Calls() const {
        std::string text;
        for (const std::string& call : calls) text.append(text.empty() ? "" : "; ").append(call);
        return text;
    }

    std::optional<std::int32_t> FrequencyHz() const override { return sentHz; }
    void Tune(std::int32_t hz) override {
        Record("Tune " + core::IntToStr(hz));
        sentHz = hz;
    }
    int Mode() const override { return mode; }
    int Filter() const override { return filter; }
    std::uint64_t ModeChanges() const override { return modeChanges; }
    void SetModeAndFilter(int newMode, std::optional<int> newFilter) override {
        Record("SetModeAndFilter " + core::IntToStr(newMode) +
               (newFilter ? " " + core::IntToStr(*newFilter) : ""));
        if (newMode != mode) ChangeModeByHand(newMode);
        if (newFilter) filter = *newFilter;
    }
    int Volume() const override { return volume; }
    void SetVolume(int level) override {
        Record("SetVolume " + core::IntToStr(level));
        volume = level;
    }
    bool SwitchOn(receiver::Switch which) const override {
        return switches[static_cast<int>(which)];
    }
    void SetSwitch(receiver::Switch which, bool on) override {
        Record("SetSwitch " + SwitchName(which) + (on ? " 1" : " 0"));
        switches[static_cast<int>(which)] = on;
    }
    // Location 7 is the one memory the list holds.
    bool RecallMemory(int location) override {
        Record("RecallMemory " + core::IntToStr(location));
        if (location != 7) return false;
        recalled = location;
        return true;
    }
    std::optional<int> RecalledMemory() const override { return recalled; }
    void Off() override { Record("Off"); }
    void Initialize() override { Record("Initialize"); }

    std::optional<int> recalled;

private:
    void Record(std::string call) {
        calls.push_back(std::move(call));
        if (failure == Failure::Link)
            throw serial::LinkError("port 1 failed",
                                    {"ports/com1", serial::LinkError::Stage::Write});
        if (failure == Failure::Fault) throw std::logic_error("no such control");
    }
};

// A line answered as the listener answers it.
std::string Answer(remote::CommandExecutor& executor, std::string_view line) {
    const remote::Request request = remote::ParseRequest(line);
    return remote::FormatReply(request, executor.Execute(request));
}

// Standard error caught while it lives: the descriptor itself, since the executor writes to it
// through the C library.
class CapturedErrors {
public:
    CapturedErrors() {
        if (!file_.open()) qFatal("CapturedErrors: no temporary file");
        std::fflush(stderr);
        saved_ = dup(fileno(stderr));
        dup2(file_.handle(), fileno(stderr));
    }
    ~CapturedErrors() { Restore(); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    // What was written, standard error given back first.
    std::string Text() {
        Restore();
        file_.seek(0);
        return file_.readAll().toStdString();
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, fileno(stderr));
        close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

// The framer's items for the input handed over in pieces of `piece` bytes (never more than it
// has room for): "[line]" or "refused", one "|" apart.
std::string Frame(const std::string& input, std::size_t piece) {
    remote::LineFramer framer;
    std::string items;
    std::size_t at = 0;
    while (true) {
        if (const std::optional<remote::LineFramer::Item> item = framer.Next()) {
            items.append(items.empty() ? "" : "|")
                .append(item->refused ? "refused" : "[" + item->line + "]");
            continue;
        }
        if (at >= input.size()) return items;
        const std::size_t take = std::min({piece, framer.Room(), input.size() - at});
        if (take == 0) return items + "|full and stuck";
        framer.Append(std::string_view(input).substr(at, take));
        at += take;
    }
}

}  // namespace

Q_DECLARE_METATYPE(RecordingReceiver::Failure)

class RigctlTest : public QObject {
    Q_OBJECT
private slots:
    // Line in, answer out, calls made, from the receiver as the panel starts it.
    void commands_data() {
        QTest::addColumn<std::string>("line");
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<std::string>("calls");
        const auto row = [](const char* name, const std::string& line, const std::string& answer,
                            const std::string& calls = {}) {
            QTest::newRow(name) << line << answer << calls;
        };
        const std::string ok = "RPRT 0\n";
        const std::string invalid = "RPRT -1\n";
        const std::string notAvailable = "RPRT -11\n";

        // Frequencies: whole Hz, cut toward zero; anything the panel cannot send is refused.
        row("F", "F 14074000", ok, "Tune 14074000");
        row("F with VFO", "F VFOA 14074000", ok, "Tune 14074000");
        row("F currVFO", "F currVFO 14074000", ok, "Tune 14074000");
        row("long name, decimals", "\\set_freq 14074000.000000", ok, "Tune 14074000");
        row("exponent", "F 1.4074e7", ok, "Tune 14074000");
        row("whole Hz, cut", "F 7000000.9", ok, "Tune 7000000");
        row("top", "F 2147483647", ok, "Tune 2147483647");
        row("negative", "F -5", invalid);
        row("beyond the top", "F 2147483648", invalid);
        row("not a number", "F 14.07MHz", invalid);
        row("no frequency", "F", invalid);
        row("other VFO", "F VFOB 14074000", invalid);
        row("f", "f", "145312000\n");
        row("f with VFO", "\\get_freq VFOA", "145312000\n");
        row("f other VFO", "f VFOB", invalid);

        // Modes and passbands: 0 or none the mode's normal filter, -1 keeps the filter, any other
        // width the narrowest filter that holds it. Only what changes is set.
        row("m", "m", "LSB\n3000\n");
        row("M FM 0: the 15 kHz filter", "M FM 0", ok, "SetModeAndFilter 4 2");
        row("M AM 0: 6 kHz", "M AM 0", ok, "SetModeAndFilter 2 1");
        row("M WFM 0: 230 kHz", "M WFM 0", ok, "SetModeAndFilter 5 4");
        row("M USB 0: 3 kHz, already", "M USB 0", ok, "SetModeAndFilter 1");
        row("M CW 0", "M CW 0", ok, "SetModeAndFilter 3");
        row("M LSB 0 unchanged", "M LSB 0", ok);
        row("M AM -1 keeps the filter", "M AM -1", ok, "SetModeAndFilter 2");
        row("M AM without passband: 6 kHz", "M AM", ok, "SetModeAndFilter 2 1");
        row("M WFM without passband: 230 kHz", "M WFM", ok, "SetModeAndFilter 5 4");
        row("M LSB without passband unchanged", "M LSB", ok);
        row("M PKTUSB -1", "M PKTUSB -1", ok, "SetModeAndFilter 1");
        row("M PKTLSB -1 unchanged", "M PKTLSB -1", ok);
        row("M PKTFM 0", "M PKTFM 0", ok, "SetModeAndFilter 4 2");
        row("M PKTAM 0", "M PKTAM 0", ok, "SetModeAndFilter 2 1");
        row("M CWR 500", "M CWR 500", ok, "SetModeAndFilter 3");
        row("M FM 12000", "M FM 12000", ok, "SetModeAndFilter 4 2");
        row("M just wider than 3 kHz", "M LSB 3001", ok, "SetModeAndFilter 0 1");
        row("M wider than every filter", "M VFOA LSB 300000", ok, "SetModeAndFilter 0 4");
        row("M unknown mode", "M SSB 3000", invalid);
        row("M mode in lower case", "M usb 3000", invalid);
        row("M bad passband", "M USB wide", invalid);
        row("M passband below -1", "M USB -2", invalid);
        row("M without mode", "M", invalid);

        // Levels and functions.
        row("volume", "L AF 0.5", ok, "SetVolume 128");
        row("volume beyond 1", "L AF 1.5", invalid);
        row("ATT on", "L ATT 12", ok, "SetSwitch ATT 1");
        row("AGC on", "\\set_level AGC 3", ok, "SetSwitch AGC 1");
        row("AGC off", "L AGC 0", ok, "SetSwitch AGC 0");
        row("NB on", "U NB 1", ok, "SetSwitch NB 1");
        row("NB not a number", "U NB on", invalid);
        row("NB is no level", "L NB 1", notAvailable);
        row("ATT is no function", "U ATT 1", notAvailable);
        row("level the receiver lacks", "L RFPOWER 0.5", notAvailable);
        row("function the receiver lacks", "U AF 1", notAvailable);
        row("volume level", "l AF", "0.439216\n");
        row("ATT level", "l ATT", "0\n");
        row("NB", "u NB", "0\n");
        row("signal strength", "l STRENGTH", notAvailable);

        // Power, VFO, split, PTT and what clients ask when they connect.
        row("Off", "\\set_powerstat 0", ok, "Off");
        row("Initialize", "\\set_powerstat 1", ok, "Initialize");
        row("standby", "\\set_powerstat 2", invalid);
        row("power", "\\get_powerstat", "1\n");
        row("V VFOA", "V VFOA", ok);
        row("V VFOB", "V VFOB", invalid);
        row("v", "v", "VFOA\n");
        row("no split", "S 0 VFOA", ok);
        row("split", "S 1 VFOB", notAvailable);
        row("s", "s", "0\nVFOA\n");
        row("no PTT", "T 0", ok);
        row("PTT", "T 1", notAvailable);
        row("t", "t", "0\n");
        row("chk_vfo", "\\chk_vfo", "0\n");
        row("info", "\\get_info", "Quarnel\n");
        row("info, short", "_", "Quarnel\n");

        // DCD: the output-only link reads no squelch.
        row("DCD by its command character", "\x8b", notAvailable);
        row("DCD with VFO", "\x8b VFOA", notAvailable);
        row("DCD by name", "\\get_dcd", notAvailable);
        row("DCD with other VFO", "\\get_dcd VFOB", invalid);

        // Lock, VFO list and VFO info: what the panel knows.
        row("lock mode", "\\get_lock_mode", "0\n");
        row("unlock", "\\set_lock_mode 0", ok);
        row("lock", "\\set_lock_mode 1", notAvailable);
        row("lock, no number", "\\set_lock_mode on", invalid);
        row("VFO list", "\\get_vfo_list", "VFOA\n");
        row("VFO info", "\\get_vfo_info VFOA", "145312000\nLSB\n3000\n0\n0\n");
        row("VFO info, no VFO", "\\get_vfo_info", "145312000\nLSB\n3000\n0\n0\n");
        row("VFO info, other VFO", "\\get_vfo_info VFOB", invalid);

        // Memories: location 7 is the only one.
        row("E", "E 7", ok, "RecallMemory 7");
        row("E by name, with VFO", "\\set_mem VFOA 7", ok, "RecallMemory 7");
        row("E no such location", "E 8", invalid, "RecallMemory 8");
        row("E negative", "E -7", invalid);
        row("E not a number", "E seven", invalid);
        row("E without location", "E", invalid);
        row("E other VFO", "E VFOB 7", invalid);
        row("e before any recall", "e", invalid);
        row("+e before any recall", "+\\get_mem", "get_mem:\nRPRT -1\n");

        // The Extended Response Protocol.
        row("+f", "+f", "get_freq:\nFrequency: 145312000\nRPRT 0\n");
        row("+get_mode", "+\\get_mode", "get_mode:\nMode: LSB\nPassband: 3000\nRPRT 0\n");
        row("|s", "|s", "get_split_vfo:|Split: 0|TX VFO: VFOA|RPRT 0\n");
        row(";F", ";\\set_freq 14074000", "set_freq: 14074000;RPRT 0\n", "Tune 14074000");
        row("+F refused", "+F -5", "set_freq: -5\nRPRT -1\n");
        row("+M", "+M VFOA FM 0", "set_mode: VFOA FM 0\nRPRT 0\n", "SetModeAndFilter 4 2");
        row("+DCD", "+\\get_dcd", "get_dcd:\nRPRT -11\n");
        row("+DCD by its command character", "+\x8b", "get_dcd:\nRPRT -11\n");
        row("+level lacking", "+l STRENGTH", "get_level: STRENGTH\nRPRT -11\n");
        row(",VFO info", ",\\get_vfo_info VFOA",
            "get_vfo_info: VFOA,Freq: 145312000,Mode: LSB,Width: 3000,Split: 0,SatMode: "
            "0,RPRT 0\n");
        row("+lock mode", "+\\get_lock_mode", "get_lock_mode:\nLocked: 0\nRPRT 0\n");
        row("+unknown", "+J 1", "J: 1\nRPRT -4\n");

        // Anything else.
        row("unknown short", "J +100", "RPRT -4\n");
        row("unknown long", "\\set_ant 1", "RPRT -4\n");
        row("short name as long", "\\F 7100000", "RPRT -4\n");
        row("too many arguments", "f VFOA 1", invalid);
    }
    void commands() {
        QFETCH(std::string, line);
        QFETCH(std::string, answer);
        QFETCH(std::string, calls);
        RecordingReceiver receiver;
        remote::CommandExecutor executor(receiver);
        QCOMPARE(Answer(executor, line), answer);
        QCOMPARE(receiver.Calls(), calls);
    }

    // e answers the location last recalled, by the client or by the window.
    void memoryRecalledAnswersBack() {
        RecordingReceiver receiver;
        remote::CommandExecutor executor(receiver);
        QCOMPARE(Answer(executor, "E 7"), std::string("RPRT 0\n"));
        QCOMPARE(Answer(executor, "e"), std::string("7\n"));
        QCOMPARE(Answer(executor, "E 8"), std::string("RPRT -1\n"));
        QCOMPARE(Answer(executor, "+e"), std::string("get_mem:\nMemory: 7\nRPRT 0\n"));
        receiver.recalled = 3;
        QCOMPARE(Answer(executor, "\\get_mem VFOA"), std::string("3\n"));
    }

    // m answers the name a client set while the mode stays as set; any other change of mode
    // brings the plain name back.
    void modeNameFollowsTheMode() {
        RecordingReceiver receiver;
        remote::CommandExecutor executor(receiver);
        QCOMPARE(Answer(executor, "M PKTUSB -1"), std::string("RPRT 0\n"));
        QCOMPARE(Answer(executor, "m"), std::string("PKTUSB\n3000\n"));
        QCOMPARE(Answer(executor, "F 14074000"), std::string("RPRT 0\n"));
        QCOMPARE(Answer(executor, "\\get_vfo_info"), std::string("14074000\nPKTUSB\n3000\n0\n0\n"));
        // Clicked away and back: the mode changed under the client.
        receiver.ChangeModeByHand(0);
        receiver.ChangeModeByHand(1);
        QCOMPARE(Answer(executor, "m"), std::string("USB\n3000\n"));
        // The plain name set on the mode already there is remembered as well.
        QCOMPARE(Answer(executor, "M CWR 0"), std::string("RPRT 0\n"));
        QCOMPARE(Answer(executor, "M CW 0"), std::string("RPRT 0\n"));
        QCOMPARE(Answer(executor, "m"), std::string("CW\n3000\n"));
        QCOMPARE(Answer(executor, "M CWR 0"), std::string("RPRT 0\n"));
        QCOMPARE(Answer(executor, "+m"),
                 std::string("get_mode:\nMode: CWR\nPassband: 3000\nRPRT 0\n"));
        // A refused set keeps the name.
        QCOMPARE(Answer(executor, "M PKTFM wide"), std::string("RPRT -1\n"));
        QCOMPARE(Answer(executor, "m"), std::string("CWR\n3000\n"));
    }

    // An entry box without a frequency: a mode or filter change, which resends it, is refused
    // and changes nothing; f has nothing to answer.
    void nothingToSend() {
        RecordingReceiver receiver;
        receiver.sentHz.reset();
        remote::CommandExecutor executor(receiver);
        QCOMPARE(Answer(executor, "M FM 0"), std::string("RPRT -1\n"));
        QCOMPARE(Answer(executor, "M LSB 3000"), std::string("RPRT 0\n"));
        QCOMPARE(Answer(executor, "f"), std::string("RPRT -1\n"));
        QCOMPARE(Answer(executor, "\\get_vfo_info"), std::string("RPRT -1\n"));
        QCOMPARE(receiver.Calls(), std::string());
    }

    // A failed link answers -6; any other exception is a fault: -7, logged to standard error.
    void failures_data() {
        QTest::addColumn<RecordingReceiver::Failure>("failure");
        QTest::addColumn<std::string>("line");
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<std::string>("logged");
        using Failure = RecordingReceiver::Failure;
        QTest::newRow("link, F") << Failure::Link << std::string("F 7100000")
                                 << std::string("RPRT -6\n") << std::string();
        QTest::newRow("link, Initialize") << Failure::Link << std::string("\\set_powerstat 1")
                                          << std::string("RPRT -6\n") << std::string();
        QTest::newRow("link, extended")
            << Failure::Link << std::string("+L AF 0") << std::string("set_level: AF 0\nRPRT -6\n")
            << std::string();
        QTest::newRow("fault, F")
            << Failure::Fault << std::string("F 7100000") << std::string("RPRT -7\n")
            << std::string(
                   "quarnel: remote command \"set_freq 7100000\" failed: no such control\n");
        QTest::newRow("fault, M")
            << Failure::Fault << std::string("M FM 0") << std::string("RPRT -7\n")
            << std::string("quarnel: remote command \"set_mode FM 0\" failed: no such control\n");
    }
    void failures() {
        QFETCH(RecordingReceiver::Failure, failure);
        QFETCH(std::string, line);
        QFETCH(std::string, answer);
        QFETCH(std::string, logged);
        RecordingReceiver receiver;
        receiver.failure = failure;
        remote::CommandExecutor executor(receiver);
        CapturedErrors errors;
        QCOMPARE(Answer(executor, line), answer);
        QCOMPARE(errors.Text(), logged);
        // Gets still answer after it.
        QCOMPARE(Answer(executor, "v"), std::string("VFOA\n"));
    }

    // dump_state: the receive range, every mode, each mode's normal filter first, then every
    // filter for every mode.
    void dumpState() {
        RecordingReceiver receiver;
        remote::CommandExecutor executor(receiver);
        const std::string state = Answer(executor, "\\dump_state");
        QVERIFY2(state.starts_with("1\n2\n1\n0.000000 2147483647.000000 0x401CEF -1 -1 0x1 0x0\n"),
                 state.c_str());
        QVERIFY2(state.find("\n0xC8E 3000\n0x400001 6000\n0x1020 15000\n0x40 230000\n"
                            "0x401CEF 3000\n0x401CEF 6000\n0x401CEF 15000\n0x401CEF 50000\n"
                            "0x401CEF 230000\n0 0\n") != std::string::npos,
                 state.c_str());
        QVERIFY2(state.ends_with("\ndone\n"), state.c_str());
        QCOMPARE(receiver.Calls(), std::string());
    }

    // Lines as they come off a socket: input, size of the pieces, items.
    void framer_data() {
        QTest::addColumn<std::string>("input");
        QTest::addColumn<int>("piece");
        QTest::addColumn<std::string>("items");
        const auto row = [](const char* name, const std::string& input, int piece,
                            const std::string& items) {
            QTest::newRow(name) << input << piece << items;
        };
        row("LF and CR LF", "F 7100000\r\nv\n", 64, "[F 7100000]|[v]");
        row("split across reads", "F 7100000\r\nv\n", 1, "[F 7100000]|[v]");
        row("no line end yet", "F 71", 64, "");
        row("empty lines", "\n\r\n", 64, "[]|[]");
        row("NUL byte", std::string("F 7\0 100000\nv\n", 14), 64, "refused|[v]");
        row("CR inside", "F 7\r1\nv\n", 64, "refused|[v]");
        row("refused lines in pairs", "\xff\xfe\n\x01\x02\n", 64, "refused|refused");
        row("tab", "F\t7100000\n", 64, "[F\t7100000]");
        row("command character", "\x8b\n", 64, "[\x8b]");
        row("command character, extended", "+ \x8b VFOA\n", 3, "[+ \x8b VFOA]");
        row("command character as argument", "F \x8b\n", 64, "refused");
        row("two command characters", "\x8b\x8b\n", 64, "refused");
        row("not a command character", "\x8c\n", 64, "refused");
        row("longest line", std::string(1024, 'x') + "\r\n", 100,
            "[" + std::string(1024, 'x') + "]");
        row("one byte too long", std::string(1025, 'x') + "\nv\n", 100, "refused|[v]");
        row("a long line is one refusal", std::string(5000, 'x') + "\nv\n", 512, "refused|[v]");
        row("longest refused line is one refusal",
            std::string(1026 + remote::kMaxDroppedBytes, 'x') + "\nv\n", 1, "refused|[v]");
        row("a line without end is refused again",
            std::string(1026 + remote::kMaxDroppedBytes + 1, 'x') + "\nv\n", 1,
            "refused|refused|[v]");
    }
    void framer() {
        QFETCH(std::string, input);
        QFETCH(int, piece);
        QFETCH(std::string, items);
        QCOMPARE(Frame(input, static_cast<std::size_t>(piece)), items);
    }

    // The framer never holds more than one line and its line end.
    void framerRoom() {
        remote::LineFramer framer;
        QCOMPARE(framer.Room(), remote::kMaxLineBytes + 2);
        framer.Append("F 7100000\nv");
        QCOMPARE(framer.Room(), remote::kMaxLineBytes + 2 - 11);
        QVERIFY(framer.Next());
        QCOMPARE(framer.Room(), remote::kMaxLineBytes + 1);
    }
};

QTEST_MAIN(RigctlTest)
#include "tst_rigctl.moc"
