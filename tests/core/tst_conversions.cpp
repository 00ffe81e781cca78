/*
 * Pins down how text becomes an integer and how an integer becomes decimal or hexadecimal text.
 * The tests are table-driven: a slot ending in _data fills named rows, and Qt Test then runs the
 * slot of the same name once for each of them. The long table for StrToIntDef sets out which
 * spellings are accepted; StrToInt is checked on a few of the same kind, and on the message of the
 * error it raises. No state passes from one test to another, so rows can be added or reordered
 * freely.
 */
#include <QTest>
#include <climits>
#include <string>

#include "core/Conversions.h"
#include "core/Exception.h"
#include "tools/TestHelpers.h"

class ConversionsTest : public QObject {
    Q_OBJECT
private slots:
    void strToIntDef_data();
    void strToIntDef();
    void strToInt_takesWhatStrToIntDefTakes();
    void strToInt_raisesOnOtherText_data();
    void strToInt_raisesOnOtherText();
    void intToStr_data();
    void intToStr();
    void intToHex_data();
    void intToHex();
};

// The refused rows expect -99, the default that strToIntDef() passes in, so a refusal shows as
// that number and not as an error.
void ConversionsTest::strToIntDef_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");  // with default -99

    // Accepted
    QTest::newRow("plain") << QByteArray("12") << 12;
    QTest::newRow("leading blanks") << QByteArray(" 12") << 12;
    QTest::newRow("many leading blanks") << QByteArray("    3") << 3;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("minus") << QByteArray("-7") << -7;
    QTest::newRow("blank then sign") << QByteArray("  -7") << -7;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    // The value decides, not the count of digits: leading zeros must not trip the overflow check.
    QTest::newRow("leading zeros") << QByteArray("0000000000000000042") << 42;
    QTest::newRow("dollar hex") << QByteArray("$1F") << 31;
    QTest::newRow("dollar hex FF") << QByteArray("$FF") << 255;
    QTest::newRow("dollar hex lower") << QByteArray("$ff") << 255;
    QTest::newRow("0x lower") << QByteArray("0x1f") << 31;
    QTest::newRow("0X upper") << QByteArray("0X1F") << 31;
    QTest::newRow("negative dollar hex") << QByteArray("-$10") << -16;
    QTest::newRow("negative 0x") << QByteArray("-0x10") << -16;
    QTest::newRow("hex max") << QByteArray("$7FFFFFFF") << INT_MAX;
    // The sign takes part in the range check. 80000000 hex is 2147483648, one too many for an int,
    // but with the minus it is exactly INT_MIN; "$80000000" without the sign is refused below.
    QTest::newRow("hex min") << QByteArray("-$80000000") << INT_MIN;
    QTest::newRow("max") << QByteArray("2147483647") << INT_MAX;
    QTest::newRow("min") << QByteArray("-2147483648") << INT_MIN;
    QTest::newRow("default value itself") << QByteArray("-99") << -99;

    // Refused: the default
    QTest::newRow("empty") << QByteArray("") << -99;
    QTest::newRow("blanks only") << QByteArray("   ") << -99;
    QTest::newRow("trailing blank") << QByteArray("12 ") << -99;
    QTest::newRow("decimal point") << QByteArray("1.0") << -99;
    QTest::newRow("over max") << QByteArray("2147483648") << -99;
    QTest::newRow("under min") << QByteArray("-2147483649") << -99;
    // Past what even 64 bits hold, so a sum that wrapped round could land back in range; overflow
    // has to be noticed while the digits are read.
    QTest::newRow("far over") << QByteArray("99999999999999999999999") << -99;
    // Hex is read as a magnitude, not as a bit pattern: this is 4294967295 and out of range, not
    // -1.
    QTest::newRow("hex over") << QByteArray("0xFFFFFFFF") << -99;
    QTest::newRow("hex 2^31") << QByteArray("$80000000") << -99;
    QTest::newRow("hex far over") << QByteArray("$1FFFFFFFFFFFFFFFF") << -99;
    QTest::newRow("two signs") << QByteArray("--1") << -99;
    QTest::newRow("plus minus") << QByteArray("+-1") << -99;
    QTest::newRow("sign only") << QByteArray("-") << -99;
    QTest::newRow("0x only") << QByteArray("0x") << -99;
    QTest::newRow("dollar only") << QByteArray("$") << -99;
    QTest::newRow("hex digit without prefix") << QByteArray("1F") << -99;
    QTest::newRow("bad hex digit") << QByteArray("$1G") << -99;
    QTest::newRow("blank after sign") << QByteArray("- 1") << -99;
    // Of the blanks, the space may lead, the tab may not.
    QTest::newRow("tab before") << QByteArray("\t1") << -99;
    QTest::newRow("letters") << QByteArray("abc") << -99;
    QTest::newRow("exponent") << QByteArray("1e3") << -99;
    QTest::newRow("true") << QByteArray("true") << -99;
}

