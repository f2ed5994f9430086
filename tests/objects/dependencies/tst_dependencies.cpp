// The dependency frame and its builders on an embedded database: the categories of a table, an
// index, a view and a trigger, the frame on the index and view windows, opening a dependant by
// double click, and find.
#include "core/images.h"
#include "editor/editframe.h"
#include "objects/dependencies/dependencyframe.h"
#include "objects/indexes/indexform.h"
#include "objects/views/viewform.h"
#include "objects/objectsfixture.h"

#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace objfixture;

namespace {

// The tree as "Category: child, child" lines, children sorted; each child's picture checked
// against the category's.
QStringList outline(const QTreeWidget* tree) {
    // Each category becomes "Name#image: child#image, ..." with the children sorted, so the order
    // the query returns does not matter. An empty category gives "Name#n: ". A "collapsed" line
    // follows any category that has children but is not expanded, so expected lists without it
    // show those categories were expanded.
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* cat = tree->topLevelItem(i);
        QStringList children;
        for (int j = 0; j < cat->childCount(); ++j)
            children.append(cat->child(j)->text(0) + "#" + QString::number(ItemImage(cat->child(j))));
        children.sort();
        out.append(cat->text(0) + "#" + QString::number(ItemImage(cat)) + ": " +
                   children.join(", "));
        if (cat->childCount() && !cat->isExpanded()) out.append("collapsed");
    }
    return out;
}

// Matches exact text at any depth, categories and children alike, and returns the first match or
// null.
QTreeWidgetItem* nodeNamed(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TstDependencies : public QObject, public ObjectsFixture {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(fixtureInitCase()); }
    void init() {
        fixtureInit();
        // On top of the fixture's app.emp and app.dept this adds two indexes, a view over a view
        // (emp_top over emp_dept), row and statement triggers on the two tables, and an instead-of
        // trigger on the view.
        QVERIFY(openSchema({
            "create index app.emp_job on app.emp (job)",
            "create index app.emp_sal on app.emp (sal)",
            "create view app.emp_dept as select e.ename, d.dname from app.emp e, app.dept d "
            "where e.deptno = d.deptno",
            "create view app.emp_top as select * from app.emp_dept",
            "create trigger app.emp_trg before insert on app.emp for each row begin null; end;",
            "create trigger app.dept_trg after update on app.dept begin null; end;",
            "create trigger app.ed_trg instead of insert on app.emp_dept begin null; end;",
        }));
    }
    void cleanup() { QCOMPARE(fixtureCleanup(), 0); }
    void cleanupTestCase() { fixtureCleanupCase(); }

    void builders();
    void framesOnWindows();
    void doubleClickOpens();
    void find();
};

void TstDependencies::builders() {
    QTreeWidget tree;
    // Each builder reads the dictionary through this object and fills the tree it is given.
    TBaseClass* m = database()->Immediator();
    // The primary key's index is looked up because its name is generated by the server; value(0)
    // gives an empty string if there is none.
    const QString pk = rows("select index_name from dba_indexes where owner = 'APP' and "
                            "table_name = 'EMP' and uniqueness = 'UNIQUE'")
                           .value(0);
    // Only objects directly on EMP appear: dept_trg is on DEPT and ed_trg on a view, and emp_top
    // selects from a view, not from EMP.
    TableDependencies(m, "APP", "EMP", &tree);
    QCOMPARE(outline(&tree),
             (QStringList{"Triggers#70: APP.EMP_TRG#68",
                          "Indexes#23: APP.EMP_JOB#24, APP.EMP_SAL#24, APP." + pk + "#24",
                          "Views#10: APP.EMP_DEPT#11"}));

    // Each builder call replaces the tree's earlier contents, since only the new categories show
    // up.
    IndexDependencies(m, "APP", "EMP_JOB", &tree);
    QCOMPARE(outline(&tree), QStringList{"Tables#4: APP.EMP#5"});

    // Tables only: the view a view selects from is not listed.
    ViewDependencies(m, "APP", "EMP_DEPT", &tree);
    QCOMPARE(outline(&tree), QStringList{"Tables#4: APP.DEPT#5, APP.EMP#5"});
    ViewDependencies(m, "APP", "EMP_TOP", &tree);
    QCOMPARE(outline(&tree), QStringList{"Tables#4: "});

    TriggerDependencies(m, "APP", "EMP_TRG", &tree);
    // A trigger always gets both categories; the one its parent is not in stays empty.
    QCOMPARE(outline(&tree), (QStringList{"Tables#4: APP.EMP#5", "Views#10: "}));
    TriggerDependencies(m, "APP", "ED_TRG", &tree);
    QCOMPARE(outline(&tree), (QStringList{"Tables#4: ", "Views#10: APP.EMP_DEPT#11"}));
    // No trigger of that name: the empty categories.
    TriggerDependencies(m, "APP", "NOSUCH", &tree);
    QCOMPARE(outline(&tree), (QStringList{"Tables#4: ", "Views#10: "}));
}

