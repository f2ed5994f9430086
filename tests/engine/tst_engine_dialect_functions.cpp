// Single-row functions and number format models as a 10g server answers them.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

using Case = DialectCase;

// TO_CHAR(value, model) in brackets, so that blanks show
struct Format {
    // SQL expression text spliced into the statement as it stands, so a row may use a literal such
    // as 1E+123 or any expression that is valid inside TO_CHAR.
    const char* value;
    // Placed between single quotes in the statement, so a model containing a quote would end the
    // literal early.
    const char* model;
    const char* result; // without the brackets; "ORA-nnnnn" for an error
};

} // namespace

// Runs each family of single-row functions as table-driven cases against one SYSDBA session. The
// session is opened on a database in a temporary directory, and every test function shares the
// fixture that initTestCase builds.
class TstEngineDialectFunctions : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Null until initTestCase opens it. The test functions dereference it, so they depend on
    // initTestCase having run first, which QtTest does before any other slot.
    std::unique_ptr<Session> sys_;

    // Hands the cases to the shared checkCases helper with this session; that helper decides how
    // each expected text is matched.
    void check(const Case* begin, const Case* end) { checkCases(*sys_, begin, end); }

    // Builds one statement for each row and checks either the failure's error code or the
    // bracketed text of the single cell.
    void checkFormats(const Format* begin, const Format* end) {
        for (const Format* f = begin; f != end; ++f) {
            // Example: value "0" with model "99.99" gives select '[' || to_char(0, '99.99') || ']'
            // from dual, expected as "[   .00]". Five model places plus one for the sign make six
            // characters.
            const std::string sql = std::string("select '[' || to_char(") + f->value + ", '" +
                                    f->model + "') || ']' from dual";
            const std::string expected = f->result;
            // rfind with a start position of 0 can only match at the beginning, so this is a
            // prefix test for "ORA-".
            if (expected.rfind("ORA-", 0) == 0) {
                // substr(4, 5) takes the five digits after "ORA-", and stoi drops the leading
                // zero, so "ORA-01481" becomes 1481. Only the numeric code is compared; the
                // message text is not checked.
                QCOMPARE(failure(*sys_, sql).code, std::stoi(expected.substr(4, 5)));
                // An error row has no text to compare, so the rest of the loop body is skipped.
                continue;
            }
            // Brackets are added on both sides, so leading and trailing blanks and an all-blank
            // result compare exactly. An unexpected error comes back from rowsOrError as its text
            // and fails here.
            QCOMPARE(QString::fromStdString(rowsOrError(*sys_, sql)),
                     QString::fromStdString("[" + expected + "]"));
        }
    }

