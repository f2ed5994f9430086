// Stored procedures, functions and packages: what CREATE finds wrong (ALL_ERRORS, status,
// ORA-24344), what the units do when called from blocks and from SQL, and the error stacks.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// DBMS_OUTPUT lines joined with '|', or the error as "ORA-nnnnn: text".
std::string run(Session& s, const std::string& block) {
    // Accumulates DBMS_OUTPUT lines; stays empty when the block prints nothing, so a silent block
    // and a block whose only line is empty both give an empty string.
    std::string out;
    std::unique_ptr<Statement> st;
    // Prepare and execute share one try, so a parse error and a runtime error both come back as
    // the same kind of formatted string, and callers compare a single string either way.
    try {
        st = s.prepare(block);
        st->execute();
    } catch (const OraError& e) {
        return formatError(e.code(), e.text());
    }
    // Output is taken only after a successful execute; lines a, b, c become "a|b|c".
    for (const auto& line : st->takeOutput())
        out += (out.empty() ? "" : "|") + line;
    return out;
}

} // namespace

// QtTest runs the private slots in declaration order against one pair of sessions, so objects
// created by one test (ok_proc, pk_e, counter, copy_t and the like) stay for the later ones. Every
// expected value that reads acct assumes it still holds only ann=100 and bob=50.
class TstEnginePlsqlUnits : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Both sessions come from one openDevDatabase call; dev_ creates every unit here, which is why
    // qualified names read DEV.x.
    std::unique_ptr<Session> sys_, dev_;

