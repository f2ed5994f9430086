/*
 * Gives a browse-and-edit cursor over one table. open() runs "select t.rowid, t.*", caches the
 * first batch with the ROWID in cell 0, and keeps the Query only while more rows remain; later
 * batches come through fetchBatch as navigation needs them. State moves from Closed to Browse, and
 * then to Edit or Insert. setField collects new values in pending, keyed by column; post writes
 * them as an update by ROWID or as an insert with bound parameters, and remove deletes by ROWID.
 * Navigation and insert drop pending edits without posting them.
 */
#include "orv/access/table.h"

#include "driver.h"
#include "orv/access/session.h"

#include <QHash>
#include <QPointer>

namespace orv::access {

namespace {

// Names come from the dictionary; a double quote cannot be part of one, so it is refused rather
// than let it change the statement.
QString quoted(const QString& name) {
    // Rejects empty names and names with a quote or NUL. Accepted names are used exactly as given,
    // so owner HR and name EMP form "HR"."EMP".
    if (name.isEmpty() || name.contains(u'"') || name.contains(QChar(0)))
        throw DatabaseError(0, QStringLiteral("Invalid name \"%1\"").arg(name));
    return u'"' + name + u'"';
}

} // namespace

struct EditableTable::Private {
    QPointer<Session> session;
    QString owner, name;
    int fetchRows = 500;
    std::unique_ptr<Query> query; // open while rows remain to be fetched
    QStringList columns;
    QList<FieldType> types;
    QList<QList<QVariant>> rows; // column 0 is the ROWID
    bool fetchedAll = true;
    bool open = false;
    int current = -1;
    bool pastEnd = false, beforeStart = false;
    State state = State::Closed;
    QHash<int, QVariant> pending; // column -> new value
    std::function<bool(int)> beforeDelete;

    QString table() const { return quoted(owner) + u'.' + quoted(name); }

    // Appends the records the query gained during fetchMore, counting from its earlier
    // recordCount. It returns true while rows grew or more remain, so while-loops over it stop
    // once everything is fetched; the query is released after its last batch.
    bool fetchBatch() {
        if (fetchedAll || !query) return false;
        const int before = query->recordCount();
        query->fetchMore();
        for (int r = before; r < query->recordCount(); ++r) {
            QList<QVariant> row;
            for (int c = 0; c < query->fieldCount(); ++c)
                row << query->valueAt(r, c);
            rows << row;
        }
        if (query->fetchedAll()) {
            fetchedAll = true;
            query.reset();
        }
        return rows.size() > before || !fetchedAll;
    }

