// Import and export: the format told from the content, the shapes people write, each row of the
// mode table, the report, and the round trip through both formats.

#include <QFile>
#include <QTest>
#include <string>

#include "memories/Memory.h"
#include "tools/TestHelpers.h"

using memories::FileFormat;
using memories::Memory;

// Lets a FileFormat travel in a QVariant, which addColumn, QFETCH and QTEST need. It has to stand
// at global scope and before the first such use.
Q_DECLARE_METATYPE(memories::FileFormat)

namespace {

// 21 columns, without a line end, so that each test can add CR LF or LF itself. ChirpRow() fills
// the same 21 in this order.
const std::string kChirpHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";
const std::string kTags =
    "# Tag name          ;  color\nUntagged            ; #c0c0c0\nMarine              ; "
    "#00ff00\n\n";
// Unlike the CHIRP header, this one brings its line end, so rows can be appended directly.
const std::string kBookmarksHeader =
    "# Frequency ;  Name                     ; Modulation          ;  Bandwidth; Tags\n";

// One CHIRP row without a line end. The fields go in as they are, with no quoting, so a caller can
// pass a quoted name with a comma in it, a quote left open, or a location that is no number.
std::string ChirpRow(const std::string& location, const std::string& name, const std::string& mhz,
                     const std::string& mode) {
    return location + "," + name + "," + mhz + ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone," +
           mode + ",5.00,,50W,,,,,";
}

}  // namespace

class MemoryImportTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheShapesPeopleWrite_data();
    void readsTheShapesPeopleWrite();
    void mapsEachMode_data();
    void mapsEachMode();
    void reportsEveryRow();
    void groupsTheLinesThatShareAReason();
    void keepsRowsWhoseLocationsRepeat_data();
    void keepsRowsWhoseLocationsRepeat();
    void readsPublishedGqrxLists_data();
    void readsPublishedGqrxLists();
    void aFailedImportAddsNothing_data();
    void aFailedImportAddsNothing();
    void roundTripsThroughBothFormats_data();
    void roundTripsThroughBothFormats();
    void importsAPublishedMarineChannelPlan();
};

