// Steps: the step table, fine steps, the limits and a conversion error.
#include <QTest>
#include <cstdint>
#include <string>

#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"
#include "receiver/Tuning.h"
#include "tools/TestHelpers.h"

using namespace receiver;

class TuningTest : public QObject {
    Q_OBJECT
private slots:
    void stepTable_data();
    void stepTable();
    void stepFineSteps();
    void stepClamps_data();
    void stepClamps();
    void stepExtremes();
    void stepConversionError();
};

namespace {

// What a press does to the step and the direction: the ten-fold buttons pass FreqStep x 10.
struct Press {
    std::uint32_t step;
    StepDirection direction;
};

Press ForButton(const QByteArray& button, std::uint32_t freqStep) {
    if (button == "<") return {freqStep, StepDirection::Down};
    if (button == ">") return {freqStep, StepDirection::Up};
    if (button == "<<") return {freqStep * 10u, StepDirection::Down};
    if (button == ">>") return {freqStep * 10u, StepDirection::Up};
    qFatal("unknown button %s", button.constData());
}

}  // namespace

// The step table, row by row: the entry after the press, and the frequency
// field the final send reads back from it.
void TuningTest::stepTable_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<uint>("freqStep");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("1") << QByteArray("145.300") << 10u << QByteArray(">") << QByteArray("145.30001")
                       << QByteArray("0145300010");
    QTest::newRow("2") << QByteArray("145.30001") << 10u << QByteArray("<")
                       << QByteArray("145.30000") << QByteArray("0145300000");
    QTest::newRow("3") << QByteArray("145.300") << 10u << QByteArray(">>")
                       << QByteArray("145.30010") << QByteArray("0145300100");
    QTest::newRow("4") << QByteArray("145.300") << 100u << QByteArray("<<")
                       << QByteArray("145.29900") << QByteArray("0145299000");
    // Steps that are not a multiple of 10 Hz are written in whole Hz, so each press moves by
    // exactly the step instead of being rounded away by the five-decimal text.
    QTest::newRow("5") << QByteArray("145.30000") << 1u << QByteArray(">")
                       << QByteArray("145.300001") << QByteArray("0145300001");
    QTest::newRow("6") << QByteArray("145.30000") << 5u << QByteArray(">")
                       << QByteArray("145.300005") << QByteArray("0145300005");
    QTest::newRow("7") << QByteArray("145.30000") << 5u << QByteArray("<")
                       << QByteArray("145.299995") << QByteArray("0145299995");
    QTest::newRow("8") << QByteArray("7.1") << 10u << QByteArray(">") << QByteArray("7.10001")
                       << QByteArray("0007100010");
    QTest::newRow("9") << QByteArray("0.5") << 10u << QByteArray("<") << QByteArray("0.49999")
                       << QByteArray("0000499990");
    QTest::newRow("10") << QByteArray("9.99999") << 10u << QByteArray(">") << QByteArray("10.00000")
                        << QByteArray("0010000000");
    QTest::newRow("1 Hz down") << QByteArray("145.300001") << 1u << QByteArray("<")
                               << QByteArray("145.300000") << QByteArray("0145300000");
    // The ten-fold buttons step by 10 or 50 Hz: the five-decimal text, as before.
    QTest::newRow("1 Hz ten-fold") << QByteArray("145.300") << 1u << QByteArray(">>")
                                   << QByteArray("145.30001") << QByteArray("0145300010");
    QTest::newRow("5 Hz ten-fold") << QByteArray("145.300") << 5u << QByteArray("<<")
                                   << QByteArray("145.29995") << QByteArray("0145299950");
    QTest::newRow("20 Hz") << QByteArray("145.300") << 20u << QByteArray(">")
                           << QByteArray("145.30002") << QByteArray("0145300020");
    QTest::newRow("50 Hz") << QByteArray("145.300") << 50u << QByteArray("<")
                           << QByteArray("145.29995") << QByteArray("0145299950");
}

