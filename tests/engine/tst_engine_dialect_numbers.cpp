// Numbers of more than 15 digits among short ones: sorting, MIN/MAX, comparisons of every
// form, and SQRT/EXP/LN/LOG/POWER and the statistics aggregates to NUMBER's 40 digits.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// A separate case type from DialectCase. check below compares it as exact text, so error rows
// carry the whole message and not just the code.
struct Case {
    const char* sql;
    const char* result; // the rows, or the error's text
};

// In order: c i g e d a b f, then h (NULL)
const char* const kFixture[] = {
    "create table nums (tag varchar2(2), n number)",
    "insert into nums values ('a', 5)",
    "insert into nums values ('b', 12345678901234567890.5)",
    "insert into nums values ('c', -12345678901234567890.5)",
    "insert into nums values ('d', 0.30000000000000000001)",
    "insert into nums values ('e', 0.3)",
    "insert into nums values ('f', 1e20)",
    "insert into nums values ('g', 0)",
    "insert into nums values ('h', null)",
    "insert into nums values ('i', -1)",
    "create table stats (x number)",
    "insert into stats values (1)",
    "insert into stats values (2)",
    "insert into stats values (4)",
};

// Several rows tell d (0.30000000000000000001) from e (0.3), which would be equal as doubles. The
// ROWNUM rows show the order of evaluation: with ROWNUM applied before ORDER BY, the first three
// stored rows a, b and c are kept and then sorted to c, a, b. Filtering an ordered subquery
// instead keeps the three smallest, c, i and g. In "order by -n", h stays last because the
// negation of NULL is still NULL.
const Case kOrder[] = {
    {"select tag from nums order by n", "c\ni\ng\ne\nd\na\nb\nf\nh"},
    {"select tag from nums order by n desc", "h\nf\nb\na\nd\ne\ng\ni\nc"},
    {"select tag from nums order by n nulls first", "h\nc\ni\ng\ne\nd\na\nb\nf"},
    {"select tag, n from nums where tag in ('a', 'd', 'e') order by 2", "e|0.3\nd|.30000000000000000001\na|5"},
    {"select tag, n k from nums where tag in ('a', 'd', 'e') order by k desc",
     "a|5\nd|.30000000000000000001\ne|0.3"},
    {"select tag from nums order by -n", "f\nb\na\nd\ne\ng\ni\nc\nh"},
    {"select tag from (select tag, n from nums) where rownum <= 3 order by n", "c\na\nb"},
    {"select * from (select tag from nums order by n) where rownum <= 3", "c\ni\ng"},
    {"select to_char(min(n)), to_char(max(n)) from nums",
     "-12345678901234567890.5|100000000000000000000"},
    {"select to_char(max(n)) from nums where n < 1", ".30000000000000000001"},
    {"select to_char(min(n)) from nums where n > 0.3", ".30000000000000000001"},
    {"select tag, to_char(max(n)) from nums where tag in ('a', 'b', 'd') group by tag order by max(n)",
     "d|.30000000000000000001\na|5\nb|12345678901234567890.5"},
    {"select tag from (select tag, row_number() over (order by n) r from nums) where r <= 4 "
     "order by r",
     "c\ni\ng\ne"},
    {"select tag, rank() over (order by n desc nulls last) from nums where n > 0.3 order by 2",
     "f|1\nb|2\na|3\nd|4"},
    {"select distinct to_char(max(n) over ()) from nums", "100000000000000000000"},
    {"select max(tag) keep (dense_rank first order by n) from nums", "c"},
    {"select to_char(max(n) keep (dense_rank last order by tag)) from nums where tag < 'e'",
     ".30000000000000000001"},
    {"select to_char(x) from (select n x from nums where tag in ('a', 'b', 'd') "
     "union all select 6 from dual order by 1)",
     ".30000000000000000001\n5\n6\n12345678901234567890.5"},
    {"select to_char(x) from (select n x from nums where tag in ('b', 'e') "
     "union select 7 from dual order by 1 desc)",
     "12345678901234567890.5\n7\n.3"},
    {"select tag from nums where tag in ('a', 'b', 'c', 'e') group by rollup (tag, n) "
     "having tag is not null and grouping(n) = 0 order by n",
     "c\ne\na\nb"},
};

