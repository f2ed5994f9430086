// The index window on an embedded database: the create page, the maintenance operations with
// their outcomes, the DDL page against the dictionary, and drop.
#include "core/outputlog.h"
#include "core/runner.h"
#include "editor/textframes.h"
#include "objects/indexes/indexform.h"
#include "objects/objectsfixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <QtTest>
#include <functional>

using namespace objfixture;

namespace {

// One key of the create page: a column, or with "=" an expression put in its place; a trailing
// " DESC" sorts it descending.
void includeKey(TIndexForm* f, QString key) {
    // The " DESC" suffix is cut off before the "=" split, so "SAL DESC" gives the column "SAL",
    // and "ENAME=UPPER(\"ENAME\")" gives the column "ENAME" with the expression UPPER("ENAME").
    const bool desc = key.endsWith(QLatin1String(" DESC"));
    if (desc) key.chop(5);
    const int eq = key.indexOf(QLatin1Char('='));
    const QString column = eq < 0 ? key : key.left(eq);
    // The column list holds quoted names in column 1, so the name is wrapped in double quotes
    // before matching. QVERIFY2 returns from this helper only: a missing column is reported by
    // name, but the calling test goes on.
    QVERIFY2(selectRow(f->clbColumns, "\"" + column + "\"", 1), qPrintable(column));
    // Double-clicking the selected row puts it into the key. createRefusals shows that a second
    // double-click takes it out again.
    f->clbColumnsDblClick();
    if (eq >= 0) {
        // The expression is applied after the column is included, so it stands in for the row
        // still selected.
        f->ledFunction->setText(key.mid(eq + 1));
        f->spbnApply->click();
    }
    // Descending is clicked last, after any expression, so it applies to the same selected row.
    if (desc) f->rbDesc->click();
}

} // namespace

// QObject supplies the QtTest slots. ObjectsFixture supplies the database, the main window, the
// scripted dialogs and the dictionary queries.
class TstIndexWindow : public QObject, public ObjectsFixture {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(fixtureInitCase()); }
    // A fresh database is built for each test, so an index created or dropped in one test never
    // reaches the next.
    void init() {
        fixtureInit();
        // The tablespace lists need a DBA connection.
        const bool sysdba = QByteArray(QTest::currentTestFunction()) == "maintenance" ||
                            QByteArray(QTest::currentDataTag()).contains("tablespace");
        // Every test starts with APP.EMP_JOB on JOB. The data tag check turns on SYSDBA only for
        // the "unique in a tablespace, compressed" row, which needs the tablespace list.
        QVERIFY(openSchema({"create index app.emp_job on app.emp (job)"}, sysdba));
    }
    // The test fails when fixtureCleanup returns anything but 0.
    void cleanup() { QCOMPARE(fixtureCleanup(), 0); }
    void cleanupTestCase() { fixtureCleanupCase(); }

    void createEachKind_data();
    void createEachKind();
    void createRefusals();
    void information();
    void maintenance();
    void renameAndValidateFailures();
    void ddlMatchesDictionary_data();
    void ddlMatchesDictionary();
    void drop();
    void openedFromTree();

private:
    // Opens the index through the main window's dispatcher and returns the last index window in
    // the area. If the open makes no window, an earlier window can be returned; if there is none,
    // null comes back and callers must QVERIFY it.
    TIndexForm* manage(const QString& name) {
        main_->OpenObject(QStringLiteral("APP"), name, NodeKind::Index, database());
        const QList<TIndexForm*> open = windows<TIndexForm>();
        return open.isEmpty() ? nullptr : open.last();
    }
};

