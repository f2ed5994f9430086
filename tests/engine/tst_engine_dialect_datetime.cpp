// Intervals and time zones as a 10g server answers them: literals, arithmetic with dates and
// timestamps, EXTRACT, the conversion functions, columns of these types, and the errors.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

using Case = DialectCase;

} // namespace

// Checks interval and time-zone behaviour through one SYSDBA session. initTestCase pins that
// session's time zone to +02:00, so results do not depend on the machine. Most slots pass
// DialectCase arrays to check(); columns() and plsqlVariables() also create tables and compare
// single results directly. The slots run in order on the shared session: columns() switches the
// zone to +05:00 and back, and the tables it creates stay for the rest of the run.
class TstEngineDialectDatetime : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The one session all slots use, assigned in initTestCase.
    std::unique_ptr<Session> sys_;

    void check(const Case* begin, const Case* end) { checkCases(*sys_, begin, end); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // A new file in the temporary directory, removed along with dir_.
        sys_ = openDb(dir_.filePath("datetime.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        // the machine's own zone must not matter
        exec(*sys_, "alter session set time_zone = '+02:00'");
    }

    void intervalLiterals() {
        // A field beyond its precision fails. DAY defaults to two digits, so '123' day is rejected
        // while YEAR(3) accepts 123. Hours stop at 23 and months at 11. SECOND(2, 3) keeps three
        // fraction digits, so 30.1234567 shows as 30.123.
        const Case cases[] = {
            {"select interval '1-2' year to month from dual", "+01-02"},
            {"select interval '-1-6' year to month from dual", "-01-06"},
            {"select interval '123' year(3) from dual", "+123-00"},
            {"select interval '3 04:05:06.7' day to second from dual", "+03 04:05:06.700000"},
            {"select interval '5' day, interval '90' minute from dual", "+05 00:00:00|+00 01:30:00"},
            {"select interval '4 5:12' day to minute from dual", "+04 05:12:00"},
            {"select interval '30.1234567' second(2, 3) from dual", "+00 00:00:30.123"},
            {"select interval '123' day from dual", "ORA-01873@'123' day from dual"},
            {"select interval '1 25:00:00' day to second from dual",
             "ORA-01850@'1 25:00:00' day to second from dual"},
            {"select interval '1:2' day to second from dual",
             "ORA-01867@'1:2' day to second from dual"},
            {"select interval '1-12' year to month from dual",
             "ORA-01843@'1-12' year to month from dual"},
            {"select interval '1' month to year from dual", "ORA-30089@year from dual"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // Dates and timestamps move by intervals; timestamps subtract to a day-second interval
    // while dates still subtract to a number of days.
    void arithmetic() {
        // Adding a month to 31 January asks for 31 February, which fails instead of moving to the
        // month's end. Timestamp differences come back with a nine-digit day field: 00:00 on the
        // 1st minus 12:00 on the 2nd is -1 day 12 hours. The long equality case checks scaling and
        // mixing of units, such as 1 day * 1.5 = 36 hours. Adding a number, mixing the two
        // interval kinds, subtracting a date from an interval, dividing by an interval and
        // multiplying two intervals each fail with ORA-30081.
        const Case cases[] = {
            {"select date '2004-01-31' + interval '1' day from dual", "2004-02-01 00:00:00"},
            {"select date '2004-01-15' + interval '1-1' year to month from dual",
             "2005-02-15 00:00:00"},
            {"select interval '2' hour + date '2004-01-01' from dual", "2004-01-01 02:00:00"},
            {"select timestamp '2004-01-01 10:00:00' - interval '90' minute from dual",
             "2004-01-01 08:30:00"},
            // no month-end adjustment, unlike ADD_MONTHS
            {"select date '2004-01-31' + interval '1' month from dual", "ORA-01839"},
            {"select timestamp '2004-01-04 04:05:06.7' - timestamp '2004-01-01 00:00:00' from dual",
             "+000000003 04:05:06.700000"},
            {"select to_char(timestamp '2004-01-01 00:00:00' - timestamp '2004-01-02 12:00:00') "
             "from dual",
             "-000000001 12:00:00.000000"},
            {"select date '2004-01-03' - date '2004-01-01' from dual", "2"},
            {"select count(*) from dual where interval '1' day + interval '2' hour = "
             "interval '26' hour and interval '1' day * 1.5 = interval '36' hour and "
             "2 * interval '3' minute = interval '6' minute and interval '1' day / 4 = "
             "interval '6' hour and interval '1-0' year to month - interval '1' month = "
             "interval '11' month and -interval '1' day < interval '0' day",
             "1"},
            {"select interval '1' day + 1 from dual", "ORA-30081"},
            {"select interval '1' year + interval '1' day from dual", "ORA-30081"},
            {"select interval '1' day - date '2004-01-01' from dual", "ORA-30081"},
            {"select 1 / interval '1' day from dual", "ORA-30081"},
            {"select interval '1' day * interval '1' day from dual", "ORA-30081"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // Intervals order by value, negative ones first; an interval and text compare as intervals.
    void comparisons() {
        // Text compared with a day-second interval is read as an interval, while a plain number or
        // an interval of the other kind raises ORA-00932.
        const Case cases[] = {
            {"select count(*) from dual where interval '1' day > interval '23' hour", "1"},
            {"select count(*) from dual where interval '-1' day < interval '1' second", "1"},
            {"select count(*) from dual where interval '1-0' year to month = interval '12' month",
             "1"},
            {"select count(*) from dual where interval '1' day = '1 00:00:00'", "1"},
            {"select count(*) from dual where interval '1' day = 1", "ORA-00932"},
            {"select count(*) from dual where interval '1' day = interval '1' month", "ORA-00932"},
        };
        check(std::begin(cases), std::end(cases));
    }

    void extract() {
        // EXTRACT returns negative parts for a negative interval. From a timestamp difference it
        // returns whole days: 2 days 12 hours gives 2. It rejects fields the source lacks: hours
        // of a DATE, years of a day-second interval, days of a year-month one, and zone hours of a
        // timestamp without a zone.
        const Case cases[] = {
            {"select extract(day from interval '3 04:05:06.7' day to second), extract(hour from "
             "interval '3 04:05:06.7' day to second), extract(second from interval "
             "'3 04:05:06.7' day to second) from dual",
             "3|4|6.7"},
            {"select extract(year from interval '-1-6' year to month), extract(month from "
             "interval '-1-6' year to month) from dual",
             "-1|-6"},
            {"select extract(year from date '2004-03-05'), extract(day from date '2004-03-05') "
             "from dual",
             "2004|5"},
            {"select extract(second from timestamp '2004-01-01 10:20:30.25'), extract(minute "
             "from timestamp '2004-01-01 10:20:30.25') from dual",
             "30.25|20"},
            {"select extract(day from timestamp '2004-01-04 00:00:00' - timestamp "
             "'2004-01-01 12:00:00') from dual",
             "2"},
            {"select extract(hour from date '2004-01-01') from dual",
             "ORA-30076@hour from date '2004-01-01') from dual"},
            {"select extract(year from interval '1' day) from dual",
             "ORA-30076@year from interval '1' day) from dual"},
            {"select extract(day from interval '1' year) from dual",
             "ORA-30076@day from interval '1' year) from dual"},
            {"select extract(timezone_hour from timestamp '2004-01-01 10:00:00') from dual",
             "ORA-30076@timezone_hour from timestamp '2004-01-01 10:00:00') from dual"},
        };
        check(std::begin(cases), std::end(cases));
    }

    void conversions() {
        // 1.5 days is 1 day 12 hours, and 2.5 years is 2 years 6 months. These functions print a
        // nine-digit leading field and nine fraction digits, while TO_CHAR of a literal keeps the
        // literal's own precision. 'week' is not an accepted unit, and '1-13' fails because months
        // stop at 11.
        const Case cases[] = {
            {"select numtodsinterval(1.5, 'day') from dual", "+000000001 12:00:00.000000000"},
            {"select numtodsinterval(90, 'Minute') from dual", "+000000000 01:30:00.000000000"},
            {"select numtoyminterval(18, 'month'), numtoyminterval(2.5, 'year') from dual",
             "+000000001-06|+000000002-06"},
            {"select to_dsinterval('2 10:00:00') from dual", "+000000002 10:00:00.000000000"},
            {"select to_yminterval('01-02') from dual", "+000000001-02"},
            {"select to_char(interval '1-2' year to month), to_char(interval '5' day) from dual",
             "+01-02|+05 00:00:00"},
            {"select numtodsinterval(1, 'week') from dual", "ORA-01760"},
            {"select to_dsinterval('x') from dual", "ORA-01867"},
            {"select to_yminterval('1-13') from dual", "ORA-01843"},
            {"select cast('3 00:00:00' as interval day to second) from dual", "+03 00:00:00.000000"},
        };
        check(std::begin(cases), std::end(cases));
    }

    void timeZones() {
        // The session zone is +02:00, so a timestamp without a zone reading 12:00 means 10:00 UTC.
        // The one written as 10:00 -05:00 is 15:00 UTC, so the '<' case gives 0. EXTRACT(HOUR) of
        // a zoned value reads the UTC hour, so 10:00 -05:30 gives 15. Midnight UTC on the 2nd
        // minus 20:00 -05:00 on the 1st (01:00 UTC on the 2nd) is minus one hour. An unknown
        // region fails, and so does the offset +15:00.
        const Case cases[] = {
            {"select timestamp '2004-01-01 10:00:00 -05:00' from dual",
             "01-JAN-04 10.00.00.000000000 AM -05:00"},
            {"select to_char(timestamp '2004-01-01 10:00:00 -05:00', 'YYYY-MM-DD HH24:MI TZH:TZM') "
             "from dual",
             "2004-01-01 10:00 -05:00"},
            {"select to_char(from_tz(timestamp '2004-07-01 12:00:00', 'US/Pacific'), "
             "'HH24:MI TZR TZD') from dual",
             "12:00 US/PACIFIC PDT"},
            {"select to_char(timestamp '2004-01-01 12:00:00 us/pacific', 'TZH:TZM TZD') from dual",
             "-08:00 PST"},
            {"select sys_extract_utc(timestamp '2004-01-01 10:00:00 -05:00') from dual",
             "2004-01-01 15:00:00"},
            {"select to_char(timestamp '2004-01-01 10:00:00 -05:00' at time zone '+01:00', "
             "'YYYY-MM-DD HH24:MI TZR') from dual",
             "2004-01-01 16:00 +01:00"},
            {"select to_char(timestamp '2004-01-01 10:00:00' at local, 'HH24:MI TZR') from dual",
             "10:00 +02:00"},
            {"select to_char(timestamp '2004-01-01 10:00:00 -05:00' at time zone dbtimezone, "
             "'HH24:MI TZR') from dual",
             "15:00 +00:00"},
            // instants compare, whatever the zone they are written in
            {"select count(*) from dual where timestamp '2004-01-01 10:00:00 -05:00' = "
             "timestamp '2004-01-01 15:00:00 +00:00'",
             "1"},
            {"select count(*) from dual where timestamp '2004-01-01 10:00:00 -05:00' < "
             "timestamp '2004-01-01 12:00:00'",
             "0"},
            {"select extract(timezone_hour from timestamp '2004-01-01 10:00:00 -05:30'), "
             "extract(timezone_minute from timestamp '2004-01-01 10:00:00 -05:30'), "
             "extract(hour from timestamp '2004-01-01 10:00:00 -05:30') from dual",
             "-5|-30|15"},
            {"select extract(timezone_region from from_tz(timestamp '2004-01-01 00:00:00', "
             "'Europe/Paris')) from dual",
             "EUROPE/PARIS"},
            {"select sessiontimezone, dbtimezone from dual", "+02:00|+00:00"},
            {"select tz_offset('Asia/Tokyo'), tz_offset('-3:30') from dual", "+09:00|-03:30"},
            {"select to_char(to_timestamp_tz('2004-01-01 10:00:00 +03:00', "
             "'YYYY-MM-DD HH24:MI:SS TZH:TZM'), 'DD HH24 TZH') from dual",
             "01 10 +03"},
            {"select timestamp '2004-01-02 00:00:00 +00:00' - timestamp '2004-01-01 20:00:00 "
             "-05:00' from dual",
             "-000000000 01:00:00.000000"},
            {"select count(*) from dual where systimestamp > timestamp '2020-01-01 00:00:00' "
             "and current_timestamp > localtimestamp - interval '1' day",
             "1"},
            {"select timestamp '2004-01-01 10:00:00 Mars/Base' from dual",
             "ORA-01882@'2004-01-01 10:00:00 Mars/Base' from dual"},
            {"select from_tz(timestamp '2004-01-01 10:00:00', '+15:00') from dual", "ORA-01874"},
            {"alter session set time_zone = 'Nowhere/City'", "ORA-01882"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // Columns of the new types: stored, rounded to their precision, described as Oracle does.
    void columns() {
        // The declared precisions decide the stored values and the dictionary rows checked below;
        // LTZ keeps three fraction digits and no zone of its own.
        exec(*sys_, "create table iv (id number, ym interval year to month, ds interval day(3) "
                    "to second(2), tz timestamp with time zone, ltz timestamp(3) with local "
                    "time zone)");
        // The literal carries three fraction digits but the column keeps two, so 01:02:03.456
        // reads back as 01:02:03.46.
        exec(*sys_, "insert into iv values (1, interval '2-3' year to month, interval "
                    "'100 01:02:03.456' day(3) to second(3), timestamp '2004-01-01 10:00:00 "
                    "-05:00', timestamp '2004-01-01 10:00:00')");
        // binds of these types come as their text
        exec(*sys_, "insert into iv (id, ym, ds, tz) values (2, :1, :2, :3)",
             {Value("-01-06"), Value("-1 12:00:00"), Value("2004-01-01 10:00:00")});
        // The bound row's TZ text has no zone, so it takes the session's +02:00. Ordering by DS
        // puts that row's -1.5 days before 100 days, and MIN picks it too. A 1000-day literal
        // exceeds DAY(3), and a plain number cannot go into a year-month column.
        const Case cases[] = {
            {"select ym, ds, tz from iv order by id",
             "+02-03|+100 01:02:03.46|01-JAN-04 10.00.00.000000 AM -05:00\n"
             "-01-06|-001 12:00:00.00|01-JAN-04 10.00.00.000000 AM +02:00"},
            {"select column_name, data_type, data_length, data_scale from user_tab_columns "
             "where table_name = 'IV' and column_id > 1 order by column_id",
             "YM|INTERVAL YEAR(2) TO MONTH|5|0\nDS|INTERVAL DAY(3) TO SECOND(2)|11|2\n"
             "TZ|TIMESTAMP(6) WITH TIME ZONE|13|6\nLTZ|TIMESTAMP(3) WITH LOCAL TIME ZONE|11|3"},
            {"select data_precision from user_tab_columns where table_name = 'IV' and "
             "column_name = 'DS'",
             "3"},
            {"select id from iv order by ds", "2\n1"},
            {"select id from iv where ds > interval '1' day", "1"},
            {"select max(ym), min(ds) from iv", "+02-03|-001 12:00:00.00"},
            {"select ltz from iv where id = 1", "2004-01-01 10:00:00"},
            {"insert into iv (id, ds) values (3, interval '1000' day(4))", "ORA-01873"},
            {"insert into iv (id, ym) values (3, 5)", "ORA-00932"},
        };
        check(std::begin(cases), std::end(cases));
        // CREATE TABLE AS carries the interval and zone types over with their precisions.
        exec(*sys_, "create table iv2 as select id, ym, ds, tz from iv");
        const Case copied[] = {
            {"select data_type from user_tab_columns where table_name = 'IV2' order by column_id",
             "NUMBER\nINTERVAL YEAR(2) TO MONTH\nINTERVAL DAY(3) TO SECOND(2)\n"
             "TIMESTAMP(6) WITH TIME ZONE"},
            {"select ym, ds from iv2 where id = 1", "+02-03|+100 01:02:03.46"},
        };
        check(std::begin(copied), std::end(copied));
        // a local time zone value is read in the session's zone
        exec(*sys_, "alter session set time_zone = '+05:00'");
        // LTZ was stored from 10:00 while the session was at +02:00, so at +05:00 it reads three
        // hours later.
        QCOMPARE(QString::fromStdString(rowsOrError(*sys_, "select ltz from iv where id = 1")),
                 QString("2004-01-01 13:00:00"));
        // Restores the zone initTestCase set. The TZ column below keeps its own -05:00 whatever
        // the session zone is.
        exec(*sys_, "alter session set time_zone = '+02:00'");
        QCOMPARE(QString::fromStdString(rowsOrError(*sys_, "select tz from iv where id = 1")),
                 QString("01-JAN-04 10.00.00.000000 AM -05:00"));
    }

    // PL/SQL variables of these types take values, arithmetic, and store them again.
    void plsqlVariables() {
        exec(*sys_, "create table ivp (d interval day to second, y interval year to month, "
                    "t timestamp with time zone)");
        // d starts at 1 day and gains 2 hours, and 14 months is 1 year 2 months. The row written
        // from PL/SQL keeps t's -05:00 zone.
        exec(*sys_, "declare d interval day(3) to second := interval '1' day; "
                    "y interval year to month; t timestamp with time zone := "
                    "timestamp '2004-01-01 10:00:00 -05:00'; "
                    "begin d := d + interval '2' hour; y := numtoyminterval(14, 'month'); "
                    "insert into ivp values (d, y, t); end;");
        QCOMPARE(QString::fromStdString(rowsOrError(*sys_, "select d, y, t from ivp")),
                 QString("+01 02:00:00.000000|+01-02|01-JAN-04 10.00.00.000000 AM -05:00"));
    }

    void columnTypeErrors() {
        // DAY(10) exceeds the allowed day precision. MONTH TO YEAR reverses the fields, and WITH
        // ZONE lacks TIME, so neither names a type.
        const Case cases[] = {
            {"create table bad1 (x interval day(10) to second)", "ORA-30088"},
            {"create table bad2 (x interval month to year)", "ORA-00902"},
            {"create table bad3 (x timestamp with zone)", "ORA-00902"},
        };
        check(std::begin(cases), std::end(cases));
    }
};

// Builds a main that runs the slots in declaration order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstEngineDialectDatetime)
#include "tst_engine_dialect_datetime.moc"