// Every comparison form against values of both kinds
const Case kCompare[] = {
    {"select tag from nums where n < 5 order by tag", "c\nd\ne\ng\ni"},
    {"select tag from nums where n > 0.3 order by tag", "a\nb\nd\nf"},
    {"select a.tag from nums a, nums b where b.tag = 'd' and a.n > b.n order by a.tag", "a\nb\nf"},
    {"select tag from nums where n > all (select n from nums where tag in ('a', 'e')) "
     "order by tag",
     "b\nf"},
    {"select tag from nums where n < any (select n from nums where tag = 'e') order by tag",
     "c\ng\ni"},
    {"select tag from nums where n > any (0.3, 1e19) order by tag", "a\nb\nd\nf"},
    {"select tag from nums where n <= all (0.30000000000000000001, 5) order by tag",
     "c\nd\ne\ng\ni"},
    {"select tag from nums where n in (0.30000000000000000001, 5, 12345678901234567890.5) "
     "order by tag",
     "a\nb\nd"},
    {"select tag from nums where n between 0.3 and 1 order by tag", "d\ne"},
    {"select tag from nums where n between -12345678901234567891 and -1 order by tag", "c\ni"},
    {"select tag, case when n > 1e19 then 'big' when n > 0.3 then 'mid' else 'low' end "
     "from nums where tag in ('b', 'd', 'e', 'f') order by tag",
     "b|big\nd|mid\ne|low\nf|big"},
    {"select decode(n, 0.30000000000000000001, 'yes', 'no') from nums where tag in ('d', 'e') "
     "order by tag",
     "yes\nno"},
    {"select to_char(greatest(n, 0.3)), to_char(least(n, 1e20, 5)) from nums where tag = 'd'",
     ".30000000000000000001|.30000000000000000001"},
    {"select to_char(least(n, 1e20, 5)) from nums where tag = 'b'", "5"},
};

// Oracle's digits, with the errors of the domains
const Case kMath[] = {
    {"select to_char(sqrt(2)) from dual", "1.41421356237309504880168872420969807857"},
    {"select to_char(sqrt(0.0002)) from dual", ".0141421356237309504880168872420969807857"},
    {"select to_char(sqrt(100000000000000000001)) from dual", "10000000000.00000000005"},
    {"select sqrt(6.25), sqrt(0) from dual", "2.5|0"},
    {"select to_char(exp(1)) from dual", "2.71828182845904523536028747135266249776"},
    {"select to_char(exp(-1)) from dual", ".3678794411714423215955237701614608674458"},
    {"select to_char(exp(100)) from dual", "26881171418161354484126255515800135873610000"},
    {"select exp(0) from dual", "1"},
    {"select to_char(ln(2)) from dual", ".6931471805599453094172321214581765680755"},
    {"select to_char(ln(10)) from dual", "2.3025850929940456840179914546843642076"},
    {"select to_char(ln(1e-100)) from dual", "-230.25850929940456840179914546843642076"},
    {"select ln(1) from dual", "0"},
    {"select to_char(log(10, 2)) from dual", ".3010299956639811952137388947244930267682"},
    {"select log(2, 1024), log(10, 1000) from dual", "10|3"},
    {"select to_char(power(2, 0.5)) from dual", "1.41421356237309504880168872420969807857"},
    {"select to_char(power(10, -0.5)) from dual", ".316227766016837933199889354443271853372"},
    {"select power(4, 0.5), power(2, 10) from dual", "2|1024"},
    {"select to_char(variance(x)), to_char(stddev(x)) from stats",
     "2.33333333333333333333333333333333333333|1.52752523165194666886268239790933616299"},
    {"select to_char(var_pop(x)), to_char(stddev_pop(x)) from stats",
     "1.55555555555555555555555555555555555556|1.24721912892464712852791624410551643392"},
    {"select median(x), median(case when x < 4 then x end) from stats", "2|1.5"},
    {"select sqrt(-2) from dual", "ORA-01428: argument '-2' is out of range"},
    {"select ln(0) from dual", "ORA-01428: argument '0' is out of range"},
    {"select exp(300) from dual", "ORA-01426: numeric overflow"},
    {"select log(1, 5) from dual", "ORA-01428: argument is out of range"},
    {"select power(-8, 0.5) from dual", "ORA-01428: argument '-8' is out of range"},
};