void TstIndexWindow::createEachKind_data() {
    QTest::addColumn<QString>("name");
    // The kind is the button id in rgKindIndex: the rows use 0 for a plain index, 1 for bitmap and
    // 2 for unique.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("options"); // letters: L logging, N nologging, C compute, O online,
                                          // T tablespace SYSAUX, Z compress 1, S nosort, R reverse
    QTest::addColumn<QStringList>("sql");
    // The four words are built by the dictionary query in createEachKind, in this order, separated
    // by spaces.
    QTest::addColumn<QString>("dictionary"); // uniqueness, tablespace, logging, structure

    QTest::newRow("usual, descending first")
        << "EMP_NJ" << 0 << QStringList{"ENAME DESC", "JOB"} << ""
        << QStringList{"CREATE INDEX \"APP\".\"EMP_NJ\"", "ON \"APP\".\"EMP\"(",
                       "  \"ENAME\" DESC,", "  \"JOB\" ASC", ")"}
        << "NONUNIQUE USERS YES B-TREE";
    QTest::newRow("bitmap with logging and statistics")
        << "EMP_DEPT_B" << 1 << QStringList{"DEPTNO"} << "LC"
        << QStringList{"CREATE BITMAP INDEX \"APP\".\"EMP_DEPT_B\"", "ON \"APP\".\"EMP\"(",
                       "  \"DEPTNO\" ASC", ")", "LOGGING", "COMPUTE STATISTICS"}
        << "NONUNIQUE USERS YES BITMAP";
    QTest::newRow("unique in a tablespace, compressed")
        << "EMP_NAME_U" << 2 << QStringList{"EMPNO", "ENAME"} << "NTZ"
        << QStringList{"CREATE UNIQUE INDEX \"APP\".\"EMP_NAME_U\"", "ON \"APP\".\"EMP\"(",
                       "  \"EMPNO\" ASC,", "  \"ENAME\" ASC", ")", "NOLOGGING", "TABLESPACE SYSAUX",
                       "COMPRESS 1"}
        << "UNIQUE SYSAUX NO B-TREE";
    QTest::newRow("function, online")
        << "EMP_UPPER" << 0 << QStringList{"ENAME=UPPER(\"ENAME\")", "SAL DESC"} << "O"
        << QStringList{"CREATE INDEX \"APP\".\"EMP_UPPER\"", "ON \"APP\".\"EMP\"(",
                       "  UPPER(\"ENAME\") ASC,", "  \"SAL\" DESC", ")", "ONLINE"}
        << "NONUNIQUE USERS YES FUNCTION-BASED";
    QTest::newRow("reverse")
        << "EMP_SAL_R" << 0 << QStringList{"SAL"} << "R"
        << QStringList{"CREATE INDEX \"APP\".\"EMP_SAL_R\"", "ON \"APP\".\"EMP\"(",
                       "  \"SAL\" ASC", ")", "REVERSE"}
        << "NONUNIQUE USERS YES REVERSE";
}

