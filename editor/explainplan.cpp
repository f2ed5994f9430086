/*
 * Builds the EXPLAIN PLAN statements and the plan-tree texts, and carries out the editor frame's
 * plan commands. DoPlan makes sure the plan table exists, creating it when the dictionary count is
 * zero. It then runs EXPLAIN PLAN under the given statement name, refills the statement list from
 * the table's distinct ids and shows the named plan. ShowPlanTree reads one plan with a
 * hierarchical query into TPlanRow values and hands them to FillPlanTree. Every plan command runs
 * on the database current in the list, except Clear Plans, which uses the editor session when no
 * statement is running.
 */
#include "editor/explainplan.h"

#include "core/appsettings.h"
#include "core/databaselist.h"
#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "editor/editframe.h"
#include "editor/resultmodel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>
#include <functional>

using orv::access::DatabaseError;
using orv::access::Query;

namespace {
constexpr int kPlanStatementImage = 22;
} // namespace

// The lines make up one CREATE TABLE statement and must stay in order: each line ends in a comma
// and the last one closes the column list. The table is always named plan_table under the given
// owner.
QStringList PlanTableCreateLines(const QString& owner) {
    return {QStringLiteral("CREATE TABLE ") + owner +
                QStringLiteral(".plan_table (statement_id VARCHAR2(30),"),
            QStringLiteral("timestamp DATE, remarks VARCHAR2(80), operation VARCHAR2(30),"),
            QStringLiteral("options VARCHAR2(255), object_node VARCHAR2(128), object_owner "
                           "VARCHAR2(30),"),
            QStringLiteral("object_name VARCHAR2(30), object_instance NUMBER(*,0), object_type "
                           "VARCHAR2(30),"),
            QStringLiteral("optimizer VARCHAR2(255), search_columns NUMBER, id NUMBER(*,0), "
                           "parent_id NUMBER(*,0),"),
            QStringLiteral("position NUMBER(*,0), cost NUMBER(*,0), cardinality NUMBER(*,0), "
                           "bytes NUMBER(*,0),"),
            QStringLiteral("other_tag VARCHAR2(255), partition_start VARCHAR2(255), "
                           "partition_stop VARCHAR2(255),"),
            QStringLiteral("partition_id NUMBER(*,0), other LONG, distribution VARCHAR2(30), "
                           "cpu_cost NUMBER(*,0),"),
            QStringLiteral("io_cost NUMBER(*,0), temp_space NUMBER(*,0))")};
}

// The prefix is joined directly to "tables", so it must bring its own separator. Owner and name
// come from splitting planTable and are passed through QUOTE.
QString PlanTableCountText(const QString& dictPrefix, const QString& planTable) {
    return QStringLiteral("select count(1) from ") + dictPrefix +
           QStringLiteral("tables where owner =") + QUOTE(OwnerOf(planTable)) +
           QStringLiteral(" and table_name =") + QUOTE(NameOf(planTable));
}

// Only the name is quoted. The plan table and the statement are inserted as they stand, and the
// statement starts the second line after " for ".
QStringList ExplainPlanLines(const QString& name, const QString& planTable,
                             const QString& statement) {
    return {QStringLiteral("explain plan set statement_id = ") + QUOTE(name) +
                QStringLiteral(" into ") + planTable,
            QStringLiteral(" for ") + statement};
}

// The statement_id test sits in both clauses, so rows of other statements with the same ids are
// not linked in. The hierarchical query returns each parent before its children, which
// FillPlanTree's lookup by parent id depends on.
QStringList PlanTreeLines(const QString& owner, const QString& id) {
    return {QStringLiteral("SELECT * FROM ") + owner +
                QStringLiteral(".plan_table START WITH id = 0 AND statement_id = ") + QUOTE(id),
            QStringLiteral("CONNECT BY PRIOR id = parent_id AND statement_id = ") + QUOTE(id)};
}

QString PlanDeleteText(const QString& planTable, const QString& id) {
    // Owner and name are double-quoted, so their case must match the dictionary exactly. An empty
    // id gives no where clause and deletes every row of the table.
    QString text = QStringLiteral("delete from \"") + OwnerOf(planTable) + QStringLiteral("\".\"") +
                   NameOf(planTable) + QStringLiteral("\" ");
    if (!id.isEmpty()) text += QStringLiteral("where statement_id = ") + QUOTE(id);
    return text;
}

