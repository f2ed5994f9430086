// NUMBER as exact decimal: arithmetic, aggregates, comparisons, rounding, conversions, storage
// in NUMBER columns and values crossing the engine's interface.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineNumber : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> sys_;

    static void row(const char* name, const char* sql, const char* expected) {
        QTest::newRow(name) << QString(sql) << QString(expected);
    }
    void table() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
    }
    void check() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(rowsOrError(*sys_, sql.toStdString())), expected);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sys_ = openDb(dir_.filePath("number.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        for (const char* sql : {
                 "create table items (qty number(6), price number(8,2))",
                 // 3,000 lines of two-decimal prices
                 "insert into items select mod(level, 7) + 1, (mod(level * 37, 10000) + 1) / 100 "
                 "from dual connect by level <= 3000",
                 "create table tenths (x number)",
                 "insert into tenths select 0.1 from dual connect by level <= 10000",
                 "create table wide (n number, tag varchar2(10))",
                 "insert into wide values (1/3, 'third')",
                 "insert into wide values (-1/3, 'minus')",
                 "insert into wide values (0.3, 'short')",
                 "insert into wide values (12345678901234567890.123456789012345678, 'long')",
                 "create table fit (a number(6,2), b number(5), c integer)",
             })
            exec(*sys_, sql);
        sys_->commit();
    }

    void arithmetic_data() {
        table();
        row("0.1 + 0.2 = 0.3", "select case when 0.1 + 0.2 = 0.3 then 'T' else 'F' end from dual",
            "T");
        row("1/3*3 is not 1", "select case when 1/3*3 = 1 then 'T' else 'F' end from dual", "F");
        row("1/3*3 to 40 digits", "select to_char(1/3*3) from dual",
            ".9999999999999999999999999999999999999999");
        row("1/3", "select to_char(1/3) from dual", ".3333333333333333333333333333333333333333");
        row("2/3 rounds the last digit", "select to_char(2/3) from dual",
            ".6666666666666666666666666666666666666667");
        row("1/30 keeps 39 digits", "select to_char(1/30) from dual",
            ".0333333333333333333333333333333333333333");
        row("10^20 + 1 - 10^20", "select power(10, 20) + 1 - power(10, 20) from dual", "1");
        row("1e20 literal + 1 - 1e20", "select 1e20 + 1 - 1e20 from dual", "1");
        row("beyond 64 bits", "select to_char(9223372036854775807 * 10 + 7) from dual",
            "92233720368547758077");
        row("unary minus of a wide value", "select to_char(-(1/3)) from dual",
            "-.3333333333333333333333333333333333333333");
        row("long chain", "select to_char(0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+"
                          "0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1) from dual",
            "3");
        row("division by zero", "select 1.5 / 0 from dual",
            "ORA-01476: divisor is equal to zero");
        row("overflow", "select power(10, 125) * 10 from dual", "ORA-01426: numeric overflow");
        row("text operand", "select to_char('0.1' + 0.2) from dual", ".3");
    }
    void arithmetic() { check(); }

    void functions_data() {
        table();
        row("round half away", "select round(2.5), round(-2.5), round(1.005, 2) from dual",
            "3|-3|1.01");
        row("round and trunc places",
            "select round(123.456, -1), trunc(-2.78, 1), trunc(1/3, 3) from dual",
            "120|-2.7|0.333");
        row("mod", "select mod(10.5, 3), mod(-7, 3), mod(5, 0), mod(0.3, 0.1) from dual",
            "1.5|-1|5|0");
        row("abs ceil floor", "select abs(-1.5), ceil(1.1), ceil(-1.1), floor(-1.1) from dual",
            "1.5|2|-1|-2");
        row("power with whole exponents",
            "select power(1.1, 2), power(2, -2), to_char(power(10, 40)), to_char(power(3, 50)) "
            "from dual",
            "1.21|0.25|10000000000000000000000000000000000000000|717897987691852588770249");
        row("greatest least", "select to_char(greatest(1/3, 0.3)), least(1/3, 0.3) from dual",
            ".3333333333333333333333333333333333333333|0.3");
        row("to_char with a model", "select to_char(1234.5, '9,999.99'), to_char(1/3, '0.999') "
                                    "from dual",
            " 1,234.50| 0.333");
        row("to_number keeps every digit",
            "select to_char(to_number('12345678901234567890.123456789')) from dual",
            "12345678901234567890.123456789");
        row("to_number of a bad text", "select to_number('1.2.3') from dual",
            "ORA-01722: invalid number");
        row("cast to number(p,s)", "select cast(12.56 as number(4,1)), cast(2.5 as integer), "
                                   "cast(-2.5 as integer), cast(7.5 as number(3)) from dual",
            "12.6|3|-3|8");
        row("cast past the precision", "select cast(123.4 as number(2)) from dual",
            "ORA-01438: value larger than specified precision allowed for this column");
    }
    void functions() { check(); }

    void aggregates_data() {
        table();
        row("sum of quantity times price",
            "select sum(qty * price), case when sum(qty * price) = 594931.46 then 'T' end "
            "from items",
            "594931.46|T");
        row("sum of tenths", "select sum(x), case when sum(x) = 1000 then 'T' end from tenths",
            "1000|T");
        row("avg exact", "select avg(price) from items", "49.595");
        row("avg to 40 digits", "select to_char(avg(column_value)) from "
                                "(select 1 column_value from dual union all select 2 from dual "
                                "union all select 2 from dual)",
            "1.66666666666666666666666666666666666667"); // 39 digits: the first is alone
        row("sum of integers stays integral", "select sum(qty), avg(qty) from items where qty = 3",
            "1287|3");
        row("running sum", "select to_char(sum(n) over (order by tag)) from wide "
                           "where tag in ('third', 'minus') order by tag",
            "-.3333333333333333333333333333333333333333\n0");
    }
    void aggregates() { check(); }

    // Comparisons where a value has more digits than a double holds.
    void comparisons_data() {
        table();
        row("column below a literal", "select tag from wide where n < 0.334 order by tag",
            "minus\nshort\nthird");
        row("column above a literal", "select tag from wide where n > 0.3 order by tag",
            "long\nthird");
        row("literal on the left", "select tag from wide where 0.3334 > n order by tag",
            "minus\nshort\nthird");
        row("between", "select tag from wide where n between 0.3 and 0.34 order by tag",
            "short\nthird");
        row("not between", "select tag from wide where n not between -0.34 and 0.34 order by tag",
            "long");
        row("expression against expression",
            "select case when 1/3 < 0.3333333333333333 + 0 then 'lt' else 'ge' end from dual",
            "ge");
        row("equality with a wide value", "select tag from wide where n = 1/3", "third");
        row("wide values ordered", "select tag from wide where tag <> 'short' order by n",
            "minus\nthird\nlong");
        row("38-digit literal", "select to_char(n) from wide where tag = 'long'",
            "12345678901234567890.123456789012345678");
    }
    void comparisons() { check(); }

    void storage_data() {
        table();
        row("number(6,2) rounds to its scale",
            "insert into fit (a) values (1.005)", "");
        row("number(6,2) too large", "insert into fit (a) values (12345.678)",
            "ORA-01438: value larger than specified precision allowed for this column");
        row("number(5) rounds past its precision", "insert into fit (b) values (99999.5)",
            "ORA-01438: value larger than specified precision allowed for this column");
        row("integer rounds", "insert into fit (c) values (2.5)", "");
        row("stored values", "select a, c from fit order by a", "1.01|<null>\n<null>|3");
    }
    void storage() { check(); }

    // Values through binds and fetches: nothing lost on the way out and back in.
    void interface() {
        auto st = sys_->prepare("select n, 0.5, 2, 1/4 from wide where tag = 'long'");
        st->execute();
        QVERIFY(st->fetch());
        const Value wide = st->value(0);
        QCOMPARE(std::get<std::string>(wide.v), std::string("12345678901234567890.123456789012345678"));
        QCOMPARE(std::get<double>(st->value(1).v), 0.5);
        QCOMPARE(std::get<std::int64_t>(st->value(2).v), std::int64_t(2));
        QCOMPARE(std::get<double>(st->value(3).v), 0.25);

        exec(*sys_, "insert into wide values (:n, 'again')", {wide});
        QCOMPARE(QString::fromStdString(query(
                     *sys_, "select count(*) from wide a, wide b where a.tag = 'long' and "
                            "b.tag = 'again' and a.n = b.n")),
                 QString("1"));
        // a bound double is the decimal it prints as
        QCOMPARE(QString::fromStdString(query(*sys_, "select to_char(:x + 0.2) from dual",
                                              {Value(0.1)})),
                 QString(".3"));
        QCOMPARE(QString::fromStdString(query(*sys_, "select to_char(:x) from dual",
                                              {Value("1.00000000000000000001")})),
                 QString("1.00000000000000000001"));
        sys_->rollback();
    }
};

QTEST_GUILESS_MAIN(TstEngineNumber)
#include "tst_engine_number.moc"