void TstIndexWindow::createEachKind() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QStringList, keys);
    QFETCH(QString, options);
    QFETCH(QStringList, sql);
    QFETCH(QString, dictionary);

    // A create-mode window for owner APP with no index name shows only the create page.
    auto* f = show(new TIndexForm(database(), true, QStringLiteral("APP"), QString()));
    QVERIFY(f->Pages->isTabVisible(f->Pages->indexOf(f->tsCreateIndex)));
    QVERIFY(!f->Pages->isTabVisible(f->Pages->indexOf(f->tsIndexInfo)));
    QCOMPARE(f->cbOwner->currentText(), QStringLiteral("APP"));
    f->edIndexName->setText(name);
    QVERIFY(selectRow(f->lvTables, QStringLiteral("APP.EMP")));
    // EMP has five columns: EMPNO, ENAME, JOB, SAL and DEPTNO.
    QCOMPARE(f->clbColumns->topLevelItemCount(), 5);
    for (const QString& key : keys)
        includeKey(f, key);
    f->rgKindIndex->button(kind)->click();
    if (options.contains('L')) f->rgLogging->button(1)->click();
    if (options.contains('N')) f->rgLogging->button(2)->click();
    // setChecked is given the letter test itself, so an option whose letter is absent ends up
    // unchecked.
    f->cbCompute->setChecked(options.contains('C'));
    f->cbOnline->setChecked(options.contains('O'));
    if (options.contains('T')) {
        f->cbTablespace->click();
        QVERIFY(selectRow(f->lvTablespace, QStringLiteral("SYSAUX")));
    }
    if (options.contains('Z')) {
        f->cbCompress->setChecked(true);
        // The compress prefix cannot exceed the number of key columns. EMP_NAME_U has two keys, so
        // the maximum is 2 and the prefix is set to 1.
        QCOMPARE(f->seCompress->maximum(), keys.size());
        f->seCompress->setValue(1);
    }
    // On rgSort, button 1 is nosort and button 2 is reverse; createRefusals uses button 0 to go
    // back to the plain sort.
    if (options.contains('S')) f->rgSort->button(1)->click();
    if (options.contains('R')) f->rgSort->button(2)->click();

    f->spbnShowIndexSQL->click();
    QCOMPARE(f->Pages->currentWidget(), f->tsShowSQL);
    // The generated statement puts one clause or key per line. ASC is written out, and options
    // follow the closing parenthesis.
    QCOMPARE(f->CrIndexDDL->reDDL->text(), sql.join('\n'));
    // Leaving the Show SQL page hides it.
    f->Pages->setCurrentWidget(f->tsCreateIndex);
    QVERIFY(!f->Pages->isTabVisible(f->Pages->indexOf(f->tsShowSQL)));

    f->spbnCreateIndex->click();
    QCOMPARE(f->reIndErrors->colour(), clGreen);
    // The CASE tests bitmap first, then a "/REV" type, then an UPPER expression, so each row falls
    // into exactly one structure word. EMP_UPPER has no bitmap or reverse type, so it is reported
    // as FUNCTION-BASED.
    QCOMPARE(rows("select uniqueness||' '||tablespace_name||' '||logging||' '||case when "
                  "index_type like 'BITMAP%' then 'BITMAP' when index_type like '%/REV' then "
                  "'REVERSE' when exists (select 1 from dba_ind_expressions x where "
                  "x.index_owner = i.owner and x.index_name = i.index_name and "
                  "x.column_expression like 'UPPER%') then 'FUNCTION-BASED' else 'B-TREE' end "
                  "from dba_indexes i where owner = 'APP' and index_name = '" + name + "'"),
             QStringList{dictionary});
    // The new index opens in its own window; the create window stays.
    const QList<TIndexForm*> open = windows<TIndexForm>();
    // One window is the create window and the other is the index just made, opened last.
    QCOMPARE(open.size(), 2);
    QCOMPARE(open.last()->currentIndex().IndexName, name);
    QVERIFY(open.last()->currentIndex().Found);
}

void TstIndexWindow::createRefusals() {
    auto* f = show(new TIndexForm(database(), true, QStringLiteral("APP"), QString()));
    // No name.
    QVERIFY(selectRow(f->lvTables, QStringLiteral("APP.EMP")));
    // A table is selected but the name is empty, so the create is refused before anything reaches
    // the server.
    f->spbnCreateIndex->click();
    QCOMPARE(f->reIndErrors->text(), QStringLiteral("No defined specific owner and index name"));
    QCOMPARE(f->reIndErrors->colour(), clRed);
    // Online together with nosort.
    f->edIndexName->setText(QStringLiteral("X"));
    f->cbOnline->setChecked(true);
    // Online together with nosort (button 1) is refused in the window itself.
    f->rgSort->button(1)->click();
    f->spbnCreateIndex->click();
    QCOMPARE(f->reIndErrors->text(),
             QStringLiteral("Not support online create and nosort option"));
    // No column: nothing is sent, the Show SQL page stays hidden.
    f->cbOnline->setChecked(false);
    f->spbnShowIndexSQL->click();
    QCOMPARE(f->reIndErrors->text(), QStringLiteral("Not defined column(s) for index"));
    QVERIFY(!f->Pages->isTabVisible(f->Pages->indexOf(f->tsShowSQL)));
    // A column toggled in and out again counts for nothing.
    includeKey(f, QStringLiteral("JOB"));
    // The compress maximum follows the included key count: 1 after JOB is included, 0 once it is
    // toggled out.
    QCOMPARE(f->seCompress->maximum(), 1);
    // JOB is still the selected row, so this double-click takes it out of the key again.
    f->clbColumnsDblClick();
    QCOMPARE(f->seCompress->maximum(), 0);
    f->spbnCreateIndex->click();
    QCOMPARE(f->reIndErrors->text(), QStringLiteral("Not defined column(s) for index"));
    // Moving rows carries their cells.
    QVERIFY(selectRow(f->clbColumns, QStringLiteral("\"ENAME\""), 1));
    f->tbUp->click();
    QCOMPARE(f->clbColumns->topLevelItem(0)->text(1), QStringLiteral("\"ENAME\""));
    f->tbUp->click(); // at the top: nothing
    QCOMPARE(f->clbColumns->topLevelItem(0)->text(1), QStringLiteral("\"ENAME\""));
    f->tbDown->click();
    QCOMPARE(f->clbColumns->topLevelItem(1)->text(1), QStringLiteral("\"ENAME\""));
    QCOMPARE(f->clbColumns->currentItem()->text(1), QStringLiteral("\"ENAME\""));
    // A failing server statement is shown in red and opens no window.
    f->edIndexName->setText(QStringLiteral("EMP_JOB"));
    // Button 0 undoes the nosort choice made earlier, so only the server's refusal is left to
    // test.
    f->rgSort->button(0)->click();
    includeKey(f, QStringLiteral("SAL"));
    f->spbnCreateIndex->click();
    QCOMPARE(f->reIndErrors->colour(), clRed);
    QVERIFY(f->reIndErrors->text().startsWith(QLatin1String("ORA-00955")));
    QCOMPARE(windows<TIndexForm>().size(), 1);
}

