// Reading commands back: the decoder the monitor uses, against every command the builders make.
#include <QTest>
#include <string>

#include "receiver/Commands.h"
#include "tools/TestHelpers.h"

using namespace receiver;

// Lets CommandKind be stored in a QVariant, which addColumn and QFETCH need. The macro has to
// stand at global scope, outside any namespace, and before the first use of the type as a column.
Q_DECLARE_METATYPE(receiver::CommandKind)

class DecodeTest : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void decode_readsBackEveryBuiltCommand();
    void escapeWireText();
};

// Wire bytes -> what the monitor says about them.
void DecodeTest::decode_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<CommandKind>("kind");
    QTest::addColumn<QByteArray>("meaning");

    // Keeps each row on one call. The wire parameter is a QByteArray, so a plain literal converts
    // up to its first NUL; a row with a NUL inside must pass its length explicitly.
    const auto row = [](const char* name, const QByteArray& wire, CommandKind kind,
                        const char* meaning) {
        QTest::newRow(name) << wire << kind << QByteArray(meaning);
    };
    using K = CommandKind;

    // What the panel sends.
    row("frequency, first start", "K00145312000000000\r\n", K::Frequency,
        "frequency 145.312000 MHz, LSB, 3 KHz filter");
    // The fields are K0 0145300000 05 03 00: ten digits of Hz, mode 05, filter 03 and the fixed
    // ending.
    row("frequency, NFM is 05", "K00145300000050300\r\n", K::Frequency,
        "frequency 145.300000 MHz, NFM, 50 KHz filter");
    row("frequency, below 1 MHz", "K00000500000020200\r\n", K::Frequency,
        "frequency 0.500000 MHz, AM, 15 KHz filter");
    row("frequency, largest", "K02147483647060400\r\n", K::Frequency,
        "frequency 2147.483647 MHz, WFM, 230 KHz filter");
    row("frequency, zero", "K00000000000030100\r\n", K::Frequency,
        "frequency 0.000000 MHz, CW, 6 KHz filter");
    row("volume", "J4070\r\n", K::Volume, "volume level 112");
    // The level is read as hexadecimal and reported in decimal, so 0A becomes 10.
    row("volume 0A", "J400A\r\n", K::Volume, "volume level 10");
    row("volume FF", "J40FF\r\n", K::Volume, "volume level 255");
    row("IF shift centre", "J4380\r\n", K::IfShift, "IF shift level 128");
    row("IF shift 00", "J4300\r\n", K::IfShift, "IF shift level 0");
    row("AGC on", "J4501\r\n", K::Switch, "AGC on");
    // J4500 also occurs in the Initialize sequence, as do J4070 and J4380. Such commands are
    // reported by their own meaning; the Initialize kind is left for those with no other reading.
    row("AGC off", "J4500\r\n", K::Switch, "AGC off");
    row("NB on", "J4601\r\n", K::Switch, "NB on");
    row("ATT off", "J4700\r\n", K::Switch, "ATT off");
    row("off", "H100\r\n", K::Off, "power off");
    row("initialize first", "H101\r\n", K::Initialize, "Initialize sequence, command 1 of 12");
    // The number in the meaning counts from 1, so J5000, at index 5 of the sequence, is command 6.
    row("initialize J5000", "J5000\r\n", K::Initialize, "Initialize sequence, command 6 of 12");
    row("initialize last", "ME0000120050000012500\r\n", K::Initialize,
        "Initialize sequence, command 12 of 12");

    // What it never sends.
    row("unknown", "G104\r\n", K::Unknown, "unknown command");
    // H100 must match as a whole command, not as a prefix.
    row("near the off command", "H1000\r\n", K::Unknown, "unknown command");
    // A bare terminator is an empty command, while no bytes at all lack the terminator. The two
    // get different messages.
    row("empty", "\r\n", K::Malformed, "empty command");
    row("nothing at all", "", K::Malformed, "no CR LF");
    // Without its terminator a command stays malformed, but if the rest can be read, its meaning
    // is added after the colon.
    row("no CR LF", "J4501", K::Malformed, "no CR LF: AGC on");
    row("no CR LF, frequency", "K00145312000000000", K::Malformed,
        "no CR LF: frequency 145.312000 MHz, LSB, 3 KHz filter");
    row("no CR LF, garbage", "J45x", K::Malformed, "no CR LF");
    // A lone LF is not stripped as a terminator. It stays in the text, so no meaning is added
    // here, unlike for J4501 with nothing after it.
    row("LF only", "J4501\n", K::Malformed, "no CR LF");
    row("CR inside", "J45\r01\r\n", K::Malformed, "CR or LF inside the command");
    // The digit 1 is written as \x31 because a hexadecimal escape takes in every hexadecimal digit
    // that follows; \x80 and a plain 1 would merge into one escape.
    row("not ASCII", QByteArray("J45\x80\x31\r\n"), K::Malformed,
        "bytes that are not printable ASCII");
    // The literal is split so that \0 and 1 do not join into the octal escape \01. The length 7
    // counts J, 4, 5, NUL, 1, CR and LF.
    row("NUL",
        QByteArray("J45\0"
                   "1\r\n",
                   7),
        K::Malformed, "bytes that are not printable ASCII");
    // The lengths in these messages include the CR LF: 17 characters and 2 make 19.
    row("frequency too short", "K0014531200000000\r\n", K::Malformed,
        "frequency command of 19 bytes, not 20");
    row("frequency too long", "K001453120000000000\r\n", K::Malformed,
        "frequency command of 21 bytes, not 20");
    row("frequency digits", "K0014531200x000000\r\n", K::Malformed,
        "frequency digits 014531200x are not ten decimal digits");
    // 2147483648 is one above INT32_MAX. It still has ten digits, so only a range check can catch
    // it.
    row("frequency too high", "K02147483648010000\r\n", K::Malformed,
        "frequency 2147.483648 MHz is above 2147.483647 MHz");
    row("mode code 04", "K00145312000040000\r\n", K::Malformed, "mode code 04 matches no mode");
    row("filter code 05", "K00145312000000500\r\n", K::Malformed,
        "filter code 05 matches no filter");
    row("frequency suffix", "K00145312000000001\r\n", K::Malformed,
        "frequency command ends in 01, not 00");
    // LevelField writes upper case, so 7a is refused even though its value would be clear.
    row("level lower case", "J407a\r\n", K::Malformed,
        "level 7a is not two upper-case hexadecimal digits");
    row("level three digits", "J40100\r\n", K::Malformed, "volume command of 8 bytes, not 7");
    row("IF shift one digit", "J438\r\n", K::Malformed, "IF shift command of 6 bytes, not 7");
    row("switch value", "J4602\r\n", K::Malformed, "NB value 02 is neither 00 nor 01");
    // Once the head of a command is recognised, a wrong length is reported under that command's
    // name and not as unknown.
    row("switch length", "J47001\r\n", K::Malformed, "ATT command of 8 bytes, not 7");
}