private slots:
    // Runs once before the first test; the database file lives in dir_ and is removed with it.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The privilege list covers every kind of object the tests create: tables, sequences,
        // procedures, packages, triggers and views.
        auto db = openDevDatabase(dir_.filePath("units.db"), "create session, create table, create sequence, "
                                                          "create procedure, create trigger, create view");
        sys_ = std::move(db.sys);
        dev_ = std::move(db.dev);
        // acct's two rows feed many expected outputs: "bob 50", "ann 1", with_tax giving 120 and
        // 60, "ann=100".
        exec(*dev_, "create table acct (id number primary key, owner varchar2(20), bal number)");
        exec(*dev_, "insert into acct values (1, 'ann', 100)");
        exec(*dev_, "insert into acct values (2, 'bob', 50)");
        // Committed so the rows are permanent before any test runs and are not undone by a later
        // rollback in dev_.
        dev_->commit();
    }

    // The common mistakes: where the server puts them and what it says.
    void compileErrors_data() {
        QTest::addColumn<QString>("ddl");
        // Each row reads line|position|text, the shape that query() gives for three columns.
        QTest::addColumn<QString>("errors"); // line/position/text, rows joined by '#'
        auto row = [](const char* name, const char* ddl, const char* errors) {
            QTest::newRow(name) << QString(ddl) << QString(errors);
        };
        row("missing semicolon", "create or replace procedure e1 is\nbegin\n  null\nend;",
            "4|1|PLS-00103: Encountered the symbol \"END\"");
        // Two rows per error: "Statement ignored" at the statement start (column 3) and PLS-00201
        // at y, which is in column 8 of "  x := y + 1;".
        row("unknown identifier",
            "create or replace procedure e2 is\n  x number;\nbegin\n  x := y + 1;\nend;",
            "4|3|PL/SQL: Statement ignored#4|8|PLS-00201: identifier 'Y' must be declared");
        // no_such_table starts in column 31: two spaces, then "select count(*) into n from " takes
        // 28 characters.
        row("unknown table",
            "create or replace procedure e3 is\n  n number;\nbegin\n"
            "  select count(*) into n from no_such_table;\nend;",
            "4|3|PL/SQL: SQL Statement ignored#4|31|PL/SQL: ORA-00942: table or view does not "
            "exist");
        // The unknown column nope starts in column 10, right after "  select ".
        row("unknown column",
            "create or replace procedure e4 is\n  n number;\nbegin\n"
            "  select nope into n from acct where id = 1;\nend;",
            "4|3|PL/SQL: SQL Statement ignored#4|10|PL/SQL: ORA-00904: \"NOPE\": invalid "
            "identifier");
        row("unknown procedure",
            "create or replace procedure e5 is\nbegin\n  no_such_proc(1);\nend;",
            "3|3|PL/SQL: Statement ignored#3|3|PLS-00201: identifier 'NO_SUCH_PROC' must be "
            "declared");
        // ok_proc is created with one parameter in compileErrors, so a call with three arguments
        // is a type or count mismatch, not an unknown name.
        row("wrong argument count",
            "create or replace procedure e6 is\nbegin\n  ok_proc(1, 2, 3);\nend;",
            "3|3|PL/SQL: Statement ignored#3|3|PLS-00306: wrong number or types of arguments "
            "in call to 'OK_PROC'");
        // A bad declaration gives "Item ignored" at v (column 3) and PLS-00201 at the type name
        // (column 5).
        row("unknown type",
            "create or replace function e7 return number is\n  v no_type;\nbegin\n  return 1;\n"
            "end;",
            "2|3|PL/SQL: Item ignored#2|5|PLS-00201: identifier 'NO_TYPE' must be declared");
        // pk_e's specification, made in compileErrors, declares a and b; this body defines only a,
        // so the error names B and sits at 1|1.
        row("body without its specification's procedure",
            "create or replace package body pk_e is\n  procedure a is begin null; end;\nend;",
            "1|1|PLS-00323: subprogram or cursor 'B' is declared in a package specification and "
            "must be defined in the package body");
    }

    void compileErrors() {
        QFETCH(QString, ddl);
        QFETCH(QString, errors);
        // A data-driven function runs once per row, so these dependencies are recreated each time;
        // CREATE OR REPLACE makes the repeats harmless and both must exist before the row's DDL
        // compiles.
        exec(*dev_, "create or replace procedure ok_proc(a number) is begin null; end;");
        exec(*dev_, "create or replace package pk_e is procedure a; procedure b; end;");
        // CREATE that stores a unit with compilation errors fails with ORA-24344 instead of
        // succeeding; the codes in Failure are positive.
        const Failure f = failure(*dev_, ddl.toStdString());
        QCOMPARE(f.code, 24344);
        // the object exists, INVALID, with its errors
        QString word = ddl.section(' ', 4, 4).toUpper();
        if (word == "BODY") word = ddl.section(' ', 5, 5).toUpper();
        // Cuts off any parameter list glued to the name, so "f(x" would become "F"; the dictionary
        // stores names in upper case.
        const std::string name = word.section('(', 0, 0).toStdString();
        std::string got = query(*dev_, "select line, position, text from user_errors where name "
                                       "= '" +
                                           name + "' order by sequence");
        std::string want = errors.toStdString();
        // The data joins error rows with '#', while query() separates rows with newlines.
        std::replace(want.begin(), want.end(), '#', '\n');
        // a syntax error's text goes on with what was expected; the start is what counts
        if (got.find("PLS-00103") != std::string::npos) got = got.substr(0, want.size());
        QCOMPARE(QString::fromStdString(got), QString::fromStdString(want));
        // For pk_e there are PACKAGE and PACKAGE BODY rows; descending order puts the body first,
        // and find()==0 then tests the body's status, whatever the specification's.
        QVERIFY(query(*dev_, "select status from user_objects where object_name = '" + name +
                                 "' order by object_type desc")
                    .find("INVALID") == 0);
    }

    void fixingClearsErrors() {
        // Assigning to an undeclared x gives the two rows counted next: Statement ignored and
        // PLS-00201.
        QCOMPARE(failure(*dev_, "create or replace procedure fx is begin x := 1; end;").code,
                 24344);
        QCOMPARE(query(*dev_, "select count(*) from user_errors where name = 'FX'"),
                 std::string("2"));
        // Recompiling without errors must delete the stored error rows and set the status back to
        // VALID.
        exec(*dev_, "create or replace procedure fx is x number; begin x := 1; end;");
        QCOMPARE(query(*dev_, "select count(*) from user_errors where name = 'FX'"),
                 std::string("0"));
        QCOMPARE(query(*dev_, "select status from user_objects where object_name = 'FX'"),
                 std::string("VALID"));
        // calling an invalid unit
        QCOMPARE(failure(*dev_, "create or replace procedure fx2 is begin zz := 1; end;").code,
                 24344);
        // fx2 stays INVALID and cannot recompile when called, so the block fails with PLS-00905
        // naming the owner; the check is a substring one because the returned text holds more than
        // this message.
        QVERIFY(run(*dev_, "begin fx2; end;").find("PLS-00905: object DEV.FX2 is invalid") !=
                std::string::npos);
    }

    // A dependant goes INVALID when what it calls changes, and compiles again when used.
    void dependantsRevalidate() {
        exec(*dev_, "create or replace function base_f return number is begin return 1; end;");
        exec(*dev_, "create or replace procedure uses_f is begin dbms_output.put_line(base_f); "
                    "end;");
        // Replacing base_f invalidates uses_f, which calls it, even though the signature did not
        // change.
        exec(*dev_, "create or replace function base_f return number is begin return 2; end;");
        QCOMPARE(query(*dev_, "select status from user_objects where object_name = 'USES_F'"),
                 std::string("INVALID"));
        // The call recompiles uses_f on the spot and runs the new base_f, printing 2 instead of 1.
        QCOMPARE(run(*dev_, "begin uses_f; end;"), std::string("2"));
        QCOMPARE(query(*dev_, "select status from user_objects where object_name = 'USES_F'"),
                 std::string("VALID"));
        // An explicit compile of a unit that is already valid keeps it VALID.
        exec(*dev_, "alter procedure uses_f compile");
        QCOMPARE(query(*dev_, "select status from user_objects where object_name = 'USES_F'"),
                 std::string("VALID"));
    }

    void execution_data() {
        // Setup statements run before the block and may be empty; copy_t, ret_t and the others
        // they create stay for the rest of the run.
        QTest::addColumn<QString>("setup"); // statements separated by '#'
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        auto row = [](const char* name, const char* setup, const char* block, const char* out) {
            QTest::newRow(name) << QString(setup) << QString(block) << QString(out);
        };
        // greet('ann') falls back to the default 'hi', named arguments may come in any order, and
        // a positional second argument replaces the default.
        row("positional, named and default arguments",
            "create or replace procedure greet(who varchar2, greeting varchar2 default 'hi') is "
            "begin dbms_output.put_line(greeting || ' ' || who); end;",
            "begin greet('ann'); greet(greeting => 'yo', who => 'bob'); greet('cy', 'hey'); end;",
            "hi ann|yo bob|hey cy");
        // split(8, h, t) with t = 10 sets h = 8 / 2 = 4 and t = 10 + 8 = 18.
        row("OUT and IN OUT",
            "create or replace procedure split(n in number, half out number, total in out "
            "number) is begin half := n / 2; total := total + n; end;",
            "declare h number; t number := 10; begin split(8, h, t); "
            "dbms_output.put_line(h || ' ' || t); end;",
            "4 18");
        row("function in PL/SQL and recursion",
            "create or replace function fact(n number) return number is begin if n <= 1 then "
            "return 1; end if; return n * fact(n - 1); end;",
            "begin dbms_output.put_line(fact(10)); end;", "3628800");
        // sq is declared before show, so show can call it; show(7) prints 7 * 7 = 49.
        row("local subprograms", "",
            "declare function sq(x number) return number is begin return x * x; end; "
            "procedure show(x number) is begin dbms_output.put_line(sq(x)); end; "
            "begin show(7); end;",
            "49");
        row("%TYPE, %ROWTYPE and records", "",
            "declare r acct%rowtype; o acct.owner%type; begin select * into r from acct where "
            "id = 2; o := r.owner; dbms_output.put_line(o || ' ' || r.bal); end;",
            "bob 50");
        // c(60) matches only ann (100), so %rowcount is 1 after the first fetch; the FOR loop then
        // reopens it with 0 and gets ann and bob.
        row("explicit cursor with a parameter", "",
            "declare cursor c(minbal number) is select owner from acct where bal >= minbal "
            "order by id; v varchar2(20); begin open c(60); loop fetch c into v; exit when "
            "c%notfound; dbms_output.put_line(v || ' ' || c%rowcount); end loop; close c; "
            "for r in c(0) loop dbms_output.put_line(r.owner); end loop; end;",
            "ann 1|ann|bob");
        // Keys 3, 1 and 7, then 3 is deleted; first/next walk 1 then 7 in key order, put builds
        // "ag" on one line, put_line ends it with count 2 and last 7, and exists(3) is false.
        row("index-by table methods", "",
            "declare type t is table of varchar2(10) index by pls_integer; v t; i pls_integer; "
            "begin v(3) := 'c'; v(1) := 'a'; v(7) := 'g'; v.delete(3); i := v.first; "
            "while i is not null loop dbms_output.put(v(i)); i := v.next(i); end loop; "
            "dbms_output.put_line(' ' || v.count || ' ' || v.last); "
            "if v.exists(3) then dbms_output.put_line('3?'); end if; end;",
            "ag 2 7");
        // v grows to 2 elements, BULK COLLECT fetches ids 1 and 2, and FORALL inserts two rows
        // into copy_t, so SQL%ROWCOUNT is 2.
        row("nested table, EXTEND, BULK COLLECT and FORALL", "create table copy_t (n number)",
            "declare type nt is table of number; v nt := nt(); ids nt; begin v.extend(2); "
            "v(1) := 5; v(2) := 6; select id bulk collect into ids from acct order by id; "
            "forall i in 1 .. ids.count insert into copy_t values (ids(i) * 10); "
            "dbms_output.put_line(v.count || ' ' || ids.count || ' ' || sql%rowcount); end;",
            "2 2 2");
        row("EXECUTE IMMEDIATE with USING and INTO", "",
            "declare n number; begin execute immediate 'select bal from acct where id = :1' "
            "into n using 1; dbms_output.put_line(n); end;",
            "100");
        row("user exception, PRAGMA EXCEPTION_INIT, SQLCODE", "",
            "declare bad exception; neg exception; pragma exception_init(neg, -20001); "
            "begin begin raise bad; exception when bad then dbms_output.put_line('bad'); end; "
            "raise_application_error(-20001, 'x'); exception when neg then "
            "dbms_output.put_line(sqlcode); end;",
            "bad|-20001");
        // The trigger fills id from ret_seq, which starts at 10, so RETURNING sees 10 and 'A'. The
        // delete returns an expression over the deleted row ('b-'), and the last update matches no
        // row: 'none' shows nm comes back null rather than keeping 'b-'.
        row("RETURNING INTO sees what a BEFORE trigger set",
            "create table ret_t (id number, name varchar2(20))#create sequence ret_seq start with 10"
            "#create or replace trigger ret_bi before insert on ret_t for each row begin "
            "if :new.id is null then select ret_seq.nextval into :new.id from dual; end if; end;",
            "declare v number; nm varchar2(20); begin "
            "insert into ret_t (name) values ('a') returning id, upper(name) into v, nm; "
            "dbms_output.put_line(v || ' ' || nm); "
            "update ret_t set name = 'b' where id = v returning name into nm; "
            "dbms_output.put_line(nm || ' ' || sql%rowcount); "
            "delete from ret_t where id = v returning name || '-' into nm; "
            "dbms_output.put_line(nm || ' ' || sql%rowcount); "
            "update ret_t set name = 'c' where id = -1 returning name into nm; "
            "dbms_output.put_line(nvl(nm, 'none')); end;",
            "10 A|b 1|b- 1|none");
        // Ids 1 and 2 become 10 and 20; FORALL deletes both, so SQL%ROWCOUNT totals 2 over its
        // iterations. With ids 3 and 4 left, the unfiltered update matches two rows and RETURNING
        // INTO a scalar raises TOO_MANY_ROWS, so SQLCODE is -1422.
        row("RETURNING BULK COLLECT INTO, FORALL, and many rows into scalars",
            "create table ret_b (id number, name varchar2(20))",
            "declare type t is table of number index by pls_integer; ids t; keys t; v number; "
            "begin for i in 1 .. 3 loop insert into ret_b values (i, 'n' || i); end loop; "
            "update ret_b set id = id * 10 where id < 3 returning id bulk collect into ids; "
            "dbms_output.put_line(ids.count || ':' || ids(1) || ',' || ids(2)); "
            "keys(1) := 10; keys(2) := 20; "
            "forall i in 1 .. keys.count delete from ret_b where id = keys(i) "
            "returning name bulk collect into ids; "
            "dbms_output.put_line(sql%rowcount || ' ' || ids.count); "
            "insert into ret_b values (4, 'x'); "
            "update ret_b set name = 'y' returning id into v; exception when too_many_rows "
            "then dbms_output.put_line(sqlcode); end;",
            "2:10,20|2 2|-1422");
        // Binds go in order: :1 = 'q', :2 = 1, and :3 is the RETURNING target, so the name becomes
        // 'q' || 'p'.
        row("EXECUTE IMMEDIATE ... RETURNING INTO",
            "create table ret_d (id number, name varchar2(20))#insert into ret_d values (1, 'p')",
            "declare nm varchar2(20); begin execute immediate 'update ret_d set name = :1 || name "
            "where id = :2 returning name into :3' using 'q', 1 returning into nm; "
            "dbms_output.put_line(nm); end;",
            "qp");
        // fill(3) gives 10, 20, 30 (count 3, total 60); bump turns 1 and 'x' into 2 and 'x+';
        // twice doubles (1, 2) to (2, 4) and appends 0; show prints acct row 1.
        row("records and collections as parameters",
            "create or replace package pp is type num_tab is table of number index by "
            "pls_integer; type nt is table of number; type pair is record (a number, b "
            "varchar2(10)); procedure fill(n number, t out num_tab); function total(t num_tab) "
            "return number; procedure bump(r in out pair); procedure twice(t in out nt); "
            "procedure show(r acct%rowtype); end;"
            "#create or replace package body pp is "
            "procedure fill(n number, t out num_tab) is begin for i in 1 .. n loop t(i) := i * "
            "10; end loop; end; "
            "function total(t num_tab) return number is s number := 0; i pls_integer; begin "
            "i := t.first; while i is not null loop s := s + t(i); i := t.next(i); end loop; "
            "return s; end; "
            "procedure bump(r in out pair) is begin r.a := r.a + 1; r.b := r.b || '+'; end; "
            "procedure twice(t in out nt) is begin for i in 1 .. t.count loop t(i) := t(i) * 2; "
            "end loop; t.extend; t(t.count) := 0; end; "
            "procedure show(r acct%rowtype) is begin dbms_output.put_line(r.owner || '=' || "
            "r.bal); end; end;",
            "declare t pp.num_tab; r pp.pair; a acct%rowtype; n pp.nt := pp.nt(1, 2); begin "
            "pp.fill(3, t); dbms_output.put_line(t.count || ' ' || pp.total(t)); "
            "r.a := 1; r.b := 'x'; pp.bump(r); dbms_output.put_line(r.a || r.b); "
            "pp.twice(n); dbms_output.put_line(n.count || ':' || n(1) || n(2) || n(3)); "
            "select * into a from acct where id = 1; pp.show(a); end;",
            "3 60|2x+|3:240|ann=100");
        row("DBMS_LOCK.SLEEP and DBMS_UTILITY", "",
            "declare t0 number; begin t0 := dbms_utility.get_time; dbms_lock.sleep(0.05); "
            "if dbms_utility.get_time - t0 >= 4 then dbms_output.put_line('slept'); end if; "
            "begin raise no_data_found; exception when others then "
            "dbms_output.put_line(rtrim(dbms_utility.format_error_stack, chr(10))); "
            "dbms_output.put_line(rtrim(dbms_utility.format_error_backtrace, chr(10))); end; "
            "dbms_output.put_line(substr(dbms_utility.format_call_stack, 1, 29)); end;",
            "slept|ORA-01403: no data found|ORA-06512: at line 1|----- PL/SQL Call Stack -----");
    }

    void execution() {
        QFETCH(QString, setup);
        QFETCH(QString, block);
        QFETCH(QString, output);
        // SkipEmptyParts makes an empty setup run nothing instead of an empty statement.
        for (const auto& st : setup.split('#', Qt::SkipEmptyParts))
            exec(*dev_, st.toStdString());
        QCOMPARE(QString::fromStdString(run(*dev_, block.toStdString())), output);
    }

    // A package keeps its variables for the session, runs its initialisation once, and each
    // session has its own.
    void packageState() {
        // n is declared in the specification, so callers can read and assign it directly; calls is
        // private to the body and only set by the body's initialisation block.
        exec(*dev_, "create or replace package counter is n number := 0; "
                    "procedure bump(by number default 1); function value return number; end;");
        exec(*dev_, "create or replace package body counter is calls number; "
                    "procedure bump(by number default 1) is begin n := n + by; calls := calls "
                    "+ 1; end; function value return number is begin return n * 100 + calls; "
                    "end; begin calls := 0; end counter;");
        // bump makes n 1 and calls 1, and bump(5) makes n 6 and calls 2, so value returns 6 * 100
        // + 2 = 602.
        QCOMPARE(run(*dev_, "begin counter.bump; counter.bump(5); "
                            "dbms_output.put_line(counter.value); end;"),
                 std::string("602"));
        // Writes the specification variable from outside the package: 6 + 1 = 7.
        QCOMPARE(run(*dev_, "begin counter.n := counter.n + 1; "
                            "dbms_output.put_line(counter.n); end;"),
                 std::string("7"));
        // A second dev session on the same file gets fresh package state: n = 0 and calls = 0, so
        // value is 0.
        auto second = openDb(dir_.filePath("units.db"), "dev", "Dev_pw1");
        QCOMPARE(run(*second, "begin dbms_output.put_line(counter.value); end;"), std::string("0"));
    }

    void functionsFromSql() {
        exec(*dev_, "create or replace function with_tax(x number) return number is "
                    "begin return round(x * 1.2, 2); end;");
        exec(*dev_, "create or replace package fmt is function tag(s varchar2) return "
                    "varchar2; end;");
        exec(*dev_, "create or replace package body fmt is function tag(s varchar2) return "
                    "varchar2 is begin return '<' || s || '>'; end; end;");
        // with_tax gives 100 * 1.2 = 120 and 50 * 1.2 = 60; a package function is called the same
        // way as a standalone one.
        QCOMPARE(query(*dev_, "select owner, with_tax(bal), fmt.tag(owner) from acct order by id"),
                 std::string("ann|120|<ann>\nbob|60|<bob>"));
        // Only ann's 120 exceeds 100, so a function also works in WHERE.
        QCOMPARE(query(*dev_, "select count(*) from acct where with_tax(bal) > 100"),
                 std::string("1"));
        // without arguments, named without parentheses
        exec(*dev_, "create or replace function answer return number is begin return 42; end;");
        exec(*dev_, "create or replace package consts is function zero return number; end;");
        exec(*dev_, "create or replace package body consts is function zero return number is "
                    "begin return 0; end; end;");
        // A function without arguments is called without parentheses, alone, inside an expression
        // and qualified by its schema.
        QCOMPARE(query(*dev_, "select answer, answer + consts.zero, dev.answer from dual"),
                 std::string("42|42|42"));
        // An unknown bare name in SQL fails like an unknown column, with ORA-00904.
        QCOMPARE(failure(*dev_, "select no_such_thing from dual").code, 904);
        // another user needs EXECUTE
        auto other = openDb(dir_.filePath("units.db"), "other", "Other_pw1");
        // Without EXECUTE the other user gets the same 904 as for a name that does not exist, not
        // a privilege error.
        QCOMPARE(failure(*other, "select dev.with_tax(1) from dual").code, 904);
        exec(*dev_, "grant execute on with_tax to other");
        // After the grant, 10 * 1.2 = 12.
        QCOMPARE(query(*other, "select dev.with_tax(10) from dual"), std::string("12"));
    }

    // An unhandled error names each unit and line it passed through.
    void errorStack() {
        exec(*dev_, "create or replace procedure inner_p is\nbegin\n"
                    "  raise_application_error(-20005, 'deep');\nend;");
        exec(*dev_, "create or replace procedure outer_p is\nbegin\n  null;\n  inner_p;\nend;");
        const Failure f = failure(*dev_, "begin\n  outer_p;\nend;");
        // The code is positive even though the application error was raised as -20005.
        QCOMPARE(f.code, 20005);
        QCOMPARE(QString::fromStdString(f.text),
                 QString("ORA-20005: deep\nORA-06512: at \"DEV.INNER_P\", line 3\n"
                         "ORA-06512: at \"DEV.OUTER_P\", line 4\nORA-06512: at line 2"));
        // a handler in between stops it
        QCOMPARE(run(*dev_, "begin outer_p; exception when others then "
                            "dbms_output.put_line(sqlerrm); end;"),
                 std::string("ORA-20005: deep"));
        // from SQL
        exec(*dev_, "create or replace function bad_f return number is begin "
                    "return 1 / 0; end;");
        // Division by zero inside a function called from a query surfaces as ORA-01476.
        QCOMPARE(failure(*dev_, "select bad_f() from dual").code, 1476);
    }
};

// Application-less main: the tests create no Qt application object.
QTEST_APPLESS_MAIN(TstEnginePlsqlUnits)
#include "tst_engine_plsql_units.moc"
