// The list's own file: the shapes it is read in, the lines it refuses, the rewrite of a file
// nobody edited, and the checks on a value before it is stored. And the list that owns the
// memories: each change through it saved and told once, an import's merge and replace undone,
// the file followed.

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "core/Sleep.h"
#include "memories/Memory.h"
#include "memories/MemoryList.h"
#include "receiver/Commands.h"
#include "serial/ComPort.h"
#include "serial/FakeSerialDevice.h"
#include "tools/TestHelpers.h"

using memories::Memory;

namespace {

// Two test classes, run in turn by main, cover the memory list at two levels. The first hands
// bytes to ReadListFile and rows to WriteListFile, comparing what comes back, and asks the two
// refusal functions about single values. The second builds a ListOnFile, which puts a real file in
// a temporary folder and a TMemoryList over it, then changes one or the other and compares the
// list's rows, the file's rows and the recorded signals. Its checks share those records, and
// ToldOnce empties them, so a test has to look after one step before it takes the next.
const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,Filter";
// kHeader less its last column. An unedited file under this header has to come back without
// Filter, while an edited one can gain the column, which makes its header equal to kHeader.
const std::string kChirpHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";

// A row as CHIRP writes it, with the given fields and its defaults elsewhere.
std::string Row(const std::string& location, const std::string& name, const std::string& mhz,
                const std::string& mode, const std::string& skip = "",
                const std::string& comment = "", const std::string& filter = "") {
    // Nothing is quoted here, so a caller whose name or comment holds a comma, quote or line break
    // passes it already in CSV quotes. The row has 22 fields, as many as kHeader, and an empty
    // filter still leaves its field in place.
    return location + "," + name + "," + mhz + ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone," +
           mode + ",5.00," + skip + ",50W," + comment + ",,,,," + filter;
}

}  // namespace

// QTest runs the private slots in the order declared and calls a slot ending in _data first to
// fill the table for the slot of the same name. Being declared in a .cpp file, the class needs the
// .moc include at the end to link.
class MemoryListTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheShapesPeopleWrite_data();
    void readsTheShapesPeopleWrite();
    void refusesTheLineThatCannotBeRead_data();
    void refusesTheLineThatCannotBeRead();
    void writesAnUneditedFileBackAsItWas_data();
    void writesAnUneditedFileBackAsItWas();
    void writesEditedAndNewRows();
    void keepsFieldsWithoutANameApart();
    void refusesValuesThePanelCannotStore_data();
    void refusesValuesThePanelCannotStore();
};

