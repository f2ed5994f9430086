// Anonymous blocks: what they print, what they leave in the tables, and the errors they raise.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

struct Outcome {
    std::string output; // DBMS_OUTPUT lines joined with '|'
    int code = 0;
    int offset = -1;
    std::string text;
};

Outcome runBlock(Session& s, const std::string& text, const std::vector<Value>& binds = {}) {
    Outcome o;
    std::unique_ptr<Statement> st;
    try {
        st = s.prepare(text);
        for (size_t i = 0; i < binds.size(); ++i)
            st->bind(int(i) + 1, binds[i]);
        st->execute();
    } catch (const OraError& e) {
        o.code = e.code();
        o.offset = e.offset();
        o.text = e.text();
    }
    if (st) {
        for (const auto& line : st->takeOutput())
            o.output += (o.output.empty() ? "" : "|") + line;
    }
    return o;
}

} // namespace

class TstEnginePlsql : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("plsql.db"), "system", "Change_me1", ConnectMode::Normal, true);
        exec(*s_, "create table t (id number primary key, name varchar2(10))");
        exec(*s_, "insert into t values (1, 'one')");
        exec(*s_, "insert into t values (2, 'two')");
        s_->commit();
    }

    void output_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        auto row = [](const char* name, const char* block, const char* out) {
            QTest::newRow(name) << QString(block) << QString(out);
        };
        row("null", "begin null; end;", "");
        row("put_line of text, number and null",
            "begin dbms_output.put_line('a'); dbms_output.put_line(1 + 1.5); "
            "dbms_output.put_line(null); end;",
            "a|2.5|");
        row("put and new_line",
            "begin dbms_output.put('a'); dbms_output.put('b'); "
            "dbms_output.new_line; dbms_output.put('c'); end;",
            "ab|c");
        row("variables, constants and defaults",
            "declare\n  x number := 2;\n  c constant varchar2(5) := 'k';\n  y number default 3;\n"
            "  z number;\nbegin\n  z := x * y;\n  dbms_output.put_line(c || z);\nend;",
            "k6");
        row("if elsif else",
            "declare n number := 5; begin\n"
            "if n < 3 then dbms_output.put_line('low');\n"
            "elsif n < 10 then dbms_output.put_line('mid');\n"
            "else dbms_output.put_line('high'); end if;\n"
            "if null then dbms_output.put_line('null is true'); else dbms_output.put_line('null "
            "is not true'); end if; end;",
            "mid|null is not true");
        row("conversions on assignment",
            "declare n pls_integer := '12'; d date; x number; begin n := n / 5; d := "
            "'2021-03-04 05:06:07'; x := '2.5'; dbms_output.put_line(n || ' ' || "
            "to_char(d, 'DD.MM.YYYY') || ' ' || (x + 1)); end;",
            "2 04.03.2021 3.5");
        row("boolean variable",
            "declare b boolean := false; begin b := not b; if b then "
            "dbms_output.put_line('t'); end if; end;",
            "t");
        row("simple loop with exit when",
            "declare i number := 0; begin loop i := i + 1; exit when i >= 3; end loop; "
            "dbms_output.put_line(i); end;",
            "3");
        row("while loop",
            "declare i number := 10; begin while i > 7 loop i := i - 1; end loop; "
            "dbms_output.put_line(i); end;",
            "7");
        row("for loop and reverse",
            "begin for i in 1 .. 3 loop dbms_output.put(i); end loop; for i in reverse 1 .. 2 "
            "loop dbms_output.put(i); end loop; dbms_output.new_line; end;",
            "12321");
        row("for over a query",
            "begin for r in (select id, name from t order by id) loop "
            "dbms_output.put_line(r.id || '=' || r.name); end loop; end;",
            "1=one|2=two");
        row("explicit cursor",
            "declare cursor c is select name from t order by id desc; v varchar2(10); begin "
            "open c; loop fetch c into v; exit when c%notfound; dbms_output.put_line(v); end "
            "loop; close c; end;",
            "two|one");
        row("select into",
            "declare v t.name%type; begin select name into v from t where id = "
            "2; dbms_output.put_line(v); end;",
            "two");
        row("no_data_found handler",
            "declare v varchar2(10); begin select name into v from t where id = 99; exception "
            "when no_data_found then dbms_output.put_line('none'); end;",
            "none");
        row("too_many_rows handler",
            "declare v varchar2(10); begin select name into v from t; exception when "
            "too_many_rows then dbms_output.put_line('many'); end;",
            "many");
        row("others with sqlcode and sqlerrm",
            "begin raise_application_error(-20005, 'bad thing'); exception when others then "
            "dbms_output.put_line(sqlcode || ' ' || sqlerrm); end;",
            "-20005 ORA-20005: bad thing");
        row("sql errors are caught",
            "begin insert into t values (1, 'dup'); exception when dup_val_on_index then "
            "dbms_output.put_line('dup'); end;",
            "dup");
        row("user exception",
            "declare e exception; begin raise e; exception when e then "
            "dbms_output.put_line('caught'); end;",
            "caught");
        row("nested block handles its own error",
            "begin begin raise zero_divide; exception when zero_divide then "
            "dbms_output.put_line('inner'); end; dbms_output.put_line('after'); end;",
            "inner|after");
        row("execute immediate with using and into",
            "declare n number; begin execute immediate 'select count(*) from t where id > :1' "
            "into n using 0; dbms_output.put_line(n); end;",
            "2");
        row("sql%rowcount",
            "begin update t set name = name where id > 0; "
            "dbms_output.put_line(sql%rowcount); rollback; end;",
            "2");
        row("labels and return",
            "begin <<outer>> for i in 1 .. 3 loop for j in 1 .. 3 loop exit outer when j = 2; "
            "dbms_output.put(i || j); end loop; end loop; dbms_output.new_line; return; "
            "dbms_output.put_line('not reached'); end;",
            "11");
    }
    void output() {
        QFETCH(QString, block);
        QFETCH(QString, output);
        const Outcome o = runBlock(*s_, block.toStdString());
        QVERIFY2(o.code == 0, o.text.c_str());
        QCOMPARE(QString::fromStdString(o.output), output);
        QCOMPARE(query(*s_, "select count(*) from t"), std::string("2"));
    }

    void errors_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        auto row = [](const char* name, const char* block, int code, int offset, const char* text) {
            QTest::newRow(name) << QString(block) << code << offset << QString(text);
        };
        row("raise_application_error", "begin\n  raise_application_error(-20001, 'nope');\nend;",
            20001, 8, "nope\nORA-06512: at line 2");
        row("out of range", "begin raise_application_error(-1, 'x'); end;", 21000, 6,
            "error number argument to raise_application_error of -1 is out of range\nORA-06512: "
            "at line 1");
        row("unhandled no data found",
            "declare v number; begin\nselect id into v from t where id = 0; end;", 1403, 24,
            "no data found\nORA-06512: at line 2");
        row("error inside sql points into the block", "begin insert into nowhere values (1); end;",
            942, 18, "table or view does not exist\nORA-06512: at line 1");
        row("string too long", "declare v varchar2(2); begin v := 'abc'; end;", 6502, 29,
            "PL/SQL: numeric or value error: character string buffer too small\nORA-06512: at "
            "line 1");
        row("missing end", "begin null;", 6550, 11,
            "line 1, column 12:\nPLS-00103: Encountered the symbol \"end-of-file\"");
        row("unknown procedure", "begin foo(1); end;", 6550, 6,
            "line 1, column 7:\nPLS-00201: identifier 'FOO' must be declared");
        row("select without into", "begin select 1 from dual; end;", 6550, 6,
            "line 1, column 7:\nPLS-00428: an INTO clause is expected in this SELECT statement");
        row("unhandled user exception", "declare e exception; begin raise e; end;", 6510, 27,
            "PL/SQL: unhandled user-defined exception\nORA-06512: at line 1");
        row("re-raise keeps the error",
            "begin raise_application_error(-20002, 'x'); exception when others then raise; end;",
            20002, 6, "x\nORA-06512: at line 1");
    }
    void errors() {
        QFETCH(QString, block);
        QFETCH(int, code);
        QFETCH(int, offset);
        QFETCH(QString, text);
        const Outcome o = runBlock(*s_, block.toStdString());
        QCOMPARE(o.code, code);
        QCOMPARE(o.offset, offset);
        QCOMPARE(QString::fromStdString(o.text), text);
    }

    void transactions() {
        // a failing block undoes only its own work
        exec(*s_, "insert into t values (3, 'three')");
        auto o = runBlock(*s_, "begin insert into t values (4, 'four'); "
                               "raise_application_error(-20000, 'stop'); end;");
        QCOMPARE(o.code, 20000);
        QCOMPARE(query(*s_, "select count(*) from t"), std::string("3"));
        s_->rollback();
        // commit inside a block is kept even when it then fails
        o = runBlock(*s_, "begin insert into t values (5, 'five'); commit; "
                          "insert into t values (6, 'six'); raise no_data_found; end;");
        QCOMPARE(o.code, 1403);
        QCOMPARE(query(*s_, "select id from t where id > 2 order by id"), std::string("5"));
        exec(*s_, "delete from t where id = 5");
        s_->commit();
        // handled errors keep the work done before them
        o = runBlock(*s_, "begin insert into t values (7, 'seven'); insert into t values (7, "
                          "'again'); exception when others then null; end;");
        QCOMPARE(o.code, 0);
        QCOMPARE(query(*s_, "select name from t where id = 7"), std::string("seven"));
        s_->rollback();
        // auto-commit commits once, after the block
        s_->setAutoCommit(true);
        o = runBlock(*s_, "begin insert into t values (8, 'eight'); end;");
        s_->setAutoCommit(false);
        QCOMPARE(o.code, 0);
        auto other = openDb(dir_.filePath("plsql.db"), "system", "Change_me1");
        QCOMPARE(query(*other, "select name from t where id = 8"), std::string("eight"));
        exec(*s_, "delete from t where id = 8");
        s_->commit();
    }

    void binds() {
        auto st = s_->prepare("declare v varchar2(10); begin select name into v from t where id "
                              "= :id; dbms_output.put_line(v || :id || :x); end;");
        QCOMPARE(st->parameterNames(), (std::vector<std::string>{"ID", "X"}));
        st->bind("id", Value(1));
        QVERIFY_THROWS_EXCEPTION(OraError, st->execute());
        st->bind("x", Value("!"));
        st->execute();
        QCOMPARE(st->kind(), StatementKind::PlSql);
        QCOMPARE(st->takeOutput(), (std::vector<std::string>{"one1!"}));
    }

    void variableNamedLikeAColumnInInsertList() {
        auto o = runBlock(*s_, "declare id number := 9; name varchar2(10) := 'nine'; begin "
                               "insert into t (id, name) values (id, name); end;");
        QVERIFY2(o.code == 0, o.text.c_str());
        QCOMPARE(query(*s_, "select name from t where id = 9"), std::string("nine"));
        s_->rollback();
    }
};

QTEST_GUILESS_MAIN(TstEnginePlsql)
#include "tst_engine_plsql.moc"
