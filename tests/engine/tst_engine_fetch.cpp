// Fetching many rows into a sink gives the cells fetch() and value() give, in batches.
#include "common/enginetest.h"
#include "orv/engine/rowsink.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

using Rows = std::vector<std::vector<Value>>;

// Keeps what it receives as Values, so rows from both ways of fetching compare directly.
class Recorder final : public RowSink {
public:
    // One inner vector per row() call, filled in the order the cells arrive.
    Rows rows;
    // The column index expected next; put compares each arriving column with it and then advances
    // it.
    int cells = 0; // of the row under way
    // Becomes false, and stays false, as soon as any cell arrives for a column other than the next
    // one in order.
    bool ordered = true;

    // Must come before the row's cells, because put appends to rows.back(), which an empty vector
    // does not have.
    void row() override {
        rows.emplace_back();
        cells = 0;
    }
    // Each typed callback is turned into a Value of the matching kind, so the result can be
    // compared with Statement::value, kind for kind.
    void null(int c) override { put(c, Value()); }
    void integer(int c, std::int64_t v) override { put(c, Value(v)); }
    void real(int c, double v) override { put(c, Value(v)); }
    void text(int c, std::string_view v) override { put(c, Value(std::string(v))); }
    void date(int c, const DateTime& v) override { put(c, Value(v)); }
    void value(int c, const Value& v) override { put(c, v); }

private:
    // Appends whatever column arrives and only records whether it was out of order; the column
    // number is not used to place the cell.
    void put(int c, const Value& v) {
        if (c != cells++) ordered = false;
        rows.back().push_back(v);
    }
};

// The reference result: each row is read with fetch(), and every column is read with value() in
// order.
Rows byFetch(Session& s, const std::string& sql) {
    auto st = s.prepare(sql);
    st->execute();
    Rows out;
    while (st->fetch()) {
        out.emplace_back();
        for (size_t c = 0; c < st->columns().size(); ++c)
            out.back().push_back(st->value(int(c)));
    }
    return out;
}

// Ends every cell with "|" and every row with a newline, so a failing QCOMPARE shows the rows
// readably. An empty result gives an empty string.
std::string show(const Rows& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (const auto& v : r)
            out += render(v) + "|";
        out += "\n";
    }
    return out;
}

} // namespace

// Checks that fetchInto hands a RowSink the same cells, of the same kinds, as fetch() and value(),
// for several batch sizes and for statements that take sequence numbers or return no rows.
class TstEngineFetch : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Opens the test database inside the temporary directory. The fixture's rows include
        // nulls, an empty string, a long number, a timestamp and raw bytes.
        s_ = openDb(dir_.filePath("fetch.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        for (const char* sql : {
                 "create table t (n number, i number(10), r number(12,2), v varchar2(20), "
                 "c char(4), d date, ts timestamp, b raw(8))",
                 "insert into t values (1, 10, 1.25, 'one', 'a', date '2001-02-03', "
                 "timestamp '2001-02-03 04:05:06.5', hextoraw('0A1B'))",
                 "insert into t values (2.5, null, 3, '', null, null, null, null)",
                 "insert into t values (12345678901234567890, -7, -0.5, 'ünï', 'abcd', "
                 "to_date('1999-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS'), null, null)",
                 "insert into t values (null, 3, null, 'x', 'x', date '2020-01-01', null, "
                 "hextoraw('FF'))",
                 "insert into t values (4, 4, 4, '4', '4', date '2004-04-04', null, null)",
                 "create sequence s",
             })
            exec(*s_, sql);
        s_->commit();
    }

    // Every kind of cell, the first row read by execute(), and rows split over batches.
    void sameCellsAsFetch_data() {
        QTest::addColumn<QString>("sql");
        // A batch of 0 asks for all rows in one call; a positive value is the largest number of
        // rows one call may hand out.
        QTest::addColumn<int>("batch");
        const char* all = "select n, i, r, v, c, d, ts, b from t";
        QTest::newRow("table, all at once") << QString(all) << 0;
        QTest::newRow("table, batches of 2") << QString(all) << 2;
        QTest::newRow("table, one by one") << QString(all) << 1;
        QTest::newRow("expressions") << QString("select n * 2, r / 3, v || '!', d + 1, "
                                                "to_char(i), rowid, null, 1.5 + 1.5 from t")
                                     << 3;
        // fetchInto must return 0 on its first call when there are no rows.
        QTest::newRow("no rows") << QString("select * from t where 1 = 0") << 2;
        QTest::newRow("generated rows")
            << QString("select level, 'r' || level, sysdate - sysdate from dual "
                       "connect by level <= 7")
            << 3;
    }
    void sameCellsAsFetch() {
        QFETCH(QString, sql);
        QFETCH(int, batch);
        // Uses a separate statement for the expected rows, so the two ways of reading never share
        // a cursor.
        const Rows expected = byFetch(*s_, sql.toStdString());
        auto st = s_->prepare(sql.toStdString());
        st->execute();
        Recorder got;
        int calls = 0;
        for (;;) {
            // With a batch of 3 over seven generated rows, the calls return 3, 3, 1 and then 0.
            const int n = fetchInto(*st, got, batch);
            QVERIFY(batch <= 0 || n <= batch);
            if (n == 0) break;
            // Limits the loop to fewer than 100 calls, so a fetchInto that never returns 0 fails
            // instead of hanging.
            QVERIFY(++calls < 100);
        }
        QVERIFY(got.ordered);
        QCOMPARE(show(got.rows), show(expected));
        // Value equality compares the variant kinds as well, so an integer and a text with the
        // same rendering do not pass.
        QVERIFY(got.rows == expected); // the kinds too, not only their text
        // After fetchInto has returned 0, plain fetch() must find nothing left either.
        QVERIFY(!st->fetch());
    }

    // Rows that took sequence numbers are read when executed and handed out from there.
    void sequenceRows() {
        auto st = s_->prepare("select level, s.nextval from dual connect by level <= 4");
        st->execute();
        Recorder got;
        // Four generated rows in batches of 3 come out as 3, then 1, then 0.
        QCOMPARE(fetchInto(*st, got, 3), 3);
        QCOMPARE(fetchInto(*st, got, 3), 1);
        QCOMPARE(fetchInto(*st, got, 3), 0);
        QCOMPARE(int(got.rows.size()), 4);
        // The sequence's starting value depends on nothing in this test, so only consecutive steps
        // from the first row's number are checked.
        const auto first = std::get<std::int64_t>(got.rows[0][1].v);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(std::get<std::int64_t>(got.rows[size_t(i)][0].v), std::int64_t(i + 1));
            QCOMPARE(std::get<std::int64_t>(got.rows[size_t(i)][1].v), first + i);
        }
    }

    // A statement that is no query has no rows to hand out.
    void notAQuery() {
        auto st = s_->prepare("update t set v = v where 1 = 0");
        st->execute();
        Recorder got;
        // A statement that is not a query gives 0 even with a batch of 0, which asks for all rows,
        // and the sink receives no row() call.
        QCOMPARE(fetchInto(*st, got, 0), 0);
        QVERIFY(got.rows.empty());
    }
};

QTEST_GUILESS_MAIN(TstEngineFetch)
#include "tst_engine_fetch.moc"