void MemoryListTest::readsTheShapesPeopleWrite_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Values are streamed into a row in the order the columns are added, and their types have to
    // match, so moving a column means moving its value in each row below.
    QTest::addColumn<int>("count");
    // The last row read:
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hz");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("comment");

    const auto file = [](const std::string& text) { return QByteArray::fromStdString(text); };
    // Two rows are read and the last one is described: location 1, 144.800000 MHz as 144800000 Hz,
    // USB as mode 1, 6KHz as filter 1, and S in the Skip column as true.
    QTest::newRow("as written, CR LF")
        << file(kHeader + "\r\n" + Row("0", "Calling", "146.520000", "NFM") + "\r\n" +
                Row("1", "Beacon", "144.800000", "USB", "S", "", "6KHz") + "\r\n")
        << 2 << 1 << "Beacon" << 144800000 << 1 << 1 << true << "";
    QTest::newRow("LF, no line end at the end")
        << file(kHeader + "\n" + Row("7", "Air", "124.325000", "AM")) << 1 << 7 << "Air"
        << 124325000 << 2 << 1 << false << "";
    QTest::newRow("byte order mark")
        << file("\xEF\xBB\xBF" + kHeader + "\r\n" + Row("3", "x", "7.100000", "LSB") + "\r\n") << 1
        << 3 << "x" << 7100000 << 0 << 0 << false << "";
    // Inside quotes a comma and a line break belong to the field and a doubled quote stands for
    // one. The CR LF in the comment has to survive as it is, and the two physical lines still
    // count as one row.
    QTest::newRow("quoted fields: comma, quote, line break")
        << file(kHeader + "\r\n" +
                Row("2", "\"Tower, \"\"north\"\"\"", "118.100000", "AM", "", "\"two\r\nlines\"") +
                "\r\n")
        << 1 << 2 << "Tower, \"north\"" << 118100000 << 2 << 1 << false << "two\r\nlines";
    // Empty lines before the header, between rows and at the end are passed over: the count stays
    // 1, and the first empty line is not taken for the header.
    QTest::newRow("blank lines") << file("\r\n" + kHeader + "\r\n\r\n" +
                                         Row("4", "b", "14.070000", "USB") + "\r\n\r\n")
                                 << 1 << 4 << "b" << 14070000 << 1 << 0 << false << "";
    // FM is mode 4 and gets filter 2 from the mode alone. P in the Skip column counts as skipped
    // just as S does.
    QTest::newRow("CHIRP's own, no Filter column: the mode's normal filter")
        << file(kChirpHeader +
                "\r\n0,Marine 16,156.800000,,0.000000,,88.5,88.5,023,NN,023,"
                "Tone->Tone,FM,25.00,P,25W,,,,,\r\n")
        << 1 << 0 << "Marine 16" << 156800000 << 4 << 2 << true << "";
    // The row stops after Mode, so Skip and Comment read as false and empty, and the filter falls
    // back to the one WFM normally has, 4.
    QTest::newRow("fewer fields than the header")
        << file(kHeader +
                "\r\n5,Short,433.500000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,"
                "WFM\r\n")
        << 1 << 5 << "Short" << 433500000 << 5 << 4 << false << "";
    // Columns are found by their header name, not by position: Name is fifth here and still gives
    // Ham. The value under Extra and the two fields past the header do not make the row fail.
    QTest::newRow("more fields than the header, unknown columns")
        << file("Location,Frequency,Mode,Extra,Name\r\n9,3.500000,CWR,x,Ham,y,z\r\n") << 1 << 9
        << "Ham" << 3500000 << 3 << 0 << false << "";
    QTest::newRow("names in any script")
        << file(kHeader + "\r\n" + Row("1", "Радио Маяк", "0.549000", "AM", "", "短波 日本") +
                "\r\n")
        << 1 << 1 << "Радио Маяк" << 549000 << 2 << 1 << false << "短波 日本";
    // 2147483647 Hz is the largest value a 32-bit signed int holds, and it has to come out exact
    // to the last hertz. An empty name is accepted.
    QTest::newRow("the top of the range")
        << file(kHeader + "\r\n" + Row("0", "", "2147.483647", "WFM", "", "", "50KHz") + "\r\n")
        << 1 << 0 << "" << 2147483647 << 5 << 3 << false << "";
}

void MemoryListTest::readsTheShapesPeopleWrite() {
    QFETCH(QByteArray, bytes);
    const memories::ReadResult result = memories::ReadListFile(bytes.toStdString());
    // The message looks into failure only when there is one, because QVERIFY2 may evaluate its
    // message argument even when the check passes.
    QVERIFY2(!result.failure, result.failure ? result.failure->reason.c_str() : "");
    QFETCH(int, count);
    // This has to come before back(): a failed QCOMPARE returns from the test, so back() is not
    // called on an empty list.
    QCOMPARE(int(result.rows.size()), count);
    const Memory& row = result.rows.back();
    QTEST(row.location, "location");
    QTEST(QString::fromStdString(row.name), "name");
    QTEST(int(row.hz), "hz");
    QTEST(row.mode, "mode");
    QTEST(row.filter, "filter");
    QTEST(row.skip, "skip");
    QTEST(QString::fromStdString(row.comment), "comment");
}

