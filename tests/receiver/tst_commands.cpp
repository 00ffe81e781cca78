// The command set: every command the panel sends, byte for byte, and its fields.
#include <QTest>
#include <climits>
#include <numeric>
#include <string>

#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"
#include "tools/TestHelpers.h"

using namespace receiver;

// Holds the command builders to literal texts, so a change to a code table, a field width or the
// order of fields shows up here. The small helpers for digits, codes and levels are tested alone
// and then again inside whole commands, which helps to tell a wrong field from a wrong assembly. A
// slot with a _data partner runs once for each row that the partner adds.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void frequencyCommand_data();
    void frequencyCommand();
    void frequencyDigits();
    void frequencyDigits_refusesNegative();
    void modeCode_data();
    void modeCode();
    void filterCode_data();
    void filterCode();
    void radioGroupRows();
    void indexForCode();
    void levelField_data();
    void levelField();
    void volumeCommand_data();
    void volumeCommand();
    void ifShiftCommand_data();
    void ifShiftCommand();
    void switchCommands();
    void offCommand();
    void initializeSequence();
    void initializeSequence_agreesWithBuilders();
};

namespace {
// The rows leave the terminator out, and the tests append this one before comparing, so the
// comparison still covers every byte sent.
const std::string kCrLf = "\r\n";
}

// Entry text -> conversion -> frequency command.
void CommandsTest::frequencyCommand_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArray>("sent");  // the characters before the CR LF

    // The text splits into K0, ten digits of Hz, two of mode, two of filter and a closing 00. Here
    // that is K0 0145300000 01 00 00, which makes 18 characters before the CR LF.
    QTest::newRow("145.300 USB 3KHz") << QByteArray("145.300") << QByteArray("USB")
                                      << QByteArray("3KHz") << QByteArray("K00145300000010000");
    QTest::newRow("14.2 LSB 6KHz") << QByteArray("14.2") << QByteArray("LSB") << QByteArray("6KHz")
                                   << QByteArray("K00014200000000100");
    QTest::newRow("0.5 AM 15KHz") << QByteArray("0.5") << QByteArray("AM") << QByteArray("15KHz")
                                  << QByteArray("K00000500000020200");
    QTest::newRow("1000 WFM 230KHz") << QByteArray("1000") << QByteArray("WFM")
                                     << QByteArray("230KHz") << QByteArray("K01000000000060400");
    // This is the largest frequency accepted, 2147483647 Hz. It fills all ten digits without a
    // leading zero.
    QTest::newRow("2147.483647 USB 3KHz") << QByteArray("2147.483647") << QByteArray("USB")
                                          << QByteArray("3KHz") << QByteArray("K02147483647010000");
    // 145.3000009 MHz is 145300000.9 Hz. The conversion cuts the fraction, so the command carries
    // 0145300000 and not a final 1.
    QTest::newRow("145.3000009 NFM 50KHz")
        << QByteArray("145.3000009") << QByteArray("NFM") << QByteArray("50KHz")
        << QByteArray("K00145300000050300");
    // A lone separator converts to 0 Hz instead of raising an error, so a command with ten zero
    // digits is built.
    QTest::newRow("lone separator") << QByteArray(".") << QByteArray("USB") << QByteArray("3KHz")
                                    << QByteArray("K00000000000010000");
    // Unknown texts fall back to the default codes.
    QTest::newRow("usb, 3 KHz") << QByteArray("145.300") << QByteArray("usb") << QByteArray("3 KHz")
                                << QByteArray("K00145300000010000");
    // CW and 6KHz are both known texts with codes 03 and 01, so this row uses neither default.
    QTest::newRow("CW") << QByteArray("7.1") << QByteArray("CW") << QByteArray("6KHz")
                        << QByteArray("K00007100000030100");
}

void CommandsTest::frequencyCommand() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, filter);
    QFETCH(QByteArray, sent);

    // Going through the conversion first means a row fails if either the Hz value or the command
    // built from it is wrong.
    const Frequency frequency = ConvertFrequency(entry.toStdString());
    const std::string command =
        FrequencyCommand(frequency.hz, mode.toStdString(), filter.toStdString());
    QCOMPARE(command, sent.toStdString() + kCrLf);
    // The size is held to the constant and to the literal 20. Against the constant alone, it and
    // the builder could drift together unnoticed.
    QCOMPARE(command.size(), kFrequencyCommandBytes);
    QCOMPARE(command.size(), std::size_t{20});
}