void ConversionsTest::strToIntDef() {
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QCOMPARE(core::StrToIntDef(text.toStdString(), -99), expected);
}

// A sample of the accepted forms: blank, sign and prefix together, and both ends of the int range.
void ConversionsTest::strToInt_takesWhatStrToIntDefTakes() {
    QCOMPARE(core::StrToInt("16"), 16);
    QCOMPARE(core::StrToInt(" -$10"), -16);
    QCOMPARE(core::StrToInt("-2147483648"), INT_MIN);
    QCOMPARE(core::StrToInt("2147483647"), INT_MAX);
}

void ConversionsTest::strToInt_raisesOnOtherText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("trailing blank") << QByteArray("2 ");
    QTest::newRow("over") << QByteArray("2147483648");
    QTest::newRow("letters") << QByteArray("abc");
}

void ConversionsTest::strToInt_raisesOnOtherText() {
    QFETCH(QByteArray, text);
    const std::string expected = "'" + text.toStdString() + "' is not a valid integer value";
    // The message quotes the text untrimmed, so the row "trailing blank" expects '2 ' with its
    // blank inside the quotes.
    QCOMPARE(testing::ErrorOf([&] { core::StrToInt(text.toStdString()); }), expected);
}

void ConversionsTest::intToStr_data() {
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("zero") << 0LL << QByteArray("0");
    QTest::newRow("positive") << 50LL << QByteArray("50");
    QTest::newRow("negative") << -128LL << QByteArray("-128");
    QTest::newRow("int max") << 2147483647LL << QByteArray("2147483647");
    QTest::newRow("int min") << -2147483648LL << QByteArray("-2147483648");
    // LLONG_MIN stands in for a literal, because 9223372036854775808 does not fit a long long
    // before the minus is applied.
    QTest::newRow("long long min")
        << static_cast<qlonglong>(LLONG_MIN) << QByteArray("-9223372036854775808");
}

void ConversionsTest::intToStr() {
    QFETCH(qlonglong, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(core::IntToStr(value), expected.toStdString());
}

// The second column is a least width, not a limit: 10 in 2 digits is filled to "0A", 256 in 2
// digits still gives "100", and 0 in 0 digits gives "0" and not an empty text.
void ConversionsTest::intToHex_data() {
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("0") << 0u << 2 << QByteArray("00");
    QTest::newRow("10") << 10u << 2 << QByteArray("0A");
    QTest::newRow("112") << 112u << 2 << QByteArray("70");
    QTest::newRow("255") << 255u << 2 << QByteArray("FF");
    QTest::newRow("256 keeps its digits") << 256u << 2 << QByteArray("100");
    QTest::newRow("wide fill") << 0xABCu << 8 << QByteArray("00000ABC");
    QTest::newRow("no fill") << 0u << 0 << QByteArray("0");
    QTest::newRow("max") << 0xFFFFFFFFu << 2 << QByteArray("FFFFFFFF");
}

void ConversionsTest::intToHex() {
    QFETCH(uint, value);
    QFETCH(int, digits);
    QFETCH(QByteArray, expected);
    QCOMPARE(core::IntToHex(value, digits), expected.toStdString());
}

QTEST_APPLESS_MAIN(ConversionsTest)
#include "tst_conversions.moc"