void MemoryListTest::refusesTheLineThatCannotBeRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("rowsBefore");

    const auto file = [](const std::string& rows) {
        return QByteArray::fromStdString(kHeader + "\r\n" + Row("0", "ok", "7.000000", "AM") +
                                         "\r\n" + rows);
    };
    QTest::newRow("not CSV of this layout")
        << QByteArray("# Frequency ; Name ; Modulation\n144800000; APRS; Narrow FM\n") << 1
        << "not a memories file: the header has no Location column" << 0;
    QTest::newRow("no Mode column") << QByteArray("Location,Frequency\r\n0,7.0\r\n") << 1
                                    << "not a memories file: the header has no Mode column" << 0;
    QTest::newRow("frequency out of range")
        << file(Row("1", "x", "2147.483648", "AM") + "\r\n") << 3
        << "'2147.483648' is not a frequency the receiver can take: enter 0 to 2147.483647 MHz"
        << 1;
    QTest::newRow("frequency not a number") << file(Row("1", "x", "seven", "AM") + "\r\n") << 3
                                            << "'seven' is not a valid floating point value" << 1;
    QTest::newRow("duplicate location")
        << file(Row("1", "x", "7.1", "AM") + "\r\n" + Row("0", "y", "7.2", "AM") + "\r\n") << 4
        << "location 0 is already used" << 2;
    QTest::newRow("negative location") << file(Row("-1", "x", "7.1", "AM") + "\r\n") << 3
                                       << "location '-1' is not a whole number of 0 or more" << 1;
    QTest::newRow("digital voice")
        << file(Row("1", "x", "145.375", "DV") + "\r\n") << 3 << "digital voice" << 1;
    QTest::newRow("unknown mode") << file(Row("1", "x", "145.375", "Auto") + "\r\n") << 3
                                  << "unknown mode 'Auto'" << 1;
    QTest::newRow("unknown filter") << file(Row("1", "x", "145.375", "AM", "", "", "7KHz") + "\r\n")
                                    << 3 << "filter '7KHz' is not one the panel has" << 1;
    QTest::newRow("quoted field not closed")
        << file("\r\n" + Row("1", "\"open", "7.1", "AM") + "\r\n") << 4
        << "a quoted field is not closed" << 1;
}

void MemoryListTest::refusesTheLineThatCannotBeRead() {
    QFETCH(QByteArray, bytes);
    const memories::ReadResult result = memories::ReadListFile(bytes.toStdString());
    QVERIFY(result.failure);
    QTEST(int(result.failure.value().line), "line");
    QTEST(QString::fromStdString(result.failure.value().reason), "reason");
    // Rows read before the refused line stay in the result, so a caller has to look at failure
    // before it takes rows for the whole file.
    QTEST(int(result.rows.size()), "rowsBefore");
}

void MemoryListTest::writesAnUneditedFileBackAsItWas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("as written") << QByteArray::fromStdString(
        kHeader + "\r\n" + Row("0", "Calling", "146.520000", "NFM") + "\r\n" +
        Row("1", "Beacon", "144.800000", "USB", "S", "", "6KHz") + "\r\n");
    // 146.52, 7.1e0, cwr and 15 KHz are not the spellings the writer gives new values, which has
    // six decimals for a frequency. Matching bytes show that the text of an unchanged field is
    // kept rather than formatted again.
    QTest::newRow("quoted fields, CHIRP's other spellings") << QByteArray::fromStdString(
        kHeader + "\r\n" + Row("0", "\"a, \"\"b\"\"\"", "146.52", "FM", "P", "\"x\r\ny\"") +
        "\r\n" + Row("1", "日本", "7.1e0", "cwr", "", "", "15 KHz") + "\r\n");
    // The row has six fields under five column names. The sixth is written back without a name
    // being added to the header for it.
    QTest::newRow("unknown columns, more fields than the header")
        << QByteArray("Location,Frequency,Mode,Filter,Extra\r\n3,7.100000,AM,,e1,more\r\n");
    // The first row ends at Mode while the next one is full. The short row must not be padded to
    // the header's length.
    QTest::newRow("fewer fields than the header") << QByteArray::fromStdString(
        kHeader + "\r\n0,Short,433.500000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM\r\n" +
        Row("1", "Long", "7.000000", "AM") + "\r\n");
    // The filter the reader chose from the mode is not written, since that would add a column to a
    // file nobody changed.
    QTest::newRow("CHIRP's own, no Filter column")
        << QByteArray::fromStdString(kChirpHeader +
                                     "\r\n0,,156.800000,,0.000000,,88.5,88.5,023,"
                                     "NN,023,Tone->Tone,FM,25.00,,25W,,,,,\r\n");
    // With no rows there is nothing to carry the header that was read, so the writer has to supply
    // the full default one itself.
    QTest::newRow("no rows") << QByteArray::fromStdString(kHeader + "\r\n");
}

void MemoryListTest::writesAnUneditedFileBackAsItWas() {
    QFETCH(QByteArray, bytes);
    const memories::ReadResult result = memories::ReadListFile(bytes.toStdString());
    QVERIFY(!result.failure);
    // WriteListFile is given only the rows, so the columns and original texts have to travel with
    // them. A change to Memory that drops those breaks this comparison.
    QCOMPARE(memories::WriteListFile(result.rows), bytes.toStdString());
}