// Each entry is a whole file. The test checks the format told from it, the number of rows kept and
// the content of the last one, so the row that shows the point of an entry has to come last.
void MemoryImportTest::readsTheShapesPeopleWrite_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FileFormat>("format");
    QTest::addColumn<int>("count");
    // The last row:
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hz");
    // Mode numbers, as mapsEachMode_data() also lists them: 0 LSB, 1 USB, 2 AM, 3 CW, 4 NFM, 5
    // WFM.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("filter");

    const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
    QTest::newRow("gqrx with its tag section")
        << bytes(kTags + kBookmarksHeader +
                 "    144800000; APRS                     ; Narrow FM           ;      10000; "
                 "Untagged\n"
                 "    156800000; Ch 16                    ; Narrow FM           ;      12500; "
                 "Marine\n")
        << FileFormat::Gqrx << 2 << "Ch 16" << 156800000 << 4 << 2;
    // The header's own "\n" is cut off so that "\r\n" can take its place; the byte order mark must
    // not hide the "#" that follows it.
    QTest::newRow("gqrx without a tag section, CR LF, byte order mark")
        << bytes("\xEF\xBB\xBF" + kBookmarksHeader.substr(0, kBookmarksHeader.size() - 1) +
                 "\r\n  7074000;  FT8 ; USB ;  2800; Untagged\r\n")
        << FileFormat::Gqrx << 1 << "FT8" << 7074000 << 1 << 0;
    // The first row stops after its mode. In the second the name is empty and must stay so, and a
    // bandwidth of 0 counts as none given, so USB gets its usual filter 0.
    QTest::newRow("gqrx rows with fewer fields, blank lines")
        << bytes(kBookmarksHeader + "\n  198000; BBC R4 ; AM\n\n  6000000;;USB;0;\n")
        << FileFormat::Gqrx << 2 << "" << 6000000 << 1 << 0;
    // With no "#" line to go by, the format has to be told from the lines themselves, and the tag
    // line of two fields must not be counted as a row.
    QTest::newRow("gqrx without either header: tags, then rows")
        << bytes("Untagged            ; #c0c0c0\n\n    7074000; FT8 ; USB ; 2800 ; Untagged\n")
        << FileFormat::Gqrx << 1 << "FT8" << 7074000 << 1 << 0;
    // With no bandwidth, AM gets filter 1; the next entry gives 9000 Hz for the same mode and gets
    // filter 2.
    QTest::newRow("gqrx comments before the headers, rows without bandwidth")
        << bytes("# written by hand\n# version 2\n" + kTags + kBookmarksHeader +
                 "  9410000 ; BBC ; AM\n")
        << FileFormat::Gqrx << 1 << "BBC" << 9410000 << 2 << 1;
    // The blanks that pad the name are dropped, but those inside it stay.
    QTest::newRow("gqrx names in any script")
        << bytes(kBookmarksHeader + "  1593000; Радио Маяк · 短波 ; AM ; 9000 ; Untagged\n")
        << FileFormat::Gqrx << 1 << "Радио Маяк · 短波" << 1593000 << 2 << 2;
    QTest::newRow("CHIRP as written")
        << bytes(kChirpHeader + "\r\n" + ChirpRow("0", "Calling", "146.520000", "FM") + "\r\n")
        << FileFormat::Chirp << 1 << "Calling" << 146520000 << 4 << 2;
    // The comma inside the quotes belongs to the name, and the quotes themselves do not. The blank
    // lines give no rows.
    QTest::newRow("CHIRP with a byte order mark, LF, quoted commas, blank lines")
        << bytes("\xEF\xBB\xBF" + kChirpHeader + "\n\n" +
                 ChirpRow("0", "\"Port, north\"", "156.600000", "NFM") + "\n\n")
        << FileFormat::Chirp << 1 << "Port, north" << 156600000 << 4 << 2;
    // The header names three columns. "Short" ends before its Mode and is not kept, which leaves
    // one row; "Long" has two fields too many, and these are ignored. Its 3.5 MHz becomes 3500000
    // Hz.
    QTest::newRow("CHIRP with fewer and more fields than the header, no Location")
        << bytes("Name,Frequency,Mode\r\nShort,7.1\r\nLong,3.5,LSB,extra,more\r\n")
        << FileFormat::Chirp << 1 << "Long" << 3500000 << 0 << 0;
}

void MemoryImportTest::readsTheShapesPeopleWrite() {
    QFETCH(QByteArray, bytes);
    const memories::ImportResult result = memories::Import(bytes.toStdString());
    // The summary holds the reason for a failure, so it serves as the message here.
    QVERIFY2(!result.report.failure, result.report.Summary().c_str());
    QTEST(result.report.format, "format");
    QFETCH(int, count);
    QCOMPARE(int(result.rows.size()), count);
    // There is a last row to look at: the count was just compared, each entry expects at least
    // one, and a failed comparison leaves the function.
    const Memory& row = result.rows.back();
    QTEST(QString::fromStdString(row.name), "name");
    // QTEST wants the same type as the column, hence the casts to int.
    QTEST(int(row.hz), "hz");
    QTEST(row.mode, "mode");
    QTEST(row.filter, "filter");
}