// Circular and hyperbolic functions in NUMBER's digits: turns reduced by multiples of pi/2,
// both sides of 1 for the inverse ones, tiny arguments where the series' first terms decide
const Case kTrigonometry[] = {
    {"select to_char(sin(1)), to_char(cos(1)), to_char(tan(1)) from dual",
     ".8414709848078965066525023216302989996226|.5403023058681397174009366074429766037323|"
     "1.55740772465490223050697480745836017309"},
    {"select to_char(sin(100)), to_char(cos(-7.5)), to_char(cos(1.5707963)) from dual",
     "-.506365641109758793656557610459785432065|.3466353178350258109716193361718955783718|"
     ".0000000267948966192313184853334619029956637319"},
    {"select to_char(asin(0.5)), to_char(acos(0)), to_char(atan(1)) from dual",
     ".5235987755982988730771072305465838140329|1.5707963267948966192313216916397514421|"
     ".7853981633974483096156608458198757210493"},
    {"select to_char(atan(12345)), to_char(acos(0.99)), to_char(asin(-0.999999)) from dual",
     "1.5707153223398287569859784143673937078|.141539473324427218745789356975027014994|"
     "-1.56938211311467236746824989586709579363"},
    {"select to_char(atan2(1, -1)), to_char(atan2(-2, 0)), atan2(0, 0) from dual",
     "2.35619449019234492884698253745962716315|-1.5707963267948966192313216916397514421|0"},
    {"select to_char(sinh(1)), to_char(cosh(1)), to_char(tanh(0.5)) from dual",
     "1.17520119364380145688238185059560081516|1.5430806348152437784779056207570616826|"
     ".4621171572600097585023184836436725487303"},
    {"select to_char(sinh(-3)), to_char(tanh(2)), to_char(sinh(0.001)), tanh(-100) from dual",
     "-10.01787492740990189897459361946582806018|.964027580075816883946413724100923150255|"
     ".00100000016666667500000019841270116843036|-1"},
    {"select to_char(sin(1e-12)), to_char(tanh(-2e-11)), to_char(atan(3e-11)) from dual",
     ".0000000000009999999999999999999999998333333333333333|"
     "-.00000000001999999999999999999999733333333333333333|.000000000029999999999999999999991"},
    {"select sin(0), cos(0), asin(1) - 2 * atan(1), acos(1) from dual", "0|1|0|0"},
    {"select asin(1.0001) from dual", "ORA-01428: argument '1.0001' is out of range"},
    {"select acos(-2) from dual", "ORA-01428: argument '-2' is out of range"},
    {"select sinh(300) from dual", "ORA-01426: numeric overflow"},
};

} // namespace