// A field under a column without a name is written after the header's columns, so that a short
// row's field never lands in a column a longer row brought (here Skip).
void MemoryListTest::keepsFieldsWithoutANameApart() {
    const std::string bytes =
        "Location,Frequency,Mode,,Skip\r\n0,7.100000,LSB,extra\r\n1,7.200000,LSB,x,S\r\n";
    const std::vector<Memory> rows = memories::ReadListFile(bytes).rows;
    QCOMPARE(rows.size(), std::size_t(2));
    // The first row has four fields, the fourth under the nameless column, so Skip, the fifth, is
    // absent and reads as false.
    QVERIFY(!rows[0].skip);
    const std::string written = memories::WriteListFile(rows);
    QCOMPARE(written, std::string("Location,Frequency,Mode,Skip\r\n0,7.100000,LSB,,extra\r\n"
                                  "1,7.200000,LSB,S,x\r\n"));
    // Reading the result again is the real check: had extra been written straight after LSB, it
    // would now stand under Skip. The empty field before it keeps the place.
    const memories::ReadResult again = memories::ReadListFile(written);
    QCOMPARE(again.rows.size(), std::size_t(2));
    QVERIFY(!again.rows[0].skip);
    QVERIFY(again.rows[1].skip);
}

// Starts from a file without a Filter column whose only row ends at Mode, changes that row and
// adds one built from nothing, then compares the whole text, as the header has to change along
// with the rows.
void MemoryListTest::writesEditedAndNewRows() {
    const std::string bytes =
        kChirpHeader + "\r\n0,Short,433.500000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\r\n";
    std::vector<Memory> rows = memories::ReadListFile(bytes).rows;
    QCOMPARE(rows.size(), std::size_t(1));
    rows[0].hz = 433600000;
    // 50KHz, not FM's normal filter: the short row grows to its Filter column, the fields
    // between written as CHIRP writes them for a new row.
    rows[0].filter = 3;
    // This row never came from a file, so the columns Memory is not given here, such as TStep and
    // Power, have to be filled with the writer's defaults.
    Memory added;
    added.location = 4;
    added.name = "New, \"one\"";
    added.hz = 14070000;
    added.mode = 1;
    added.filter = 0;
    rows.push_back(added);

    const std::string written = memories::WriteListFile(rows);
    // The header gains Filter. The first row keeps its own texts up to FM, then gets 5.00, an
    // empty Skip, 50W and five empty fields before 50KHz. The new row's filter is spelled out as
    // 3KHz even though it is the normal one for USB.
    QCOMPARE(written, kHeader +
                          "\r\n"
                          "0,Short,433.600000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,"
                          "50W,,,,,,50KHz\r\n"
                          "4,\"New, \"\"one\"\"\",14.070000,,0.000000,,88.5,88.5,023,NN,023,"
                          "Tone->Tone,USB,5.00,,50W,,,,,,3KHz\r\n");
    const memories::ReadResult again = memories::ReadListFile(written);
    QVERIFY(!again.failure);
    QCOMPARE(again.rows.size(), std::size_t(2));
    QCOMPARE(again.rows[0].filter, 3);
    QCOMPARE(again.rows[0].hz, 433600000);
    QCOMPARE(again.rows[1].name, added.name);
    // Writing what was just read gives the same bytes, so a saved file does not drift from one
    // save to the next.
    QCOMPARE(memories::WriteListFile(again.rows), written);
}

void MemoryListTest::refusesValuesThePanelCannotStore_data() {
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("except");  // -1: none
    QTest::addColumn<QString>("refusal");

    QTest::newRow("a value the panel sends") << "145.5" << 7 << -1 << "";
    QTest::newRow("the top") << "2147.483647" << 5 << -1 << "";
    QTest::newRow("above the top")
        << "2147.483648" << 7 << -1
        << "'2147.483648' is not a frequency the receiver can take: enter 0 to 2147.483647 MHz";
    QTest::newRow("negative frequency")
        << "-1" << 7 << -1
        << "'-1' is not a frequency the receiver can take: enter 0 to 2147.483647 MHz";
    QTest::newRow("not a number") << "14,2" << 7 << -1
                                  << "'14,2' is not a valid floating point value";
    QTest::newRow("location used") << "7" << 3 << -1 << "location 3 is already used";
    // The last number is a row's index in the list, not a location: row 1 holds location 3, so it
    // may keep it when edited.
    QTest::newRow("location kept by its own row") << "7" << 3 << 1 << "";
    QTest::newRow("location negative")
        << "7" << -2 << -1 << "location -2 is negative: a location is 0 or more";
}