// Without a bandwidth the mode alone picks the filter: 0 for LSB, USB and CW, 1 for AM, 2 for NFM,
// 4 for WFM. With one, it is the narrowest filter that holds it: 3000 Hz gives filter 0, 3001 Hz
// filter 1, 6001 Hz filter 2, 50000 Hz filter 3. A mode that is close to one of the receiver's is
// mapped and reported; one that is not is skipped with its reason.
void MemoryImportTest::mapsEachMode_data() {
    QTest::addColumn<FileFormat>("format");
    QTest::addColumn<QString>("modeName");
    QTest::addColumn<int>("bandwidth");  // gqrx only; 0: none given
    QTest::addColumn<int>("mode");       // -1: skipped
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("note");  // the report's line, "" when read as it is

    const FileFormat chirp = FileFormat::Chirp;
    const FileFormat gqrx = FileFormat::Gqrx;
    // Plain FM is read as the narrow kind, and that counts as a mapping to report; NFM in the next
    // row has the same result without a note.
    QTest::newRow("CHIRP FM") << chirp << "FM" << 0 << 4 << 2 << "mapped FM to NFM";
    QTest::newRow("CHIRP NFM") << chirp << "NFM" << 0 << 4 << 2 << "";
    QTest::newRow("CHIRP WFM") << chirp << "WFM" << 0 << 5 << 4 << "";
    QTest::newRow("CHIRP AM") << chirp << "AM" << 0 << 2 << 1 << "";
    QTest::newRow("CHIRP NAM") << chirp << "NAM" << 0 << 2 << 1 << "mapped NAM to AM";
    QTest::newRow("CHIRP USB") << chirp << "USB" << 0 << 1 << 0 << "";
    QTest::newRow("CHIRP LSB") << chirp << "LSB" << 0 << 0 << 0 << "";
    QTest::newRow("CHIRP CW") << chirp << "CW" << 0 << 3 << 0 << "";
    // The CW mode has no variant for the sideband, so CWR, and CW-U and CW-L from gqrx, all become
    // CW with a note.
    QTest::newRow("CHIRP CWR") << chirp << "CWR" << 0 << 3 << 0 << "mapped CWR to CW";
    QTest::newRow("CHIRP DV") << chirp << "DV" << 0 << -1 << 0 << "skipped: digital voice";
    QTest::newRow("CHIRP DIG") << chirp << "DIG" << 0 << -1 << 0 << "skipped: digital mode";
    // The unknown name is quoted in the reason, so the user can find it in the file.
    QTest::newRow("CHIRP unknown")
        << chirp << "Auto" << 0 << -1 << 0 << "skipped: unknown mode 'Auto'";
    QTest::newRow("gqrx Narrow FM") << gqrx << "Narrow FM" << 10000 << 4 << 2 << "";
    QTest::newRow("gqrx WFM (mono)") << gqrx << "WFM (mono)" << 160000 << 5 << 4 << "";
    QTest::newRow("gqrx WFM (stereo)")
        << gqrx << "WFM (stereo)" << 0 << 5 << 4 << "mapped WFM (stereo) to WFM";
    QTest::newRow("gqrx WFM (oirt)")
        << gqrx << "WFM (oirt)" << 0 << 5 << 4 << "mapped WFM (oirt) to WFM";
    QTest::newRow("gqrx AM") << gqrx << "AM" << 0 << 2 << 1 << "";
    // One Hz more than filter 1 holds, so the next wider filter is taken in place of AM's usual
    // one.
    QTest::newRow("gqrx AM-Sync") << gqrx << "AM-Sync" << 6001 << 2 << 2 << "mapped AM-Sync to AM";
    QTest::newRow("gqrx USB") << gqrx << "USB" << 3000 << 1 << 0 << "";
    QTest::newRow("gqrx LSB") << gqrx << "LSB" << 3001 << 0 << 1 << "";
    QTest::newRow("gqrx CW-U") << gqrx << "CW-U" << 500 << 3 << 0 << "mapped CW-U to CW";
    QTest::newRow("gqrx CW-L") << gqrx << "CW-L" << 0 << 3 << 0 << "mapped CW-L to CW";
    // No filter holds 400 kHz: the widest is taken and the row is kept, without a note.
    QTest::newRow("gqrx wider than every filter") << gqrx << "WFM (mono)" << 400000 << 5 << 4 << "";
    QTest::newRow("gqrx 50 kHz") << gqrx << "Narrow FM" << 50000 << 4 << 3 << "";
    QTest::newRow("gqrx raw I/Q") << gqrx << "Raw I/Q" << 0 << -1 << 0 << "skipped: raw I/Q";
    QTest::newRow("gqrx unknown") << gqrx << "Demod Off" << 0 << -1 << 0
                                  << "skipped: unknown mode 'Demod Off'";
}

