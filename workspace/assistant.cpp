/*
 * Fills the assistant panel for the selected tree node and builds the per-owner name lists, using
 * the database's object caches or dictionary queries. ShowNode reads the node's kind from
 * NodeKindRole and routes the node to one of five displays: the instance information, a schema's
 * counts per kind, a folder's names, a table's columns, or an object's dictionary entry. A fill
 * that calls out to the name builders or a query records generation_ before the slow step. It
 * drops its result if Clear or ClearRows has bumped the counter meanwhile, or if either widget has
 * gone away. The free functions accept a null database and then return an empty list, a zero count
 * or a message line.
 */
#include "workspace/assistant.h"

#include "core/images.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/error.h"
#include "orv/access/query.h"
#include "workspace/nodekinds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QtMath>
#include <algorithm>

namespace {

// Kinds of the tree (also the pictures of the rows that stand for them).
enum : int {
    // Each value is both a picture index passed to SetItemImage and a node kind stored in
    // NodeKindRole.
    kSchema = 2,
    kSchemasFolder = 3,
    kTablesFolder = 4,
    kTable = 5,
    kViewsFolder = 10,
    kView = 11,
    kFunctionsFolder = 12,
    kFunction = 13,
    kIndexesFolder = 23,
    kIndex = 24,
    kProceduresFolder = 57,
    kProcedure = 58,
    kPackagesFolder = 64,
    kPackage = 65,
    kTrigger = 68,
    kTriggersFolder = 70,
};

// A null node gives empty text, so callers can pass a parent's parent without checking it first.
QString textOf(const QTreeWidgetItem* node) {
    return node ? node->text(0) : QString();
}

// Letting queued events run costs little, but not nothing: at most once per this many ms.
constexpr qint64 kEventSliceMs = 10;

// Collects the names of one owner from a snapshot of the cache. The snapshot shares the cache's
// data, so a reload during the events below replaces the manager's list but not this one.
template <typename Cache>
QStringList collectNames(TOrabase* database, const Cache& (*cacheOf)(const TOrabase*),
                         const QString& owner) {
    QStringList out;
    if (!database) return out;
    // The guard becomes null if the database is destroyed while events run below, and that ends
    // the loop.
    QPointer<TOrabase> guard(database);
    const Cache snapshot = cacheOf(database);
    // Owners match as given or upper-cased. An owner of "scott" matches records owned by "scott"
    // or "SCOTT", but "Scott" matches only "Scott" and "SCOTT".
    const QString upper = owner.toUpper();
    QElapsedTimer slice;
    slice.start();
    bool first = true;
    for (const auto& record : snapshot) {
        if (record.Owner == owner || record.Owner == upper) out.append(record.objectName());
        // After the first record, then once per slice: a key pressed meanwhile gets its turn.
        if (first || slice.elapsed() >= kEventSliceMs) {
            first = false;
            QCoreApplication::processEvents();
            slice.restart();
        }
        // Checked after each record, so a stop set during processEvents returns the names gathered
        // so far, still sorted by the code below.
        if (!guard || guard->StopCompletion()) break;
    }
    // Case-insensitive order with a case-sensitive tie-break: "abc" and "ABC" sort as "ABC", "abc"
    // because 'A' comes before 'a'.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

// Unlike collectNames, this reads the live cache, matches the owner only exactly, and runs no
// events, so nothing can interrupt it.
template <typename Cache> QStringList exactNames(const Cache& cache, const QString& owner) {
    QStringList out;
    for (const auto& record : cache)
        if (record.Owner == owner) out.append(record.objectName());
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

// The owner match is exact and case-sensitive, as in exactNames.
template <typename Cache> int countOf(const Cache& cache, const QString& owner) {
    return int(
        std::count_if(cache.begin(), cache.end(), [&](const auto& r) { return r.Owner == owner; }));
}

// Splits "label:value" at its first ":"; a line without one is all value.
std::pair<QString, QString> splitInfo(const QString& line) {
    // Splits at the first colon only: "Startup at:10:00" gives the label "Startup at" and the
    // value "10:00".
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) return {QString(), line};
    return {line.left(colon), line.mid(colon + 1)};
}

} // namespace

// The decode builds the size text. NUMBER gives "(precision,scale)", with "*" for a null precision
// and 0 for a null scale. DATE, BLOB, CLOB, NCLOB and LONG give nothing. Any other type gives
// "(data_length)", for example "(30)".
QString TabColSql() {
    return QStringList{
        "select a.column_name, a.data_type, ",
        "decode(a.data_type,'NUMBER','('||nvl(to_char(a.data_precision),'*')||','||nvl(a."
        "data_scale,0)||')','DATE','',",
        "'BLOB','',",
        "'CLOB','',",
        "'NCLOB','',",
        "'LONG','','('||a.data_length||')'),",
        "a.data_default",
        " from all_tab_columns a ",
        " where a.owner = :powner and a.table_name = :ptable",
        " order by a.column_id"}
        .join(QLatin1Char('\n'));
}

QString ColumnTypeText(const QString& dataType, const QString& sizeText) {
    return dataType + QLatin1Char(' ') + sizeText;
}

QStringList ObjectInfo(TOrabase* database, const QString& owner, const QString& name) {
    if (!database) return {QStringLiteral("Object not found")};
    // The owner and name are put into the text through QUOTE, not bound as parameters. Only the
    // first row is read.
    const QString sql = QStringLiteral("select object_id, object_type, created, last_ddl_time, "
                                       "status from all_objects where owner = %1 and "
                                       "object_name = %2")
                            .arg(QUOTE(owner), QUOTE(name));
    auto q = OpenQuery(database->Immediator(), sql);
    // A query that failed to open and a query with no row both give the same single line.
    if (!q->isOpen() || q->eof()) return {QStringLiteral("Object not found")};
    // Each label ends in ":" so that splitInfo later puts the label and the value into separate
    // columns.
    return {QStringLiteral("Object ID:") + q->asString(0),
            QStringLiteral("Object Type:") + q->asString(1),
            QStringLiteral("Created:") + q->asString(2),
            QStringLiteral("Last DDL Time:") + q->asString(3)};
}

QStringList InstanceInfo(TOrabase* database) {
    if (!database) return {QStringLiteral("Obtained invalid info")};
    auto q = OpenQuery(database->Immediator(),
                       QStringLiteral("select instance_name, host_name, version, startup_time, "
                                      "archiver from v$instance"));
    if (!q->isOpen() || q->eof()) return {QStringLiteral("Obtained invalid info")};
    return {QStringLiteral("Instance name:") + q->asString(0),
            QStringLiteral("Host name:") + q->asString(1),
            QStringLiteral("Server version:") + q->asString(2),
            QStringLiteral("Startup at:") + q->asString(3),
            QStringLiteral("Archiver:") + q->asString(4)};
}

// Reads each manager's cache directly, with no snapshot and no events. A schema's seven counts
// therefore reflect whatever the caches hold at that moment.
int CountOwned(const TOrabase* database, int kind, const QString& owner) {
    if (!database) return 0;
    switch (kind) {
    case kTable:
        return countOf(database->Tables()->cache(), owner);
    case kView:
        return countOf(database->Views()->cache(), owner);
    case kFunction:
        return countOf(database->Functions()->cache(), owner);
    case kIndex:
        return countOf(database->Indexes()->cache(), owner);
    case kProcedure:
        return countOf(database->Procedures()->cache(), owner);
    case kPackage:
        return countOf(database->Packages()->cache(), owner);
    case kTrigger:
        return countOf(database->Triggers()->cache(), owner);
    default:
        return 0;
    }
}

int UserCount(const TOrabase* database) {
    return database ? database->Users()->UserCount() : 0;
}

QStringList OwnedTableNames(TOrabase* database, const QString& owner) {
    // The lambdas capture nothing, so they convert to the function pointer that collectNames
    // expects. Cache is given explicitly because template deduction does not look through that
    // conversion.
    return collectNames<TCommonTables>(
        database, [](const TOrabase* d) -> const TCommonTables& { return d->Tables()->cache(); },
        owner);
}

QStringList OwnedViewNames(TOrabase* database, const QString& owner) {
    return collectNames<TCommonViews>(
        database, [](const TOrabase* d) -> const TCommonViews& { return d->Views()->cache(); },
        owner);
}

QStringList OwnedFunctionNames(TOrabase* database, const QString& owner) {
    return collectNames<TCommonFunctions>(
        database,
        [](const TOrabase* d) -> const TCommonFunctions& { return d->Functions()->cache(); },
        owner);
}

QStringList OwnedProcedureNames(TOrabase* database, const QString& owner) {
    return collectNames<TCommonProcedures>(
        database,
        [](const TOrabase* d) -> const TCommonProcedures& { return d->Procedures()->cache(); },
        owner);
}

QStringList OwnedPackageNames(TOrabase* database, const QString& owner) {
    return collectNames<TCommonPackages>(
        database,
        [](const TOrabase* d) -> const TCommonPackages& { return d->Packages()->cache(); }, owner);
}

QStringList OwnedIndexNames(const TOrabase* database, const QString& owner) {
    return database ? exactNames(database->Indexes()->cache(), owner) : QStringList();
}

QStringList OwnedTriggerNames(const TOrabase* database, const QString& owner) {
    return database ? exactNames(database->Triggers()->cache(), owner) : QStringList();
}

// ---- the panel ----

TAssistant::TAssistant(QLabel* caption, QTreeWidget* list, QObject* parent)
    : QObject(parent), caption_(caption), list_(list) {}

// A node with no number in NodeKindRole reports -1. Neither ShowNode branch accepts -1, so the
// panel is cleared.
int TAssistant::KindOf(const QTreeWidgetItem* node) {
    if (!node) return -1;
    bool ok = false;
    const int kind = node->data(0, NodeKindRole).toInt(&ok);
    return ok ? kind : -1;
}

bool TAssistant::ShowsNodeInfo(int kind) {
    // This accepts more kinds than ShowNodeInfo's switch names. Accepted kinds without their own
    // case fall to FillObjInfoInAssistant.
    return (kind >= 2 && kind <= 5) || (kind >= 10 && kind <= 13) || kind == 23 || kind == 24 ||
           kind == 53 || kind == 57 || kind == 58 || kind == 60 || (kind >= 63 && kind <= 66) ||
           (kind >= 68 && kind <= 70);
}

void TAssistant::ShowNode(QTreeWidgetItem* node, TOrabase* database) {
    const int kind = KindOf(node);
    // ShowDatabaseInfo fills only for NodeKind::ConnectedDatabase; for the other of these two
    // kinds it just empties the rows.
    if (kind == 0 || kind == 1)
        ShowDatabaseInfo(node, database);
    else if (ShowsNodeInfo(kind))
        ShowNodeInfo(node, database);
    else
        Clear();
}

void TAssistant::Clear() {
    // The generation is bumped before the alive check, so a fill still waiting on events or a
    // query drops its result even when the widgets are already gone.
    ++generation_;
    if (!alive()) return;
    list_->clear();
    caption_->clear();
    setColumns(QString(), QString());
}

void TAssistant::ClearRows() {
    // Every fill starts here, so starting a new fill also cancels any earlier fill still in
    // progress.
    ++generation_;
    if (list_) list_->clear();
}

void TAssistant::ResizeColumns() {
    if (!list_) return;
    const int w = list_->viewport()->width();
    // A 400-pixel viewport gives qRound(200.0) = 200, so the columns become 199 and 195 pixels
    // wide.
    list_->setColumnWidth(0, qRound(w / 2.0) - 1);
    list_->setColumnWidth(1, qRound(w / 2.0) - 5);
}

void TAssistant::setColumns(const QString& first, const QString& second) {
    if (list_) list_->setHeaderLabels({first, second});
}

void TAssistant::addRow(int image, const QString& first, const QString& second) {
    // The item is parented to the list, which owns it and deletes it on clear. Callers must have
    // checked alive() first.
    auto* item = new QTreeWidgetItem(list_.data());
    item->setText(0, first);
    item->setText(1, second);
    SetItemImage(item, image);
}

void TAssistant::addInfoLines(const QStringList& lines) {
    for (const QString& line : lines) {
        const auto [label, value] = splitInfo(line);
        addRow(kInfoImage, label, value);
    }
}

void TAssistant::ShowDatabaseInfo(QTreeWidgetItem* node, TOrabase* database) {
    ClearRows();
    if (!alive() || KindOf(node) != NodeKind::ConnectedDatabase) return;
    // Read after ClearRows has bumped the counter, so only a later Clear or fill can make it
    // stale.
    const quint64 mine = generation_;
    const QString name = textOf(node);
    const QStringList lines = InstanceInfo(database);
    if (!alive() || mine != generation_) return; // a newer fill took over meanwhile
    // Updates stay off while the rows are added, and are turned back on once every row is in.
    list_->setUpdatesEnabled(false);
    setColumns(QStringLiteral("Information type"), QStringLiteral("Value"));
    caption_->setText(QStringLiteral("Database Info (") + name + QLatin1Char(')'));
    addInfoLines(lines);
    list_->setUpdatesEnabled(true);
}

void TAssistant::FillObjInfoInAssistant(TOrabase* database, const QString& owner,
                                        const QString& name) {
    ClearRows();
    if (!alive()) return;
    const quint64 mine = generation_;
    // The caption and the column header are set before the query runs, so the panel already names
    // the object while it waits.
    caption_->setText(QStringLiteral("Object Information (") + owner + QLatin1Char('.') + name +
                      QLatin1Char(')'));
    setColumns(name, QString());
    const QStringList lines = ObjectInfo(database, owner, name);
    if (!alive() || mine != generation_) return;
    list_->setUpdatesEnabled(false);
    addInfoLines(lines);
    list_->setUpdatesEnabled(true);
}

void TAssistant::ShowNodeInfo(QTreeWidgetItem* node, TOrabase* database) {
    const int kind = KindOf(node);
    if (!node || !ShowsNodeInfo(kind)) return;
    // For object nodes the owner is the grandparent's text: an object sits under its kind folder,
    // which sits under the schema node. Folders use the parent's text.
    QTreeWidgetItem* parent = node->parent();
    switch (kind) {
    case kSchema:
        showSchema(textOf(node), database);
        return;
    case kSchemasFolder:
        ClearRows();
        if (!alive()) return;
        setColumns(QStringLiteral("Schemas"), QStringLiteral("Count"));
        caption_->setText(QStringLiteral("Schemas"));
        addRow(kSchemasFolder, QStringLiteral("Schemas"), QString::number(UserCount(database)));
        return;
    case kTablesFolder:
    case kViewsFolder:
    case kFunctionsFolder:
    case kIndexesFolder:
    case kProceduresFolder:
    case kPackagesFolder:
    case kTriggersFolder:
        showFolder(kind, textOf(parent), database);
        return;
    case kTable:
        // A node without a parent passes null upward, which textOf turns into an empty owner.
        showTable(textOf(parent ? parent->parent() : nullptr), textOf(node), database);
        return;
    default:
        FillObjInfoInAssistant(database, textOf(parent ? parent->parent() : nullptr), textOf(node));
        return;
    }
}

void TAssistant::showSchema(const QString& schema, TOrabase* database) {
    ClearRows();
    if (!alive()) return;
    // No generation check is needed here, because CountOwned only counts the caches and never lets
    // events run.
    list_->setUpdatesEnabled(false);
    setColumns(QStringLiteral("Schema Objects"), QStringLiteral("Count"));
    caption_->setText(QStringLiteral("Schema Objects (") + schema + QLatin1Char(')'));
    struct Row {
        const char* text;
        int image;
        int kind;
    };
    // image is the folder's picture; kind is the object kind that CountOwned switches on.
    static const Row rows[] = {{"Functions", kFunctionsFolder, kFunction},
                               {"Indexes", kIndexesFolder, kIndex},
                               {"Packages", kPackagesFolder, kPackage},
                               {"Procedures", kProceduresFolder, kProcedure},
                               {"Tables", kTablesFolder, kTable},
                               {"Triggers", kTriggersFolder, kTrigger},
                               {"Views", kViewsFolder, kView}};
    for (const Row& r : rows)
        addRow(r.image, QString::fromLatin1(r.text),
               QString::number(CountOwned(database, r.kind, schema)));
    list_->setUpdatesEnabled(true);
}

void TAssistant::showFolder(int kind, const QString& schema, TOrabase* database) {
    ClearRows();
    if (!alive()) return;
    const quint64 mine = generation_;
    QString title;
    int image = 0;
    QStringList names;
    switch (kind) {
    case kTablesFolder:
        // The comma operator sets both the title and the picture in one statement.
        title = QStringLiteral("Tables"), image = kTable;
        names = OwnedTableNames(database, schema);
        break;
    case kViewsFolder:
        title = QStringLiteral("Views"), image = kView;
        names = OwnedViewNames(database, schema);
        break;
    case kFunctionsFolder:
        title = QStringLiteral("Functions"), image = kFunction;
        names = OwnedFunctionNames(database, schema);
        break;
    case kIndexesFolder:
        title = QStringLiteral("Indexes"), image = kIndex;
        names = OwnedIndexNames(database, schema);
        break;
    case kProceduresFolder:
        title = QStringLiteral("Procedures"), image = kProcedure;
        names = OwnedProcedureNames(database, schema);
        break;
    case kPackagesFolder:
        title = QStringLiteral("Packages"), image = kPackage;
        names = OwnedPackageNames(database, schema);
        break;
    // Any other kind falls to triggers. ShowNodeInfo calls this only with the seven folder kinds.
    default:
        title = QStringLiteral("Triggers"), image = kTrigger;
        names = OwnedTriggerNames(database, schema);
        break;
    }
    // The builders may have let events run: the widgets or a newer selection may have moved on.
    if (!alive() || mine != generation_) return;
    list_->setUpdatesEnabled(false);
    setColumns(title, QString());
    caption_->setText(title + QStringLiteral(" Names (") + schema + QLatin1Char(')'));
    for (const QString& name : names)
        addRow(image, name, QString());
    list_->setUpdatesEnabled(true);
}

void TAssistant::showTable(const QString& owner, const QString& table, TOrabase* database) {
    ClearRows();
    if (!alive()) return;
    setColumns(QStringLiteral("Field"), QStringLiteral("Type"));
    caption_->setText(QStringLiteral("Table Fields (") + table + QLatin1Char(')'));
    // With no database, the caption and column headers still show, but with no rows.
    if (!database) return;
    orv::access::Query QTabCol(database);
    QTabCol.setFetchAll(true);
    QTabCol.setSql(TabColSql());
    // Owner and table are bound as parameters rather than written into the SQL text.
    QTabCol.setParam(QStringLiteral("powner"), owner);
    QTabCol.setParam(QStringLiteral("ptable"), table);
    list_->setUpdatesEnabled(false);
    // A DatabaseError from opening or fetching removes any rows already added before the failure.
    try {
        QTabCol.open();
        for (; !QTabCol.eof(); QTabCol.next())
            addRow(kColumnImage, QTabCol.asString(0),
                   ColumnTypeText(QTabCol.asString(1), QTabCol.asString(2)));
    } catch (const orv::access::DatabaseError&) {
        // A failing column query leaves the rows empty.
        list_->clear();
    }
    // Closing the query and re-enabling updates run after both paths, because the catch does not
    // return.
    QTabCol.close();
    list_->setUpdatesEnabled(true);
}