void MemoryListTest::refusesValuesThePanelCannotStore() {
    QFETCH(QString, frequency);
    QFETCH(int, location);
    QFETCH(int, except);
    QFETCH(QString, refusal);
    std::vector<Memory> list(2);
    list[0].location = 0;
    list[1].location = 3;
    const auto byFrequency = memories::RefuseFrequencyText(frequency.toStdString());
    const auto byLocation = memories::RefuseLocation(
        list, location, except < 0 ? std::nullopt : std::optional<std::size_t>(except));
    // The frequency's refusal hides the location's, so a case should break only one of the two. An
    // empty expected text means that neither refused.
    QCOMPARE(QString::fromStdString(byFrequency.value_or(byLocation.value_or(""))), refusal);
}

namespace {

std::string PathOf(std::uint16_t n) {
    return "COM" + std::to_string(n);
}

// The frequency follows from the location, so location 5 gives 7005000 Hz and rows at different
// locations differ in more than their name.
Memory Channel(int location, const std::string& name) {
    Memory memory;
    memory.location = location;
    memory.name = name;
    memory.hz = 7000000 + location * 1000;
    return memory;
}

// A file that cannot be opened gives a text of its own, so it is not mistaken for an empty file.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// QSaveFile writes to a temporary file and puts it in place on commit, so the list cannot read a
// half-written one. A failed QVERIFY marks the test failed but returns only from here, not from
// the caller.
void Put(const QString& path, const std::vector<Memory>& rows) {
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(memories::WriteListFile(rows)));
    QVERIFY(file.commit());
}

// The list on a file of its own in a throwaway folder, over a receiver on the in-memory device,
// with every Changing and Changed it tells recorded.
struct ListOnFile {
    explicit ListOnFile(const std::vector<Memory>& rows = {Channel(1, "a"), Channel(2, "b"),
                                                           Channel(5, "c")}) {
        path = folder.filePath("memories.csv");
        // An empty vector means no file at all, not a file with only a header, which leaves a test
        // free to write its own.
        if (!rows.empty()) Put(path, rows);
        // The port takes over the device, the model is built on the port and the list on the
        // model. The fields are declared in that order, so they are destroyed in reverse, the list
        // first.
        auto owned = std::make_unique<serial::FakeSerialDevice>();
        port = std::make_unique<serial::ComPort>(std::move(owned), PathOf);
        model = std::make_unique<model::ReceiverModel>(*port);
        list = std::make_unique<TMemoryList>(*model, path);
        QObject::connect(
            list.get(), &TMemoryList::Changing,
            [this](const MemoryListChange& change) { changing.push_back(change.kind); });
        QObject::connect(list.get(), &TMemoryList::Changed,
                         [this](const MemoryListChange& change) { told.push_back(change.kind); });
    }
    QStringList Names() {
        QStringList names;
        for (const Memory& memory : list->Rows()) names << QString::fromStdString(memory.name);
        return names;
    }
    // The names in the file.
    QStringList Saved() const {
        QStringList names;
        // Reads the file itself instead of asking the list, so it shows what reached the disk. A
        // missing file is refused at its header and gives no names.
        for (const Memory& memory : memories::ReadListFile(Bytes(path).toStdString()).rows)
            names << QString::fromStdString(memory.name);
        return names;
    }
    // Told once, with Changing before, and nothing else since the last look.
    bool ToldOnce(MemoryListChange::Kind kind) {
        // Whole records are compared, so a second signal or one of another kind fails the check
        // too.
        const bool once = told == std::vector{kind} && changing == told;
        told.clear();
        changing.clear();
        return once;
    }

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<serial::ComPort> port;
    std::unique_ptr<model::ReceiverModel> model;
    std::unique_ptr<TMemoryList> list;
    std::vector<MemoryListChange::Kind> changing;
    std::vector<MemoryListChange::Kind> told;
    // Being a member initializer, this is in place before the constructor's body builds the port
    // and the model.
    core::ScopedSleepOverride sleep{[](unsigned) {}};
};

}  // namespace