void TstIndexWindow::information() {
    // An existing index opens on the information page with the create page hidden.
    TIndexForm* f = manage(QStringLiteral("EMP_JOB"));
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), "Index APP.EMP_JOB on " + database()->server());
    QVERIFY(!f->Pages->isTabVisible(f->Pages->indexOf(f->tsCreateIndex)));
    QCOMPARE(f->Pages->currentWidget(), f->tsIndexInfo);
    QCOMPARE(f->ledIndexName->text(), QStringLiteral("APP.EMP_JOB"));
    QCOMPARE(f->ledIndexTable->text(), QStringLiteral("EMP"));
    QCOMPARE(f->ledIndexUnique->text(), QStringLiteral("FALSE"));
    // Never analysed: blank figures.
    QCOMPARE(f->ledDistinctKeys->text(), QStringLiteral(" "));
    QCOMPARE(f->ledLeafBlocks->text(), QStringLiteral(" "));
    QCOMPARE(f->lvIndColumns->topLevelItemCount(), 1);
    const QTreeWidgetItem* col = f->lvIndColumns->topLevelItem(0);
    QCOMPARE(col->text(0), QStringLiteral("JOB"));
    QCOMPARE(col->text(1), QStringLiteral("VARCHAR2"));
    // "9" is the length of JOB, which is varchar2(9).
    QCOMPARE(col->text(2), QStringLiteral("9"));

    // Analyse fills the statistics.
    f->spbnAnalyzeIndex->click();
    QCOMPARE(f->reIndErrors->colour(), clGreen);
    // The six EMP rows alternate between CLERK and MANAGER, so there are 2 distinct keys over 6
    // rows.
    QCOMPARE(f->ledDistinctKeys->text(), QStringLiteral("2"));
    QCOMPARE(f->ledNumRows->text(), QStringLiteral("6"));
    // With rbDelete the same button deletes the statistics, and the figures go blank again.
    f->rbDelete->click();
    f->spbnAnalyzeIndex->click();
    QCOMPARE(f->ledDistinctKeys->text(), QStringLiteral(" "));

    // Expression columns keep their row, typed by the table's column they replace nothing of.
    run(db_, {"create index app.emp_fx on app.emp (deptno, UPPER(\"ENAME\"))"});
    TIndexForm* g = manage(QStringLiteral("EMP_FX"));
    QVERIFY(g);
    QCOMPARE(g->lvIndColumns->topLevelItemCount(), 2);
    QCOMPARE(g->lvIndColumns->topLevelItem(0)->text(1), QStringLiteral("NUMBER"));
    QCOMPARE(g->lvIndColumns->topLevelItem(0)->text(2), QStringLiteral("2"));
    QCOMPARE(g->lvIndColumns->topLevelItem(1)->text(4), QStringLiteral("UPPER(\"ENAME\")"));
    QCOMPARE(g->lvIndColumns->topLevelItem(1)->text(1), QString());
}