// Makes a file of one row in the given format, imports it and looks at the row and at what the
// report says of it.
void MemoryImportTest::mapsEachMode() {
    QFETCH(FileFormat, format);
    QFETCH(QString, modeName);
    QFETCH(int, bandwidth);
    const std::string name = modeName.toStdString();
    // A bandwidth of 0 in the table leaves the field empty in a gqrx row. The CHIRP row has no
    // column for it, so there the number is not used.
    const std::string bytes =
        format == FileFormat::Chirp
            ? kChirpHeader + "\r\n" + ChirpRow("0", "x", "14.000000", name) + "\r\n"
            : kBookmarksHeader + "14000000; x ; " + name + " ; " +
                  (bandwidth > 0 ? std::to_string(bandwidth) : std::string()) + " ; Untagged\n";
    const memories::ImportResult result = memories::Import(bytes);
    QCOMPARE(result.report.format, format);
    // A skipped row counts as read too.
    QCOMPARE(result.report.read, std::size_t(1));
    QFETCH(int, mode);
    QFETCH(QString, note);
    // Reasons from both lists are joined without a separator. The comparison with the one expected
    // note therefore also fails if a row is reported twice, or as both mapped and skipped.
    std::string reported;
    for (const auto* lines : {&result.report.mapped, &result.report.skipped}) {
        for (const memories::ImportLine& line : *lines) {
            QCOMPARE(line.line, std::size_t(2));
            reported += line.reason;
        }
    }
    QCOMPARE(QString::fromStdString(reported), note);
    // A skipped row leaves nothing to look at, and the checks below would index an empty list.
    if (mode < 0) {
        QVERIFY(result.rows.empty());
        return;
    }
    QCOMPARE(result.rows.size(), std::size_t(1));
    QCOMPARE(result.rows[0].mode, mode);
    QTEST(result.rows[0].filter, "filter");
}

void MemoryImportTest::reportsEveryRow() {
    const std::string bytes =
        kChirpHeader + "\r\n" + ChirpRow("0", "a", "146.52", "FM") + "\r\n" +
        ChirpRow("1", "b", "3000.000000", "FM") + "\r\n" + ChirpRow("2", "c", "145.375", "DV") +
        "\r\n" + ChirpRow("0", "d", "7.1", "LSB") + "\r\n" + ChirpRow("x", "e", "7.1", "LSB") +
        "\r\n" + ChirpRow("5", "f", "7.2", "LSB") + "\r\n";
    memories::ImportResult result = memories::Import(bytes);
    // Locations are settled here and not in Import(), so the moves are in the report only after
    // this call. The empty list means that only the file's own rows can be in each other's way.
    memories::PlaceImported({}, result);
    QCOMPARE(result.rows.size(), std::size_t(3));
    // Read is imported plus skipped, 6 = 3 + 3. Moved and mapped rows are among the imported ones
    // and are not added to the sum.
    QCOMPARE(result.report.Summary(),
             std::string("CHIRP CSV: 6 rows read, 3 imported, 1 moved to a free location, 1 "
                         "mapped to a nearer mode, 3 skipped.\n"));
    QCOMPARE(result.report.Details(),
             std::string("Moved to a free location:\n"
                         "  location 0 was taken, moved to 1: line 5\n"
                         "Mapped to a nearer mode:\n"
                         "  mapped FM to NFM: line 2\n"
                         "Skipped:\n"
                         "  skipped: '3000.000000' is not a frequency the receiver can take: "
                         "enter 0 to 2147.483647 MHz: line 3\n"
                         "  skipped: digital voice: line 4\n"
                         "  skipped: location 'x' is not a whole number of 0 or more: line 6\n"));

    const memories::ImportResult gqrx = memories::Import(
        kTags + kBookmarksHeader + "  notanumber; a ; AM ; 0 ; Untagged\n 2147483648; b ; AM\n" +
        "  7000000; c ; USB ; 0 ; Untagged\n");
    QCOMPARE(gqrx.rows.size(), std::size_t(1));
    QCOMPARE(gqrx.report.Summary(),
             std::string("gqrx bookmarks: 3 rows read, 1 imported, 0 moved to a free location, 0 "
                         "mapped to a nearer mode, 2 skipped.\n"));
    // Headings with nothing under them are left out: there is no "Moved" or "Mapped" part here.
    QCOMPARE(gqrx.report.Details(),
             std::string("Skipped:\n"
                         "  skipped: frequency 'notanumber' is not a whole number of Hz: line 6\n"
                         "  skipped: frequency 2147483648 Hz is not one the receiver can take: 0 "
                         "to 2147483647 Hz: line 7\n"));
}

