// The frequency conversion from the entry text to whole Hz, and the step display.
#include <QElapsedTimer>
#include <QTest>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "receiver/FrequencyText.h"
#include "tools/TestHelpers.h"

using namespace receiver;

// Checks the way from typed text to whole Hz and back to display text. Conversion has three
// outcomes, each with its own table: a value, a text that is no number, and a number outside the
// range. The two formatters are then checked against literals and by feeding their output back
// into ConvertFrequency, so a fault in the conversion can also make the round trips fail.
class FrequencyTextTest : public QObject {
    Q_OBJECT
private slots:
    void convert_accepts_data();
    void convert_accepts();
    void convert_notANumber_data();
    void convert_notANumber();
    void convert_outOfRange_data();
    void convert_outOfRange();
    void convert_mhz();
    void convert_ignoresLocale();
    void convert_hugeTexts();
    void format_data();
    void format();
    void format_roundTrip();
    void formatWholeHz();
};

namespace {

// Builds the exact message expected for a text that is no number. The text goes in as typed,
// blanks included.
std::string NotANumber(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

// Builds the message for a text that is a number but lies below 0 or above INT32_MAX Hz.
std::string OutOfRange(const std::string& text) {
    return "'" + text + "' is not a frequency the receiver can take: enter 0 to 2147.483647 MHz";
}

}  // namespace

void FrequencyTextTest::convert_accepts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("hz");

    QTest::newRow("145.300") << QByteArray("145.300") << 145300000;
    // 14.2 and 145.30001 have no exact binary form. A binary product could land just under the
    // whole Hz and be cut to one less, so these rows demand the exact value.
    QTest::newRow("14.2 exactly") << QByteArray("14.2") << 14200000;
    QTest::newRow("145.30001 exactly") << QByteArray("145.30001") << 145300010;
    // Parts of a Hz are cut, not rounded: 145300000.9 becomes 145300000.
    QTest::newRow("145.3000009 cut") << QByteArray("145.3000009") << 145300000;
    QTest::newRow("0.5") << QByteArray("0.5") << 500000;
    QTest::newRow("1000") << QByteArray("1000") << 1000000000;
    QTest::newRow("largest") << QByteArray("2147.483647") << 2147483647;
    // The text is 2147483647.9999999999 Hz and is accepted because the fraction is cut before the
    // upper limit applies. A double cannot tell it from 2147.483648, which is refused, so the
    // decision cannot rest on a double.
    QTest::newRow("just below the limit") << QByteArray("2147.4836479999999999") << 2147483647;
    QTest::newRow("blanks around") << QByteArray(" 7.1 ") << 7100000;
    QTest::newRow("many blanks") << QByteArray("    7.1    ") << 7100000;
    QTest::newRow("plus") << QByteArray("+7.1") << 7100000;
    QTest::newRow("exponent") << QByteArray("1e2") << 100000000;
    QTest::newRow("exponent upper, signed") << QByteArray("1.5E+2") << 150000000;
    QTest::newRow("negative exponent") << QByteArray("1E-6") << 1;
    // The exponent shifts the decimal point: 2147483647e-6 MHz is 2147.483647 MHz, exactly at the
    // limit.
    QTest::newRow("hz as exponent") << QByteArray("2147483647e-6") << 2147483647;
    // Leading zeros in the exponent add nothing, however many there are; the value here is 2.
    QTest::newRow("exponent leading zeros") << QByteArray("1e0000000000000000000002") << 100000000;
    QTest::newRow("point first") << QByteArray(".5") << 500000;
    QTest::newRow("point last") << QByteArray("5.") << 5000000;
    QTest::newRow("point then exponent") << QByteArray("5.e1") << 50000000;
    QTest::newRow("leading zeros") << QByteArray("000145.300") << 145300000;
    QTest::newRow("zero") << QByteArray("0") << 0;
    // A minus sign is accepted as long as the value is exactly zero.
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("minus zero point zero") << QByteArray("-0.000") << 0;
    QTest::newRow("minus zero with exponent") << QByteArray("-0e5") << 0;
    // A point without digits counts as zero, with or without a sign or an exponent. A sign alone
    // or an exponent alone is not a number.
    QTest::newRow("lone point") << QByteArray(".") << 0;
    QTest::newRow("signed lone point") << QByteArray("+.") << 0;
    QTest::newRow("minus lone point") << QByteArray("-.") << 0;
    QTest::newRow("lone point with exponent") << QByteArray(".e5") << 0;
    // 0.0000001 MHz is a tenth of a Hz and is cut to 0.
    QTest::newRow("below one hz") << QByteArray("0.0000001") << 0;
    QTest::newRow("tiny exponent") << QByteArray("1e-999999999") << 0;
    // Zero stays zero under any exponent, so a huge exponent alone must not lead to the range
    // error.
    QTest::newRow("zero, huge exponent") << QByteArray("0e999999999") << 0;
    QTest::newRow("many decimals") << QByteArray("7.100000000000000000000000000001") << 7100000;
}