void TstDependencies::framesOnWindows() {
    // OpenObject puts the window in the main window's area, where windows<T>() finds it.
    main_->OpenObject("APP", "EMP_SAL", NodeKind::Index, database());
    TIndexForm* index = windows<TIndexForm>().value(0);
    QVERIFY(index);
    // The dependencies tab is made current before its tree is read.
    index->Pages->setCurrentWidget(index->tsDeps);
    QCOMPARE(outline(index->DepFr->tvDependency), QStringList{"Tables#4: APP.EMP#5"});

    main_->OpenObject("APP", "EMP_DEPT", NodeKind::View, database());
    TViewForm* view = windows<TViewForm>().value(0);
    QVERIFY(view);
    view->Pages->setCurrentWidget(view->tsDeps);
    QCOMPARE(outline(view->DepFr->tvDependency), QStringList{"Tables#4: APP.DEPT#5, APP.EMP#5"});
    // The view window's data query must finish, with up to 20 seconds allowed, before the test
    // ends.
    QTRY_VERIFY_WITH_TIMEOUT(!view->ViewDataFrame->isRunning(), 20000);
}

void TstDependencies::doubleClickOpens() {
    // A frame standing alone, not placed on any window; setDatabase gives it the database it opens
    // objects from.
    TDependencyFrame frame;
    frame.setDatabase(database());
    TableDependencies(database()->Immediator(), "APP", "EMP", frame.tvDependency);
    // A category opens nothing.
    frame.tvDependencyDblClick(nodeNamed(frame.tvDependency, "Views"));
    QCOMPARE(main_->MDIArea->subWindowList().size(), 0);
    frame.tvDependencyDblClick(nodeNamed(frame.tvDependency, "APP.EMP_JOB"));
    // Double-clicking a child opens a window of that child's kind, showing that child.
    QCOMPARE(windows<TIndexForm>().size(), 1);
    QCOMPARE(windows<TIndexForm>().first()->currentIndex().IndexName, QStringLiteral("EMP_JOB"));
    // Emitting the tree's own signal opens the view too, so the frame handles itemDoubleClicked
    // the same way as a direct call.
    emit frame.tvDependency->itemDoubleClicked(nodeNamed(frame.tvDependency, "APP.EMP_DEPT"), 0);
    QCOMPARE(windows<TViewForm>().size(), 1);
    TViewForm* view = windows<TViewForm>().first();
    QCOMPARE(view->view().Name, QStringLiteral("EMP_DEPT"));
    // The opened view works on the frame's database.
    QCOMPARE(view->database(), database());
    QTRY_VERIFY_WITH_TIMEOUT(!view->ViewDataFrame->isRunning(), 20000);
}

void TstDependencies::find() {
    TDependencyFrame frame;
    frame.setDatabase(database());
    TableDependencies(database()->Immediator(), "APP", "EMP", frame.tvDependency);
    // The search text is queued before Ctrl+F raises the prompt.
    dialogs_->answerText(QStringLiteral("EMP_"));
    QTest::keyClick(frame.tvDependency, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(dialogs_->shown().last().caption, QStringLiteral("Find in Tree"));
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Find:"));
    // The search runs in tree order: Triggers comes first, so EMP_TRG is the first match. F3 then
    // moves through the sorted indexes to the view. The generated key index does not contain
    // "EMP_" and is skipped.
    QCOMPARE(frame.tvDependency->currentItem()->text(0), QStringLiteral("APP.EMP_TRG"));
    QTest::keyClick(frame.tvDependency, Qt::Key_F3);
    QCOMPARE(frame.tvDependency->currentItem()->text(0), QStringLiteral("APP.EMP_JOB"));
    QTest::keyClick(frame.tvDependency, Qt::Key_F3);
    QCOMPARE(frame.tvDependency->currentItem()->text(0), QStringLiteral("APP.EMP_SAL"));
    QTest::keyClick(frame.tvDependency, Qt::Key_F3);
    QCOMPARE(frame.tvDependency->currentItem()->text(0), QStringLiteral("APP.EMP_DEPT"));
    // Past the last match the selection stays.
    QTest::keyClick(frame.tvDependency, Qt::Key_F3);
    QCOMPARE(frame.tvDependency->currentItem()->text(0), QStringLiteral("APP.EMP_DEPT"));
}

QTEST_MAIN(TstDependencies)
#include "tst_dependencies.moc"