QString PlanRootText(const TPlanRow& row) {
    return u'(' + row.id + QStringLiteral(") ") + row.operation + QStringLiteral(" (Optimizer: ") +
           row.optimizer + u')';
}

// Each part is added only when its column has a value. For example, id 3, operation TABLE ACCESS,
// options FULL, owner S, name T and cost 2 give "(3) TABLE ACCESS FULL (S.T)  Cost = 2".
QString PlanNodeText(const TPlanRow& row, bool withIoCost) {
    QString text = u'(' + row.id + QStringLiteral(") ");
    if (!row.operation.isEmpty()) text += row.operation + u' ';
    if (!row.options.isEmpty()) text += row.options + u' ';
    if (!row.objectName.isEmpty())
        text += u'(' + row.objectOwner + u'.' + row.objectName + QStringLiteral(") ");
    if (!row.optimizer.isEmpty())
        text += QStringLiteral("( Optimizer: ") + row.optimizer + QStringLiteral(") ");
    if (!row.position.isEmpty()) text += QStringLiteral(" Pos = ") + row.position;
    if (!row.cost.isEmpty()) text += QStringLiteral(" Cost = ") + row.cost;
    if (!row.cardinality.isEmpty()) text += QStringLiteral(" Card = ") + row.cardinality;
    if (!row.bytes.isEmpty()) text += QStringLiteral(" Bytes = ") + row.bytes;
    if (withIoCost && !row.ioCost.isEmpty())
        text += QStringLiteral(" (IO_Cost = ") + row.ioCost + u')';
    return text;
}

void FillPlanTree(QTreeWidget* tree, const QList<TPlanRow>& rows, bool withIoCost) {
    tree->clear();
    // Repainting is held off while the nodes are inserted and stripped, and turned back on at the
    // end.
    tree->setUpdatesEnabled(false);
    // With no rows the root is built from a blank row, so the tree always gets one node.
    const TPlanRow first = rows.isEmpty() ? TPlanRow() : rows.first();
    auto* root = new QTreeWidgetItem(tree, {PlanRootText(first)});
    // The node of each id, the first one when an id repeats: ids 1 and 12 stay apart.
    QHash<QString, QTreeWidgetItem*> byId;
    byId.insert(first.id, root);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const TPlanRow& row = rows[i];
        // A parent id not yet seen, or one that only comes later, leaves the row at top level.
        QTreeWidgetItem* parent = byId.value(row.parentId, nullptr);
        const QStringList text{PlanNodeText(row, withIoCost)};
        auto* item = parent ? new QTreeWidgetItem(parent, text) : new QTreeWidgetItem(tree, text);
        if (!byId.contains(row.id)) byId.insert(row.id, item);
    }
    // The shown texts begin with the blank that followed the id.
    std::function<void(QTreeWidgetItem*)> strip = [&](QTreeWidgetItem* item) {
        const QString text = item->text(0);
        // Cuts through the first ")", which closes the id as long as the id holds none: "(3) TABLE
        // ACCESS" becomes " TABLE ACCESS".
        item->setText(0, text.mid(text.indexOf(u')') + 1));
        for (int k = 0; k < item->childCount(); ++k)
            strip(item->child(k));
    };
    for (int k = 0; k < tree->topLevelItemCount(); ++k)
        strip(tree->topLevelItem(k));
    tree->expandAll();
    tree->setUpdatesEnabled(true);
}

// ---- the frame's commands ----

namespace {

TOrabase* currentDb() {
    DatabaseList* list = DatabaseList::instance();
    return list ? list->current() : nullptr;
}

// A column missing from the result also gives an empty text, not an error.
QString field(const Query& q, const char* name) {
    const int i = q.fieldIndex(QLatin1String(name));
    return i < 0 || q.isNull(i) ? QString() : q.asString(i);
}

} // namespace

