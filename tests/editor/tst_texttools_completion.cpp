// Code completion against an embedded database: which rows a word offers (columns through an
// alias, a schema's objects, a package's members), in which order and with which texts, the
// stop of a list being built, and the list driven by typing in a frame.
#include "editor_fixture.h"

#include "core/orabase.h"
#include "core/testing/scripteddialogs.h"
#include "editor/completion.h"
#include "editor/textframes.h"
#include "editor/texttools.h"

#include <QLabel>
#include <QListView>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

namespace {

// Columns come from the database; routine arguments from this table, since the engine keeps
// no argument dictionary. It answers as the dictionary query would: owner in upper case, names
// and package names compared exactly.
class ArgumentTable : public TDictionaryCompletionSource {
public:
    struct Row {
        QString owner, package, object, argument, inOut, type;
    };
    QList<Row> rows;
    QStringList packagesAsked;
    std::function<void()> onArguments;

    QList<Argument> arguments(TOrabase*, const QString& owner, const QString& name) override {
        if (onArguments) onArguments();
        QList<Argument> out;
        for (const Row& r : rows)
            if (r.owner == owner.toUpper() && r.object == name && !r.argument.isEmpty())
                out.append({r.argument, r.inOut, r.type});
        return out;
    }
    QList<std::pair<QString, QString>> packageMembers(TOrabase*, const QString& package) override {
        packagesAsked.append(package);
        QList<std::pair<QString, QString>> out;
        for (const Row& r : rows) {
            const std::pair<QString, QString> member{r.object, r.owner};
            if (r.package == package && !out.contains(member)) out.append(member);
        }
        return out;
    }
};

QStringList displays(const TProposals& rows) {
    QStringList out;
    for (const TProposal& p : rows)
        out.append(p.display);
    return out;
}
QStringList inserts(const TProposals& rows) {
    QStringList out;
    for (const TProposal& p : rows)
        out.append(p.insert);
    return out;
}

} // namespace

class TstTextToolsCompletion : public QObject {
    Q_OBJECT

    EditorFixture fx_;
    ArgumentTable args_;

    TOrabase* db() const { return fx_.database(); }

    // A DDL frame shown with the editor focused, completion on with the given delay.
    std::unique_ptr<TDDLFrame> ddlFrame(int delay) {
        AppSettings().CodeCompletion = true;
        AppSettings().CodeDelay = delay;
        auto frame = std::make_unique<TDDLFrame>();
        frame->TextTools->setCompletionSource(&args_);
        frame->show();
        frame->reDDL->setFocus();
        return frame;
    }

private slots:
    void initTestCase() {
        QVERIFY(fx_.setUp());
        QCOMPARE(fx_.db.runAsSys({"create user hr identified by hr_pw",
                                  "grant connect, resource to hr", "grant create view to app"}),
                 QString());
        {
            orv::access::Session hr;
            fx_.db.logon(hr, "hr", "hr_pw");
            QCOMPARE(orv::test::execAll(hr, {"create table emp (empno number, salary number)",
                                             "grant select on emp to app"}),
                     QString());
            hr.commit();
        }
        orv::access::Session app;
        fx_.logon(app);
        QCOMPARE(orv::test::execAll(
                     app, {"create table emp (empno number, ename varchar2(10))",
                           "create table dept (deptno number)", "create table hr (id number)",
                           "create view emp_v as select empno from emp",
                           "create function f(a number) return number is begin return a; end;",
                           "create procedure p(x number) is begin null; end;",
                           "create procedure q is begin null; end;",
                           "create package pk as procedure run(x number); procedure stop; end;"}),
                 QString());
        app.commit();
        ReloadAll(db());
        args_.rows = {
            {"APP", "", "F", "A", "IN", "NUMBER"},     {"APP", "", "F", "B", "OUT", "VARCHAR2"},
            {"APP", "", "P", "X", "IN", "NUMBER"},     {"APP", "", "Q", "", "", ""},
            {"APP", "PK", "RUN", "X", "IN", "NUMBER"}, {"APP", "PK", "STOP", "", "", ""}};
    }

    void aliasGivesColumnsOfEveryOwner() {
        const QString text = QStringLiteral("select * from emp e where e.");
        const QString word = ResolveAlias(text, db(), int(text.size()));
        QCOMPARE(word, QStringLiteral("EMP"));
        const TProposals rows = ProposalItems(db(), word, &args_);
        QCOMPARE(displays(rows), QStringList({"EMPNO    (APP.EMP)", "EMPNO    (HR.EMP)",
                                              "ENAME    (APP.EMP)", "SALARY    (HR.EMP)"}));
        QCOMPARE(inserts(rows), QStringList({"EMPNO", "EMPNO", "ENAME", "SALARY"}));
        // The lower-case word finds the upper-case table; a view gives its own columns.
        QCOMPARE(ColumnProposals(db(), "emp_v", true, &args_), QStringList({"EMPNO"}));
        QCOMPARE(ColumnProposals(db(), "nothing", false, &args_), QStringList());
    }