void CommandsTest::frequencyDigits() {
    // The field is padded on the left to ten digits. INT32_MAX itself has ten, so no valid
    // frequency can widen the command.
    QCOMPARE(FrequencyDigits(145300000), std::string("0145300000"));
    QCOMPARE(FrequencyDigits(500000), std::string("0000500000"));
    QCOMPARE(FrequencyDigits(1000000000), std::string("1000000000"));
    QCOMPARE(FrequencyDigits(0), std::string("0000000000"));
    QCOMPARE(FrequencyDigits(INT32_MAX), std::string("2147483647"));
}

void CommandsTest::frequencyDigits_refusesNegative() {
    // A minus sign would spoil the fixed-width digits, so a negative value must raise an error.
    // Only the presence of an error is checked, not its wording.
    QVERIFY(!testing::ErrorOf([] { FrequencyDigits(-1); }).empty());
    // The builder must pass the refusal on. INT32_MIN is the harshest case because its magnitude
    // does not fit in 32 bits.
    QVERIFY(!testing::ErrorOf([] { FrequencyCommand(INT32_MIN, "USB", "3KHz"); }).empty());
}

void CommandsTest::modeCode_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("LSB") << QByteArray("LSB") << QByteArray("00");
    QTest::newRow("USB") << QByteArray("USB") << QByteArray("01");
    QTest::newRow("AM") << QByteArray("AM") << QByteArray("02");
    QTest::newRow("CW") << QByteArray("CW") << QByteArray("03");
    QTest::newRow("NFM is 05, not 04") << QByteArray("NFM") << QByteArray("05");
    QTest::newRow("WFM") << QByteArray("WFM") << QByteArray("06");
    // Matching is case-sensitive. This row gets 01 only because that is the default, as the next
    // row shows: lsb gives 01 too, not the 00 of LSB.
    QTest::newRow("lower-case usb") << QByteArray("usb") << QByteArray("01");
    QTest::newRow("lower-case lsb") << QByteArray("lsb") << QByteArray("01");
    QTest::newRow("empty") << QByteArray("") << QByteArray("01");
    // The text is not trimmed, so one trailing blank is enough to turn LSB into the default USB
    // code.
    QTest::newRow("trailing blank") << QByteArray("LSB ") << QByteArray("01");
    QTest::newRow("FM") << QByteArray("FM") << QByteArray("01");
}

void CommandsTest::modeCode() {
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, code);
    QCOMPARE(ModeCode(mode.toStdString()), code.toStdString());
}

void CommandsTest::filterCode_data() {
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("3KHz") << QByteArray("3KHz") << QByteArray("00");
    QTest::newRow("6KHz") << QByteArray("6KHz") << QByteArray("01");
    QTest::newRow("15KHz") << QByteArray("15KHz") << QByteArray("02");
    QTest::newRow("50KHz") << QByteArray("50KHz") << QByteArray("03");
    QTest::newRow("230KHz") << QByteArray("230KHz") << QByteArray("04");
    // Captions carry a blank and are not valid filter texts. They fall back to 00, which is right
    // for 3 KHz by coincidence but wrong for 230 KHz, whose code is 04.
    QTest::newRow("caption 3 KHz") << QByteArray("3 KHz") << QByteArray("00");
    QTest::newRow("caption 230 KHz") << QByteArray("230 KHz") << QByteArray("00");
    QTest::newRow("lower-case") << QByteArray("6khz") << QByteArray("00");
    QTest::newRow("empty") << QByteArray("") << QByteArray("00");
}

void CommandsTest::filterCode() {
    QFETCH(QByteArray, filter);
    QFETCH(QByteArray, code);
    QCOMPARE(FilterCode(filter.toStdString()), code.toStdString());
}