void TuningTest::stepTable() {
    QFETCH(QByteArray, before);
    QFETCH(uint, freqStep);
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, field);

    const Press press = ForButton(button, freqStep);

    // On whole Hz.
    const std::int32_t hz =
        SteppedFrequencyHz(ConvertFrequency(before.toStdString()).hz, press.step, press.direction);
    QCOMPARE(StepsInWholeHz(press.step) ? FormatFrequencyTextWholeHz(hz) : FormatFrequencyText(hz),
             after.toStdString());

    // On the entry text, as the step routines do; the send reads the new text back.
    const std::string text =
        SteppedFrequencyText(before.toStdString(), press.step, press.direction);
    QCOMPARE(text, after.toStdString());
    const std::int32_t sentHz = ConvertFrequency(text).hz;
    QCOMPARE(sentHz, hz);
    QCOMPARE(FrequencyDigits(sentHz), field.toStdString());
    QCOMPARE(FrequencyCommand(sentHz, "USB", "3KHz"), "K0" + field.toStdString() + "010000\r\n");
}

void TuningTest::stepFineSteps() {
    // Steps of 1 and 5 Hz move by exactly the step, both ways: never rounded to 10 Hz, which
    // would keep 1 Hz from moving and make 5 Hz move 10 Hz up and never down.
    for (std::int32_t hz : {10, 7100000, 145300000, 2147483640}) {
        QCOMPARE(SteppedFrequencyHz(hz, 1, StepDirection::Up), hz + 1);
        QCOMPARE(SteppedFrequencyHz(hz, 1, StepDirection::Down), hz - 1);
        QCOMPARE(SteppedFrequencyHz(hz, 5, StepDirection::Down), hz - 5);
    }
    QCOMPARE(SteppedFrequencyHz(145300000, 5, StepDirection::Up), 145300005);
    QCOMPARE(SteppedFrequencyText("7.1", 1, StepDirection::Up), std::string("7.100001"));
    QCOMPARE(SteppedFrequencyText("0", 5, StepDirection::Up), std::string("0.000005"));
    // A typed frequency keeps its finer digits: a whole-Hz step keeps them, a 10 Hz step rounds
    // them away.
    QCOMPARE(SteppedFrequencyHz(ConvertFrequency("145.300004").hz, 1, StepDirection::Up),
             145300005);
    QCOMPARE(SteppedFrequencyHz(ConvertFrequency("145.300004").hz, 10, StepDirection::Down),
             145299990);
    QCOMPARE(SteppedFrequencyText("0.999985", 10, StepDirection::Up), std::string("1.00000"));
    // Several steps at once keep the one step's rule, and the farthest distance ends at a limit.
    QCOMPARE(SteppedFrequencyText("145.300005", 5, StepDirection::Up, 2),
             std::string("145.300015"));
    QCOMPARE(SteppedFrequencyHz(7, 0xFFFFFFFFu, StepDirection::Up, 0xFFFFFFFFu), kMaxHz);
    QCOMPARE(SteppedFrequencyHz(kMaxHz, 0xFFFFFFFFu, StepDirection::Down, 0xFFFFFFFFu), 0);
}

