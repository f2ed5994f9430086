// Splitting scripts into statements and directives.
#include "orv/access/script.h"

#include <QTest>

using orv::access::ScriptStatement;
using orv::access::splitScript;
using Kind = ScriptStatement::Kind;

// Checks splitScript, which cuts a script into statements, each marked as SQL, PL/SQL block or
// directive and carrying its text, start offset and line. The data-driven split test runs each
// script through splitScript and renders the result with describe, so every expected list reads as
// kind plus exact text. everyPrefixKeepsPositions splits every prefix of one mixed script and
// checks that each statement's offset and line match where its text really sits. positions checks
// line numbers and offsets by hand on text with non-ASCII characters.
Q_DECLARE_METATYPE(QList<ScriptStatement>)

namespace {

// Compact expected form: "S:text", "P:text", "D:text" per statement.
QStringList describe(const QList<ScriptStatement>& list) {
    QStringList out;
    for (const auto& s : list) {
        // Any kind other than Sql or PlSql prints as "D", so a block such as "begin null; end;"
        // becomes "P:begin null; end;" and a lone slash becomes "D:/".
        const char* k = s.kind == Kind::Sql ? "S" : s.kind == Kind::PlSql ? "P" : "D";
        out << QString::fromLatin1(k) + u':' + s.text;
    }
    return out;
}

} // namespace