// A typical CHIRP export maps every row: one line for the reason, with the lines as ranges.
void MemoryImportTest::groupsTheLinesThatShareAReason() {
    std::string bytes = kChirpHeader + "\r\n";
    for (int row = 0; row < 57; ++row) {
        // LSB is read as it is and gets no report line, so these two rows break the run of FM
        // lines into three ranges. The middle one, 41 and 42, shows that a range may be as short
        // as two lines.
        const bool lsb = row == 38 || row == 41;  // lines 40 and 43
        bytes += ChirpRow(std::to_string(row), "ch", "156.8", lsb ? "LSB" : "FM") + "\r\n";
    }
    bytes += ChirpRow("57", "d", "145.375", "DV") + "\r\n";
    const memories::ImportResult result = memories::Import(bytes);
    QCOMPARE(result.report.Details(),
             std::string("Mapped to a nearer mode:\n"
                         "  mapped FM to NFM: lines 2\u201339, 41\u201342, 44\u201358\n"
                         "Skipped:\n"
                         "  skipped: digital voice: line 59\n"));
}

// Every row is kept: a row keeps its own location where it is free, and one already taken (in
// the list, or by an earlier row) moves to the next free one above it.
void MemoryImportTest::keepsRowsWhoseLocationsRepeat_data() {
    QTest::addColumn<QList<int>>("list");  // the list's locations
    QTest::addColumn<QList<int>>("file");  // the file's locations; empty: a gqrx file of 3 rows
    QTest::addColumn<QList<int>>("placed");
    QTest::addColumn<QString>("moved");  // the report's lines of the moved rows

    const std::string heading = "Moved to a free location:\n";
    // Rows that can keep their location come first, wherever they stand in the file. The second 1
    // therefore does not take 3, which the last row claims, but goes to 4; the repeated 2s then
    // get 5 and 6.
    QTest::newRow("pasted lists, into an empty list")
        << QList<int>{} << QList<int>{1, 1, 2, 2, 2, 3} << QList<int>{1, 4, 2, 5, 6, 3}
        << QString::fromStdString(heading +
                                  "  location 1 was taken, moved to 4: line 3\n"
                                  "  location 2 was taken, moved to 5: line 5\n"
                                  "  location 2 was taken, moved to 6: line 6\n");
    // Each location is taken by the list itself. 1, 2 and 3 move to 4, 5 and 6 and are told as one
    // range; 7 moves to 8 and breaks the run, so it has a line of its own.
    QTest::newRow("an export of the list, added to it")
        << QList<int>{1, 2, 3, 7} << QList<int>{1, 2, 3, 7} << QList<int>{4, 5, 6, 8}
        << QString::fromStdString(heading +
                                  "  locations 1\u20133 were taken, moved to 4\u20136: lines "
                                  "2\u20134\n"
                                  "  location 7 was taken, moved to 8: line 5\n");
    // 10 is in the list, and 11 is free there but claimed by the next row, so the move goes on to
    // 12.
    QTest::newRow("free locations kept, between the list's")
        << QList<int>{0, 10} << QList<int>{5, 10, 11} << QList<int>{5, 12, 11}
        << QString::fromStdString(heading + "  location 10 was taken, moved to 12: line 3\n");
    // Nothing lies above the largest int, so the search starts again from the bottom: 0 is in the
    // list, and 1 is the first free one.
    QTest::newRow("the highest location taken: the lowest free one")
        << QList<int>{0, 2147483647} << QList<int>{2147483647} << QList<int>{1}
        << QString::fromStdString(heading +
                                  "  location 2147483647 was taken, moved to 1: line 2\n");
    // Rows that name no location are numbered on from the highest in the list, 7, and do not fill
    // the gaps from 1 to 6. No location was taken from them, so nothing is reported as moved.
    QTest::newRow("rows without locations: after the list's last")
        << QList<int>{0, 7} << QList<int>{} << QList<int>{8, 9, 10} << QString();
    QTest::newRow("rows without locations, into an empty list")
        << QList<int>{} << QList<int>{} << QList<int>{0, 1, 2} << QString();
}

