/*
 * Declares one Qt Test class covering the command builders, the decoder, the frequency conversion
 * and display, and the tuning steps. Qt Test finds the private slots through the meta-object and
 * runs them in declaration order. A slot whose name ends in _data is not a test itself: it fills a
 * table just before its partner runs, and the partner then runs once for each row. The two names
 * must therefore stay matched, or the partner's QFETCH finds no data.
 */
#pragma once

#include <QObject>

// The receiver layer's tests, one class; its slots are defined by topic in CommandsTest.cpp,
// DecodeTest.cpp, FrequencyTextTest.cpp and TuningTest.cpp.
class ReceiverTest : public QObject {
    Q_OBJECT
private slots:
    // Commands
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

    // Decoding (DecodeTest.cpp)
    void decode_data();
    void decode();
    void decode_readsBackEveryBuiltCommand();
    void escapeWireText();

    // Frequency conversion and display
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

    // Step
    void stepTable_data();
    void stepTable();
    void stepFineSteps();
    void stepClamps_data();
    void stepClamps();
    void stepExtremes();
    void stepConversionError();
};
