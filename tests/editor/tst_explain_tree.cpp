// The plan tree's node texts and shape, from plan rows as the tree query returns them.
#include "editor/explainplan.h"

#include <QTreeWidget>
#include <QtTest>
#include <functional>

Q_DECLARE_METATYPE(TPlanRow)

namespace {
TPlanRow row(const QString& id, const QString& parent, const QString& operation,
             const QString& options = {}) {
    TPlanRow r;
    r.id = id;
    r.parentId = parent;
    r.operation = operation;
    r.options = options;
    return r;
}

// Every node as "depth:text", in tree order.
QStringList shape(QTreeWidget& tree) {
    QStringList out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString::number(depth) + u':' + item->text(0);
        QVERIFY(item->isExpanded() || item->childCount() == 0);
        for (int k = 0; k < item->childCount(); ++k)
            walk(item->child(k), depth + 1);
    };
    for (int k = 0; k < tree.topLevelItemCount(); ++k)
        walk(tree.topLevelItem(k), 0);
    return out;
}
} // namespace

class TstExplainTree : public QObject {
    Q_OBJECT
private slots:
    void nodeText_data() {
        QTest::addColumn<TPlanRow>("row");
        QTest::addColumn<bool>("ioCost");
        QTest::addColumn<QString>("expected");
        TPlanRow all;
        all.id = "3";
        all.operation = "INDEX";
        all.options = "RANGE SCAN";
        all.objectOwner = "APP";
        all.objectName = "T_IX";
        all.optimizer = "ANALYZED";
        all.position = "1";
        all.cost = "2";
        all.cardinality = "10";
        all.bytes = "130";
        all.ioCost = "2";
        QTest::newRow("all ten pieces")
            << all << true
            << "(3) INDEX RANGE SCAN (APP.T_IX) ( Optimizer: ANALYZED)  Pos = 1 Cost = 2 "
               "Card = 10 Bytes = 130 (IO_Cost = 2)";
        QTest::newRow("no IO cost on other versions")
            << all << false
            << "(3) INDEX RANGE SCAN (APP.T_IX) ( Optimizer: ANALYZED)  Pos = 1 Cost = 2 "
               "Card = 10 Bytes = 130";
        TPlanRow bare = row("7", "6", "NESTED LOOPS");
        bare.ioCost = "5";
        QTest::newRow("empty pieces left out") << bare << true << "(7) NESTED LOOPS  (IO_Cost = 5)";
        TPlanRow noName = row("2", "1", "VIEW");
        noName.objectOwner = "APP";
        noName.position = "2";
        QTest::newRow("owner alone is no object") << noName << true << "(2) VIEW  Pos = 2";
    }
    void nodeText() {
        QFETCH(TPlanRow, row);
        QFETCH(bool, ioCost);
        QFETCH(QString, expected);
        QCOMPARE(PlanNodeText(row, ioCost), expected);
    }

    void treeShape() {
        QTreeWidget tree;
        TPlanRow root = row("0", "", "SELECT STATEMENT");
        root.optimizer = "ALL_ROWS";
        root.cost = "9"; // the root shows operation and optimizer only
        QList<TPlanRow> rows{root,
                             row("1", "0", "HASH JOIN"),
                             row("12", "1", "VIEW"),
                             row("2", "1", "TABLE ACCESS", "FULL"),
                             row("13", "12", "SORT"),
                             row("3", "2", "INDEX", "FULL SCAN"),
                             row("4", "99", "FILTER")};
        FillPlanTree(&tree, rows, true);
        QCOMPARE(shape(tree),
                 QStringList({"0: SELECT STATEMENT (Optimizer: ALL_ROWS)", "1: HASH JOIN ",
                              "2: VIEW ", "3: SORT ", "2: TABLE ACCESS FULL ",
                              "3: INDEX FULL SCAN ", "0: FILTER "}));
        // Refilling replaces the tree; no rows still give the root.
        FillPlanTree(&tree, {}, true);
        QCOMPARE(shape(tree), QStringList({"0:  (Optimizer: )"}));
    }
};

QTEST_MAIN(TstExplainTree)
#include "tst_explain_tree.moc"