// The list as the one owner of the memories: every change through it, saved, told once.
class MemoryListOwnerTest : public QObject {
    Q_OBJECT
private slots:
    // Store, edit, delete and its undo, move: each saved and told once.
    void eachChangeSavedAndToldOnce() {
        ListOnFile on;
        QCOMPARE(on.Names(), QStringList({"a", "b", "c"}));
        QVERIFY(on.told.empty());
        on.model->TuneTo(14100000, receiver::Mode::Cw, receiver::Filter::Khz3);
        QCOMPARE(on.list->StoreTuned(), std::optional<std::size_t>(3));
        QVERIFY(on.ToldOnce(MemoryListChange::Appended));
        // The new row goes one past the highest location, 5, and the free 3 and 4 are left alone.
        QCOMPARE(on.list->Rows().back().location, 6);
        QCOMPARE(on.list->Rows().back().hz, 14100000);
        QCOMPARE(on.Saved().size(), 4);

        // A copy, so changing it leaves the list as it is until Edit is given it.
        Memory edited = on.list->Rows()[0];
        edited.name = "A";
        QVERIFY(!on.list->Edit(0, edited));
        QVERIFY(on.ToldOnce(MemoryListChange::Edited));
        QCOMPARE(on.Saved().first(), QString("A"));
        edited.location = 2;  // row b's
        // The list refuses the edit with a reason before Changing is told, so a listener never
        // prepares for a change that does not come.
        QCOMPARE(on.list->Edit(0, edited),
                 std::optional<std::string>("location 2 is already used"));
        QVERIFY(on.told.empty() && on.changing.empty());

        // The numbers are row indexes and need not be in order. A and c go, leaving b and the
        // tuned row, which has no name.
        const auto removed = on.list->Delete({2, 0});
        QVERIFY(removed);
        QVERIFY(on.ToldOnce(MemoryListChange::Removed));
        QCOMPARE(on.Saved(), QStringList({"b", ""}));
        // What Delete handed back is enough to put both rows where they were, not just at the end.
        QVERIFY(on.list->Restore(removed.value()));
        QVERIFY(on.ToldOnce(MemoryListChange::Restored));
        QCOMPARE(on.Saved(), QStringList({"A", "b", "c", ""}));

        QVERIFY(on.list->Move(0, 1));
        QVERIFY(on.ToldOnce(MemoryListChange::Moved));
        QCOMPARE(on.Saved(), QStringList({"b", "A", "c", ""}));
        QVERIFY(!on.list->Move(0, -1));
        QVERIFY(on.told.empty());
    }

    // An import's merge and replace, each undone with what it handed back.
    void mergeAndReplaceUndone() {
        ListOnFile on;
        // Location 2 is the list's, 9 comes twice: those move to free ones.
        const auto added = on.list->Merge({Channel(9, "x"), Channel(2, "y"), Channel(9, "z")});
        // The indexes of the added rows come back in the order given, and the three are told as
        // one change. Handing these to Delete further down is the undo.
        QCOMPARE(added, std::optional(std::vector<std::size_t>{3, 4, 5}));
        QVERIFY(on.ToldOnce(MemoryListChange::Appended));
        QCOMPARE(on.Saved(), QStringList({"a", "b", "c", "x", "y", "z"}));
        std::vector<int> locations;
        for (const Memory& memory : on.list->Rows()) locations.push_back(memory.location);
        // x comes first and keeps 9. y wants 2, which is b's, and gets 10; z finds 9 taken and
        // gets 11. The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(locations, (std::vector<int>{1, 2, 5, 9, 10, 11}));
        QVERIFY(on.list->Delete(added.value()));
        QVERIFY(on.ToldOnce(MemoryListChange::Removed));
        QCOMPARE(on.Saved(), QStringList({"a", "b", "c"}));

        // Replace hands back the rows it threw out, and giving those to Replace again is the undo.
        const auto replaced = on.list->Replace({Channel(0, "only")});
        QVERIFY(replaced);
        QVERIFY(on.ToldOnce(MemoryListChange::Replaced));
        QCOMPARE(on.Saved(), QStringList({"only"}));
        QVERIFY(on.list->Replace(replaced.value()));
        QVERIFY(on.ToldOnce(MemoryListChange::Replaced));
        QCOMPARE(on.Saved(), QStringList({"a", "b", "c"}));
    }

