// Reading EiBi's schedule: the real file's shapes, its line ends, the rows it cannot read and
// the codes in words.

#include <QFile>
#include <QTest>
#include <string>

#include "schedule/Codes.h"
#include "schedule/Schedule.h"

using schedule::Broadcast;
using schedule::Days;
using schedule::ReadSchedule;

namespace {

const std::string kHeader =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;"
    "Stop:60;";

// The file is opened without text mode, so its line ends and Latin-1 bytes reach the reader
// unchanged. A file that does not open gives an empty string.
std::string Fixture() {
    QFile file(QStringLiteral(QUARNEL_SCHEDULE_FIXTURES "/sked-fixture.csv"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Gives the first exact match, or null when there is none, so callers check before they
// dereference. The pointer goes into s.broadcasts: the schedule must outlive it, and a temporary
// one must not be passed.
const Broadcast* Find(const schedule::Schedule& s, std::string_view station) {
    for (const Broadcast& b : s.broadcasts)
        if (b.station == station) return &b;
    return nullptr;
}

}  // namespace

class TestScheduleReader : public QObject {
    Q_OBJECT
private slots:
    // Every line of the fixture is the header, empty, a broadcast or a reported problem.
    void fixtureAccountsForEveryLine() {
        const std::string bytes = Fixture();
        // A fixture that did not open stops here, before it can show up as a row of wrong counts.
        QVERIFY(!bytes.empty());
        const schedule::Schedule s = ReadSchedule(bytes);
        const schedule::ReadReport& r = s.report;
        QVERIFY(r.header);
        QCOMPARE(r.lines, std::size_t(37));
        QCOMPARE(r.emptyLines, std::size_t(1));
        QCOMPARE(s.broadcasts.size(), std::size_t(31));
        QCOMPARE(r.problems.size(), std::size_t(4));
        // A line that was dropped or counted twice breaks this sum: 1 header + 1 empty + 31
        // broadcasts + 4 problems = 37.
        QCOMPARE(1 + r.emptyLines + s.broadcasts.size() + r.problems.size(), r.lines);
        // Undecided and inactive rows are counted within the 31 broadcasts; the sum above leaves
        // no room for them as lines of their own.
        QCOMPARE(r.undecided, std::size_t(9));
        QCOMPARE(r.inactive, std::size_t(3));
        QCOMPARE(QString::fromStdString(r.Text(s.broadcasts.size())),
                 QString("31 broadcasts read, 9 of them undecided, 3 inactive; 4 rows unreadable\n"
                         "line 33: the time \"0900-13\" is not HHMM-HHMM\n"
                         "line 35: the frequency \"abc\" is not a number of kHz\n"
                         "line 36: 6 fields where 11 are expected\n"
                         "line 37: the persistence \"9\" is not 0 to 8"));
        // In ascending frequency.
        for (std::size_t i = 1; i < s.broadcasts.size(); ++i)
            QVERIFY(s.broadcasts[i - 1].hz <= s.broadcasts[i].hz);
    }

    void fixtureRowsAsTheFileGivesThem() {
        const schedule::Schedule s = ReadSchedule(Fixture());
        const Broadcast* cfrx = Find(s, "CFRX Toronto, CFRB 1010");
        QVERIFY(cfrx);
        QCOMPARE(cfrx->hz, 6070000);
        QCOMPARE(cfrx->startMinute, 0);
        // The end of the day is kept as 24 * 60 = 1440 and is not wrapped to 0, which would make
        // start and end equal.
        QCOMPARE(cfrx->endMinute, 1440);
        QCOMPARE(cfrx->days.kind, Days::Kind::Daily);
        QCOMPARE(cfrx->language, std::string("E"));
        // Bracketed text is kept as it stands. It gives no stop date and does not make the row
        // undecided.
        QCOMPARE(cfrx->stop.text, std::string("[0425]"));
        QVERIFY(!cfrx->stop.date && !cfrx->Undecided());
        // Latin-1 in the file, UTF-8 in the row.
        QVERIFY(Find(s,
                     "Nemzetis\xc3\xa9gi R\xc3\xa1"
                     "di\xc3\xb3"));
        const Broadcast* algiers = Find(s, "R.Algiers Int.");
        QVERIFY(algiers);
        QCOMPARE(algiers->startMinute, 23 * 60 + 30);
        // Past midnight the end is smaller than the start, here 290 against 1410. Code that uses
        // these minutes must expect that, as no day is added to the end.
        QCOMPARE(algiers->endMinute, 4 * 60 + 50);
        const Broadcast* wbcq = Find(s, "WBCQ The Planet");
        QVERIFY(wbcq);
        // Whole hertz keep the fraction of a kHz: 3265.1 kHz is 3265100 Hz.
        QCOMPARE(wbcq->hz, 3265100);
        QCOMPARE(wbcq->persistence, 8);
        QVERIFY(wbcq->Undecided());  // "Sa2"
        const Broadcast* spy = Find(s, "E07 Russian Spy Numbers");
        // Start and stop are judged apart, so a stop that cannot be decided leaves the start's
        // date in place.
        QVERIFY(spy && spy->stop.undecided && spy->start.date);  // "3107f"
        const Broadcast* marconi = Find(s, "Marconi Radio Int.");
        QVERIFY(marconi && marconi->days.kind == Days::Kind::Dates);
        // The fallback day keeps a missing date from being dereferenced; the comparisons below
        // then work on a plain value.
        const schedule::DayOfYear stop = marconi->stop.date.value_or(schedule::DayOfYear{});
        QCOMPARE(stop.month, 4U);
        QCOMPARE(stop.day, 12U);
        const Broadcast* spy11 = Find(s, "E11 Polish Spy Numbers");
        // A date with a bracketed time behind it still counts as a date, unlike one with a letter
        // behind it.
        QVERIFY(spy11 && spy11->stop.date && !spy11->Undecided());  // "3110[0924]"
    }

    void lineEnds_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("LF") << "\n";
        QTest::newRow("lone CR") << "\r";
    }
    void lineEnds() {
        QFETCH(QString, end);
        const std::string e = end.toStdString();
        // The last row has no line end, so the reader must also take a row that the end of the
        // input closes.
        const std::string bytes = kHeader + e + "6070;0000-2400;;CAN;CFRX;E;NAm;t;1;;" + e +
                                  "9420;1300-1400;Mo;GRC;ERT;GR;Eu;;1;;[0425]";
        const schedule::Schedule s = ReadSchedule(bytes);
        QVERIFY(s.report.header);
        // CR LF has to count as one end. Taken as two, it would add an empty line after the header
        // and after the first row, making 5 lines.
        QCOMPARE(s.report.lines, std::size_t(3));
        QCOMPARE(s.broadcasts.size(), std::size_t(2));
        QCOMPARE(s.broadcasts[1].stop.text, std::string("[0425]"));
    }

    // Each row has one fault and is otherwise readable, so the reason can only come from the field
    // under test.
    void unreadableRows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("time without end") << "6070;0900;;CAN;X;E;NAm;t;1;;"
                                          << "the time \"0900\" is not HHMM-HHMM";
        // 2400 is refused as a start only; the line end test reads 0000-2400 as a valid time.
        QTest::newRow("24 as a start") << "6070;2400-0100;;CAN;X;E;NAm;t;1;;"
                                       << "the time \"2400-0100\" is not HHMM-HHMM";
        QTest::newRow("minute 60") << "6070;0060-0100;;CAN;X;E;NAm;t;1;;"
                                   << "the time \"0060-0100\" is not HHMM-HHMM";
        QTest::newRow("frequency with a comma") << "6,070;0000-0100;;CAN;X;E;NAm;t;1;;"
                                                << "the frequency \"6,070\" is not a number of kHz";
        // Zero parses as a number but is refused with the same reason as text.
        QTest::newRow("zero frequency") << "0;0000-0100;;CAN;X;E;NAm;t;1;;"
                                        << "the frequency \"0\" is not a number of kHz";
        // A full row has ten semicolons and so eleven fields, the last two often empty. The extra
        // ";x" makes twelve.
        QTest::newRow("twelve fields") << "6070;0000-0100;;CAN;X;E;NAm;t;1;;;x"
                                       << "12 fields where 11 are expected";
        QTest::newRow("persistence word") << "6070;0000-0100;;CAN;X;E;NAm;t;high;;"
                                          << "the persistence \"high\" is not 0 to 8";
    }
    void unreadableRows() {
        QFETCH(QString, row);
        QFETCH(QString, reason);
        const schedule::Schedule s = ReadSchedule(kHeader + "\n" + row.toStdString() + "\n");
        QCOMPARE(s.broadcasts.size(), std::size_t(0));
        QCOMPARE(s.report.problems.size(), std::size_t(1));
        QCOMPARE(s.report.problems[0].line, std::size_t(2));
        QCOMPARE(QString::fromStdString(s.report.problems[0].reason), reason);
    }

    // A web page in place of the schedule gives an empty schedule and one problem, not an
    // exception.
    void fileWithoutHeader() {
        const schedule::Schedule s = ReadSchedule("<html><body>Not found</body></html>\n");
        QVERIFY(!s.report.header);
        QVERIFY(s.broadcasts.empty());
        QCOMPARE(s.report.problems.size(), std::size_t(1));
        QVERIFY(s.report.Text(0).find("no EiBi header") != std::string::npos);
    }

    void codesInWords_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<QString>("words");
        QTest::newRow("language") << "language"
                                  << "E"
                                  << ""
                                  << "English";
        // The codes are split at the comma, translated one by one and joined again with a comma
        // and a space.
        QTest::newRow("two languages") << "language"
                                       << "D,E"
                                       << ""
                                       << "German, English";
        QTest::newRow("time signal") << "language"
                                     << "-TS"
                                     << ""
                                     << "Time Signal Station";
        // A code without a known name comes back as it is, so the reader still sees something.
        QTest::newRow("unknown language") << "language"
                                          << "QQQ"
                                          << ""
                                          << "QQQ";
        QTest::newRow("area") << "target"
                              << "Eu"
                              << ""
                              << "Europe";
        QTest::newRow("prefixed area") << "target"
                                       << "NAm"
                                       << ""
                                       << "North America";
        // A target may be a country code as well as an area.
        QTest::newRow("target country") << "target"
                                        << "J"
                                        << ""
                                        << "Japan";
        // The letter in the remarks picks a site within the country; with no letter, as in the
        // next row, the country's main site is named.
        QTest::newRow("site of the country") << "site"
                                             << "CAN"
                                             << "t"
                                             << "Toronto";
        QTest::newRow("main site") << "site"
                                   << "AUT"
                                   << ""
                                   << "Moosbrunn";
        // A slash in the remarks moves the site to another country, so LTU replaces POL. The
        // letter after the dash has no name there and is shown in brackets.
        QTest::newRow("site abroad") << "site"
                                     << "POL"
                                     << "/LTU-v"
                                     << "Lithuania (v)";
        QTest::newRow("country abroad") << "site"
                                        << "CLA"
                                        << "/UAE"
                                        << "Dhabbiya";
        QTest::newRow("lettered site") << "site"
                                       << "KRE"
                                       << "k"
                                       << "Kanggye";
        // An unknown letter falls back to the country's name with the letter behind it.
        QTest::newRow("unknown site") << "site"
                                      << "IND"
                                      << "v"
                                      << "India (v)";
    }
    void codesInWords() {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, remarks);
        QFETCH(QString, words);
        const std::string c = code.toStdString();
        std::string got;
        // Only sites use the remarks. A misspelt kind calls nothing, leaves the result empty and
        // fails the comparison.
        if (kind == "language") got = schedule::LanguageNames(c);
        if (kind == "target") got = schedule::TargetName(c);
        if (kind == "site") got = schedule::SiteName(c, remarks.toStdString());
        QCOMPARE(QString::fromStdString(got), words);
    }
};

// Nothing here needs an event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestScheduleReader)
#include "tst_schedule_reader.moc"
