// What is on the air when, on a test clock: times over midnight, days, persistence and dates,
// at midnight, on a month's first Saturday, at the change of season and on a leap day; the
// seasons' files, what begins within the hour and the broadcasts near a frequency.

#include <QDateTime>
#include <QTest>
#include <string>

#include "schedule/OnAir.h"
#include "schedule/Schedule.h"

using schedule::Moment;
using schedule::MomentOf;
using schedule::OnAir;

// addColumn<OnAir> and QFETCH(OnAir, ...) below store the enum in Qt's meta-type system, which
// doesn't know it without this line. The macro specialises a Qt template, so it has to stand at
// global scope, outside the namespaces, and before the class that uses it.
Q_DECLARE_METATYPE(schedule::OnAir)

namespace {

// One broadcast read from a row with these fields.
schedule::Broadcast Row(const std::string& time, const std::string& days, const std::string& p,
                        const std::string& start = "", const std::string& stop = "") {
    // The text goes through the real reader, so the onAir rows test parsing and the on-air
    // decision together. Eleven fields split by semicolons end in a newline; days is the third, p
    // the ninth, start and stop the last two. An empty argument leaves an empty field but keeps
    // its separators, so the later fields stay in place.
    const schedule::Schedule s = schedule::ReadSchedule(
        "6070;" + time + ";" + days + ";CAN;CFRX;E;NAm;t;" + p + ";" + start + ";" + stop + "\n");
    // front() on an empty vector is undefined, so a row the reader drops gives a default Broadcast
    // instead; onAir checks hz for that case. The result is returned by value and so outlives the
    // local schedule.
    return s.broadcasts.empty() ? schedule::Broadcast{} : s.broadcasts.front();
}

// "2025-04-05 17:05" (UTC).
Moment At(const QString& text) {
    // In the format, MM is the month and mm the minutes; swapping them would still compile. The
    // parse isn't checked here, so a table row must keep exactly this form, with two digits for
    // month, day, hour and minute.
    const QDateTime t = QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
    // The QDateTime serves only to split the text. Its fields are passed on as plain numbers, with
    // no call that converts between time zones, and are meant as UTC.
    return MomentOf(t.date().year(), static_cast<unsigned>(t.date().month()),
                    static_cast<unsigned>(t.date().day()), t.time().hour(), t.time().minute());
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data isn't a test itself: it
// fills the table for the slot with the same stem, which then runs once per row. The class has no
// fields, so the tests share no state. Because Q_OBJECT stands in a .cpp file, the .moc include at
// the end must stay, or the class's meta-object code would be missing.
class TestOnAir : public QObject {
    Q_OBJECT
private slots:
    // The first five columns become the arguments of Row, "at" is the test clock and "expected"
    // the answer. Values are matched to columns by position, so a new column needs a value in the
    // same place in every row.
    void onAir_data() {
        // Qt Test turns a plain string literal streamed into a row into a QString, so the text
        // columns have to be QString; another type would fail the column's type check.
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("at");
        QTest::addColumn<OnAir>("expected");
        // 2025-04-07 is a Monday; A25 runs from 2025-03-30 to 2025-10-25.
        QTest::newRow("all day at midnight") << "0000-2400"
                                             << ""
                                             << "1"
                                             << ""
                                             << ""
                                             << "2025-04-07 00:00" << OnAir::Yes;
        // The end, 2400, is minute 1440, one past the last minute a clock shows (23:59 is 1439),
        // so an all-day broadcast has no gap before midnight.
        QTest::newRow("all day, last minute") << "0000-2400"
                                              << ""
                                              << "1"
                                              << ""
                                              << ""
                                              << "2025-04-07 23:59" << OnAir::Yes;
        // The start minute belongs to the broadcast: 17:05 is already on.
        QTest::newRow("first minute") << "1705-1805"
                                      << ""
                                      << "1"
                                      << ""
                                      << ""
                                      << "2025-04-07 17:05" << OnAir::Yes;
        // The end minute doesn't belong to it: 1705-1805 covers 17:05 to 18:04, sixty minutes, so
        // a broadcast that follows at 1805 doesn't overlap it.
        QTest::newRow("end is not on") << "1705-1805"
                                       << ""
                                       << "1"
                                       << ""
                                       << ""
                                       << "2025-04-07 18:05" << OnAir::No;
        // Sunday's 2400 and Monday's 0000 are the same instant. As the end is excluded, that
        // instant counts as Monday, which "Su" doesn't name.
        QTest::newRow("Sunday's all day, Monday midnight") << "0000-2400"
                                                           << "Su"
                                                           << "1"
                                                           << ""
                                                           << ""
                                                           << "2025-04-07 00:00" << OnAir::No;
        // An end smaller than the start means the broadcast runs into the next day: 2330-0450 on
        // Monday lasts until 04:50 on Tuesday. This row takes the part before midnight.
        QTest::newRow("over midnight, Monday evening") << "2330-0450"
                                                       << "Mo"
                                                       << "1"
                                                       << ""
                                                       << ""
                                                       << "2025-04-07 23:30" << OnAir::Yes;
        // After midnight the day that counts is the one on which the broadcast began. It is
        // Tuesday by the clock, yet the row for Monday is still on.
        QTest::newRow("over midnight, Tuesday midnight") << "2330-0450"
                                                         << "Mo"
                                                         << "1"
                                                         << ""
                                                         << ""
                                                         << "2025-04-08 00:00" << OnAir::Yes;
        QTest::newRow("over midnight, its end") << "2330-0450"
                                                << "Mo"
                                                << "1"
                                                << ""
                                                << ""
                                                << "2025-04-08 04:50" << OnAir::No;
        // The reverse case: it is Monday, and "Mo" is listed, but at 00:10 only a broadcast begun
        // on Sunday at 23:30 could be running. Testing just the current weekday would wrongly
        // answer Yes.
        QTest::newRow("over midnight, begun on Sunday") << "2330-0450"
                                                        << "Mo"
                                                        << "1"
                                                        << ""
                                                        << ""
                                                        << "2025-04-07 00:10" << OnAir::No;
        // We-Mo runs past the end of the week: Wednesday to Sunday, then Monday. Tuesday is the
        // one day left out.
        QTest::newRow("wrapping range, Tuesday") << "1200-1300"
                                                 << "We-Mo"
                                                 << "1"
                                                 << ""
                                                 << ""
                                                 << "2025-04-08 12:00" << OnAir::No;
        // Sunday lies inside the wrapped range, so a plain test for first <= day <= last, which no
        // day could pass here, would fail this row.
        QTest::newRow("wrapping range, Sunday") << "1200-1300"
                                                << "We-Mo"
                                                << "1"
                                                << ""
                                                << ""
                                                << "2025-04-06 12:00" << OnAir::Yes;
        // 11 April 2025 is a Friday, so the match has to come from the second entry of the list.
        QTest::newRow("list") << "1200-1300"
                              << "Tu,Fr"
                              << "1"
                              << ""
                              << ""
                              << "2025-04-11 12:00" << OnAir::Yes;
        // Two day names with no separator mean just those two days; the date is a Friday.
        QTest::newRow("joined pair") << "1200-1300"
                                     << "SaSu"
                                     << "1"
                                     << ""
                                     << ""
                                     << "2025-04-11 12:00" << OnAir::No;
        // Days can be given as digits counted from Monday as 1, so 135 is Monday, Wednesday and
        // Friday. 9 April 2025 is a Wednesday, the 3.
        QTest::newRow("digits, Wednesday") << "1200-1300"
                                           << "135"
                                           << "1"
                                           << ""
                                           << ""
                                           << "2025-04-09 12:00" << OnAir::Yes;
        QTest::newRow("digit 7, Sunday") << "1200-1300"
                                         << "7"
                                         << "1"
                                         << ""
                                         << ""
                                         << "2025-04-06 12:00" << OnAir::Yes;
        // The number before the dot picks which Saturday of the month: 5 April 2025 is the first.
        // The date also lies in the summer season, which p = 5 requires.
        QTest::newRow("first Saturday") << "0000-1800"
                                        << "1.Sa"
                                        << "5"
                                        << ""
                                        << ""
                                        << "2025-04-05 10:00" << OnAir::Yes;
        // 12 April is also a Saturday in the same season and at the same hour, so only the count
        // within the month can make this No.
        QTest::newRow("second Saturday") << "0000-1800"
                                         << "1.Sa"
                                         << "5"
                                         << ""
                                         << ""
                                         << "2025-04-12 10:00" << OnAir::No;
        // The days field may hold a day and month instead of weekdays. It carries no year, so the
        // match is on day and month.
        QTest::newRow("a date") << "1230-1430"
                                << "12Apr"
                                << "1"
                                << ""
                                << ""
                                << "2025-04-12 13:00" << OnAir::Yes;
        QTest::newRow("the day after the date") << "1230-1430"
                                                << "12Apr"
                                                << "1"
                                                << ""
                                                << ""
                                                << "2025-04-13 13:00" << OnAir::No;
        // The schedule can't settle whether an irregular broadcast is on, so within its hours the
        // answer is Maybe, not Yes.
        QTest::newRow("irregular") << "2000-2200"
                                   << "irr"
                                   << "2"
                                   << ""
                                   << ""
                                   << "2025-04-07 21:00" << OnAir::Maybe;
        // The time still decides first: outside 2000-2200 even an irregular broadcast is a plain
        // No.
        QTest::newRow("irregular, off its time") << "2000-2200"
                                                 << "irr"
                                                 << "2"
                                                 << ""
                                                 << ""
                                                 << "2025-04-07 19:00" << OnAir::No;
        // Here p is 0, which otherwise counts as 1 and would give Yes, so the Maybe comes from
        // "alt" in the days field.
        QTest::newRow("alternate") << "0430-0500"
                                   << "alt"
                                   << "0"
                                   << ""
                                   << ""
                                   << "2025-04-07 04:30" << OnAir::Maybe;
        QTest::newRow("inactive") << "0000-2400"
                                  << ""
                                  << "8"
                                  << ""
                                  << ""
                                  << "2025-04-07 12:00" << OnAir::No;
        QTest::newRow("0 counts as 1") << "0000-2400"
                                       << ""
                                       << "0"
                                       << ""
                                       << ""
                                       << "2025-04-07 12:00" << OnAir::Yes;
        // This and the next five seasonal cases use times inside the broadcast's hours, so only
        // the season can change the answer. 29 March 2025 is the last day before A25 begins.
        QTest::newRow("winter only, last winter day") << "1630-1700"
                                                      << ""
                                                      << "4"
                                                      << ""
                                                      << ""
                                                      << "2025-03-29 16:30" << OnAir::Yes;
        QTest::newRow("winter only, first summer day") << "1630-1700"
                                                       << ""
                                                       << "4"
                                                       << ""
                                                       << ""
                                                       << "2025-03-30 16:30" << OnAir::No;
        QTest::newRow("summer only, last winter day") << "1530-1600"
                                                      << ""
                                                      << "5"
                                                      << ""
                                                      << ""
                                                      << "2025-03-29 15:30" << OnAir::No;
        QTest::newRow("summer only, first summer day") << "1530-1600"
                                                       << ""
                                                       << "5"
                                                       << ""
                                                       << ""
                                                       << "2025-03-30 15:30" << OnAir::Yes;
        // 26 October 2025 is the day after A25 ends, so the summer-only broadcast is off again.
        QTest::newRow("summer only, first winter day") << "1530-1600"
                                                       << ""
                                                       << "5"
                                                       << ""
                                                       << ""
                                                       << "2025-10-26 15:30" << OnAir::No;
        // Start and stop are day then month: 0104 is 1 April and 1204 is 12 April.
        QTest::newRow("between dates") << "1230-1430"
                                       << ""
                                       << "6"
                                       << "0104"
                                       << "1204"
                                       << "2025-04-05 13:00" << OnAir::Yes;
        // This also pins the order of the digits: read as month then day, 0104 to 1204 would run
        // from 4 January to 4 December and take in 13 April.
        QTest::newRow("after the stop date") << "1230-1430"
                                             << ""
                                             << "6"
                                             << "0104"
                                             << "1204"
                                             << "2025-04-13 13:00" << OnAir::No;
        QTest::newRow("before the start date") << "1230-1430"
                                               << ""
                                               << "6"
                                               << "0104"
                                               << "1204"
                                               << "2025-03-31 13:00" << OnAir::No;
        // The bracketed text after the stop date must not spoil the reading of 3110 as 31 October.
        // 5 October 2025 is a Sunday between the two dates, so the answer is a firm Yes.
        QTest::newRow("stop date with its tag") << "1645-1655"
                                                << "Su"
                                                << "1"
                                                << "0109"
                                                << "3110[0924]"
                                                << "2025-10-05 16:50" << OnAir::Yes;
        // The stop, 6 April, comes earlier in the year than the start, 25 October, so the span
        // crosses the new year. 15 January is after the one and before the other only when the two
        // years are told apart.
        QTest::newRow("winter dates over the new year") << "1200-1300"
                                                        << ""
                                                        << "1"
                                                        << "2510"
                                                        << "0604"
                                                        << "2026-01-15 12:00" << OnAir::Yes;
        QTest::newRow("winter dates, after the stop") << "1200-1300"
                                                      << ""
                                                      << "1"
                                                      << "2510"
                                                      << "0604"
                                                      << "2026-04-10 12:00" << OnAir::No;
        QTest::newRow("leap day as a date") << "1200-1300"
                                            << "29Feb"
                                            << "1"
                                            << ""
                                            << ""
                                            << "2028-02-29 12:00" << OnAir::Yes;
        // With no start date the stop alone limits the broadcast, and the stop day itself is still
        // included.
        QTest::newRow("leap day as the stop") << "1200-1300"
                                              << ""
                                              << "1"
                                              << ""
                                              << "2902"
                                              << "2028-02-29 12:00" << OnAir::Yes;
        QTest::newRow("the day after a leap stop") << "1200-1300"
                                                   << ""
                                                   << "1"
                                                   << ""
                                                   << "2902"
                                                   << "2028-03-01 12:00" << OnAir::No;
        // 4 July 2025 is a Friday between 1 and 31 July and the time fits, so the letter after the
        // stop date is what lowers Yes to Maybe.
        QTest::newRow("undecided stop date") << "1540-1550"
                                             << "Tu,Fr"
                                             << "1"
                                             << "0107"
                                             << "3107f"
                                             << "2025-07-04 15:45" << OnAir::Maybe;
        // p = 6 relies on start and stop dates. With both empty there is nothing to decide by, so
        // the answer is Maybe rather than Yes or No.
        QTest::newRow("between dates without dates") << "1200-1300"
                                                     << ""
                                                     << "6"
                                                     << ""
                                                     << ""
                                                     << "2025-04-07 12:00" << OnAir::Maybe;
    }
    void onAir() {
        QFETCH(QString, time);
        QFETCH(QString, days);
        QFETCH(QString, p);
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(QString, at);
        QFETCH(OnAir, expected);
        const schedule::Broadcast b = Row(time.toStdString(), days.toStdString(), p.toStdString(),
                                          start.toStdString(), stop.toStdString());
        // Row hands back a default Broadcast when nothing was read. QVERIFY leaves the test on
        // failure, so such a row is reported as unread here and can't pass by chance as an
        // expected No.
        QVERIFY(b.hz != 0);
        QCOMPARE(schedule::OnAirAt(b, At(at)), expected);
    }

    // Pairs of moments on both sides of a change pin the switch to midnight UTC: 29 March 23:59 is
    // still b24, one minute later it is a25.
    void seasons_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("file");
        QTest::newRow("the day before A") << "2025-03-29 23:59"
                                          << "sked-b24.csv";
        QTest::newRow("A's first day") << "2025-03-30 00:00"
                                       << "sked-a25.csv";
        QTest::newRow("A's last day") << "2025-10-25 12:00"
                                      << "sked-a25.csv";
        QTest::newRow("B's first day") << "2025-10-26 00:00"
                                       << "sked-b25.csv";
        // The year in the name is the one in which the season began, so January 2026 still belongs
        // to b25.
        QTest::newRow("B over the new year") << "2026-01-10 12:00"
                                             << "sked-b25.csv";
        QTest::newRow("the next A") << "2026-03-29 00:00"
                                    << "sked-a26.csv";
        // The same rule across a century: 1 January 2100 lies in the season begun in 2099, so the
        // two digits are 99 and not 00.
        QTest::newRow("B of 2099") << "2100-01-01 00:00"
                                   << "sked-b99.csv";
    }
    // Only the day of the moment is passed on, so the clock times in the table don't reach
    // SeasonOn.
    void seasons() {
        QFETCH(QString, at);
        QFETCH(QString, file);
        const std::string name = schedule::SeasonFileName(schedule::SeasonOn(At(at).day));
        QCOMPARE(QString::fromStdString(name), file);
    }

    void startsWithinTheHour_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("minutes");  // -1: not within the hour
        // From 16:10 to 17:05 is 55 minutes, inside the window of 60.
        QTest::newRow("in 55 minutes") << "1705-1805"
                                       << "2025-04-07 16:10" << 55;
        QTest::newRow("in 65 minutes") << "1705-1805"
                                       << "2025-04-07 16:00" << -1;
        // At its first minute the broadcast is already on the air, so it no longer counts as about
        // to begin, and the result is empty rather than 0.
        QTest::newRow("on now") << "1705-1805"
                                << "2025-04-07 17:05" << -1;
        // The next start is on the following day: 15 minutes to midnight and 30 more give 45.
        // Comparing clock times of one day alone would miss it.
        QTest::newRow("after midnight") << "0030-0100"
                                        << "2025-04-07 23:45" << 45;
    }
    void startsWithinTheHour() {
        QFETCH(QString, time);
        QFETCH(QString, at);
        QFETCH(int, minutes);
        // Empty days and p = 1 leave the time as the only condition. The result is optional;
        // value_or maps "none" to -1, which can't be mistaken for a number of minutes to wait.
        const auto got = schedule::StartsWithin(Row(time.toStdString(), "", "1"), At(at), 60);
        QCOMPARE(got.value_or(-1), minutes);
    }