    // A file that cannot be read whole: no change is made, nothing is written or told.
    void readOnlyListUnchanged() {
        ListOnFile on(std::vector<Memory>{});
        {
            // The inner scope closes the file, so its text is on disk before it is read below.
            QFile file(on.path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not,a,list\r\n");
        }
        const QByteArray before = Bytes(on.path);
        // The list was built before this file existed and no event loop has run since, so its
        // answer has to come from looking at the file now, not from what the constructor found.
        QVERIFY(on.list->ReadOnly());
        on.model->TuneTo(14100000, receiver::Mode::Cw, receiver::Filter::Khz3);
        QVERIFY(!on.list->StoreTuned());
        QVERIFY(!on.list->Merge({Channel(1, "x")}));
        QVERIFY(!on.list->Replace({Channel(1, "x")}));
        QVERIFY(!on.list->Delete({0}));
        // The list could not read these bytes, so a save from its own rows would destroy them.
        QCOMPARE(Bytes(on.path), before);
        QVERIFY(on.told.empty());
    }

    // Another program's change is read and told once; while an edit holds the list, it waits
    // for the edit's end.
    void followsTheFile() {
        ListOnFile on;
        // Makes the list read the first version, so that the file written next is a change to it.
        QCOMPARE(on.Names().size(), 3);
        Put(on.path, {Channel(4, "other")});
        QTRY_COMPARE(on.Names(), QStringList({"other"}));
        QVERIFY(on.ToldOnce(MemoryListChange::Reloaded));
        {
            const auto hold = on.list->HoldReloads();
            Put(on.path, {Channel(4, "later")});
            // Runs the event loop long enough for the file's change to arrive. Without the wait,
            // the checks below would pass before the list had a chance to reload.
            QTest::qWait(200);
            QCOMPARE(on.Names(), QStringList({"other"}));
            QVERIFY(on.told.empty());
        }
        QTRY_COMPARE(on.Names(), QStringList({"later"}));
        QVERIFY(on.ToldOnce(MemoryListChange::Reloaded));
    }

    // A change over another program's change not yet read: asked; kept, the change is dropped
    // and the file read (told once); put over, the change is written over it.
    void changeOverAnotherProgramsAsks() {
        ListOnFile on;
        QCOMPARE(on.Names().size(), 3);
        // Keeps the list from picking up the other program's version by itself, so that it is
        // still unread when Move is called. Declared after the list, the hold is released before
        // the list is destroyed.
        const auto hold = on.list->HoldReloads();
        Put(on.path, {Channel(4, "other")});
        std::vector<MemoryListChange::Kind> asked;
        bool putOver = false;
        on.list->AskPutOver = [&](MemoryListChange::Kind change) {
            asked.push_back(change);
            return putOver;
        };
        QVERIFY(!on.list->Move(0, 1));
        QCOMPARE(asked, std::vector{MemoryListChange::Moved});
        // The list reads the file here although the hold is still in force: the hold puts off
        // reloads from outside, not the one that settles a refused change.
        QVERIFY(on.ToldOnce(MemoryListChange::Reloaded));
        QCOMPARE(on.Saved(), QStringList({"other"}));
        // The new name has as many letters as the old, so the file's length stays the same and
        // cannot be what gives the change away.
        Put(on.path, {Channel(4, "again")});
        putOver = true;
        QVERIFY(on.list->Merge({Channel(7, "mine")}));
        QVERIFY(on.ToldOnce(MemoryListChange::Appended));
        // The new row joins what the list held, other, and the save covers the version with again,
        // which the list never read.
        QCOMPARE(on.Saved(), QStringList({"other", "mine"}));
        // Nobody to ask: the other version is kept.
        on.list->AskPutOver = nullptr;
        Put(on.path, {Channel(4, "third")});
        QVERIFY(!on.list->Delete({0}));
        QCOMPARE(on.Saved(), QStringList({"third"}));
        QCOMPARE(on.Names(), QStringList({"third"}));
    }
};

int main(int argc, char** argv) {
    // The waits in the second class need an event loop, so the application object has to exist
    // before either class runs.
    QCoreApplication application(argc, argv);
    int failed = 0;
    {
        MemoryListTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        MemoryListOwnerTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    // qExec returns the number of failed tests, so the sum is 0, and the program succeeds, only
    // when both classes pass.
    return failed;
}
#include "tst_memory_list.moc"