    void schemaGivesItsObjects() {
        const TProposals rows = ProposalItems(db(), "app", &args_);
        QCOMPARE(displays(rows),
                 QStringList({"DEPT   (TABLE)", "EMP   (TABLE)", "EMP_V   (VIEW)", "F   (FUNCTION)",
                              "HR   (TABLE)", "P   (PROCEDURE (app))", "PK   (PACKAGE)",
                              "Q   (PROCEDURE (app))", "S   (TABLE)", "T   (TABLE)"}));
        QCOMPARE(inserts(rows),
                 QStringList({"DEPT", "EMP", "EMP_V", "F(A IN NUMBER,B OUT VARCHAR2)", "HR",
                              "P(X IN NUMBER)", "PK", "Q", "S", "T"}));
        // The two lists of the list box are the same rows.
        QCOMPARE(ProposalItems(db(), "app", true, &args_), inserts(rows));
        QCOMPARE(ProposalItems(db(), "app", false, &args_), displays(rows));
    }

    void wordNamingUserAndTableGivesColumns() {
        // A normal connection knows only its own user: a table named like it wins.
        orv::access::Session hr;
        fx_.db.logon(hr, "hr", "hr_pw");
        orv::test::exec(hr, "create table app (code varchar2(5))");
        orv::test::exec(hr, "grant select on app to app");
        hr.commit();
        db()->Tables()->LoadTables();
        QCOMPARE(NameKinds(db(), "app") & 3, 3);
        const QStringList rows = ProposalItems(db(), "app", false, &args_);
        orv::test::exec(hr, "drop table app");
        hr.commit();
        db()->Tables()->LoadTables();
        QCOMPARE(rows, QStringList({"CODE    (HR.APP)"}));
    }

    void packageMembersAsTyped() {
        args_.packagesAsked.clear();
        QCOMPARE(ProposalItems(db(), "PK", true, &args_),
                 QStringList({"RUN (X IN NUMBER)", "STOP "}));
        // Found by its name in any case, but the members are asked for as typed.
        QVERIFY(NameKinds(db(), "pk") & 32);
        QCOMPARE(ProposalItems(db(), "pk", true, &args_), QStringList());
        QCOMPARE(args_.packagesAsked, QStringList({"PK", "pk"}));
        // A name that only names a routine offers nothing.
        QCOMPARE(ProposalItems(db(), "P", true, &args_), QStringList());
    }

    void dictionaryQueries() {
        QCOMPARE(TDictionaryCompletionSource::ArgumentsSql("app", "O'X"),
                 QStringLiteral("select a.ARGUMENT_NAME, a.IN_OUT, a.PLS_TYPE from all_arguments a "
                                "where a.ARGUMENT_NAME is not null and a.OWNER = 'APP' and "
                                "a.OBJECT_NAME = 'O''X' order by a.position "));
        QCOMPARE(TDictionaryCompletionSource::PackageMembersSql("pk"),
                 QStringLiteral("select distinct object_name, owner from all_arguments where "
                                "trim(package_name) = 'pk'"));
        // The column query runs as it is written.
        QCOMPARE(ColumnProposals(db(), "DEPT", false), QStringList({"DEPTNO    (APP.DEPT)"}));
    }

    void typingStopsTheList() {
        // A key typed while the first routine's arguments are read: the list ends there.
        args_.onArguments = [this] { db()->setStopCompletion(true); };
        db()->setStopCompletion(false);
        QPointer<TOrabase> guard(db());
        const TProposals rows = ProposalItems(
            db(), "app", &args_, [guard] { return !guard || guard->StopCompletion(); });
        args_.onArguments = nullptr;
        db()->setStopCompletion(false);
        QCOMPARE(inserts(rows), QStringList({"DEPT", "EMP", "EMP_V",
                                             "F(A IN NUMBER,B OUT VARCHAR2)", "HR", "S", "T"}));
    }