    void checkColumn(int column) const {
        // Indexes are visible column numbers, which exclude the ROWID.
        if (column < 0 || column >= columns.size())
            throw DatabaseError(0, QStringLiteral("No column %1 in %2").arg(column).arg(name));
    }
};

EditableTable::EditableTable(Session* session) : d(std::make_unique<Private>()) {
    d->session = session;
}

EditableTable::~EditableTable() = default;

void EditableTable::setTable(const QString& owner, const QString& name) {
    close();
    d->owner = owner;
    d->name = name;
}

QString EditableTable::owner() const {
    return d->owner;
}
QString EditableTable::tableName() const {
    return d->name;
}
void EditableTable::setFetchRows(int rows) {
    // Zero or negative falls back to 500; the value takes effect on the next open.
    d->fetchRows = rows > 0 ? rows : 500;
}

void EditableTable::open() {
    close();
    auto q = std::make_unique<Query>(d->session);
    // The alias t lets ROWID sit beside t.*; field 0 is the ROWID, so visible column i is query
    // field i + 1.
    q->setSql(QStringLiteral("select t.rowid, t.* from ") + d->table() + QStringLiteral(" t"));
    q->setFetchAll(false);
    q->setFetchRows(d->fetchRows);
    q->open();
    for (int c = 1; c < q->fieldCount(); ++c) {
        d->columns << q->fieldName(c);
        d->types << q->fieldType(c);
    }
    for (int r = 0; r < q->recordCount(); ++r) {
        QList<QVariant> row;
        for (int c = 0; c < q->fieldCount(); ++c)
            row << q->valueAt(r, c);
        d->rows << row;
    }
    d->fetchedAll = q->fetchedAll();
    if (!d->fetchedAll) d->query = std::move(q);
    d->open = true;
    d->state = State::Browse;
    // An empty result gives current -1 with both bof and eof set.
    d->current = d->rows.isEmpty() ? -1 : 0;
    d->pastEnd = d->rows.isEmpty();
    d->beforeStart = d->rows.isEmpty();
}

void EditableTable::close() {
    d->query.reset();
    d->columns.clear();
    d->types.clear();
    d->rows.clear();
    d->pending.clear();
    d->fetchedAll = true;
    d->open = false;
    d->current = -1;
    d->pastEnd = d->beforeStart = false;
    d->state = State::Closed;
}

void EditableTable::refresh() {
    // Restores the same row index, not the same row; moveTo fetches up to it or clamps to the last
    // row.
    const int at = d->current;
    open();
    if (at >= 0) moveTo(at);
}

bool EditableTable::isOpen() const {
    return d->open;
}
EditableTable::State EditableTable::state() const {
    return d->state;
}

int EditableTable::fieldCount() const {
    return int(d->columns.size());
}
QString EditableTable::fieldName(int i) const {
    return d->columns.value(i);
}
FieldType EditableTable::fieldType(int i) const {
    return i >= 0 && i < d->types.size() ? d->types[i] : FieldType::Unknown;
}
int EditableTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int EditableTable::rowCount() const {
    return int(d->rows.size());
}
bool EditableTable::fetchedAll() const {
    return d->fetchedAll;
}
int EditableTable::currentRow() const {
    return d->current;
}

void EditableTable::first() {
    // Unposted edits are discarded silently.
    if (d->state == State::Edit || d->state == State::Insert) cancel();
    d->current = d->rows.isEmpty() ? -1 : 0;
    d->pastEnd = d->beforeStart = d->rows.isEmpty();
}

void EditableTable::next() {
    if (d->state == State::Edit || d->state == State::Insert) cancel();
    // At the last cached row a batch is fetched first. If nothing new arrives, pastEnd is set and
    // current stays where it was.
    if (d->current + 1 >= d->rows.size()) d->fetchBatch();
    if (d->current + 1 < d->rows.size()) {
        ++d->current;
        d->beforeStart = false;
    } else {
        d->pastEnd = true;
    }
}

void EditableTable::prior() {
    if (d->state == State::Edit || d->state == State::Insert) cancel();
    if (d->current > 0) {
        --d->current;
        d->pastEnd = false;
    } else {
        d->beforeStart = true;
    }
}

void EditableTable::moveTo(int row) {
    if (d->state == State::Edit || d->state == State::Insert) cancel();
    // Fetches until the row is cached or no rows remain. The result is clamped: with 1200 rows,
    // 10000 lands on 1199 and -3 on 0; an empty table leaves current unchanged.
    while (row >= d->rows.size() && d->fetchBatch()) {
    }
    if (d->rows.isEmpty()) return;
    d->current = std::clamp(row, 0, int(d->rows.size()) - 1);
    d->pastEnd = d->beforeStart = false;
}

bool EditableTable::eof() const {
    return d->pastEnd || d->rows.isEmpty();
}
bool EditableTable::bof() const {
    return d->beforeStart || d->rows.isEmpty();
}

QVariant EditableTable::value(int column) const {
    // Pending values win. In Insert, a column not set reads as null instead of the current row's
    // value.
    if (d->pending.contains(column)) return d->pending.value(column);
    if (d->state == State::Insert) return {};
    return valueAt(d->current, column);
}

QVariant EditableTable::valueAt(int row, int column) const {
    if (row < 0 || row >= d->rows.size() || column < 0 || column >= d->columns.size()) return {};
    return d->rows[row].value(column + 1);
}

QString EditableTable::rowId(int row) const {
    return row >= 0 && row < d->rows.size() ? d->rows[row].value(0).toString() : QString();
}

void EditableTable::edit() {
    if (!d->open) throw DatabaseError(0, QStringLiteral("The table is not open"));
    // Already in Edit or Insert: nothing changes. Rows added by post have an empty ROWID, which
    // the next check refuses.
    if (d->state != State::Browse) return;
    if (d->current < 0) throw DatabaseError(0, QStringLiteral("There is no row to edit"));
    if (rowId(d->current).isEmpty())
        throw DatabaseError(0, QStringLiteral("This row was inserted without a known ROWID: "
                                              "refresh the table to edit it"));
    d->pending.clear();
    d->state = State::Edit;
}

void EditableTable::insert() {
    if (!d->open) throw DatabaseError(0, QStringLiteral("The table is not open"));
    if (d->state == State::Edit || d->state == State::Insert) cancel();
    d->pending.clear();
    d->state = State::Insert;
}

void EditableTable::setField(int column, const QVariant& value) {
    d->checkColumn(column);
    // From Browse the first setField enters Edit, so the caller need not call edit(); a closed
    // table throws.
    if (d->state == State::Browse) edit();
    if (d->state != State::Edit && d->state != State::Insert)
        throw DatabaseError(0, QStringLiteral("The table is not open"));
    d->pending.insert(column, value);
}

void EditableTable::setField(const QString& name, const QVariant& value) {
    const int i = fieldIndex(name);
    if (i < 0) throw DatabaseError(0, QStringLiteral("No column %1 in %2").arg(name, d->name));
    setField(i, value);
}

void EditableTable::post() {
    if (d->state != State::Edit && d->state != State::Insert) return;
    // Columns are sorted so that parameters p1..pn follow column order: pending {3: a, 1: b}
    // becomes "C1" = :p1, "C3" = :p2. Values are bound, never spliced into the SQL.
    QList<int> changed = d->pending.keys();
    std::sort(changed.begin(), changed.end());
    Query q(d->session);
    if (d->state == State::Edit) {
        if (changed.isEmpty()) {
            // An edit with nothing changed returns to Browse without running a statement.
            d->state = State::Browse;
            return;
        }
        QStringList sets;
        for (int i = 0; i < changed.size(); ++i) {
            sets << quoted(d->columns[changed[i]]) + QStringLiteral(" = :p%1").arg(i + 1);
            q.setParam(QStringLiteral("p%1").arg(i + 1), d->pending.value(changed[i]));
        }
        q.setSql(QStringLiteral("update ") + d->table() + QStringLiteral(" set ") +
                 sets.join(QStringLiteral(", ")) + QStringLiteral(" where rowid = :rid"));
        q.setParam(QStringLiteral("rid"), rowId(d->current));
        q.execute();
        // Any count other than one throws before the cache is touched, so the state stays Edit and
        // the pending values are kept.
        if (q.rowsAffected() != 1)
            throw DatabaseError(0, QStringLiteral("The row is no longer in the table: another "
                                                  "session deleted it"));
        // The cache takes the posted values as they are; nothing is read back from the server.
        for (int c : changed)
            d->rows[d->current][c + 1] = d->pending.value(c);
    } else {
        QStringList names, values;
        for (int i = 0; i < changed.size(); ++i) {
            names << quoted(d->columns[changed[i]]);
            values << QStringLiteral(":p%1").arg(i + 1);
            q.setParam(QStringLiteral("p%1").arg(i + 1), d->pending.value(changed[i]));
        }
        // Inserting with no columns set names the first column as NULL and leaves the rest to the
        // statement's defaults.
        if (names.isEmpty()) { // a row of defaults: name the first column as NULL
            names << quoted(d->columns.value(0));
            values << QStringLiteral("NULL");
        }
        q.setSql(QStringLiteral("insert into ") + d->table() + QStringLiteral(" (") +
                 names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                 values.join(QStringLiteral(", ")) + u')');
        q.execute();
        QList<QVariant> row;
        // Columns never set become invalid QVariants, which read as null.
        row << QVariant(QString()); // ROWID unknown until refreshed
        for (int c = 0; c < d->columns.size(); ++c)
            row << d->pending.value(c);
        // Everything fetched first, so the new row stays the last one.
        while (d->fetchBatch()) {
        }
        d->rows << row;
        d->current = int(d->rows.size()) - 1;
        d->pastEnd = d->beforeStart = false;
    }
    d->pending.clear();
    d->state = State::Browse;
}

void EditableTable::cancel() {
    // A closed table stays Closed; only pending values are dropped.
    d->pending.clear();
    if (d->open) d->state = State::Browse;
}

void EditableTable::setBeforeDelete(std::function<bool(int)> check) {
    d->beforeDelete = std::move(check);
}

void EditableTable::remove() {
    // In Insert, removing just discards the unposted row.
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (!d->open || d->current < 0) return;
    const QString rid = rowId(d->current);
    if (rid.isEmpty())
        throw DatabaseError(0, QStringLiteral("This row was inserted without a known ROWID: "
                                              "refresh the table to delete it"));
    // The callback receives the row index and can veto the delete by returning false.
    if (d->beforeDelete && !d->beforeDelete(d->current)) return;
    Query q(d->session);
    q.setSql(QStringLiteral("delete from ") + d->table() + QStringLiteral(" where rowid = :rid"));
    q.setParam(QStringLiteral("rid"), rid);
    q.execute();
    d->pending.clear();
    d->state = State::Browse;
    // current keeps its index, which now holds the following row, or moves back to the new last
    // row; an empty cache gives -1 with both flags set.
    d->rows.removeAt(d->current);
    if (d->current >= d->rows.size()) d->current = int(d->rows.size()) - 1;
    if (d->rows.isEmpty()) d->pastEnd = d->beforeStart = true;
}

} // namespace orv::access