    // Half the filter's width, at least 1 kHz, on both sides.
    void nearFrequency() {
        // Frequencies are written in kHz and may have decimals, while the calls below take Hz:
        // 6068.4 is 6068400 Hz. The station names say where each row lies relative to 6070 kHz
        // with a tolerance of 1500 Hz.
        const schedule::Schedule s = schedule::ReadSchedule(
            "6068.4;0000-2400;;A;Low;E;Eu;;1;;\n6070;0000-2400;;B;On;E;Eu;;1;;\n"
            "6071.5;0000-2400;;C;Edge;E;Eu;;1;;\n6075;0000-2400;;D;Far;E;Eu;;1;;\n");
        QCOMPARE(schedule::MatchToleranceHz(3000), 1500);
        // Half of 1000 would be 500, so the lower limit of 1000 Hz applies; the widths of 3000 and
        // 230000 are simply halved.
        QCOMPARE(schedule::MatchToleranceHz(1000), 1000);
        QCOMPARE(schedule::MatchToleranceHz(230000), 115000);
        // The span is 6068500 to 6071500 Hz. Low misses it by 100 Hz, while Edge lies exactly on
        // its upper end and counts, so the limit is inclusive.
        const auto near = schedule::NearFrequency(s.broadcasts, 6070000, 1500);
        // The size is checked first because a failed QCOMPARE ends the test, before near[0] and
        // near[1] could be read past the end. The entries are indexes into s.broadcasts, not
        // broadcasts, so they have meaning only with that same vector.
        QCOMPARE(near.size(), std::size_t(2));
        QCOMPARE(s.broadcasts[near[0]].station, std::string("On"));
        QCOMPARE(s.broadcasts[near[1]].station, std::string("Edge"));
        // Now the span is 6069000 to 6075000 Hz: On, Edge and Far are in, Far again exactly on the
        // limit, and Low is 3600 Hz away.
        QCOMPARE(schedule::NearFrequency(s.broadcasts, 6072000, 3000).size(), std::size_t(3));
        QVERIFY(schedule::NearFrequency(s.broadcasts, 5000000, 1000).empty());
    }
};

// This writes a main() that runs the class without creating a Qt application object. That is
// enough while the tests need no event loop, as now, when they only call functions and compare
// results.
QTEST_APPLESS_MAIN(TestOnAir)
#include "tst_on_air.moc"
