// The table window's structure, DDL, trigger, index and partition pages.
#include "objects/tables/tableform.h"

#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "editor/editframe.h"
#include "editor/textframes.h"
#include "objects/common/objectwindow.h"
#include "objects/common/widgetmakers.h"
#include "objects/indexes/indexsql.h"
#include "objects/tables/partitionsframe.h"
#include "objects/tables/tableframe.h"
#include "objects/tables/tablemaint.h"
#include "objects/triggers/triggerops.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// Image index passed to SetItemImage for every index row; trigger rows use their NodeKind value
// instead.
constexpr int kIndexIcon = 24;

// Returns the first column of the current row only while it is selected, so a current row the user
// has deselected counts as no choice; callers return early on the empty string.
QString selectedText(const QTreeWidget* list) {
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

// F5 refreshes the window, Delete presses the list's drop button; Ctrl+F and F3 find.
class ObjectListKeys : public QObject {
public:
    // Parented to the list, so Qt destroys the filter with it.
    ObjectListKeys(TTableForm* form, QTreeWidget* list, QPushButton* drop)
        : QObject(list), form_(form), list_(list), drop_(drop) {}
    // Only key presses are handled. F5 and Delete are consumed after acting, and every other key
    // goes to ListFindKeyDown, whose result decides whether the list still sees the key.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F5) {
            form_->RenewInfo();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            drop_->click();
            return true;
        }
        return ListFindKeyDown(list_, key->key(), key->modifiers());
    }

private:
    TTableForm* form_;
    QTreeWidget* list_;
    QPushButton* drop_;
};

// A flat, one-column list with single selection, so currentItem is the one row that the drop
// buttons and the double-click act on.
QTreeWidget* objectList(QWidget* parent, const char* name, const QString& header) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({header});
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

// The frame gets the instance name StrucFrame, which makes it the structure use: its add/modify
// and drop buttons emit signals, and this form runs the statements in StrucFrameAddModify and
// ReallyDropColumn.
void TTableForm::buildStructurePage() {
    tsStructure = new QWidget;
    tsStructure->setObjectName(QStringLiteral("tsStructure"));
    StrucFrame = new TTableFrameF(QStringLiteral("StrucFrame"), tsStructure);
    (new QVBoxLayout(tsStructure))->addWidget(StrucFrame);
    PageTable->addTab(tsStructure, QStringLiteral("Structure"));
    connect(StrucFrame, &TTableFrameF::structureAddModify, this, &TTableForm::StrucFrameAddModify);
    connect(StrucFrame, &TTableFrameF::structureDropColumn, this, &TTableForm::ReallyDropColumn);
}

