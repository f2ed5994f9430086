// The table window's statements composed without widgets: maintenance, columns, the reorganise
// script, constraints with the exceptions table, and partitions.
#include "objects/tables/constraintsql.h"
#include "objects/tables/partitionsql.h"
#include "objects/tables/tablemaint.h"

#include <QtTest>

using namespace TableMaint;

class TstTableMaint : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a builder's output with the exact text expected, so spacing and case are part
    // of what is checked. The builders run while the rows are built, and maintenanceStatements
    // only compares the pair.
    void maintenanceStatements_data() {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("want");
        const QString o = "O", t = "T";
        // The form without the option still ends in a space, and the option brings its own leading
        // space. That is why "cascade constraints" and "reuse storage" follow two spaces.
        QTest::newRow("drop") << DropTable(o, t, false) << "DROP TABLE \"O\".\"T\" ";
        QTest::newRow("drop cascade") << DropTable(o, t, true) << "DROP TABLE \"O\".\"T\"  cascade constraints";
        QTest::newRow("truncate") << TruncateTable(o, t, false) << "truncate table \"O\".\"T\" ";
        QTest::newRow("truncate reuse") << TruncateTable(o, t, true) << "truncate table \"O\".\"T\"  reuse storage";
        // Single quotes inside the text are doubled, so it's becomes 'it''s'. Column comments
        // below do the same, with the column name quoted after the table.
        QTest::newRow("comment quote doubled") << CommentOnTable(o, t, "it's") << "comment on table \"O\".\"T\" is 'it''s'";
        QTest::newRow("column comment") << ColumnComment(o, t, "C", "a'b") << "COMMENT ON COLUMN \"O\".\"T\".\"C\" IS 'a''b'";
        // Default-constructed analyze options give compute statistics.
        QTest::newRow("analyze compute") << AnalyzeTable(o, t, {}) << "analyze table \"O\".\"T\" compute statistics";
        // With Estimate, a row count of 100 and a percent of 0 give the rows form. The next row,
        // rows 0 and percent 20, gives the percent form.
        QTest::newRow("analyze rows") << AnalyzeTable(o, t, {TAnalyzeMode::Estimate, 100, 0})
                                      << "analyze table \"O\".\"T\" estimate statistics sample 100 rows";
        QTest::newRow("analyze percent") << AnalyzeTable(o, t, {TAnalyzeMode::Estimate, 0, 20})
                                         << "analyze table \"O\".\"T\" estimate statistics sample 20 percent";
        // Delete and Validate ignore both sample numbers.
        QTest::newRow("analyze delete") << AnalyzeTable(o, t, {TAnalyzeMode::Delete, 0, 0}) << "analyze table \"O\".\"T\" delete statistics";
        QTest::newRow("validate") << AnalyzeTable(o, t, {TAnalyzeMode::Validate, 0, 0}) << "analyze table \"O\".\"T\" validate structure";
        // An empty file name and size 0 give the bare clause. A size and a file give a
        // parenthesised pair with the size first. A file alone gives only the datafile part, still
        // in parentheses.
        QTest::newRow("allocate bare") << AllocateExtent(o, t, "", 0) << "alter table \"O\".\"T\" allocate extent";
        QTest::newRow("allocate size file") << AllocateExtent(o, t, "/d/f.dbf", 65536)
                                            << "alter table \"O\".\"T\" allocate extent (size 65536 datafile '/d/f.dbf')";
        QTest::newRow("allocate file only") << AllocateExtent(o, t, "f", 0) << "alter table \"O\".\"T\" allocate extent (datafile 'f')";
        // A keep amount of 0 leaves the unit "K" out entirely. Keep 2 with unit "M" appends "keep
        // 2 M".
        QTest::newRow("deallocate") << DeallocateUnused(o, t, "K", 0) << "alter table \"O\".\"T\" deallocate unused";
        QTest::newRow("deallocate keep") << DeallocateUnused(o, t, "M", 2) << "alter table \"O\".\"T\" deallocate unused keep 2 M";
        QTest::newRow("nologging") << Logging(o, t, false) << "alter table \"O\".\"T\" nologging";
        QTest::newRow("cache") << Cache(o, t, true) << "alter table \"O\".\"T\" cache";
        // The tablespace and the new name are double-quoted exactly as given, with no change of
        // case.
        QTest::newRow("move") << Move(o, t, "USERS") << "alter table \"O\".\"T\" move tablespace \"USERS\"";
        QTest::newRow("rename") << Rename(o, t, "U") << "alter table \"O\".\"T\" rename to \"U\"";
        QTest::newRow("drop column") << DropColumn(o, t, "C") << "alter table \"O\".\"T\" drop column \"C\"";
    }
    void maintenanceStatements() {
        QFETCH(QString, got);
        QFETCH(QString, want);
        QCOMPARE(got, want);
    }

    // The type is an integer code; each row's expected text shows what it produces, e.g. 1 with
    // length 10 gives VARCHAR2(10). The add text comes from AddColumnText, the modify text from
    // ModifyColumnText, both with the date format "YYYY-MM-DD".
    void columnTexts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("def");
        QTest::addColumn<int>("nulls"); // 0 nullable, 1 not null, 2 was not null and stays, 3 dropped
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("modify"); // "-" nothing sent
        // A not-null column gets a named constraint built from the column name, NN_C for column
        // "C", followed by a trailing space.
        QTest::newRow("varchar2 default not null")
            << 1 << 10 << 0 << "x" << 1 << "VARCHAR2(10) DEFAULT 'x' CONSTRAINT NN_C NOT NULL "
            << "VARCHAR2(10) DEFAULT 'x' CONSTRAINT NN_C NOT NULL ";
        QTest::newRow("number") << 4 << 8 << 2 << "0" << 0 << "NUMBER(8,2) DEFAULT 0" << "NUMBER(8,2) DEFAULT 0";
        // The add and modify texts can differ for the same type: INTEGER is added but modified as
        // INT.
        QTest::newRow("integer modified as INT") << 0 << 0 << 0 << "" << 0 << "INTEGER" << "INT";
        // A date default that is not SYSDATE is wrapped in TO_DATE with the format passed in.
        // SYSDATE is written bare.
        QTest::newRow("date literal") << 3 << 0 << 0 << "2000-01-01" << 0
                                      << "DATE DEFAULT TO_DATE('2000-01-01','YYYY-MM-DD')"
                                      << "DATE DEFAULT TO_DATE('2000-01-01','YYYY-MM-DD')";
        QTest::newRow("date sysdate") << 3 << 0 << 0 << "SYSDATE" << 0 << "DATE DEFAULT SYSDATE" << "DATE DEFAULT SYSDATE";
        QTest::newRow("char quote doubled") << 11 << 3 << 0 << "O'B" << 0 << "CHAR(3) DEFAULT 'O''B'" << "CHAR(3) DEFAULT 'O''B'";
        QTest::newRow("raw") << 6 << 16 << 0 << "" << 0 << "RAW(16)" << "RAW(16)";
        // For these codes ModifyColumnText returns no value, which the test shows as "-". The add
        // text is still produced normally, including a NOT NULL constraint.
        QTest::newRow("clob not modified") << 8 << 0 << 0 << "" << 0 << "CLOB" << "-";
        QTest::newRow("blob not modified") << 5 << 0 << 0 << "" << 1 << "BLOB CONSTRAINT NN_C NOT NULL " << "-";
        // Row 2 is a column already not null that stays so: add restates the constraint, modify
        // omits it. Row 3 drops the constraint: modify adds an explicit " NULL".
        QTest::newRow("not null kept is not restated") << 1 << 5 << 0 << "" << 2
                                                       << "VARCHAR2(5) CONSTRAINT NN_C NOT NULL " << "VARCHAR2(5)";
        QTest::newRow("not null removed") << 1 << 5 << 0 << "" << 3 << "VARCHAR2(5)" << "VARCHAR2(5) NULL";
    }
    void columnTexts() {
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(int, scale);
        QFETCH(QString, def);
        QFETCH(int, nulls);
        QFETCH(QString, add);
        QFETCH(QString, modify);
        // The fifth field is NotNull, true for nulls 1 and 2. The sixth is set for nulls 2 and 3
        // and marks a column that was not null before. E.g. nulls 3 gives NotNull false with the
        // sixth true, which is the case that produces " NULL" in the modify text.
        ColumnSpec c{"C", type, length, scale, nulls == 1 || nulls == 2, nulls >= 2, def};
        QCOMPARE(AddColumnText(c, "YYYY-MM-DD"), add);
        const auto m = ModifyColumnText(c, "YYYY-MM-DD");
        // An empty optional means nothing would be sent; "-" stands for it in the data rows.
        QCOMPARE(m ? *m : QStringLiteral("-"), modify);
    }

    // AddColumn and ModifyColumn wrap the column text in "add (...)" or "modify (...)" after the
    // quoted owner and table. The column name is double-quoted ahead of its text.
    void wholeColumnStatements() {
        ColumnSpec c{"C", 1, 10, 0, true, false, "x"};
        QCOMPARE(AddColumn("O", "T", c, "DD"),
                 QStringLiteral("alter table \"O\".\"T\" add (\"C\" VARCHAR2(10) DEFAULT 'x' "
                                "CONSTRAINT NN_C NOT NULL )"));
        // With NotNull cleared and the sixth field false, the modify text carries no null clause
        // at all.
        c.NotNull = false;
        QCOMPARE(*ModifyColumn("O", "T", c, "DD"),
                 QStringLiteral("alter table \"O\".\"T\" modify (\"C\" VARCHAR2(10) DEFAULT 'x')"));
        // Type code 9 also yields no modify statement, so ModifyColumn returns an empty optional.
        c.Type = 9;
        QVERIFY(!ModifyColumn("O", "T", c, "DD"));
    }

    // CleanDefault turns a default as stored in the dictionary into the text shown for editing. It
    // trims spaces, removes outer quotes and undoubles inner ones, and reduces a to_date call to
    // its date literal. upper('a') stays as it is, because it does not begin with a quote.
    void cleanDefault_data() {
        QTest::addColumn<QString>("dictionary");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quoted") << "'abc' " << "abc";
        QTest::newRow("inner quote") << "'O''Brien'" << "O'Brien";
        QTest::newRow("sysdate") << "SYSDATE" << "SYSDATE";
        QTest::newRow("number") << " 42" << "42";
        QTest::newRow("expression with quotes inside") << "upper('a')" << "upper('a')";
        QTest::newRow("to_date") << "to_date('2001-02-03','YYYY-MM-DD')" << "2001-02-03";
        QTest::newRow("empty") << "" << "";
    }
    void cleanDefault() {
        QFETCH(QString, dictionary);
        QFETCH(QString, shown);
        QCOMPARE(CleanDefault(dictionary), shown);
    }

    // The script has five blocks separated by blank CRLF lines. The copy into T_NEW must come
    // before the drop, and the insert back must follow the re-create from the given DDL, or the
    // rows would be lost.
    void reorganizeScriptKeepsTheCopy() {
        const QString s = ReorganizeScript("O", "T", "CREATE TABLE \"O\".\"T\" (\n  \"A\" NUMBER\n )");
        // The blocks are split on the CRLF pair only, so the "\n" breaks inside the DDL stay
        // within block 2.
        const QStringList parts = s.split("\r\n\r\n");
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[0], QStringLiteral("CREATE TABLE \"O\".\"T_NEW\" AS (SELECT * FROM \"O\".\"T\");"));
        QCOMPARE(parts[1], QStringLiteral("DROP TABLE \"O\".\"T\" CASCADE CONSTRAINTS;"));
        // The DDL is copied unchanged apart from the trailing ";".
        QCOMPARE(parts[2], QStringLiteral("CREATE TABLE \"O\".\"T\" (\n  \"A\" NUMBER\n );"));
        QCOMPARE(parts[3], QStringLiteral("INSERT INTO \"O\".\"T\" (SELECT * FROM \"O\".\"T_NEW\");"));
        // The copy's drop is left to the user, as a comment.
        const QStringList last = parts[4].split("\r\n");
        QCOMPARE(last.size(), 2);
        // The first line of the last block is a comment whose wording is not checked.
        QVERIFY(last[0].startsWith("--"));
        QCOMPARE(last[1], QStringLiteral("-- DROP TABLE \"O\".\"T_NEW\" CASCADE CONSTRAINTS;"));
    }

    // The owner, table and constraint names are double-quoted. With both flags set, Disable adds
    // "validate" before "constraint" and "cascade" at the end. Enable with true gives
    // "novalidate".
    void constraintStates() {
        using namespace ConstraintSql;
        QCOMPARE(Disable("O", "T", "C", false, false), QStringLiteral("alter table \"O\".\"T\" disable constraint \"C\""));
        QCOMPARE(Disable("O", "T", "C", true, true),
                 QStringLiteral("alter table \"O\".\"T\" disable validate constraint \"C\" cascade"));
        QCOMPARE(Enable("O", "T", "C", true), QStringLiteral("alter table \"O\".\"T\" enable novalidate constraint \"C\""));
        QCOMPARE(Drop("O", "T", "C"), QStringLiteral("alter table \"O\".\"T\" drop constraint \"C\""));
        // The exceptions table is parsed first; "sys.exceptions" is upper-cased and quoted part by
        // part into "SYS"."EXCEPTIONS".
        QCOMPARE(EnableExceptions("O", "T", "C", ParseExceptionsTable("sys.exceptions", "APP")),
                 QStringLiteral("alter table \"O\".\"T\" enable constraint \"C\" exceptions into \"SYS\".\"EXCEPTIONS\""));
    }

    // Unquoted parts are trimmed and upper-cased. A missing owner takes the default passed in,
    // "APP" here. Quoted parts keep their case and may contain a dot. A stray quote, or only
    // spaces, makes the result invalid.
    void exceptionsTableNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("qualified") << "sys.exceptions" << "SYS" << "EXCEPTIONS" << true;
        QTest::newRow("no owner: the window's") << " ex " << "APP" << "EX" << true;
        QTest::newRow("quoted kept") << "\"App\".\"Ex.1\"" << "App" << "Ex.1" << true;
        QTest::newRow("stray quote") << "a.b\"c" << "" << "" << false;
        QTest::newRow("empty") << "  " << "" << "" << false;
    }
    void exceptionsTableNames() {
        QFETCH(QString, typed);
        QFETCH(QString, owner);
        QFETCH(QString, name);
        QFETCH(bool, valid);
        const auto e = ConstraintSql::ParseExceptionsTable(typed, "APP");
        QCOMPARE(e.Valid, valid);
        // Owner and Name are compared only for valid results.
        if (!valid) return;
        QCOMPARE(e.Owner, owner);
        QCOMPARE(e.Name, name);
    }

    // The layout check needs the four exceptions-table columns: one missing fails, and one extra
    // column fails too.
    void exceptionsLayout() {
        QVERIFY(ConstraintSql::HasExceptionsLayout({"OWNER", "ROW_ID", "CONSTRAINT", "TABLE_NAME"}));
        QVERIFY(!ConstraintSql::HasExceptionsLayout({"OWNER", "ROW_ID", "CONSTRAINT"}));
        QVERIFY(!ConstraintSql::HasExceptionsLayout({"OWNER", "ROW_ID", "CONSTRAINT", "TABLE_NAME", "X"}));
    }

    // Kind codes 0 to 3 are primary key, unique, check and foreign key, as the expected texts
    // show. State 1 appends "disable", 2 "deferrable" and 3 "not deferrable". Each statement
    // starts with a space. An error row leaves out exactly one required item.
    void createConstraint_data() {
        using namespace ConstraintSql;
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("refTable");
        QTest::addColumn<QStringList>("refColumns");
        QTest::addColumn<QString>("want"); // statement, or the error
        QTest::newRow("primary key") << 0 << 0 << "PK" << QStringList{"A", "B"} << "" << QStringList{}
                                     << " alter table \"O\".\"T\" add constraint \"PK\" primary key (\"A\",\"B\")";
        QTest::newRow("unique disabled") << 1 << 1 << "U" << QStringList{"A"} << "" << QStringList{}
                                         << " alter table \"O\".\"T\" add constraint \"U\" unique (\"A\") disable";
        QTest::newRow("check") << 2 << 3 << "CK" << QStringList{"A"} << "" << QStringList{}
                               << " alter table \"O\".\"T\" add constraint \"CK\" check (A > 0) not deferrable";
        // The reference table "R.P" is split at the dot, and each part is quoted as "R"."P".
        QTest::newRow("foreign deferrable") << 3 << 2 << "FK" << QStringList{"X"} << "R.P" << QStringList{"ID"}
                                            << " alter table \"O\".\"T\" add constraint \"FK\" foreign key (\"X\") "
                                               "references \"R\".\"P\"(\"ID\") deferrable";
        QTest::newRow("no columns") << 0 << 0 << "PK" << QStringList{} << "" << QStringList{}
                                    << "Not defined column(s) for constraint ";
        QTest::newRow("no reference table") << 3 << 0 << "FK" << QStringList{"X"} << "" << QStringList{}
                                            << "Not define reference table. ";
        QTest::newRow("no name") << 1 << 0 << "" << QStringList{"X"} << "" << QStringList{}
                                 << "Not defined constraint name. ";
        QTest::newRow("no reference columns") << 3 << 0 << "FK" << QStringList{"X"} << "R.P" << QStringList{}
                                              << "Not defined all references conditions. ";
    }
    void createConstraint() {
        using namespace ConstraintSql;
        QFETCH(int, kind);
        QFETCH(int, state);
        QFETCH(QString, name);
        QFETCH(QStringList, columns);
        QFETCH(QString, refTable);
        QFETCH(QStringList, refColumns);
        QFETCH(QString, want);
        // Every row gets the condition "A > 0". Only the check kind writes it, unquoted, inside
        // check (...).
        CreateChoices c{"O", "T", name, Kind(kind), State(state), columns, "A > 0", refTable, refColumns};
        const CreateText t = Create(c);
        // Create fills either statement or error; an empty statement means the error text is what
        // gets compared.
        QCOMPARE(t.statement.isEmpty() ? t.error : t.statement, want);
        // With the condition cleared, a check constraint is refused with its own error text. The
        // other kinds are not checked again.
        c.Condition.clear();
        if (c.kind == Kind::Check) QCOMPARE(Create(c).error, QStringLiteral("Not defined check condition. "));
    }

    // No rows give no lines. The header uses the first row's type and column, and every partition
    // line follows that style: P2, marked HASH, still gets VALUES LESS THAN (MAXVALUE). Lines end
    // in "," except the last, which keeps a trailing space when there is no tablespace.
    void partitionClause() {
        using PartitionSql::Planned;
        QCOMPARE(PartitionSql::PartitionClause({}), QStringList{});
        QCOMPARE(PartitionSql::PartitionClause({{"P1", "RANGE", "ID", "100", "USERS"},
                                                {"P2", "HASH", "ID", "MAXVALUE", ""}}),
                 (QStringList{"  PARTITION BY RANGE(ID) (",
                              "    PARTITION \"P1\" VALUES LESS THAN (100) TABLESPACE \"USERS\",",
                              "    PARTITION \"P2\" VALUES LESS THAN (MAXVALUE) ", "  )"}));
        // Hash partitions have no VALUES part, so a space and then the comma follow the quoted
        // name.
        QCOMPARE(PartitionSql::PartitionClause({{"H1", "HASH", "ID", "", ""}, {"H2", "HASH", "ID", "", ""}}),
                 (QStringList{"  PARTITION BY HASH(ID) (", "    PARTITION \"H1\" ,",
                              "    PARTITION \"H2\" ", "  )"}));
        // List values are copied as given inside VALUES (...).
        QCOMPARE(PartitionSql::PartitionClause({{"L1", "LIST", "C", "'A','B'", ""}}),
                 (QStringList{"  PARTITION BY LIST(C) (", "    PARTITION \"L1\" VALUES ('A','B') ", "  )"}));
    }

    // A name made of spaces counts as blank. A range partition needs a value unless the fourth
    // argument is set. That argument gives MAXVALUE for range and DEFAULT for list. Hash needs
    // neither.
    void partitionChoice() {
        using PartitionSql::Type;
        QCOMPARE(PartitionSql::Choose(Type::Range, " ", "ID", false, "1", "").error,
                 QStringLiteral("Not specified partition name or column(s). "));
        QCOMPARE(PartitionSql::Choose(Type::Range, "P", "ID", false, " ", "").error,
                 QStringLiteral("Not specified value for range partition. "));
        QVERIFY(PartitionSql::Choose(Type::Hash, "P", "ID", false, "", "").error.isEmpty());
        QCOMPARE(PartitionSql::Choose(Type::Range, "P", "ID", true, "", "").row.Value, QStringLiteral("MAXVALUE"));
        QCOMPARE(PartitionSql::Choose(Type::List, "P", "ID", true, "", "").row.Value, QStringLiteral("DEFAULT"));
        // Add and Drop put two spaces after the table name. A range value gives VALUES LESS THAN
        // (...), and a hash partition's tablespace is quoted.
        QCOMPARE(PartitionSql::Add("O", "T", {"P3", "RANGE", "", "200", ""}),
                 QStringLiteral("alter table \"O\".\"T\"  add partition \"P3\" VALUES LESS THAN (200)"));
        QCOMPARE(PartitionSql::Add("O", "T", {"H", "HASH", "", "", "USERS"}),
                 QStringLiteral("alter table \"O\".\"T\"  add partition \"H\" tablespace \"USERS\""));
        QCOMPARE(PartitionSql::Drop("O", "T", "P"), QStringLiteral("alter table \"O\".\"T\"  drop partition \"P\""));
    }
};

QTEST_GUILESS_MAIN(TstTableMaint)
#include "tst_table_maint.moc"