void FrequencyTextTest::convert_accepts() {
    QFETCH(QByteArray, text);
    QFETCH(int, hz);
    QCOMPARE(ConvertFrequency(text.toStdString()).hz, hz);
}

void FrequencyTextTest::convert_notANumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("lone plus") << QByteArray("+");
    QTest::newRow("lone minus") << QByteArray("-");
    QTest::newRow("letters") << QByteArray("abc");
    QTest::newRow("exponent without digits") << QByteArray("1e");
    QTest::newRow("exponent sign without digits") << QByteArray("1e+");
    QTest::newRow("exponent alone") << QByteArray("e5");
    QTest::newRow("two points") << QByteArray("1.2.3");
    QTest::newRow("trailing letter") << QByteArray("145.3a");
    QTest::newRow("leading letter") << QByteArray("a145.3");
    // Only a bare number is taken; a unit after it is refused, not ignored.
    QTest::newRow("MHz unit") << QByteArray("145.3 MHz");
    QTest::newRow("inner blank") << QByteArray("1 2");
    // Blanks around the number are skipped, but a tab is not a blank here.
    QTest::newRow("tab") << QByteArray("\t7.1");
    QTest::newRow("comma") << QByteArray("7,1");
    QTest::newRow("two signs") << QByteArray("--1");
    QTest::newRow("sign after blank after sign") << QByteArray("- 1");
    // The C library's strtod would accept hexadecimal, inf and nan, so these rows keep the grammar
    // narrower than that.
    QTest::newRow("hexadecimal") << QByteArray("0x10");
    QTest::newRow("fractional exponent") << QByteArray("1e5.0");
    QTest::newRow("two exponents") << QByteArray("1e5e5");
    QTest::newRow("inf") << QByteArray("inf");
    QTest::newRow("nan") << QByteArray("nan");
    QTest::newRow("utf-8 digit") << QByteArray("\xd9\xa1");  // ARABIC-INDIC DIGIT ONE
}

void FrequencyTextTest::convert_notANumber() {
    QFETCH(QByteArray, text);
    const std::string original = text.toStdString();
    // The message must quote the original text, not a trimmed copy.
    QCOMPARE(testing::ErrorOf([&] { ConvertFrequency(original); }), NotANumber(original));
}

void FrequencyTextTest::convert_outOfRange_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("2147.483648") << QByteArray("2147.483648");
    // A trailing zero does not change the value: this is still 2147483648 Hz, one above the limit.
    QTest::newRow("2147.4836480") << QByteArray("2147.4836480");
    QTest::newRow("3000") << QByteArray("3000");
    QTest::newRow("1e10") << QByteArray("1e10");
    QTest::newRow("hz as exponent") << QByteArray("2147483648e-6");
    QTest::newRow("huge exponent") << QByteArray("1e999999999");
    // These 32 digits exceed 64 bits, so a value that wrapped around while being read could
    // wrongly appear to be in range.
    QTest::newRow("many digits") << QByteArray("99999999999999999999999999999999");
    QTest::newRow("-1") << QByteArray("-1");
    QTest::newRow("-5") << QByteArray("-5");
    // The sign is judged before the fraction is cut. This is -0.1 Hz, which would otherwise become
    // 0 and be accepted, as 0.0000001 is.
    QTest::newRow("-0.0000001") << QByteArray("-0.0000001");
    QTest::newRow("negative tiny exponent") << QByteArray("-1e-999999999");
    // The blanks are skipped to read the number, yet the message shows them.
    QTest::newRow("blanks kept in message") << QByteArray(" 3000 ");
}