class TestScript : public QObject {
    Q_OBJECT
private slots:
    // The expected texts show that a plain statement loses its closing semicolon, while a block
    // keeps its final "end;" and loses only the slash line.
    void split_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("two statements")
            << "select 1 from dual;\nselect 2 from dual;"
            << QStringList{"S:select 1 from dual", "S:select 2 from dual"};
        QTest::newRow("last without terminator")
            << "create table t (a number);\ninsert into t values (1)"
            << QStringList{"S:create table t (a number)", "S:insert into t values (1)"};
        // Empty pieces between semicolons give no entry, so this whole script yields a single
        // statement.
        QTest::newRow("blank statements skipped")
            << ";;\n  ;\nselect 1 from dual;;" << QStringList{"S:select 1 from dual"};
        QTest::newRow("semicolon in quotes")
            << "insert into t values ('a;b', 'it''s;');\nselect \"x;y\" from t;"
            << QStringList{"S:insert into t values ('a;b', 'it''s;')", "S:select \"x;y\" from t"};
        // Inside q'[...]' neither the semicolon nor the single quote ends the literal or the
        // statement.
        QTest::newRow("alternative quoting")
            << "select q'[a;']b]' from dual; select 1 from dual;"
            << QStringList{"S:select q'[a;']b]' from dual", "S:select 1 from dual"};
        // The last two lines hold only comments, so they add no statement.
        QTest::newRow("comments hide terminators")
            << "select 1 -- a; b\nfrom dual /* ; */;\n-- only a comment;\n/* and ; another */"
            << QStringList{"S:select 1 -- a; b\nfrom dual /* ; */"};
        // Semicolons inside the block do not cut it; only the slash alone on its line closes it.
        QTest::newRow("anonymous block ends at slash")
            << "begin\n  null;\n  x := 1;\nend;\n/\nselect 1 from dual;"
            << QStringList{"P:begin\n  null;\n  x := 1;\nend;", "S:select 1 from dual"};
        // The "/" in "2 / 1" shares a line with other text and is not a terminator, while a slash
        // line padded with blanks still counts.
        QTest::newRow("declare block, slash with blanks")
            << "DECLARE v NUMBER;\nBEGIN v := 2 / 1; END;\n  /  \n"
            << QStringList{"P:DECLARE v NUMBER;\nBEGIN v := 2 / 1; END;"};
        QTest::newRow("create or replace procedure")
            << "create or replace procedure p is\nbegin\n  null;\nend;\n/\n"
            << QStringList{"P:create or replace procedure p is\nbegin\n  null;\nend;"};
        QTest::newRow("package body, function, trigger, editionable")
            << "CREATE PACKAGE BODY k AS x NUMBER; END;\n/\ncreate function f return number is "
               "begin return 1; end;\n/\ncreate or replace trigger tr before insert on t begin "
               "null; end;\n/\ncreate or replace editionable procedure q is begin null; end;\n/"
            << QStringList{"P:CREATE PACKAGE BODY k AS x NUMBER; END;",
                           "P:create function f return number is begin return 1; end;",
                           "P:create or replace trigger tr before insert on t begin null; end;",
                           "P:create or replace editionable procedure q is begin null; end;"};
        // The type spec ends at its semicolon, so the slash after it has no block left to close
        // and comes out as a directive of its own.
        QTest::newRow("type body is a block, type spec ends at semicolon")
            << "create type body tt as member function f return number is begin return 1; "
               "end; end;\n/\ncreate type ts as object (a number);\n/\n"
            << QStringList{"P:create type body tt as member function f return number is begin "
                           "return 1; end; end;",
                           "S:create type ts as object (a number)", "D:/"};
        // Words such as begin or procedure only inside names do not make the statement a block.
        QTest::newRow("block words later in a statement change nothing")
            << "create table begin_x (procedure_name varchar2(30));\nselect 1 from dual;"
            << QStringList{"S:create table begin_x (procedure_name varchar2(30))",
                           "S:select 1 from dual"};
        QTest::newRow("slash comment at line start is not a terminator")
            << "begin\n/* note */\nnull;\nend;\n/"
            << QStringList{"P:begin\n/* note */\nnull;\nend;"};
        // The slash line sits inside a string literal that spans lines, so it belongs to the
        // block's text.
        QTest::newRow("slash inside a string line does not end a block")
            << "begin\nx := '\n/\n';\nend;\n/" << QStringList{"P:begin\nx := '\n/\n';\nend;"};
        QTest::newRow("block without slash ends with the text")
            << "begin null; end;" << QStringList{"P:begin null; end;"};
        // A slash alone on a line ends a statement that has no semicolon.
        QTest::newRow("slash ends a plain statement too")
            << "select 1\nfrom dual\n/\nselect 2 from dual;"
            << QStringList{"S:select 1\nfrom dual", "S:select 2 from dual"};
        // Directives run to the end of their line, so semicolons inside REM or PROMPT do not split
        // them, and the final exit needs no terminator.
        QTest::newRow("directives")
            << "REM a note; with semicolon\nset echo on\nPROMPT Hello; world\nspool out.txt\n"
               "define x = 5\ncol a format a10\nwhenever sqlerror exit 1\n@other.sql\n@@near.sql\n"
               "select 1 from dual;\nexit"
            << QStringList{"D:REM a note; with semicolon",
                           "D:set echo on",
                           "D:PROMPT Hello; world",
                           "D:spool out.txt",
                           "D:define x = 5",
                           "D:col a format a10",
                           "D:whenever sqlerror exit 1",
                           "D:@other.sql",
                           "D:@@near.sql",
                           "S:select 1 from dual",
                           "D:exit"};
        // The expected results show each of these openings read as SQL that ends at its semicolon,
        // not as a directive line.
        QTest::newRow("SQL that looks like a directive")
            << "set transaction read only;\nset role all;\nselect a,\nprompt from t;\n"
               "remark_t;\ncommit;"
            << QStringList{"S:set transaction read only", "S:set role all",
                           "S:select a,\nprompt from t", "S:remark_t", "S:commit"};
        // Once the semicolon has ended the insert, the slash that follows is reported as its own
        // directive.
        QTest::newRow("lone slash after a statement is a directive")
            << "insert into t values (1);\n/\n"
            << QStringList{"S:insert into t values (1)", "D:/"};
        QTest::newRow("empty and blank text") << "  \n\t\n" << QStringList{};
        // The open quote swallows the rest of the script, so both semicolons and the newline stay
        // in one statement's text.
        QTest::newRow("unterminated string runs to the end")
            << "select 'abc; from dual;\nselect 2 from dual;"
            << QStringList{"S:select 'abc; from dual;\nselect 2 from dual;"};
    }
    void split() {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        // Comparing string lists lets a failure print kind and text side by side for each
        // statement.
        QCOMPARE(describe(splitScript(script)), expected);
    }

    // Every cut of a script, however unfinished, splits into statements that stand where they
    // were found, in order, and never blank.
    void everyPrefixKeepsPositions() {
        // The script mixes quotes, q-quotes, comments, a package body, slash lines and directives,
        // so some cut lands inside each of them.
        const QString script = QStringLiteral(
            "rem start\nselect 'a;b' x, q'{c;}' from dual; -- note ;\n/* c; */ create or replace "
            "package body k is\n  procedure p is begin null; end;\nend;\n/\nprompt hi\n"
            "insert into \"T;\" values (1)\n/\ndeclare x varchar2(3) := '/';\nbegin null; end;"
            "\n/\n@x.sql\nselect 1 from dual;");
        // Cut runs from 0, the empty text, up to the full script inclusive.
        for (int cut = 0; cut <= script.size(); ++cut) {
            const QString part = script.left(cut);
            // Starting below zero lets a first statement at offset 0 pass the strict ordering
            // check.
            int last = -1;
            for (const auto& st : splitScript(part)) {
                QVERIFY(!st.text.isEmpty());
                QVERIFY2(st.offset > last, qPrintable(part));
                // The text must be a verbatim slice of the input at its offset, not rebuilt or
                // reformatted.
                QVERIFY2(part.mid(st.offset).startsWith(st.text), qPrintable(part));
                QCOMPARE(st.line, int(part.left(st.offset).count(u'\n')) + 1);
                last = st.offset;
            }
        }
    }

    void positions() {
        const QString text = QStringLiteral("-- héader\nselect 'é' from dual;\n\n  begin\n null;\n"
                                            "end;\n/\nprompt done");
        const auto list = splitScript(text);
        // The slash line closes the block and adds no entry, leaving select, block and prompt.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].line, 2);
        // The offset skips the leading comment line, and being measured in QString characters it
        // is not moved by the two-byte é.
        QCOMPARE(list[0].offset, int(text.indexOf(QLatin1String("select"))));
        QCOMPARE(list[1].line, 4);
        // Leading blanks before begin are not part of the statement, so its offset points at the
        // keyword.
        QCOMPARE(list[1].offset, int(text.indexOf(QLatin1String("begin"))));
        QCOMPARE(list[2].line, 8);
        QCOMPARE(text.mid(list[2].offset, list[2].text.size()), list[2].text);
    }
};

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestScript)
#include "tst_script.moc"