private slots:
    // Builds the emp fixture once, before any test function. The three rows differ in comm (null,
    // 300 and 0), so LNNVL and the NULL functions meet each kind of value.
    void initTestCase() {
        // Without a usable temporary directory there is no place for the database file, and every
        // later case would fail.
        QVERIFY(dir_.isValid());
        // The database file lives inside dir_, so it is removed along with the temporary directory
        // when the test object is destroyed.
        sys_ = openDb(dir_.filePath("functions.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        for (const char* sql : {
                 "create table emp (empno number(4) primary key, ename varchar2(10), "
                 "code char(3), comm number(7,2), hired date)",
                 "insert into emp values (1, 'KING', 'K', null, date '1981-11-17')",
                 "insert into emp values (2, 'ALLEN', 'A', 300, date '1981-02-20')",
                 "insert into emp values (3, 'TURNER', 'T', 0, date '1981-09-08')",
             })
            exec(*sys_, sql);
        // Commits the fixture before the test functions run.
        sys_->commit();
    }

    // The examples of the SQL Reference's number format models, and each element's own rules:
    // the width is the model's plus one place for the sign, '#' fills it when the value does
    // not fit.
    void numberFormats() {
        // checkFormats checks the rows in order. Each ORA-01481 row at the end puts an element
        // where a model may not have it, such as a leading group separator, a second decimal
        // point, digits after MI or RN, or mixing '9' with 'X'.
        const Format cases[] = {
            {"-1234567890", "9999999999S", "1234567890-"},
            {"1234567890", "9999999999S", "1234567890+"},
            {"0", "99.99", "   .00"},
            {"0.1", "99.99", "   .10"},
            {"-0.2", "99.99", "  -.20"},
            {"0", "90.99", "  0.00"},
            {"-0.2", "90.99", " -0.20"},
            {"0", "9999", "    0"},
            {"1", "9999", "    1"},
            {"0", "B9999", "     "},
            {"0", "B90.99", "      "},
            {"123.456", "999.999", " 123.456"},
            {"-123.456", "999.999", "-123.456"},
            {"123.456", "FM999.009", "123.456"},
            {"123.45", "FM999.009", "123.45"},
            {"123.0", "FM999.009", "123.00"},
            {"1", "FM999.99", "1."},
            {"0", "FM99.99", "0."},
            {"123.456", "9.9EEEE", "  1.2E+02"},
            {"1E+123", "9.9EEEE", " 1.0E+123"},
            {"123.456", "FM9.9EEEE", "1.2E+02"},
            {"-0.000123", "FM9.99EEEE", "-1.23E-04"},
            {"123.45", "L999.99", "          $123.45"},
            {"123.45", "FML999.99", "$123.45"},
            {"-10000", "L99G999D99MI", "         $10,000.00-"},
            {"12", "FMC99", "USD12"},
            {"12", "FM99U", "12$"},
            {"1234", "$9,999", " $1,234"},
            {"-1234", "$9,999", "-$1,234"},
            {"1234.5", "9G999D99", " 1,234.50"},
            {"1234567", "9,999,999", " 1,234,567"},
            {"7", "000", " 007"},
            {"7", "0999", " 0007"},
            {"-12", "99PR", "<12>"},
            {"12", "99PR", " 12 "},
            {"12", "FM99PR", "12"},
            {"-12", "99MI", "12-"},
            {"12", "99MI", "12 "},
            {"12", "S99", "+12"},
            {"-5", "S99", " -5"},
            {"12.3456", "99V99", " 1235"},
            {"123", "99V99", "#####"},
            {"255", "XX", "FF"},
            {"255", "xx", "ff"},
            {"10", "XXXX", "   A"},
            {"10", "0XXX", "000A"},
            {"10", "FMXXXX", "A"},
            {"10.5", "XX", " B"},
            {"256", "XX", "###"},
            {"-1", "XX", "###"},
            {"1999", "RN", "        MCMXCIX"},
            {"1999", "FMrn", "mcmxcix"},
            {"4000", "RN", "###############"},
            {"1234.5", "TM", "1234.5"},
            {"0.5", "TM9", ".5"},
            {"1234.5", "TME", "1.2345E+03"},
            {"12345", "999", "####"},
            {"9.999", "9.99", "#####"},
            {"1.999", "9.99", " 2.00"},
            // invalid models
            {"1", ",999", "ORA-01481"},
            {"1", "99.9.9", "ORA-01481"},
            {"1", "9G999.99", "ORA-01481"},
            {"1", "99MI9", "ORA-01481"},
            {"1", "9S9", "ORA-01481"},
            {"1", "X9", "ORA-01481"},
            {"1", "RN9", "ORA-01481"},
            {"1", "TM99", "ORA-01481"},
            {"1", "9.9EEEE9", "ORA-01481"},
            {"1", "abc", "ORA-01481"},
        };
        // std::begin and std::end give the array's bounds, so adding a row needs no count kept in
        // step.
        checkFormats(std::begin(cases), std::end(cases));
    }

    // TO_NUMBER reads text against the same models; the NLS argument of both functions sets the
    // decimal and group characters and the currency.
    void numberParsing() {
        // The first rows read text back through the models that numberFormats writes with. For
        // example, '$1,234.50' against '$9,999.99' gives 1234.5, and the MI and PR forms give -12.
        // In the NLS argument, the first character of NLS_NUMERIC_CHARACTERS is the decimal and
        // the second the group, so '1.234,5' reads as 1234.5. Text needing more digits than the
        // model has, or digits outside 0-F for 'XX', fails with ORA-01722.
        const Case cases[] = {
            {"select to_number('$1,234.50', '$9,999.99'), to_number('12-', '99MI'), "
             "to_number('<12>', '99PR'), to_number('+12', 'S99') from dual",
             "1234.5|-12|-12|12"},
            {"select to_number('FF', 'XX'), to_number('ff', 'xx'), to_number('1.2E+02', "
             "'9.9EEEE'), to_number(' 42 ', '999') from dual",
             "255|255|120|42"},
            {"select to_number('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '',.''') from dual",
             "1234.5"},
            {"select to_char(-10000, 'L99G999D99MI', 'NLS_NUMERIC_CHARACTERS = '',.'' "
             "NLS_CURRENCY = ''AusDollars''') from dual",
             "AusDollars10.000,00-"},
            {"select to_char(1, 'FMC9', 'NLS_ISO_CURRENCY = ''UNITED KINGDOM''') from dual",
             "GBP1"},
            {"select to_number('123', '99') from dual", "ORA-01722"},
            {"select to_number('1.234', '9.99') from dual", "ORA-01722"},
            {"select to_number('GG', 'XX') from dual", "ORA-01722"},
            {"select to_number('12', 'RN') from dual", "ORA-01481"},
            {"select to_char(1, '9', 'NLS_BOGUS = x') from dual", "ORA-12702"},
        };
        // Each Case is matched by checkCases, including the error rows at the end.
        check(std::begin(cases), std::end(cases));
    }

    // Character functions on Unicode text and the national character set.
    void characterFunctions() {
        // Byte and character counts are pulled apart on purpose. In 'héllo' the é takes two bytes,
        // so instrb finds the first 'l' at byte 4 while lengthc counts 5 characters. A surrogate
        // pair given to unistr counts as one character, and nls_charset_decl_len(200, ...) for the
        // two-byte AL16UTF16 gives 100.
        const Case cases[] = {
            {"select unistr('abc\\00e5\\00f1\\00f6'), unistr('a\\\\b'), "
             "length(unistr('\\D834\\DD1E')) from dual",
             "abcåñö|a\\b|1"},
            {"select unistr('\\12') from dual", "ORA-30186"},
            {"select asciistr('ABÄCDE'), asciistr('a\\b') from dual", "AB\\00C4CDE|a\\005Cb"},
            {"select compose('o' || unistr('\\0308')), asciistr(decompose('Châteaux')), "
             "length(decompose('ﬁ', 'COMPATIBILITY')) from dual",
             "ö|Cha\\0302teaux|2"},
            {"select nchr(187), chr(196 using nchar_cs), translate('abc' using char_cs), "
             "translate('abc' using nchar_cs) from dual",
             "»|Ä|abc|abc"},
            {"select translate('abc' using utf8) from dual", "ORA-00907@utf8) from dual"},
            {"select to_multi_byte('A1 '), to_single_byte(to_multi_byte('Ab9')) from dual",
             "Ａ１　|Ab9"},
            {"select nls_initcap('ijsland'), nls_initcap('ijsland', 'NLS_SORT = XDutch') from dual",
             "Ijsland|IJsland"},
            {"select substrb('héllo', 1, 2) || '|', instrb('héllo', 'l'), lengthc('héllo'), "
             "substrc('héllo', 2, 2) from dual",
             "h ||4|5|él"},
            {"select convert('Ä Ê Í Ø', 'US7ASCII', 'WE8ISO8859P1'), convert('ab', 'AL32UTF8') "
             "from dual",
             "A E I ?|ab"},
            {"select convert('ab', 'NOSUCHSET') from dual", "ORA-01482"},
            {"select rawtohex(nlssort('ab')) from dual", "616200"},
            {"select nls_charset_name(873), nls_charset_id('CHAR_CS'), nls_charset_id('NCHAR_CS'), "
             "nls_charset_decl_len(200, nls_charset_id('AL16UTF16')) from dual",
             "AL32UTF8|873|2000|100"},
        };
        // Matching, including the ORA-00907@... rows, is left to checkCases.
        check(std::begin(cases), std::end(cases));
    }

    // A value's bytes as the server keeps them: NUMBER in base 100 behind an exponent byte,
    // DATE columns in 7 bytes, dates computed in a statement in 8, literals as CHAR.
    void encodings() {
        // dump's second argument picks the base of the listed bytes and, above 1000, adds the
        // character set name. The third and fourth arguments pick a start and a length, here three
        // bytes from the second. The ora_hash rows test only properties: the same input gives the
        // same hash, results stay in 0..9 for a maximum bucket of 9, null gives null, and a
        // maximum of 0 always gives 0. They also check that three empno values land in three
        // different buckets out of 1001.
        const Case cases[] = {
            {"select dump('abc'), dump(123), dump(-1), dump(0.5), dump(0) from dual",
             "Typ=96 Len=3: 97,98,99|Typ=2 Len=3: 194,2,24|Typ=2 Len=3: 62,100,102|"
             "Typ=2 Len=2: 192,51|Typ=2 Len=1: 128"},
            {"select dump(-123.45), dump(1e125), dump(null) from dual",
             "Typ=2 Len=5: 61,100,78,56,102|Typ=2 Len=2: 255,11|NULL"},
            {"select dump('abc', 16), dump('abc', 1016), dump('abc', 17), dump('abcdef', 10, 2, 3), "
             "dump('abc', 8, -1) from dual",
             "Typ=96 Len=3: 61,62,63|Typ=96 Len=3 CharacterSet=AL32UTF8: 61,62,63|"
             "Typ=96 Len=3: a,b,c|Typ=96 Len=6: 98,99,100|Typ=96 Len=3: 143"},
            {"select dump(ename), dump(code), dump(hired), dump(date '2000-01-01') from emp "
             "where empno = 1",
             "Typ=1 Len=4: 75,73,78,71|Typ=96 Len=3: 75,32,32|Typ=12 Len=7: 119,181,11,17,1,1,1|"
             "Typ=13 Len=8: 208,7,1,1,0,0,0,0"},
            {"select vsize(123), vsize(ename), vsize(hired), vsize(sysdate), vsize(null) from emp "
             "where empno = 1",
             "3|4|7|7|<null>"},
            {"select case when ora_hash('abc') = ora_hash('abc') and ora_hash('abc', 9) between 0 "
             "and 9 and ora_hash(null) is null and ora_hash(5, 0) = 0 then 'ok' end from dual",
             "ok"},
            {"select count(distinct ora_hash(empno, 1000)) from emp", "3"},
            {"select ora_hash('a', -1) from dual", "ORA-01428"},
        };
        // A negative bucket maximum for ora_hash is expected to fail with ORA-01428.
        check(std::begin(cases), std::end(cases));
    }

    // NULL functions, conversions of LOBs and ROWIDs, numeric and environment functions.
    void miscellaneous() {
        // LNNVL is true when its condition is false or unknown, so KING (null comm) and TURNER
        // (comm 0) pass and ALLEN (300) does not. bin_to_num(1, 0, 1, 0) reads the bits as 8 + 2 =
        // 10. The first new_time row fails as a whole on the unknown zone even though its first
        // column is valid; the next row checks that column alone, where 12:00 EST becomes 09:00
        // PST. An unknown USERENV parameter is an error, while an unknown namespace such as MY_CTX
        // gives null.
        const Case cases[] = {
            {"select nullif(1, 1), nullif(1, 2), nvl2(null, 1, 2), coalesce(null, null, 3) "
             "from dual",
             "<null>|1|2|3"},
            {"select nullif(null, 1) from dual", "ORA-00932@null, 1) from dual"},
            {"select nullif(1, '1') from dual", "ORA-00932@'1') from dual"},
            {"select ename from emp where lnnvl(comm > 0) order by 1", "KING\nTURNER"},
            {"select length(empty_clob()), case when empty_blob() is null then 'null' else "
             "'not null' end, to_clob('x'), to_nclob('y'), to_nchar(12.5), "
             "to_nchar(date '2001-02-03', 'YYYY'), rawtohex(to_blob(hextoraw('0A'))), "
             "rawtonhex(hextoraw('7D')) from dual",
             "0|not null|x|y|12.5|2001|0A|7D"},
            {"select count(*) from emp where rowidtochar(rowid) = chartorowid(rowid)", "3"},
            {"select chartorowid('bad') from dual", "ORA-01410"},
            {"select bin_to_num(1, 0, 1, 0), bin_to_num(0), nanvl(5, 0), to_binary_double('1.5'), "
             "to_char(to_binary_float(0.1)) from dual",
             "10|0|5|1.5|.1"},
            {"select bin_to_num(1, 2) from dual", "ORA-01760"},
            {"select cos(0), sin(0), tan(0), cosh(0), sinh(0), tanh(0), round(acos(-1), 12), "
             "round(asin(1), 12), round(atan(1), 12), round(atan2(1, 1), 12) from dual",
             "1|0|0|1|0|0|3.14159265359|1.570796326795|0.785398163397|0.785398163397"},
            {"select round(sin(1), 10), round(cosh(1), 10), round(tanh(0.5), 10) from dual",
             "0.8414709848|1.5430806348|0.4621171573"},
            {"select acos(2) from dual", "ORA-01428"},
            {"select to_char(new_time(to_date('2000-01-01 12:00', 'YYYY-MM-DD HH24:MI'), 'EST', "
             "'PST'), 'HH24:MI'), new_time(sysdate, 'XYZ', 'GMT') from dual",
             "ORA-01857"},
            {"select to_char(new_time(to_date('2000-01-01 12:00', 'YYYY-MM-DD HH24:MI'), 'EST', "
             "'PST'), 'HH24:MI') from dual",
             "09:00"},
            {"select sys_context('USERENV', 'CURRENT_SCHEMA'), sys_context('userenv', "
             "'nls_territory'), sys_context('USERENV', 'ISDBA'), userenv('LANG'), "
             "sys_context('USERENV', 'SESSION_USER', 10), sys_context('MY_CTX', 'X') from dual",
             "SYS|AMERICA|TRUE|US|SYS|<null>"},
            {"select sys_context('USERENV', 'BOGUS') from dual", "ORA-02003@'BOGUS') from dual"},
            {"select userenv('CURRENT_SCHEMA') from dual", "ORA-02003@'CURRENT_SCHEMA') from dual"},
            // functions of features outside the engine
            {"select cardinality(empno) from emp", "ORA-03001@cardinality(empno) from emp"},
            {"select bfilename('DIR', 'f.txt') from dual", "ORA-03001"},
        };
        // The last two rows expect ORA-03001 for features the engine does not implement.
        check(std::begin(cases), std::end(cases));
    }

    // 10g's single-row functions by family, one call each (those other tests cover in depth
    // included), so that a function missing from the engine shows here.
    void singleRowFunctionList() {
        // Worked values: remainder(7, 4) rounds 7/4 to 2 and gives 7 - 8 = -1. width_bucket(5, 0,
        // 10, 5) uses buckets of width 2, so 5 falls in the third. add_months from 2001-01-31
        // clamps to 2001-02-28. months_between two first-of-month dates is a whole 2. round(date
        // '2001-07-02', 'YYYY') is past mid-year and goes up to 2002-01-01. sys_guid is 16 bytes,
        // so its hex text has 32 characters.
        const Case cases[] = {
            // numeric
            {"select abs(-2), ceil(1.2), floor(-1.2), exp(0), ln(1), log(10, 100), mod(7, 3), "
             "power(2, 10), remainder(7, 4), round(1.25, 1), sign(-3), sqrt(16), trunc(1.29, 1), "
             "bitand(6, 3), width_bucket(5, 0, 10, 5) from dual",
             "2|2|-2|1|0|2|1|1024|-1|1.3|-1|4|1.2|2|3"},
            // character returning character
            {"select chr(65), concat('a', 'b'), initcap('ab cd'), lower('AB'), lpad('a', 3, '*'), "
             "ltrim('xxa', 'x'), nls_lower('AB'), nls_upper('ab'), replace('abc', 'b'), "
             "rpad('a', 3, '*'), rtrim('axx', 'x'), soundex('Robert'), substr('abcd', 2, 2), "
             "translate('abc', 'ab', 'xy'), trim(' a '), upper('ab') from dual",
             "A|ab|Ab Cd|ab|**a|a|ab|AB|ac|a**|a|R163|bc|xyc|a|AB"},
            {"select regexp_replace('a1b2', '[0-9]'), regexp_substr('a12b', '[0-9]+') from dual",
             "ab|12"},
            // character returning number
            {"select ascii('A'), instr('abcabc', 'c', 1, 2), length('abc'), lengthb('é'), "
             "regexp_instr('ab1', '[0-9]'), instr2('abc', 'b'), instr4('abc', 'c'), "
             "length2('ab'), length4('ab'), substr2('abc', 2), substr4('abc', 3) from dual",
             "65|6|3|2|3|2|3|2|2|bc|c"},
            // datetime
            {"select add_months(date '2001-01-31', 1), last_day(date '2001-02-10'), "
             "months_between(date '2001-03-01', date '2001-01-01'), "
             "next_day(date '2001-01-01', 'FRIDAY'), round(date '2001-07-02', 'YYYY'), "
             "trunc(date '2001-07-02', 'MM'), extract(year from date '2001-07-02'), "
             "case when current_date - sysdate < 1 then 'ok' end from dual",
             "2001-02-28 00:00:00|2001-02-28 00:00:00|2|2001-01-05 00:00:00|"
             "2002-01-01 00:00:00|2001-07-01 00:00:00|2001|ok"},
            // conversion
            {"select cast('12' as number) + 1, rawtohex(hextoraw('0a')), "
             "to_char(date '2001-07-02', 'DD.MM.YYYY'), to_date('02.07.2001', 'DD.MM.YYYY'), "
             "to_number('1e3'), to_char(to_timestamp('2001-07-02 10:00', 'YYYY-MM-DD HH24:MI'), "
             "'HH24') from dual",
             "13|0A|02.07.2001|2001-07-02 00:00:00|1000|10"},
            // encoding, NULL-related, environment
            {"select decode(1, 1, 'one', 'other'), nvl(null, 'x'), greatest(1, 3, 2), "
             "least('b', 'a'), length(rawtohex(sys_guid())), user, uid from dual",
             "one|x|3|a|32|SYS|0"},
        };
        // Every row here expects values; none expects an error.
        check(std::begin(cases), std::end(cases));
    }
};

// Generates main() for this test class without a GUI application. The .moc include that follows is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstEngineDialectFunctions)
#include "tst_engine_dialect_functions.moc"