void MemoryImportTest::keepsRowsWhoseLocationsRepeat() {
    QFETCH(QList<int>, list);
    QFETCH(QList<int>, file);
    // Stands for the list already in use; only the locations matter to the placing.
    std::vector<Memory> rows;
    for (const int location : list) {
        rows.push_back(Memory{});
        rows.back().location = location;
    }
    std::string bytes;
    // The gqrx format has no location field, which makes it the way to get rows without one.
    if (file.isEmpty()) {
        bytes = kBookmarksHeader + "7000000; a ; LSB\n7100000; b ; LSB\n7200000; c ; LSB\n";
    } else {
        bytes = kChirpHeader + "\r\n";
        for (const int location : file) {
            bytes += ChirpRow(std::to_string(location), "x", "7.1", "LSB") + "\r\n";
        }
    }
    memories::ImportResult result = memories::Import(bytes);
    memories::PlaceImported(rows, result);
    // Read in the order of the file: placing changes the locations, not the order of the rows.
    QList<int> placed;
    for (const Memory& row : result.rows) {
        placed << row.location;
    }
    QTEST(placed, "placed");
    const std::string details = result.report.Details();
    // All rows are LSB at a valid frequency, so nothing is mapped or skipped, and the details hold
    // the moves alone or are empty.
    QTEST(QString::fromStdString(details), "moved");
}

// Bookmark files as people publish them: one that starts with its rows and has no header at all,
// and one with a version comment before its tag section.
void MemoryImportTest::readsPublishedGqrxLists_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("mapped");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("lastHz");
    QTest::addColumn<int>("lastMode");
    // Nine rows, none skipped, two of them mapped; the last is CW on 7.03 MHz.
    QTest::newRow("rows only") << "gqrx-rows-only.csv" << 9 << 2 << 0 << 7030000 << 3;
    QTest::newRow("a version comment") << "gqrx-version-comment.csv" << 6 << 1 << 1 << 6070000 << 2;
}

void MemoryImportTest::readsPublishedGqrxLists() {
    QFETCH(QString, file);
    // The folder is a macro that holds a string literal, joined to the "/" when the test is
    // compiled.
    QFile fixture(QStringLiteral(QUARNEL_MEMORIES_FIXTURES "/") + file);
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const memories::ImportResult result = memories::Import(fixture.readAll().toStdString());
    QVERIFY2(!result.report.failure, result.report.Summary().c_str());
    QCOMPARE(result.report.format, FileFormat::Gqrx);
    QTEST(int(result.report.read), "read");
    QTEST(int(result.report.mapped.size()), "mapped");
    QTEST(int(result.report.skipped.size()), "skipped");
    // Both lists begin with the same bookmark, so it is checked here and has no column in the
    // table.
    QCOMPARE(result.rows.front().hz, 118100000);
    QCOMPARE(result.rows.front().name, std::string("Tower"));
    QCOMPARE(result.rows.front().filter, 2);  // 8.33 kHz: the 15 kHz filter holds it
    QTEST(int(result.rows.back().hz), "lastHz");
    QTEST(result.rows.back().mode, "lastMode");
}

// The text to expect is the whole summary: the format tried, the line and reason, and the
// assurance that nothing was added.
void MemoryImportTest::aFailedImportAddsNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // What is not known as gqrx bookmarks is tried as CHIRP, which is why the message names that
    // format although it says the file is neither.
    QTest::newRow("neither format")
        << QByteArray("hello, world\r\n1,2\r\n")
        << "The file could not be imported (CHIRP CSV): line 1: neither a CHIRP CSV file nor gqrx "
           "bookmarks: the header has no Frequency column.\nNothing was added.\n";
    // A byte order mark and a line end carry no content, so this counts as empty.
    QTest::newRow("empty") << QByteArray("\xEF\xBB\xBF\r\n")
                           << "The file could not be imported (CHIRP CSV): line 1: the file is "
                              "empty.\nNothing was added.\n";
    QTest::newRow("a quoted field not closed")
        << QByteArray::fromStdString(kChirpHeader + "\r\n" + ChirpRow("0", "a", "7.1", "AM") +
                                     "\r\n" + ChirpRow("1", "\"b", "7.2", "AM") + "\r\n")
        << "The file could not be imported (CHIRP CSV): line 3: a quoted field is not "
           "closed.\nNothing was added.\n";
}