void CommandsTest::radioGroupRows() {
    const char* modes[] = {"LSB", "USB", "AM", "CW", "NFM", "WFM"};
    for (int i = 0; i < 6; ++i) {
        // A row number in range must hold a value. For modes the caption and the text are the same
        // string.
        QCOMPARE(ModeText(i).value(), std::string_view(modes[i]));
        QCOMPARE(ModeCaption(i).value(), std::string_view(modes[i]));
    }
    // A row outside the table, on either side, gives an empty optional rather than a neighbouring
    // entry.
    QVERIFY(!ModeText(-1));
    QVERIFY(!ModeText(6));
    QVERIFY(!ModeCaption(6));
    QVERIFY(!ModeText(INT_MIN));

    // Filters keep two strings for each row: the caption with a blank for display, and the text
    // without one that FilterCode understands. Passing the caption to FilterCode would select the
    // default filter.
    const char* captions[] = {"3 KHz", "6 KHz", "15 KHz", "50 KHz", "230 KHz"};
    const char* texts[] = {"3KHz", "6KHz", "15KHz", "50KHz", "230KHz"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(FilterCaption(i).value(), std::string_view(captions[i]));
        QCOMPARE(FilterText(i).value(), std::string_view(texts[i]));
        // Filter codes run without a gap, so the code is the row number in two digits. That does
        // not hold for modes, where row 4 has code 05.
        QCOMPARE(FilterCode(FilterText(i).value()), "0" + std::to_string(i));
    }
    QVERIFY(!FilterText(-1));
    QVERIFY(!FilterText(5));
    QVERIFY(!FilterCaption(5));
    QVERIFY(!FilterText(INT_MAX));

    // Choosing "NFM" sends mode code 05; choosing "230 KHz" sends filter code 04.
    QCOMPARE(ModeCode(ModeText(4).value()), std::string("05"));
    QCOMPARE(FilterCode(FilterText(4).value()), std::string("04"));
}

void CommandsTest::indexForCode() {
    // With value_or(-1) an unexpectedly empty result fails the comparison and shows -1, instead of
    // throwing from the test.
    QCOMPARE(ModeIndexForCode("00").value_or(-1), 0);
    QCOMPARE(ModeIndexForCode("01").value_or(-1), 1);
    // The reverse lookup has to step over the missing code 04: codes 05 and 06 belong to rows 4
    // and 5.
    QCOMPARE(ModeIndexForCode("05").value_or(-1), 4);
    QCOMPARE(ModeIndexForCode("06").value_or(-1), 5);
    QVERIFY(!ModeIndexForCode("04"));
    // The code must be the full two characters; a bare 1 is not read as 01.
    QVERIFY(!ModeIndexForCode("1"));
    QCOMPARE(FilterIndexForCode("00").value_or(-1), 0);
    QCOMPARE(FilterIndexForCode("04").value_or(-1), 4);
    QVERIFY(!FilterIndexForCode("05"));
}

void CommandsTest::levelField_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("0") << 0 << QByteArray("00");
    QTest::newRow("10") << 10 << QByteArray("0A");
    QTest::newRow("112") << 112 << QByteArray("70");
    QTest::newRow("128") << 128 << QByteArray("80");
    // The field is two upper-case hexadecimal digits: 171 is 10 * 16 + 11, hence AB.
    QTest::newRow("171") << 171 << QByteArray("AB");
    QTest::newRow("255") << 255 << QByteArray("FF");
    // Outside 0..255: held to the nearer end, always two characters.
    QTest::newRow("256") << 256 << QByteArray("FF");
    // 4095 would be FFF in hexadecimal. Holding it to 255 keeps the field from growing to three
    // digits and lengthening the command.
    QTest::newRow("4095") << 4095 << QByteArray("FF");
    QTest::newRow("int max") << INT_MAX << QByteArray("FF");
    QTest::newRow("-1") << -1 << QByteArray("00");
    QTest::newRow("int min") << INT_MIN << QByteArray("00");
}

void CommandsTest::levelField() {
    QFETCH(int, level);
    QFETCH(QByteArray, field);
    QCOMPARE(LevelField(level), field.toStdString());
}

void CommandsTest::volumeCommand_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("0") << 0 << QByteArray("J4000");
    QTest::newRow("10") << 10 << QByteArray("J400A");
    QTest::newRow("112") << 112 << QByteArray("J4070");
    // 122 is 7 * 16 + 10, so the field is 7A.
    QTest::newRow("112 + 10") << 122 << QByteArray("J407A");
    QTest::newRow("112 - 16") << 96 << QByteArray("J4060");
    QTest::newRow("255") << 255 << QByteArray("J40FF");
    QTest::newRow("above, held") << 256 << QByteArray("J40FF");
    // A step below zero ends at 00 and does not wrap to a high volume.
    QTest::newRow("below, held") << -16 << QByteArray("J4000");
}

void CommandsTest::volumeCommand() {
    QFETCH(int, level);
    QFETCH(QByteArray, sent);
    const std::string command = VolumeCommand(level);
    QCOMPARE(command, sent.toStdString() + kCrLf);
    QCOMPARE(command.size(), kLevelCommandBytes);
    // Three characters of head, two of level and the CR LF make seven bytes.
    QCOMPARE(command.size(), std::size_t{7});
}