void FrequencyTextTest::convert_outOfRange() {
    QFETCH(QByteArray, text);
    const std::string original = text.toStdString();
    QCOMPARE(testing::ErrorOf([&] { ConvertFrequency(original); }), OutOfRange(original));
}

void FrequencyTextTest::convert_mhz() {
    // The mhz member goes with hz in the same result. QCOMPARE allows doubles a small relative
    // tolerance, so these lines do not demand bit equality.
    QCOMPARE(ConvertFrequency(" 7.1 ").mhz, 7.1);
    QCOMPARE(ConvertFrequency("+145.300").mhz, 145.3);
    QCOMPARE(ConvertFrequency("1.5E+2").mhz, 150.0);
    QCOMPARE(ConvertFrequency("2147.483647").mhz, 2147.483647);
    QCOMPARE(ConvertFrequency(".").mhz, 0.0);
    QCOMPARE(ConvertFrequency("1e-999999999").mhz, 0.0);
    const double minusZero = ConvertFrequency("-0").mhz;
    QCOMPARE(minusZero, 0.0);
    // Negative zero compares equal to 0.0, so the sign bit needs a check of its own.
    QVERIFY(!std::signbit(minusZero));
}

void FrequencyTextTest::convert_ignoresLocale() {
    // The separator is "." whatever the locale; try one whose separator is ",".
    const char* const previous = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale may be invalid after the next call to it, so the name is copied
    // before any candidate is tried.
    const std::string saved = previous ? previous : "C";
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool switched = false;
    for (const char* name : candidates) {
        // setlocale returns null for a locale that is not installed and leaves the current one in
        // place, so the loop can simply try the next name.
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    }
    // Results are only collected while the locale is switched. QCOMPARE leaves the function on
    // failure, so comparing before the restore could leave the changed locale to later tests.
    const Frequency dot = ConvertFrequency("145.30001");
    const std::string comma = testing::ErrorOf([] { ConvertFrequency("145,30001"); });
    const std::string text = FormatFrequencyText(145300010);
    std::setlocale(LC_ALL, saved.c_str());

    QCOMPARE(dot.hz, 145300010);
    QCOMPARE(dot.mhz, 145.30001);
    QCOMPARE(comma, NotANumber("145,30001"));
    QCOMPARE(text, std::string("145.30001"));
    // The skip comes last, so the comparisons above count even when no candidate could be set.
    if (!switched) QSKIP("no locale with a \",\" separator installed; checked under the C locale");
}

void FrequencyTextTest::convert_hugeTexts() {
    QElapsedTimer timer;
    timer.start();
    // An exponent of 100000 digits fits no integer type. It must end as a range error and not
    // overflow into some small exponent.
    const std::string manyExponentDigits = "1e" + std::string(100000, '9');
    QCOMPARE(testing::ErrorOf([&] { ConvertFrequency(manyExponentDigits); }),
             OutOfRange(manyExponentDigits));
    const std::string tinyExponent = "1e-" + std::string(100000, '9');
    QCOMPARE(ConvertFrequency(tinyExponent).hz, 0);
    // The last 1 stands far below one Hz and is cut, but all the digits before it must still be
    // read.
    const std::string longFraction = "7.1" + std::string(100000, '0') + "1";
    QCOMPARE(ConvertFrequency(longFraction).hz, 7100000);
    // Leading zeros must not count towards the size of the number, or this text would be refused
    // as too large.
    const std::string longZeros = std::string(100000, '0') + "145.3";
    QCOMPARE(ConvertFrequency(longZeros).hz, 145300000);
    QCOMPARE(ConvertFrequency("0e999999999999999999999999999999").hz, 0);
    QCOMPARE(testing::ErrorOf([] { ConvertFrequency("1e999999999999999999999999999999"); }),
             OutOfRange("1e999999999999999999999999999999"));
    // The limit is in milliseconds and covers all the conversions above together, so work that
    // grows steeply with the length shows up here.
    QVERIFY2(timer.elapsed() < 5000, "huge texts must not take long");
}