void MemoryImportTest::aFailedImportAddsNothing() {
    QFETCH(QByteArray, bytes);
    const memories::ImportResult result = memories::Import(bytes.toStdString());
    QVERIFY(result.report.failure);
    QVERIFY(result.rows.empty());
    QTEST(QString::fromStdString(result.report.Summary()), "text");
    // The summary already has the reason, so the details stay empty.
    QCOMPARE(result.report.Details(), std::string());
}

void MemoryImportTest::roundTripsThroughBothFormats_data() {
    QTest::addColumn<FileFormat>("format");
    QTest::newRow("CHIRP") << FileFormat::Chirp;
    QTest::newRow("gqrx") << FileFormat::Gqrx;
}

void MemoryImportTest::roundTripsThroughBothFormats() {
    QFETCH(FileFormat, format);
    // Every mode and filter, the ends of the range, names in any script.
    std::vector<Memory> rows;
    // One name for each mode. The empty one must come back empty, and the one with a comma would
    // split into two CHIRP fields if the export did not quote it.
    const std::vector<std::string> names{"LSB net", "Радио", "", "短波, CW", "Calling", "FM 1"};
    for (int mode = 0; mode < 6; ++mode) {
        for (int filter = 0; filter < 5; ++filter) {
            Memory row;
            // Runs from 0 to 29 without a gap. That matters for gqrx, which keeps no locations:
            // placed into an empty list, its rows are numbered from 0 in the order of the file and
            // so get the same ones back.
            row.location = mode * 5 + filter;
            row.name = names.at(std::size_t(mode));
            // LSB takes the low end, 0 to 4 Hz; the other modes start at the largest int and go
            // down by 1 kHz for each filter.
            row.hz = mode == 0 ? filter : 2147483647 - filter * 1000;
            row.mode = mode;
            // Each filter is paired with each mode, so the export must carry the filter itself:
            // LSB with filter 4 would otherwise come back with its usual filter 0.
            row.filter = filter;
            rows.push_back(row);
        }
    }
    const std::string exported = memories::Export(rows, format);
    memories::ImportResult result = memories::Import(exported);
    // Needed before the locations are compared, since the gqrx rows get theirs only here.
    memories::PlaceImported({}, result);
    QVERIFY2(!result.report.failure, result.report.Summary().c_str());
    QCOMPARE(result.report.format, format);
    QCOMPARE(result.report.skipped.size(), std::size_t(0));
    // Checked before the loop, which indexes both lists by the same number.
    QCOMPARE(result.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(result.rows[i].location, rows[i].location);
        QCOMPARE(result.rows[i].name, rows[i].name);
        QCOMPARE(result.rows[i].hz, rows[i].hz);
        QCOMPARE(result.rows[i].mode, rows[i].mode);
        QCOMPARE(result.rows[i].filter, rows[i].filter);
    }
}

void MemoryImportTest::importsAPublishedMarineChannelPlan() {
    // The international maritime VHF channels 01-28 and 60-88 as CHIRP exports them, at the
    // frequencies a ship station receives; channel 70 carries digital selective calling only.
    QFile file(QStringLiteral(QUARNEL_MEMORIES_FIXTURES "/marine-vhf.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const memories::ImportResult result = memories::Import(file.readAll().toStdString());
    QVERIFY(!result.report.failure);
    // Channels 01 to 28 are 28 rows and 60 to 88 are 29, 57 in all. One is skipped, which leaves
    // 56 imported, each of them mapped.
    QCOMPARE(result.report.read, std::size_t(57));
    QCOMPARE(result.report.imported, std::size_t(56));
    QCOMPARE(result.report.mapped.size(), std::size_t(56));
    QCOMPARE(result.report.skipped.size(), std::size_t(1));
    QCOMPARE(result.report.skipped[0].line, std::size_t(40));
    QCOMPARE(result.report.skipped[0].reason, std::string("skipped: digital mode"));
    // Nothing is skipped before channel 16, so its index is its number less one.
    QCOMPARE(result.rows[15].name, std::string("CH16"));
    QCOMPARE(result.rows[15].hz, 156800000);
    QCOMPARE(result.rows[15].filter, 2);
    QCOMPARE(result.rows[0].hz, 160650000);  // channel 01: the coast station's 4.6 MHz above
}

QTEST_GUILESS_MAIN(MemoryImportTest)
#include "tst_memory_import.moc"
