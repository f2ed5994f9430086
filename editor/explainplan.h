// Explain plan of the editor frame: the plan table's statements and the plan tree's node texts.
// The frame's commands (Ctrl+E, the statement list, Clear Plans) are in explainplan.cpp too.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;

// One row of the plan table as text; a NULL column is an empty text.
struct TPlanRow {
    QString id, parentId, operation, options, objectOwner, objectName, optimizer, position, cost,
        cardinality, bytes, ioCost;
};

// The plan table the frame creates when its schema has none, as one statement.
QStringList PlanTableCreateLines(const QString& owner);
// Whether the plan table exists: counts it in the dictionary.
QString PlanTableCountText(const QString& dictPrefix, const QString& planTable);
// The two-line EXPLAIN PLAN statement.
QStringList ExplainPlanLines(const QString& name, const QString& planTable,
                             const QString& statement);
// The hierarchical query that reads one statement's plan.
QStringList PlanTreeLines(const QString& owner, const QString& id);
QString PlanDeleteText(const QString& planTable, const QString& id);

// "(" id ") " operation " (Optimizer: " optimizer ")"
QString PlanRootText(const TPlanRow& row);
// The node text with its "(id) " prefix; the IO cost part only when withIoCost.
QString PlanNodeText(const TPlanRow& row, bool withIoCost);
// Fills the tree: the first row is the root, every further row hangs below the node of its
// parent id (top level when there is none); the shown texts lose their "(id)" prefix; all
// nodes expanded.
void FillPlanTree(QTreeWidget* tree, const QList<TPlanRow>& rows, bool withIoCost);
