// How the runner cuts a script into commands and statements, line by line as SQL*Plus does.
#include "reader.h"

#include <QTest>

using orv::tools::ReaderSettings;
using orv::tools::ScriptReader;
using orv::tools::ScriptUnit;

namespace {

// One line per unit: C command, S SQL, P PL/SQL, / run the buffer, ? unknown; "(kept)" when
// the statement was ended without running it.
QString describe(const QString& script, ReaderSettings settings = {}) {
    ScriptReader reader(script);
    ScriptUnit u;
    QStringList out;
    while (reader.next(&u, settings)) {
        const char* kind = "C";
        switch (u.kind) {
        case ScriptUnit::Kind::Command: kind = "C"; break;
        case ScriptUnit::Kind::Sql: kind = "S"; break;
        case ScriptUnit::Kind::PlSql: kind = "P"; break;
        case ScriptUnit::Kind::RunBuffer: kind = "/"; break;
        case ScriptUnit::Kind::Unknown: kind = "?"; break;
        }
        QString text = u.text;
        text.replace(u'\n', u'|');
        out << QStringLiteral("%1 %2%3").arg(QLatin1String(kind), text,
                                            u.run ? QString() : QStringLiteral(" (kept)"));
    }
    return out.join(u'\n');
}

} // namespace

class TestReader : public QObject {
    Q_OBJECT

private slots:
    void units_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("continuation") << "prompt one -\n  two -\nthree\nselect 1 from dual;"
                                      << "C prompt one two three\nS select 1 from dual";
        QTest::newRow("a minus in SQL is no continuation")
            << "select 5 -\n3 from dual;" << "S select 5 -|3 from dual";
        QTest::newRow("remark lines do not continue") << "rem ----------- -\nprompt x"
                                                      << "C rem ----------- -\nC prompt x";
        QTest::newRow("dot keeps, slash runs")
            << "update t set a = 1\n.\nprompt later\n/" << "S update t set a = 1 (kept)\nC prompt later\n/ ";
        QTest::newRow("blank line ends SQL unrun")
            << "select 1\n\nfrom dual;" << "S select 1 (kept)\n? from dual;";
        QTest::newRow("blank line inside a block")
            << "begin\n  null;\n\n  null;\nend;\n/\nprompt x" << "P begin|  null;||  null;|end;\nC prompt x";
        QTest::newRow("slash after a block ends it, a second runs it again")
            << "declare\n  x number;\nbegin\n  x := 1;\nend;\n/\n/" << "P declare|  x number;|begin|  x := 1;|end;\n/ ";
        QTest::newRow("unknown command takes one line")
            << "frobnicate;\nselect 1 from dual;" << "? frobnicate;\nS select 1 from dual";
        QTest::newRow("two statements on a line")
            << "select 1 from dual; select 2 from dual;" << "S select 1 from dual\nS select 2 from dual";
        QTest::newRow("terminator inside quotes and comments")
            << "select ';' a, q'[;]' b -- ;\n  /* ; */ from dual;"
            << "S select ';' a, q'[;]' b -- ;|  /* ; */ from dual";
        QTest::newRow("string over a blank line")
            << "insert into t values ('a\n\nb');" << "S insert into t values ('a||b')";
        QTest::newRow("set transaction is SQL")
            << "set transaction read only;\nset echo on" << "S set transaction read only\nC set echo on";
        QTest::newRow("create type needs a slash")
            << "create or replace type pt as object (x number);\n/" << "P create or replace type pt as object (x number);";
        QTest::newRow("create procedure over lines")
            << "create or replace\nprocedure p is\nbegin\n  null;\nend;\n/"
            << "P create or replace|procedure p is|begin|  null;|end;";
        QTest::newRow("comments between units")
            << "-- a\n/* b\n c */ prompt d\n@@sub.sql x" << "C prompt d\nC @@sub.sql x";
    }
    void units() {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(describe(script), expected);
    }

    void sqlBlankLinesOn() {
        ReaderSettings s;
        s.sqlBlankLines = true;
        QCOMPARE(describe(QStringLiteral("select 1\n\nfrom dual;"), s),
                 QStringLiteral("S select 1||from dual"));
        s.blockTerminator = u'#';
        QCOMPARE(describe(QStringLiteral("select 1 from dual\n#\n."), s),
                 QStringLiteral("S select 1 from dual (kept)\n? ."));
    }
};

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