void TstIndexWindow::maintenance() {
    TIndexForm* f = manage(QStringLiteral("EMP_JOB"));
    QVERIFY(f);

    // With cbValidate checked, analyse writes an 11-line validate-structure report. Most Repeated
    // Key is 3 because CLERK and MANAGER each appear 3 times.
    f->cbValidate->setChecked(true);
    f->spbnAnalyzeIndex->click();
    QCOMPARE(f->reIndErrors->colour(), clGreen);
    const QStringList report = f->reIndErrors->lines();
    QCOMPARE(report.size(), 11);
    QCOMPARE(report.at(0), QStringLiteral("Analyze index validate structure results: "));
    QCOMPARE(report.at(2), QStringLiteral(" Leaf Rows: 6"));
    QCOMPARE(report.at(6), QStringLiteral(" Distinct Keys: 2"));
    QCOMPARE(report.at(7), QStringLiteral(" Most Repeated Key: 3"));

    // Rebuild into another tablespace: the choice fills the list; without a row nothing runs.
    f->Pages->setCurrentWidget(f->tsAlterIndex);
    // The tablespace choice enables the list and fills it. SYSAUX can be picked because init
    // connects this test as SYSDBA.
    f->rgRebuild->button(TIndexForm::rbTablespace)->click();
    QVERIFY(f->lvRebuildTablespace->isEnabled());
    QVERIFY(selectRow(f->lvRebuildTablespace, QStringLiteral("SYSAUX")));
    f->spbnRebuildIndex->click();
    QCOMPARE(f->reIndErrors->colour(), clGreen);
    QCOMPARE(f->ledIndexTablespace->text(), QStringLiteral("SYSAUX"));
    // Switching to online empties the tablespace list and disables it again.
    f->rgRebuild->button(TIndexForm::rbOnline)->click();
    QCOMPARE(f->lvRebuildTablespace->topLevelItemCount(), 0);
    QVERIFY(!f->lvRebuildTablespace->isEnabled());

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps run in order on the same index, so their effects add up: the compute rebuild fills
    // the row count and the nologging rebuild sets LOGGING to N, both checked after the loop.
    const Step steps[] = {
        {"rebuild online", [f] { f->spbnRebuildIndex->click(); }},
        {"rebuild compute",
         [f] {
             f->rgRebuild->button(TIndexForm::rbComputeStatistics)->click();
             f->spbnRebuildIndex->click();
         }},
        {"rebuild nologging",
         [f] {
             f->rgRebuild->button(TIndexForm::rbNologging)->click();
             f->spbnRebuildIndex->click();
         }},
        {"coalesce", [f] { f->spbnCoalesce->click(); }},
        {"allocate", [f] {
             f->seAlloc->setValue(131072);
             f->spbnAlloc->click();
         }},
        {"deallocate keep", [f] {
             f->cbKeep->setChecked(true);
             f->seDealloc->setValue(64);
             f->spbnDealloc->click();
         }},
    };
    for (const Step& s : steps) {
        // A black "-" is written before each step, so the green checked afterwards comes from that
        // step and not from the one before it.
        f->reIndErrors->write(QStringLiteral("-"), clBlack);
        s.act();
        QVERIFY2(f->reIndErrors->colour() == clGreen,
                 qPrintable(QLatin1String(s.what) + ": " + f->reIndErrors->text()));
    }
    QCOMPARE(f->ledLogging->text(), QStringLiteral("N"));
    QVERIFY(f->ledNumRows->text() == QLatin1String("6")); // computed by the rebuild

    // On a DBA connection the DDL carries the storage clause, and runs as it stands.
    f->Pages->setCurrentWidget(f->tsIndexDDL);
    // The DDL is read from the dictionary on the DBA connection. It is then run unchanged after a
    // drop to show it recreates the index, and IndexRefresh reloads the window.
    const QString ddl = f->IndexDDL->reDDL->text();
    QVERIFY2(ddl.contains(QLatin1String(" STORAGE (INITIAL ")), qPrintable(ddl));
    run(db_, {"drop index app.emp_job"});
    QVERIFY2(ExecStatement(database()->Indexes(), ddl, f->reIndErrors), qPrintable(ddl));
    f->IndexRefresh();

    // Rename: the window moves to the new name.
    f->edRename->setText(QStringLiteral("  "));
    f->SpeedButton1->click();
    QCOMPARE(f->reIndErrors->text(), QStringLiteral("Not specified new index name"));
    f->edRename->setText(QStringLiteral(" EMP_JOB2 "));
    f->SpeedButton1->click();
    QCOMPARE(f->reIndErrors->colour(), clGreen);
    QCOMPARE(f->ledIndexName->text(), QStringLiteral("APP.EMP_JOB2"));
    QCOMPARE(f->edRename->text(), QString());
    QVERIFY(f->windowTitle().startsWith(QLatin1String("Index APP.EMP_JOB2 on ")));
    // The query runs on its own SYS session, so it sees the committed rename: only EMP_JOB2 is
    // left.
    QCOMPARE(rows("select index_name from dba_indexes where owner = 'APP' and table_name = 'EMP' "
                  "and index_name like 'EMP_JOB%'"),
             QStringList{"EMP_JOB2"});
}