// The DDL frame takes stretch 1, so it fills the page above the button row; the reorganise button
// builds its script from whatever text the frame holds at that moment.
void TTableForm::buildDdlPage() {
    tsTabDDL = new QWidget;
    tsTabDDL->setObjectName(QStringLiteral("tsTabDDL"));
    TabDDL = new TDDLFrame(tsTabDDL);
    TabDDL->setObjectName(QStringLiteral("TabDDL"));
    spbnGetTableDDL = MakeButton(tsTabDDL, "spbnGetTableDDL", QStringLiteral("Get DDL"));
    spbnReorgTable = MakeButton(tsTabDDL, "spbnReorgTable", QStringLiteral("Reorganize Table Script"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(spbnGetTableDDL);
    buttons->addWidget(spbnReorgTable);
    buttons->addStretch();
    auto* l = new QVBoxLayout(tsTabDDL);
    l->addWidget(TabDDL, 1);
    l->addLayout(buttons);
    PageTable->addTab(tsTabDDL, QStringLiteral("DDL"));
    connect(spbnGetTableDDL, &QPushButton::clicked, this, &TTableForm::spbnGetTableDDLClick);
    connect(spbnReorgTable, &QPushButton::clicked, this, &TTableForm::spbnReorgTableClick);
}

// Triggers and indexes share one layout, with the list on top, the create and drop buttons below
// it, and a key filter tied to that page's drop button.
void TTableForm::buildObjectListPages() {
    tsTriggers = new QWidget;
    tsTriggers->setObjectName(QStringLiteral("tsTriggers"));
    lvTriggers = objectList(tsTriggers, "lvTriggers", QStringLiteral("TRIGGERS"));
    btCreateTrigger = MakeButton(tsTriggers, "btCreateTrigger", QStringLiteral("Create trigger"));
    btDropTrigger = MakeButton(tsTriggers, "btDropTrigger", QStringLiteral("Drop trigger"));
    tsIndexes = new QWidget;
    tsIndexes->setObjectName(QStringLiteral("tsIndexes"));
    lvIndexes = objectList(tsIndexes, "lvIndexes", QStringLiteral("INDEXES"));
    btCreateIndex = MakeButton(tsIndexes, "btCreateIndex", QStringLiteral("Create index"));
    btDropIndex = MakeButton(tsIndexes, "btDropIndex", QStringLiteral("Drop index"));
    const auto place = [this](QWidget* page, QTreeWidget* list, QPushButton* create,
                              QPushButton* drop, const QString& caption) {
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(create);
        buttons->addWidget(drop);
        buttons->addStretch();
        auto* l = new QVBoxLayout(page);
        l->addWidget(list, 1);
        l->addLayout(buttons);
        // Delete on the list clicks this page's drop button, so the key goes through the same
        // confirmation as the button.
        list->installEventFilter(new ObjectListKeys(this, list, drop));
        PageTable->addTab(page, caption);
    };
    place(tsTriggers, lvTriggers, btCreateTrigger, btDropTrigger, QStringLiteral("Triggers"));
    place(tsIndexes, lvIndexes, btCreateIndex, btDropIndex, QStringLiteral("Indexes"));
    connect(lvTriggers, &QTreeWidget::itemDoubleClicked, this, &TTableForm::lvTriggersDblClick);
    connect(lvIndexes, &QTreeWidget::itemDoubleClicked, this, &TTableForm::lvIndexesDblClick);
    // Creating a trigger opens a node window given this table; creating an index opens the indexes
    // folder without the table.
    connect(btCreateTrigger, &QPushButton::clicked, this, [this] {
        if (TMainForm* main = TMainForm::instance()) main->OpenNodeWindow(70, table_);
    });
    connect(btCreateIndex, &QPushButton::clicked, this, [this] {
        if (TMainForm* main = TMainForm::instance()) main->OpenNodeWindow(NodeKind::IndexesFolder);
    });
    connect(btDropTrigger, &QPushButton::clicked, this, &TTableForm::btDropTriggerClick);
    connect(btDropIndex, &QPushButton::clicked, this, &TTableForm::btDropIndexClick);
}

// ---- Structure ----

void TTableForm::FillStructure() {
    // The list is cleared before the database check, so without a connection the page shows no
    // columns rather than stale ones.
    QTreeWidget* list = StrucFrame->lvAddColumn;
    list->clear();
    if (!database()) return;
    // Rows arrive in column order. A NULLABLE of N becomes the text Not Null, which
    // StrucFrameAddModify later reads from the row's column 4 to learn whether a modified column
    // was already NOT NULL.
    auto q = OpenQuery(database()->Tables(), TableMaint::StructureSql(owner_, table_));
    for (; q->isOpen() && !q->eof(); q->next()) {
        TColumnRow r;
        r.Name = q->asString(0);
        r.Type = q->asString(1);
        r.Length = q->asString(2);
        r.Scale = q->asString(3);
        r.Nullable = q->asString(4) == QLatin1String("N") ? QStringLiteral("Not Null") : QString();
        // Defaults are shown unquoted; saving a character column's row again lets tail quote the
        // default anew.
        r.Default = TableMaint::CleanDefault(q->asString(5));
        r.Comment = q->asString(6).trimmed();
        StrucFrame->appendRow(r);
    }
}

void TTableForm::StrucFrameAddModify() {
    TTableFrameF* f = StrucFrame;
    // Nothing happens with an empty name, an empty type or no connection. A name with a double
    // quote is refused and logged, because it would end the quoted identifier early.
    const QString name = f->edFieldName->text().trimmed();
    const QString type = f->cbFieldType->currentText().trimmed();
    if (name.isEmpty() || type.isEmpty() || !database()) return;
    if (!TableMaint::IsQuotableName(name)) {
        WriteLog(QStringLiteral("Names cannot contain a double quote"), reTabErrors, clRed);
        return;
    }
    // Looks up a row with the same name. The loop never stops early, so the last match wins; a
    // match means MODIFY, no match means ADD.
    const QTreeWidgetItem* existing = nullptr;
    for (int i = 0; i < f->lvAddColumn->topLevelItemCount(); ++i)
        if (f->lvAddColumn->topLevelItem(i)->text(0) == name) existing = f->lvAddColumn->topLevelItem(i);
    // The editor's values go through RowFromEditor, so the spec's length, scale and default are
    // the row's own text; an empty length or scale converts to 0.
    const TColumnRow row = RowFromEditor(name, type, f->seFieldLength->value(),
                                         f->seFieldScale->value(), f->cbNotNullable->isChecked(),
                                         f->ledDefault->text().trimmed(),
                                         f->meComment->toPlainText());
    TableMaint::ColumnSpec c;
    c.Name = name;
    c.Type = TypeCode(type);
    c.Length = row.Length.toLongLong();
    c.Scale = row.Scale.toLongLong();
    c.NotNull = f->cbNotNullable->isChecked();
    // True only for an existing row whose nullability column reads Not Null, so tail states NOT
    // NULL or NULL only when it changes.
    c.WasNotNull = existing && existing->text(4).contains(QLatin1String("Not Null"));
    c.Default = row.Default;
    const QString dateFormat = database()->dateFormat();
    TOTables* tables = database()->Tables();
    const QString comment = row.Comment;
    // For a new column the comment is set only after the ADD has succeeded, since COMMENT ON
    // COLUMN needs the column to exist.
    if (!existing) {
        if (run(TableMaint::AddColumn(owner_, table_, c, dateFormat)) && !comment.isEmpty())
            ExecStatement(tables, TableMaint::ColumnComment(owner_, table_, name, comment));
    } else {
        const auto modify = TableMaint::ModifyColumn(owner_, table_, c, dateFormat);
        // A LOB type is refused before any statement runs, so neither the comment nor the modify
        // is sent.
        if (!modify) {
            WriteLog(QStringLiteral("LOB columns cannot be modified here"), reTabErrors, clRed);
            return;
        }
        // On a modify, the comment statement runs first and the modify after it.
        if (!comment.isEmpty())
            ExecStatement(tables, TableMaint::ColumnComment(owner_, table_, name, comment));
        run(*modify);
    }
    // Reloads the window, so the list shows the columns read back from the database rather than
    // the editor's values.
    RenewInfo();
}

void TTableForm::ReallyDropColumn() {
    QTreeWidgetItem* item = StrucFrame->lvAddColumn->currentItem();
    // Acts only on a current row that is also selected.
    if (!item || !item->isSelected()) return;
    const QString name = item->text(0);
    if (!dialogs().askYesNo(QStringLiteral("Really drop column ") + name + QLatin1Char('?'),
                            QStringLiteral("Warning"), Dialogs::Icon::Warning))
        return;
    // The row leaves the list only when the DROP succeeds. The editor is cleared either way while
    // the list is kept, and the data page is reloaded when it is shown.
    if (run(TableMaint::DropColumn(owner_, table_, name))) delete item;
    StrucFrame->ClearFrame(false);
    if (dataShown_) TabDataFrame->ChangeView(false, owner_, table_);
}

// ---- DDL ----

void TTableForm::spbnGetTableDDLClick() {
    // Cleared first, so when there is no connection the page is left empty rather than holding the
    // previous DDL; the returned lines are joined with newlines.
    TabDDL->reDDL->clear();
    if (!database()) return;
    TabDDL->reDDL->setText(
        database()->Tables()->GetTableDDL(owner_, table_, true, true, reTabErrors).join(QLatin1Char('\n')));
}

// Uses the DDL text as it stands in the frame, edits included, and opens the script in an editor
// rather than running it; a blank text does nothing.
void TTableForm::spbnReorgTableClick() {
    const QString ddl = TabDDL->reDDL->text();
    if (ddl.trimmed().isEmpty()) return;
    OpenEditorWith(database(), TableMaint::ReorganizeScript(owner_, table_, ddl), true);
}

// ---- Triggers and indexes ----

void TTableForm::ListViewTriggers() {
    // Loads the triggers into the cache and keeps those on this table; when owner and table are
    // both empty, every cached trigger is listed.
    lvTriggers->clear();
    if (!database()) return;
    database()->Triggers()->LoadTriggers();
    const bool all = owner_.isEmpty() && table_.isEmpty();
    for (const TOTrigger& t : database()->Triggers()->cache()) {
        if (!all && (t.TableOwner != owner_ || t.TableName != table_)) continue;
        auto* item = new QTreeWidgetItem(lvTriggers, QStringList{t.Owner + QLatin1Char('.') + t.TriggerName});
        // The kind, valid or invalid by Status, is stored in the item's user data, so a
        // double-click opens the trigger as that kind and the icon matches it.
        const int kind = t.Status == QLatin1String("VALID") ? NodeKind::Trigger : NodeKind::InvalidTrigger;
        item->setData(0, Qt::UserRole, kind);
        SetItemImage(item, kind);
    }
}

// Same filtering as the trigger list; every index row gets the same icon and opens as
// NodeKind::Index.
void TTableForm::ListViewIndexes() {
    lvIndexes->clear();
    if (!database()) return;
    database()->Indexes()->LoadIndexes();
    const bool all = owner_.isEmpty() && table_.isEmpty();
    for (const TOIndex& x : database()->Indexes()->cache()) {
        if (!all && (x.Owner != owner_ || x.TableName != table_)) continue;
        auto* item = new QTreeWidgetItem(lvIndexes, QStringList{x.Owner + QLatin1Char('.') + x.IndexName});
        SetItemImage(item, kIndexIcon);
    }
}

void TTableForm::lvTriggersDblClick() {
    QTreeWidgetItem* item = lvTriggers->currentItem();
    TMainForm* main = TMainForm::instance();
    if (!item || !main) return;
    // The row text is owner.name, which OwnerOf and NameOf split back into its parts.
    main->OpenObject(OwnerOf(item->text(0)), NameOf(item->text(0)),
                     item->data(0, Qt::UserRole).toInt(), database());
}

void TTableForm::lvIndexesDblClick() {
    QTreeWidgetItem* item = lvIndexes->currentItem();
    TMainForm* main = TMainForm::instance();
    if (!item || !main) return;
    main->OpenObject(OwnerOf(item->text(0)), NameOf(item->text(0)), NodeKind::Index, database());
}

void TTableForm::btDropTriggerClick() {
    // Asks before dropping; RenewInfo runs after the drop whatever its outcome.
    const QString row = selectedText(lvTriggers);
    if (row.isEmpty() || !database()) return;
    if (!dialogs().askYesNo(QStringLiteral("Really drop trigger ") + row + QLatin1Char('?'),
                            QStringLiteral("Warning"), Dialogs::Icon::Warning))
        return;
    DropTrigger(database()->Triggers(), OwnerOf(row), NameOf(row), reTabErrors);
    RenewInfo();
}

void TTableForm::btDropIndexClick() {
    const QString row = selectedText(lvIndexes);
    if (row.isEmpty() || !database()) return;
    if (!dialogs().askYesNo(QStringLiteral("Really drop index ") + row + QLatin1Char('?'),
                            QStringLiteral("Warning"), Dialogs::Icon::Warning))
        return;
    ExecStatement(database()->Indexes(), IndexSql::Drop(OwnerOf(row), NameOf(row)), reTabErrors);
    RenewInfo();
}

// ---- Partitions ----

void TTableForm::FillPartitions() {
    // Each partition becomes a Planned row of name, partitioning type, key columns, high value and
    // tablespace for the partitions frame.
    if (!database()) return;
    QList<PartitionSql::Planned> rows;
    for (const TPartition& p : database()->Tables()->LoadPartitions(owner_, table_))
        rows.append({p.PartitionName, p.PartitioningType, p.KeyColumns, p.HighValue, p.Tablespace});
    PartFrame->setRows(rows);
}

// Reloads the partitions on each call and fills the fields from the one whose name matches;
// nothing changes when no row is selected.
void TTableForm::lvPartitionsChange() {
    const QString name = selectedText(lvPartitions);
    if (name.isEmpty() || !database()) return;
    for (const TPartition& p : database()->Tables()->LoadPartitions(owner_, table_)) {
        if (p.PartitionName != name) continue;
        ledTablespace->setText(p.Tablespace);
        ledPctfree->setText(p.Storage.PctFree);
        ledPctused->setText(p.Storage.PctUsed);
        ledInitialExtent->setText(p.Storage.Initial);
        ledNextExtent->setText(p.Storage.Next);
        ledMinExtent->setText(p.Storage.MinExtents);
        ledMaxExtent->setText(p.Storage.MaxExtents);
        ledPctIncrease->setText(p.Storage.PctIncrease);
        ledLogging->setText(p.Logging ? QStringLiteral("Y") : QStringLiteral("N"));
        // A negative statistic shows as an empty field, so -1 gives a blank rather than the
        // number.
        const auto stat = [](qint64 v) { return v < 0 ? QString() : QString::number(v); };
        ledNumRows->setText(stat(p.NumRows));
        ledBlocks->setText(stat(p.Blocks));
        ledChainCnt->setText(stat(p.ChainCnt));
        ledAvgRowlength->setText(stat(p.AvgRowLen));
        ledLastAnalyzed->setText(p.LastAnalyzed.isValid()
                                     ? p.LastAnalyzed.date().toString(QStringLiteral("yyyy-MM-dd"))
                                     : QString());
        // These four fields get no value from the partition and are cleared.
        for (QLineEdit* e : {ledAvgSpace, ledCache, ledPartitioned, ledTemporary})
            e->clear();
    }
}

void TTableForm::AddPartition() {
    // The frame checks the choice itself; a non-empty error is logged and no statement runs.
    const PartitionSql::AddChoice choice = PartFrame->choice();
    if (!choice.error.isEmpty()) {
        WriteLog(choice.error, reTabErrors, clRed);
        return;
    }
    run(PartitionSql::Add(owner_, table_, choice.row));
    RenewInfo();
}

void TTableForm::DropPartition() {
    // Without a selected partition the message is logged and nothing is asked or run; after a
    // confirmed drop, RenewInfo reloads the window.
    const QString name = PartFrame->selectedPartition();
    if (name.isEmpty()) {
        WriteLog(QStringLiteral("Select necessary partition "), reTabErrors, clRed);
        return;
    }
    if (!dialogs().askYesNo(QStringLiteral("Really drop partition ") + name + QLatin1Char('?'),
                            QStringLiteral("Warning"), Dialogs::Icon::Warning))
        return;
    run(PartitionSql::Drop(owner_, table_, name));
    RenewInfo();
}