    void typingInAFrame() {
        AppSettings().CodeCompletion = true;
        AppSettings().CodeDelay = 20;
        TSourceFrame frame;
        frame.TextTools->setCompletionSource(&args_);
        frame.show();
        QsciScintilla* ed = frame.reSource;
        ed->setFocus();
        TComplList* list = frame.TextTools->Compl();
        QTest::keyClicks(ed, "select * from emp e where e.");
        QTRY_VERIFY(list->isOpen());
        QCOMPARE(list->ItemList.size(), 4);
        QCOMPARE(list->Title->font().bold(), true);
        QCOMPARE(list->width(), 262);
        // Typing narrows; Return inserts the insertion text of the chosen row.
        QTest::keyClicks(ed, "en");
        QTRY_COMPARE(list->shownRows(), QStringList({"ENAME    (APP.EMP)"}));
        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(!list->isOpen());
        QCOMPARE(ed->text(), QStringLiteral("select * from emp e where e.ENAME"));
        // Any other character tells a list being built to stop.
        db()->setStopCompletion(false);
        QTest::keyClicks(ed, " ");
        QVERIFY(db()->StopCompletion());

        // Ctrl+Space opens the rows last prepared; Escape closes them.
        QTest::keyClick(ed, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(list->isOpen());
        QCOMPARE(list->shownRows().size(), 4);
        QTest::keyClick(ed, Qt::Key_Escape);
        QVERIFY(!list->isOpen());

        // With completion switched off a "." only clears the lists.
        AppSettings().CodeCompletion = false;
        QTest::keyClicks(ed, " e.");
        QVERIFY(!frame.TextTools->PartyTime()->isActive());
        QVERIFY(list->ItemList.isEmpty() && list->InsertList.isEmpty());
        QTest::qWait(60);
        QVERIFY(!list->isOpen());
        AppSettings().CodeCompletion = true;
    }

    void onlyEnterTabOrAClickAcceptARow_data() {
        QTest::addColumn<int>("key");      // a key without text, or 0
        QTest::addColumn<QString>("typed"); // otherwise the character typed
        QTest::addColumn<QString>("text");  // the editor's text afterwards
        QTest::addColumn<bool>("open");     // the list afterwards
        const QString chosen = QStringLiteral("select app.P(X IN NUMBER)");
        QTest::newRow("Return") << int(Qt::Key_Return) << "" << chosen << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << "" << chosen << false;
        QTest::newRow("blank") << 0 << " " << "select app.p " << false;
        QTest::newRow("parenthesis") << 0 << "(" << "select app.p(" << false;
        QTest::newRow("comma") << 0 << "," << "select app.p," << false;
        QTest::newRow("underscore narrows") << 0 << "_" << "select app.p_" << true;
    }
    void onlyEnterTabOrAClickAcceptARow() {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, open);
        const auto frame = ddlFrame(0);
        QsciScintilla* ed = frame->reDDL;
        QTest::keyClicks(ed, "select app.");
        TComplList* list = frame->TextTools->Compl();
        QTRY_VERIFY(list->isOpen());
        QTest::keyClicks(ed, "p");
        QTRY_COMPARE(list->shownRows().first(), QStringLiteral("P   (PROCEDURE (app))"));
        if (key)
            QTest::keyClick(ed, Qt::Key(key));
        else
            QTest::keyClicks(ed, typed);
        QCOMPARE(ed->text(), text);
        QCOMPARE(list->isOpen(), open);
    }

    void clickAcceptsARow() {
        const auto frame = ddlFrame(0);
        QTest::keyClicks(frame->reDDL, "select app.");
        TComplList* list = frame->TextTools->Compl();
        QTRY_VERIFY(list->isOpen());
        // A real window of its own, not clipped by the editor.
        QVERIFY(list->isWindow());
        const int row = int(list->shownRows().indexOf(QStringLiteral("DEPT   (TABLE)")));
        QVERIFY(row >= 0);
        list->Rows->scrollTo(list->Rows->model()->index(row, 0));
        const QRect rect = list->Rows->visualRect(list->Rows->model()->index(row, 0));
        QTest::mouseClick(list->Rows->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(frame->reDDL->text(), QStringLiteral("select app.DEPT"));
        QVERIFY(!list->isOpen());
    }

    void aListReadyLateTakesWhatWasTypedMeanwhile() {
        const auto frame = ddlFrame(80);
        QsciScintilla* ed = frame->reDDL;
        TComplList* list = frame->TextTools->Compl();
        // Typed on before the list came: it opens narrowed to that, and choosing replaces it.
        QTest::keyClicks(ed, "select app.de");
        QTRY_VERIFY(list->isOpen());
        QCOMPARE(list->shownRows(), QStringList{QStringLiteral("DEPT   (TABLE)")});
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(ed->text(), QStringLiteral("select app.DEPT"));
        // A whole name typed before the list came: nothing opens.
        QTest::keyClicks(ed, " from app.emp");
        QTest::qWait(250);
        QVERIFY(!list->isOpen());
        // Nor when the caret has left the name.
        QTest::keyClicks(ed, " join app.");
        QTest::keyClick(ed, Qt::Key_Left);
        QTest::qWait(250);
        QVERIFY(!list->isOpen());
    }

    void failingQueryShowsTheErrorBox() {
        ScriptedDialogs dialogs;
        db()->disconnect();
        QCOMPARE(ColumnProposals(db(), "EMP", true), QStringList());
        QCOMPARE(ArgumentList(db(), "APP", "F"), QString());
        QCOMPARE(dialogs.errors().size(), 2);
    }
};

QTEST_MAIN(TstTextToolsCompletion)
#include "tst_texttools_completion.moc"