void TstIndexWindow::renameAndValidateFailures() {
    // EMP_SAL exists so that renaming EMP_JOB to it collides.
    run(db_, {"create index app.emp_sal on app.emp (sal)"});
    TIndexForm* f = manage(QStringLiteral("EMP_JOB"));
    QVERIFY(f);
    // A name in use: the error, and the window stays on its index.
    f->edRename->setText(QStringLiteral("EMP_SAL"));
    f->SpeedButton1->click();
    QCOMPARE(f->reIndErrors->colour(), clRed);
    QCOMPARE(f->ledIndexName->text(), QStringLiteral("APP.EMP_JOB"));
    // The index went away behind the window: the analyse error stays, no report.
    run(db_, {"drop index app.emp_job"});
    f->cbValidate->setChecked(true);
    f->spbnAnalyzeIndex->click();
    QCOMPARE(f->reIndErrors->colour(), clRed);
    QVERIFY(f->reIndErrors->text().startsWith(QLatin1String("ORA-01418")));
}

void TstIndexWindow::ddlMatchesDictionary_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("ddl");
    // The expected DDL puts each key on its own line, writes DESC but leaves ASC out, and always
    // ends with the quoted tablespace.
    QTest::newRow("unique composite")
        << "EMP_U" << "create unique index app.emp_u on app.emp (ename, empno)"
        << "CREATE UNIQUE INDEX \"APP\".\"EMP_U\" ON \"APP\".\"EMP\" (\n\"ENAME\",\n\"EMPNO\")\n"
           "TABLESPACE \"USERS\"";
    QTest::newRow("bitmap") << "EMP_B" << "create bitmap index app.emp_b on app.emp (deptno) tablespace sysaux"
                            << "CREATE BITMAP INDEX \"APP\".\"EMP_B\" ON \"APP\".\"EMP\" (\n"
                               "\"DEPTNO\")\nTABLESPACE \"SYSAUX\"";
    QTest::newRow("descending")
        << "EMP_D" << "create index app.emp_d on app.emp (job desc, sal)"
        << "CREATE INDEX \"APP\".\"EMP_D\" ON \"APP\".\"EMP\" (\n\"JOB\" DESC,\n\"SAL\")\n"
           "TABLESPACE \"USERS\"";
    QTest::newRow("function-based composite")
        << "EMP_F" << "create index app.emp_f on app.emp (deptno, UPPER(\"ENAME\"), sal desc)"
        << "CREATE INDEX \"APP\".\"EMP_F\" ON \"APP\".\"EMP\" (\n\"DEPTNO\",\nUPPER(\"ENAME\"),\n"
           "\"SAL\" DESC)\nTABLESPACE \"USERS\"";
    QTest::newRow("another schema's table")
        << "DEPT_NAME" << "create index app.dept_name on scott.dept (dname)"
        << "CREATE INDEX \"APP\".\"DEPT_NAME\" ON \"SCOTT\".\"DEPT\" (\n\"DNAME\")\n"
           "TABLESPACE \"USERS\"";
}