// Runs the long-number cases against one SYSDBA session on a database in a temporary directory.
// The index tests and the late-arrival test build on the nums table that initTestCase creates.
class TstEngineDialectNumbers : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Opened in initTestCase and shared by every test function; longNumberArrivesLater opens a
    // second session on the same file.
    std::unique_ptr<Session> sys_;

    // Compares each case's full output or error text with the expected text; a mismatch stops the
    // test function at the first failing case.
    void check(const Case* begin, const Case* end) {
        for (const Case* c = begin; c != end; ++c)
            QCOMPARE(QString::fromStdString(rowsOrError(*sys_, c->sql)), QString(c->result));
    }

    // Executes the statement again on each call, so a statement prepared earlier sees rows
    // committed since. std::get requires column 0 to hold text and throws otherwise, so this is
    // used only for queries of tag or max(tag). Rows are joined with newlines, with none after the
    // last.
    std::string rowsOf(Statement& st) {
        st.execute();
        std::string out;
        while (st.fetch())
            out += (out.empty() ? "" : "\n") + std::get<std::string>(st.value(0).v);
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Creates the database file that longNumberArrivesLater later opens again from a second
        // session.
        sys_ = openDb(dir_.filePath("numbers.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        for (const char* sql : kFixture)
            exec(*sys_, sql);
        // Commits the fixture before the test functions run.
        sys_->commit();
    }

    void ordering() { check(std::begin(kOrder), std::end(kOrder)); }
    // kCompare checks that comparisons are exact. With b as d, the row for e fails a.n > b.n
    // because 0.3 is below 0.30000000000000000001. least(n, 1e20, 5) on b gives 5, and decode
    // matches d but not e.
    void comparisons() { check(std::begin(kCompare), std::end(kCompare)); }
    // kMath expects up to 40 significant digits. Worked values: sqrt(1e20 + 1) is about 1e10 +
    // 1/(2e10) = 10000000000.00000000005. For 1, 2 and 4 the mean is 7/3 and the squared
    // deviations sum to 14/3, so variance is 14/3 / 2 = 7/3 and var_pop is 14/3 / 3 = 14/9. The
    // median of 1, 2 and 4 is 2; with 4 made null it is 1.5.
    void mathFunctions() { check(std::begin(kMath), std::end(kMath)); }
    // kTrigonometry includes cos(1.5707963). That angle is about 2.68e-8 short of pi/2, so the
    // result keeps its significant digits behind the leading zeros rather than rounding to 0.
    void trigonometry() { check(std::begin(kTrigonometry), std::end(kTrigonometry)); }

    // Repeats ordering and range queries with an index on n, so that a path reading the index must
    // also keep long numbers in exact order.
    void indexedRangeAndOrder() {
        exec(*sys_, "create index nums_n on nums(n)");
        // Only the first two kOrder rows, ascending and descending, are rerun; both need h (NULL)
        // at the right end.
        check(std::begin(kOrder), std::begin(kOrder) + 2);
        // The range must drop e (0.3) while keeping d, which is larger only in its 21st decimal
        // place.
        QCOMPARE(QString::fromStdString(rowsOrError(*sys_, "select tag from nums where n > 0.3 order by n")),
                 QString("d\na\nb\nf"));
        QCOMPARE(QString::fromStdString(rowsOrError(*sys_, "select tag from nums where n < 1 order by n desc")),
                 QString("d\ne\ng\ni\nc"));
        // Dropping the index leaves nums as the other test functions expect it.
        exec(*sys_, "drop index nums_n");
    }

    // A table of short numbers sorts in its plain (indexed) form until a long number arrives:
    // statements prepared before then, in this session or another, sort it exactly afterwards.
    void longNumberArrivesLater() {
        // The table starts with only short numbers, and its index exists from the beginning.
        exec(*sys_, "create table later (tag varchar2(2), n number)");
        exec(*sys_, "create index later_n on later(n)");
        exec(*sys_, "insert into later values ('x', 2)");
        exec(*sys_, "insert into later values ('y', 1)");
        sys_->commit();
        // Both statements are prepared and first run while every value is short; rowsOf executes
        // them again after the later inserts.
        auto sorted = sys_->prepare("select tag from later order by n");
        auto top = sys_->prepare("select max(tag) keep (dense_rank last order by n) from later");
        QCOMPARE(QString::fromStdString(rowsOf(*sorted)), QString("y\nx"));
        QCOMPARE(QString::fromStdString(rowsOf(*top)), QString("x"));

        // A second session on the same file, opened without the final argument that initTestCase
        // passed; its committed rows must reach statements prepared in the first session.
        auto other = openDb(dir_.filePath("numbers.db"), "sys", "Change_me1", ConnectMode::SysDba);
        exec(*other, "insert into later values ('z', 10000000000000000000000.000000000001)");
        exec(*other, "insert into later values ('w', 1.00000000000000000001)");
        other->commit();
        // Re-executing the earlier statement must place w (1.00000000000000000001) between y (1)
        // and x (2), and z (about 1e22) last.
        QCOMPARE(QString::fromStdString(rowsOf(*sorted)), QString("y\nw\nx\nz"));
        QCOMPARE(QString::fromStdString(rowsOf(*top)), QString("z"));
        // A fresh query's range must exclude y (exactly 1) but keep w.
        QCOMPARE(QString::fromStdString(rowsOrError(*sys_, "select tag from later where n > 1 order by n desc")),
                 QString("z\nx\nw"));
    }
};

// Generates main() without a GUI application; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstEngineDialectNumbers)
#include "tst_engine_dialect_numbers.moc"