void DecodeTest::decode() {
    QFETCH(QByteArray, wire);
    QFETCH(CommandKind, kind);
    QFETCH(QByteArray, meaning);

    // The view takes the explicit size, so a NUL in the wire bytes does not cut the input short.
    const DecodedCommand decoded = DecodeCommand(std::string_view(wire.constData(), wire.size()));
    QCOMPARE(decoded.meaning, meaning.toStdString());
    QCOMPARE(static_cast<int>(decoded.kind), static_cast<int>(kind));
    // Flagged must be true for Unknown and Malformed and false for the other kinds.
    QCOMPARE(decoded.Flagged(), kind == CommandKind::Unknown || kind == CommandKind::Malformed);
}

// Whatever the builders make, the decoder reads back unflagged and with the same values: the two
// sides share the tables, and this holds them to it.
void DecodeTest::decode_readsBackEveryBuiltCommand() {
    // The loops run over the tables themselves, so a new mode or filter is covered at once. Two
    // entries sharing a code would fail, since one of them would read back under the other's
    // caption.
    for (std::size_t m = 0; m < kModes.size(); ++m) {
        for (std::size_t f = 0; f < kFilters.size(); ++f) {
            // 7100010 Hz has a nonzero digit near its end, so a decoder that dropped the last
            // decimals would not pass.
            const std::string command = FrequencyCommand(7100010, kModes[m].text, kFilters[f].text);
            const DecodedCommand decoded = DecodeCommand(command);
            QCOMPARE(decoded.kind, CommandKind::Frequency);
            QCOMPARE(decoded.meaning, "frequency 7.100010 MHz, " + std::string(kModes[m].caption) +
                                          ", " + std::string(kFilters[f].caption) + " filter");
        }
    }
    // The bound is inclusive, so the highest level is tested too. Each value must come back
    // unchanged, which also shows that none of them is held to a limit.
    for (int level = 0; level <= kMaxLevel; ++level) {
        QCOMPARE(DecodeCommand(VolumeCommand(level)).meaning,
                 "volume level " + std::to_string(level));
        QCOMPARE(DecodeCommand(IfShiftCommand(level)).meaning,
                 "IF shift level " + std::to_string(level));
    }
    // This is the one value here that does not come back as given, because the builder holds 256
    // to 255.
    QCOMPARE(DecodeCommand(IfShiftCommand(256)).meaning, std::string("IF shift level 255"));
    for (const bool on : {false, true}) {
        const std::string state = on ? " on" : " off";
        QCOMPARE(DecodeCommand(AgcCommand(on)).meaning, "AGC" + state);
        QCOMPARE(DecodeCommand(NbCommand(on)).meaning, "NB" + state);
        QCOMPARE(DecodeCommand(AttCommand(on)).meaning, "ATT" + state);
    }
    QCOMPARE(DecodeCommand(OffCommand()).kind, CommandKind::Off);
    // Only the flag is checked, because the sequence mixes kinds: J4500 reads as a switch and
    // J4070 as a volume. The command is the failure message, to show which one broke.
    for (const std::string& command : InitializeSequence())
        QVERIFY2(!DecodeCommand(command).Flagged(), command.c_str());
}

void DecodeTest::escapeWireText() {
    QCOMPARE(EscapeWireText("J4501\r\n"), std::string("J4501\\r\\n"));
    // The explicit length 6 keeps the NUL in the view. The backslash is doubled so that escaped
    // bytes cannot be confused with a backslash already in the text; bytes without a short form
    // become \x and two upper-case digits.
    QCOMPARE(EscapeWireText(std::string_view("a\\b\0\x7F\xFF", 6)),
             std::string("a\\\\b\\x00\\x7F\\xFF"));
    QCOMPARE(EscapeWireText(""), std::string());
}

QTEST_APPLESS_MAIN(DecodeTest)
#include "tst_decode.moc"