void TstIndexWindow::ddlMatchesDictionary() {
    QFETCH(QString, index);
    QFETCH(QString, create);
    QFETCH(QString, ddl);
    // These statements run as SYS. SCOTT.DEPT and the grants on it let APP own an index on another
    // schema's table.
    run(db_, {"create user scott identified by x", "grant resource to scott",
              "create table scott.dept (deptno number, dname varchar2(14))",
              "grant index, select on scott.dept to app", create});
    TIndexForm* f = manage(index);
    QVERIFY(f);
    f->Pages->setCurrentWidget(f->tsIndexDDL);
    const QString text = f->IndexDDL->reDDL->text();
    QCOMPARE(text, ddl);
    // The text made again from the dictionary after running it is the same.
    run(db_, {"drop index app." + index});
    // Switching to the information page and back makes the DDL page read the dictionary again, and
    // the result must match the text that was just run.
    QVERIFY(ExecStatement(database()->Indexes(), text));
    f->Pages->setCurrentWidget(f->tsIndexInfo);
    f->Pages->setCurrentWidget(f->tsIndexDDL);
    QCOMPARE(f->IndexDDL->reDDL->text(), ddl);
}

void TstIndexWindow::drop() {
    // QPointer turns null when the window is deleted, which the end of the test waits for.
    QPointer<TIndexForm> f = manage(QStringLiteral("EMP_JOB"));
    QVERIFY(f);
    // The first answer is No: the question is asked, but the index stays.
    dialogs_->answerYesNo(false);
    f->spbnDropIndex->click();
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Really drop indexEMP_JOB?"));
    QCOMPARE(rows("select count(*) from dba_indexes where index_name = 'EMP_JOB'"),
             QStringList{"1"});
    dialogs_->answerYesNo(true);
    f->spbnDropIndex->click();
    QCOMPARE(rows("select count(*) from dba_indexes where index_name = 'EMP_JOB'"),
             QStringList{"0"});
    // QTRY_VERIFY polls because the window is deleted after the click returns, not during it.
    QTRY_VERIFY(f.isNull());
}

void TstIndexWindow::openedFromTree() {
    // objectNode expands the tree down to EMP_JOB and remembers the Indexes folder it passed
    // through; lastFolder returns that folder.
    QTreeWidgetItem* node =
        objectNode(QStringLiteral("APP"), NodeKind::IndexesFolder, QStringLiteral("EMP_JOB"));
    QVERIFY(node);
    QTreeWidgetItem* folder = lastFolder();
    main_->tvObjects->setCurrentItem(node);
    // The index node enables the manage action. Selecting the folder afterwards lets the create
    // action open a create-mode window owned by APP.
    QVERIFY(main_->aManageIndex->isEnabled());
    main_->aManageIndex->trigger();
    QCOMPARE(windows<TIndexForm>().size(), 1);
    QCOMPARE(windows<TIndexForm>().first()->currentIndex().IndexName, QStringLiteral("EMP_JOB"));
    main_->tvObjects->setCurrentItem(folder);
    main_->aCreateIndex->trigger();
    QCOMPARE(windows<TIndexForm>().size(), 2);
    QVERIFY(windows<TIndexForm>().last()->createMode());
    QVERIFY(windows<TIndexForm>().last()->windowTitle().startsWith(QLatin1String("Create Index on ")));
    QCOMPARE(windows<TIndexForm>().last()->cbOwner->currentText(), QStringLiteral("APP"));
}

QTEST_MAIN(TstIndexWindow)
#include "tst_index_window.moc"