void TuningTest::stepClamps_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<uint>("step");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("below 0 stops at 0")
        << QByteArray("0.00005") << 100u << false << QByteArray("0.00000");
    QTest::newRow("from 0 down") << QByteArray("0") << 1u << false << QByteArray("0.000000");
    QTest::newRow("from 0 ten-fold down")
        << QByteArray("0") << 1000u << false << QByteArray("0.00000");
    QTest::newRow("to 0 exactly") << QByteArray("0.0001") << 100u << false << QByteArray("0.00000");
    QTest::newRow("at the top, up")
        << QByteArray("2147.48364") << 10u << true << QByteArray("2147.48364");
    // Whole-Hz steps stop at the largest frequency the command carries.
    QTest::newRow("largest entry, up")
        << QByteArray("2147.483647") << 1u << true << QByteArray("2147.483647");
    QTest::newRow("largest entry, down by 1")
        << QByteArray("2147.483647") << 1u << false << QByteArray("2147.483646");
    QTest::newRow("largest entry, down by 10")
        << QByteArray("2147.483647") << 10u << false << QByteArray("2147.48364");
    QTest::newRow("largest entry, down by 20")
        << QByteArray("2147.483647") << 20u << false << QByteArray("2147.48363");
    QTest::newRow("near the top, up")
        << QByteArray("2147.4836") << 1000u << true << QByteArray("2147.48364");
    QTest::newRow("huge step up") << QByteArray("145.3") << 4294967295u << true
                                  << QByteArray("2147.483647");
    QTest::newRow("huge step down")
        << QByteArray("2147.483647") << 4294967295u << false << QByteArray("0.000000");
    QTest::newRow("huge step of 10 Hz up")
        << QByteArray("145.3") << 4294967290u << true << QByteArray("2147.48364");
    QTest::newRow("huge step of 10 Hz down")
        << QByteArray("2147.483647") << 4294967290u << false << QByteArray("0.00000");
}

void TuningTest::stepClamps() {
    QFETCH(QByteArray, before);
    QFETCH(uint, step);
    QFETCH(bool, up);
    QFETCH(QByteArray, after);
    const std::string text = SteppedFrequencyText(before.toStdString(), step,
                                                  up ? StepDirection::Up : StepDirection::Down);
    QCOMPARE(text, after.toStdString());
    // Whatever the clamp gives can be sent: it reads back as a frequency the command carries.
    QCOMPARE(FrequencyCommand(ConvertFrequency(text).hz, "USB", "3KHz").size(),
             kFrequencyCommandBytes);
}

void TuningTest::stepExtremes() {
    QCOMPARE(SteppedFrequencyHz(INT32_MAX, UINT32_MAX, StepDirection::Up), kMaxHz);
    QCOMPARE(SteppedFrequencyHz(INT32_MAX, UINT32_MAX, StepDirection::Down), 0);
    QCOMPARE(SteppedFrequencyHz(INT32_MIN, UINT32_MAX, StepDirection::Down), 0);
    QCOMPARE(SteppedFrequencyHz(INT32_MIN, UINT32_MAX, StepDirection::Up), kMaxHz);
    QCOMPARE(SteppedFrequencyHz(INT32_MAX, UINT32_MAX - 5, StepDirection::Up), kMaxSteppedHz);
    QCOMPARE(SteppedFrequencyHz(INT32_MIN, UINT32_MAX - 5, StepDirection::Up), kMaxSteppedHz);
    QCOMPARE(FormatFrequencyTextWholeHz(kMaxHz), std::string("2147.483647"));
    QCOMPARE(SteppedFrequencyHz(0, 0, StepDirection::Up), 0);
    QCOMPARE(SteppedFrequencyHz(-4, 0, StepDirection::Up), 0);
    QCOMPARE(SteppedFrequencyHz(2147483644, 0, StepDirection::Up), kMaxSteppedHz);
    QCOMPARE(SteppedFrequencyHz(2147483645, 0, StepDirection::Up), kMaxSteppedHz);
    QCOMPARE(FormatFrequencyText(kMaxSteppedHz), std::string("2147.48364"));
}

void TuningTest::stepConversionError() {
    // The conversion error leaves the step unchanged in message; nothing is produced.
    QCOMPARE(testing::ErrorOf([] { SteppedFrequencyText("", 10, StepDirection::Up); }),
             std::string("'' is not a valid floating point value"));
    QCOMPARE(testing::ErrorOf([] { SteppedFrequencyText("abc", 100, StepDirection::Down); }),
             std::string("'abc' is not a valid floating point value"));
    QCOMPARE(testing::ErrorOf([] { SteppedFrequencyText("3000", 10, StepDirection::Down); }),
             std::string("'3000' is not a frequency the receiver can take: enter 0 to "
                         "2147.483647 MHz"));
}

QTEST_APPLESS_MAIN(TuningTest)
#include "tst_tuning.moc"