void TEditFrameF::buildPlanPage() {
    // Puts the statement list with its Clear Plans button on the left and the plan tree on the
    // right. Key presses on the list go through the frame's eventFilter.
    auto* layout = new QVBoxLayout(tsPlanView);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, tsPlanView);
    split->setObjectName(QStringLiteral("PlanSplitter"));
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    lvPlanStatement = new QTreeWidget(left);
    lvPlanStatement->setObjectName(QStringLiteral("lvPlanStatement"));
    lvPlanStatement->setHeaderLabels({QStringLiteral("STATEMENT NAME")});
    lvPlanStatement->setRootIsDecorated(false);
    leftLayout->addWidget(lvPlanStatement, 1);
    spbnClearPlan = new QPushButton(QStringLiteral("Clear Plans"), left);
    spbnClearPlan->setObjectName(QStringLiteral("spbnClearPlan"));
    leftLayout->addWidget(spbnClearPlan);
    tvPlan = new QTreeWidget(split);
    tvPlan->setObjectName(QStringLiteral("tvPlan"));
    tvPlan->setHeaderHidden(true);
    split->addWidget(left);
    split->addWidget(tvPlan);
    // Index 1 is tvPlan, so the tree takes most of the spare width.
    split->setStretchFactor(1, 3);
    layout->addWidget(split);
    connect(spbnClearPlan, &QPushButton::clicked, this, &TEditFrameF::spbnClearPlanClick);
    connect(lvPlanStatement, &QTreeWidget::itemClicked, this, &TEditFrameF::lvPlanStatementClick);
    lvPlanStatement->installEventFilter(this);
    InstallListFind(lvPlanStatement);
}

void TEditFrameF::ToolButton4Click() {
    // An editor holding only whitespace plans nothing.
    if (reQuerySQL->text().trimmed().isEmpty()) return;
    if (!PreparePlan()) return;
    DataPage->setTabVisible(DataPage->indexOf(tsPlanView), true);
    DataPage->setCurrentWidget(tsPlanView);
    ArrangeResults(false);
    // With the ResultTab setting on, the data tab stays hidden unless a query result is open.
    if (AppSettings().ResultTab && !(query_ && query_->isOpen()))
        DataPage->setTabVisible(DataPage->indexOf(tsDataView), false);
    // Made current again after the grid is arranged and tabs are hidden, so the plan page is the
    // one shown.
    DataPage->setCurrentWidget(tsPlanView);
}

bool TEditFrameF::PreparePlan() {
    if (reQuerySQL->lines() < 1) return false;
    QString name;
    if (!dialogs().askText(QStringLiteral("Statement name"),
                           QStringLiteral("Enter name for this statement:"), name))
        return false;
    // The whole editor text is explained, not just the statement at the caret.
    return DoPlan(name, reQuerySQL->text());
}

bool TEditFrameF::DoPlan(const QString& name, const QString& statement) {
    TOrabase* db = currentDb();
    if (!db) {
        WriteLog(QStringLiteral("No database is connected"), reErrors, clRed);
        return false;
    }
    const QString planTable = edPlanTable->text();
    // An empty plan table name skips the existence check.
    if (!planTable.isEmpty()) {
        // A failing creation is silent: the EXPLAIN that follows reports its own error.
        try {
            Query count(db);
            count.setSql(PlanTableCountText(DictPrefix(db), planTable));
            count.open();
            // The table is created only when the count row exists and is zero.
            if (!count.eof() && count.asInteger(0) == 0)
                ExecStatementLines(db->Immediator(), PlanTableCreateLines(OwnerOf(planTable)));
        } catch (const DatabaseError&) {
        }
    }
    try {
        Query explain(db);
        explain.setLines(ExplainPlanLines(name, planTable, statement));
        explain.execute();
    } catch (const DatabaseError& e) {
        WriteLog(e.message(), reErrors, clRed);
        return false;
    }
    // When the grid is hidden, it is shown with only the plan tab. Outside ResultTab mode the
    // panel is moved back into the splitter first if it is not already there.
    if (GridPanel->isHidden()) {
        DataPage->setTabVisible(DataPage->indexOf(tsDataView), false);
        if (GridPanel->parentWidget() != Splitter2 && !AppSettings().ResultTab)
            Splitter2->insertWidget(0, GridPanel);
        GridPanel->show();
        Splitter2->show();
    }
    DataPage->setTabVisible(DataPage->indexOf(tsPlanView), true);
    // The list is refilled before the tree is drawn, so the new name appears in it.
    fillPlanStatements();
    ShowPlanTree(name);
    return true;
}