void FrequencyTextTest::format_data() {
    QTest::addColumn<int>("hz");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("145.30001") << 145300010 << QByteArray("145.30001");
    // There are five decimals in every text, with trailing zeros kept.
    QTest::newRow("145.30000") << 145300000 << QByteArray("145.30000");
    QTest::newRow("7.10000") << 7100000 << QByteArray("7.10000");
    QTest::newRow("0.49999") << 499990 << QByteArray("0.49999");
    QTest::newRow("10.00000") << 10000000 << QByteArray("10.00000");
    QTest::newRow("0") << 0 << QByteArray("0.00000");
    QTest::newRow("10 Hz") << 10 << QByteArray("0.00001");
    QTest::newRow("top") << 2147483640 << QByteArray("2147.48364");
    QTest::newRow("1000 MHz") << 1000000000 << QByteArray("1000.00000");
    // Not multiples of 10 Hz: rounded at the fifth decimal, halves away from zero.
    QTest::newRow("999995 rounds up") << 999995 << QByteArray("1.00000");
    QTest::newRow("999994 rounds down") << 999994 << QByteArray("0.99999");
    QTest::newRow("5 Hz") << 5 << QByteArray("0.00001");
    QTest::newRow("4 Hz") << 4 << QByteArray("0.00000");
    // Rounded up, this text stands for 2147483650 Hz, which ConvertFrequency would refuse. The
    // display of the highest values is therefore not certain to read back.
    QTest::newRow("int max") << INT32_MAX << QByteArray("2147.48365");
    QTest::newRow("-10 Hz") << -10 << QByteArray("-0.00001");
    // A negative value that rounds to zero loses its minus sign.
    QTest::newRow("-4 Hz") << -4 << QByteArray("0.00000");
    // The magnitude 2147483648 does not fit in 32 bits, so negating the value as an int32 would
    // overflow.
    QTest::newRow("int min") << INT32_MIN << QByteArray("-2147.48365");
}

void FrequencyTextTest::format() {
    QFETCH(int, hz);
    QFETCH(QByteArray, text);
    QCOMPARE(FormatFrequencyText(hz), text.toStdString());
}

void FrequencyTextTest::format_roundTrip() {
    // Every multiple of 10 Hz reads back as itself: never 145.30000999 for 145.30001.
    std::string firstFailure;
    // Only the first failure is kept, to be reported once at the end. A QCOMPARE in here would
    // return from the lambda alone and let the loops go on.
    auto check = [&firstFailure](std::int32_t hz) {
        const std::string text = FormatFrequencyText(hz);
        if (firstFailure.empty() && ConvertFrequency(text).hz != hz)
            firstFailure = std::to_string(hz) + " Hz -> " + text;
    };
    // Testing all the multiples up to the limit would take over 200 million conversions. Three
    // dense stretches cover the bottom, a middle band and the top, and a coarse sweep covers the
    // rest.
    for (std::int32_t hz = 0; hz <= 2000000; hz += 10) check(hz);
    for (std::int32_t hz = 145000000; hz <= 146000000; hz += 10) check(hz);
    for (std::int32_t hz = 2147483640; hz >= 2146000000; hz -= 10) check(hz);
    // The counter is 64 bits wide because the step after the last value, 2139997860 + 9999990,
    // would overflow an int32. The step is a multiple of 10, so each value still fits five
    // decimals.
    for (std::int64_t hz = 0; hz <= 2147483640; hz += 9999990) check(static_cast<std::int32_t>(hz));
    QVERIFY2(firstFailure.empty(), firstFailure.c_str());
}

void FrequencyTextTest::formatWholeHz() {
    // Six decimals, every Hz kept, and each text reads back as itself.
    const std::pair<std::int32_t, const char*> cases[] = {
        {145300001, "145.300001"}, {145299995, "145.299995"}, {7100000, "7.100000"},
        {5, "0.000005"},           {0, "0.000000"},           {INT32_MAX, "2147.483647"},
        {-5, "-0.000005"}};
    for (const auto& [hz, text] : cases) {
        QCOMPARE(FormatFrequencyTextWholeHz(hz), std::string(text));
        // Negative values can be displayed but not entered, so -5 Hz is left out of the reading
        // back.
        if (hz >= 0) QCOMPARE(ConvertFrequency(text).hz, hz);
    }
}

// Creates no application object, as these tests only work with texts and numbers.
QTEST_APPLESS_MAIN(FrequencyTextTest)
#include "tst_frequency_text.moc"