void CommandsTest::ifShiftCommand_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("0") << 0 << QByteArray("J4300");
    QTest::newRow("128 centre") << 128 << QByteArray("J4380");
    // 228 is 14 * 16 + 4, hence E4.
    QTest::newRow("228") << 228 << QByteArray("J43E4");
    QTest::newRow("255") << 255 << QByteArray("J43FF");
    // The bar reaches 256, one more than the field can hold, so its top two positions send the
    // same command.
    QTest::newRow("256 top of the bar") << 256 << QByteArray("J43FF");
}

void CommandsTest::ifShiftCommand() {
    QFETCH(int, position);
    QFETCH(QByteArray, sent);
    const std::string command = IfShiftCommand(position);
    QCOMPARE(command, sent.toStdString() + kCrLf);
    QCOMPARE(command.size(), kLevelCommandBytes);
}

void CommandsTest::switchCommands() {
    QCOMPARE(AgcCommand(false), std::string("J4500\r\n"));
    QCOMPARE(AgcCommand(true), std::string("J4501\r\n"));
    QCOMPARE(NbCommand(false), std::string("J4600\r\n"));
    QCOMPARE(NbCommand(true), std::string("J4601\r\n"));
    QCOMPARE(AttCommand(false), std::string("J4700\r\n"));
    QCOMPARE(AttCommand(true), std::string("J4701\r\n"));
    // The named builder and the general one must agree when given the same switch entry.
    QCOMPARE(SwitchCommand(kAgc, true), AgcCommand(true));
    QCOMPARE(kAgc.caption, std::string_view("AGC"));
    QCOMPARE(kNb.caption, std::string_view("NB"));
    QCOMPARE(kAtt.caption, std::string_view("ATT"));
    // Both states have the same length, because the value is written as 00 or 01 and never as a
    // single digit.
    for (bool on : {false, true}) {
        QCOMPARE(AgcCommand(on).size(), kSwitchCommandBytes);
        QCOMPARE(NbCommand(on).size(), kSwitchCommandBytes);
        QCOMPARE(AttCommand(on).size(), std::size_t{7});
    }
}

void CommandsTest::offCommand() {
    // The off command differs from the first Initialize command, H101, in its last digit only.
    QCOMPARE(OffCommand(), std::string("H100\r\n"));
    QCOMPARE(OffCommand().size(), kOffCommandBytes);
    QCOMPARE(OffCommand().size(), std::size_t{6});
}

void CommandsTest::initializeSequence() {
    const std::vector<std::string> expected = {
        "H101\r\n",  "G103\r\n",  "G300\r\n",  "J4100\r\n",
        "J5100\r\n", "J5000\r\n", "J4380\r\n", "J4500\r\n",
        "J4600\r\n", "J4700\r\n", "J4070\r\n", "ME0000120050000012500\r\n",
    };
    // The lengths are written out by hand, CR LF included, so they check the texts above
    // independently.
    const std::vector<std::size_t> bytes = {6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 23};

    const std::vector<std::string> sequence = InitializeSequence();
    // This comparison must come before the loop: QCOMPARE leaves the test on failure, so expected
    // and bytes are never indexed past their twelve entries.
    QCOMPARE(sequence.size(), std::size_t{12});
    std::size_t total = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        QCOMPARE(sequence[i], expected[i]);
        QCOMPARE(sequence[i].size(), bytes[i]);
        total += sequence[i].size();
    }
    // Three commands of 6 bytes, eight of 7 and one of 23 give 18 + 56 + 23 = 97.
    QCOMPARE(total, std::size_t{97});
    QCOMPARE(total, kInitializeBytes);
}

void CommandsTest::initializeSequence_agreesWithBuilders() {
    const std::vector<std::string> sequence = InitializeSequence();
    // These five entries are also commands the panel can send on its own, so the sequence must
    // match the builders. The positions are fixed: inserting a command earlier in the sequence
    // means shifting the indexes here.
    QCOMPARE(sequence[6], IfShiftCommand(128));  // the track bar's centre
    QCOMPARE(sequence[7], AgcCommand(false));
    QCOMPARE(sequence[8], NbCommand(false));
    QCOMPARE(sequence[9], AttCommand(false));
    QCOMPARE(sequence[10], VolumeCommand(112));  // the initial Volume
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that the meta-object code would not link.
QTEST_APPLESS_MAIN(CommandsTest)
#include "tst_commands.moc"