void TEditFrameF::fillPlanStatements() {
    TOrabase* db = currentDb();
    // No list signals reach the frame while the list is rebuilt.
    const QSignalBlocker block(lvPlanStatement);
    lvPlanStatement->clear();
    if (!db) return;
    std::unique_ptr<Query> ids =
        OpenQuery(db->Immediator(),
                  QStringLiteral("select distinct statement_id from ") + edPlanTable->text());
    // A query that failed to open leaves the list empty.
    if (!ids->isOpen()) return;
    try {
        for (; !ids->eof(); ids->next()) {
            const QString id = ids->isNull(0) ? QString() : ids->asString(0);
            // NULL and blank ids are left out of the list.
            if (id.trimmed().isEmpty()) continue;
            auto* item = new QTreeWidgetItem(lvPlanStatement, {id});
            SetItemImage(item, kPlanStatementImage);
        }
    } catch (const DatabaseError& e) {
        WriteLog(e.message(), reErrors, clRed);
    }
}

void TEditFrameF::ShowPlanTree(const QString& id) {
    TOrabase* db = currentDb();
    QList<TPlanRow> rows;
    if (db) {
        std::unique_ptr<Query> q =
            OpenQueryLines(db->Immediator(), PlanTreeLines(OwnerOf(edPlanTable->text()), id));
        try {
            for (; q->isOpen() && !q->eof(); q->next()) {
                TPlanRow r;
                r.id = field(*q, "ID");
                r.parentId = field(*q, "PARENT_ID");
                r.operation = field(*q, "OPERATION");
                r.options = field(*q, "OPTIONS");
                r.objectOwner = field(*q, "OBJECT_OWNER");
                r.objectName = field(*q, "OBJECT_NAME");
                r.optimizer = field(*q, "OPTIMIZER");
                r.position = field(*q, "POSITION");
                r.cost = field(*q, "COST");
                r.cardinality = field(*q, "CARDINALITY");
                r.bytes = field(*q, "BYTES");
                r.ioCost = field(*q, "IO_COST");
                rows.append(r);
            }
        } catch (const DatabaseError& e) {
            WriteLog(e.message(), reErrors, clRed);
        }
    }
    // Without a database the rows stay empty and only the root node appears. The IO cost part is
    // shown only when IsVersion9or10 holds.
    FillPlanTree(tvPlan, rows, db && IsVersion9or10(db));
}

void TEditFrameF::lvPlanStatementClick() {
    QTreeWidgetItem* item = lvPlanStatement->currentItem();
    // Acts only on a current item that is also selected.
    if (!item || !item->isSelected()) return;
    ShowPlanTree(item->text(0));
}

void TEditFrameF::deleteSelectedPlan() {
    QTreeWidgetItem* item = lvPlanStatement->currentItem();
    if (!item || !item->isSelected()) return;
    // The list item is removed and the tree cleared even when no database is current and nothing
    // is deleted.
    if (TOrabase* db = currentDb())
        ExecStatement(db->Immediator(), PlanDeleteText(edPlanTable->text(), item->text(0)));
    delete item;
    tvPlan->clear();
}

void TEditFrameF::spbnClearPlanClick() {
    // Any fetch still running is waited for first, so it is no longer reading on the session
    // before the truncate runs.
    ResultModel->waitForFetch();
    // The editor session is the worker's while a statement runs.
    orv::access::Session* session =
        editorSession_ && !isRunning() ? editorSession_.get() : currentDb();
    bool done = false;
    try {
        // Thrown so that a missing database reaches the same error dialog as a failed truncate.
        if (!session) throw DatabaseError(0, QStringLiteral("No database is connected"));
        if (!session->isConnected()) session->connect();
        Query truncate(session);
        truncate.setSql(QStringLiteral("truncate table ") + edPlanTable->text());
        truncate.execute();
        done = true;
    } catch (const DatabaseError& e) {
        dialogs().showError(e.message());
    }
    // The list is emptied even when the truncate failed, but the tree and the tabs are left as
    // they were.
    lvPlanStatement->clear();
    if (!done) return;
    tvPlan->clear();
    DataPage->setTabVisible(DataPage->indexOf(tsPlanView), false);
    // If the data tab is hidden too, nothing is left to show, so the grid panel is hidden. Outside
    // ResultTab mode it also counts as no longer shown.
    if (!DataPage->isTabVisible(DataPage->indexOf(tsDataView))) {
        GridPanel->hide();
        if (!AppSettings().ResultTab) gridShown_ = false;
    }
}
