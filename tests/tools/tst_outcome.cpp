// The words the runner prints after a statement that succeeded.
#include "outcome.h"

#include <QTest>

using orv::access::StatementType;
using orv::tools::outcomeText;

Q_DECLARE_METATYPE(StatementType)

class TestOutcome : public QObject {
    Q_OBJECT
private slots:
    void outcome_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<StatementType>("type");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QString>("text");
        using T = StatementType;
        QTest::newRow("insert one")
            << "insert into t values (1)" << T::Insert << qint64(1) << "1 row created.";
        QTest::newRow("insert none")
            << "insert into t select * from u" << T::Insert << qint64(0) << "0 rows created.";
        QTest::newRow("update") << "update t set a = 1" << T::Update << qint64(2)
                                << "2 rows updated.";
        QTest::newRow("delete") << "delete t" << T::Delete << qint64(1) << "1 row deleted.";
        QTest::newRow("merge") << "merge into t using u on (1=1)" << T::Merge << qint64(3)
                               << "3 rows merged.";
        QTest::newRow("commit") << "commit work" << T::Commit << qint64(0) << "Commit complete.";
        QTest::newRow("rollback") << "rollback" << T::Rollback << qint64(0) << "Rollback complete.";
        QTest::newRow("block") << "begin null; end;" << T::PlSql << qint64(0)
                               << "PL/SQL procedure successfully completed.";
        QTest::newRow("create table")
            << "CREATE TABLE t (a number)" << T::Ddl << qint64(0) << "Table created.";
        QTest::newRow("global temporary") << "create global temporary table t (a number)" << T::Ddl
                                          << qint64(0) << "Table created.";
        QTest::newRow("unique index")
            << "create unique index i on t(a)" << T::Ddl << qint64(0) << "Index created.";
        QTest::newRow("package body") << "create or replace package body k is end;" << T::Ddl
                                      << qint64(0) << "Package body created.";
        QTest::newRow("editionable procedure")
            << "create or replace editionable procedure p is begin null; end;" << T::Ddl
            << qint64(0) << "Procedure created.";
        QTest::newRow("public synonym")
            << "create public synonym s for t" << T::Ddl << qint64(0) << "Synonym created.";
        QTest::newRow("database link")
            << "drop database link l" << T::Ddl << qint64(0) << "Database link dropped.";
        QTest::newRow("materialized view") << "alter materialized view m compile" << T::Ddl
                                           << qint64(0) << "Materialized view altered.";
        QTest::newRow("alter user")
            << "alter user bob account lock" << T::Ddl << qint64(0) << "User altered.";
        QTest::newRow("alter session") << "alter session set nls_date_format = 'YYYY'" << T::Other
                                       << qint64(0) << "Session altered.";
        QTest::newRow("truncate") << "truncate table t" << T::Ddl << qint64(0)
                                  << "Table truncated.";
        QTest::newRow("grant") << "grant select on t to u" << T::Ddl << qint64(0)
                               << "Grant succeeded.";
        QTest::newRow("revoke") << "revoke select on t from u" << T::Ddl << qint64(0)
                                << "Revoke succeeded.";
        QTest::newRow("comment") << "comment on table t is 'x'" << T::Ddl << qint64(0)
                                 << "Comment created.";
        QTest::newRow("analyze") << "analyze index i compute statistics" << T::Ddl << qint64(0)
                                 << "Index analyzed.";
        QTest::newRow("savepoint")
            << "savepoint a" << T::Other << qint64(0) << "Savepoint created.";
        QTest::newRow("leading comment")
            << "/* why */ -- and\ndrop user bob cascade" << T::Ddl << qint64(0) << "User dropped.";
    }
    void outcome() {
        QFETCH(QString, statement);
        QFETCH(StatementType, type);
        QFETCH(qint64, rows);
        QFETCH(QString, text);
        QCOMPARE(outcomeText(statement, type, rows), text);
    }
};

QTEST_APPLESS_MAIN(TestOutcome)
#include "tst_outcome.moc"
