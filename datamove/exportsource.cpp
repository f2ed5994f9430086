/*
 * Gives an export its rows one at a time as UTF-8 text. They come either from the grid's open
 * query, read in place by row index with more batches fetched from the same cursor once its rows
 * run out, or from a forward-only query of its own that start() opens on the session with
 * batchRows_ rows per fetch. The factories only record session, statement, table and names.
 * start() must precede nextRow(), and finish() rewinds both readers, so a later start() reads from
 * the first row again.
 */
#include "datamove/exportsource.h"

// An export reads forward only: its own query lets each batch go once written.
#include "orv/access/format.h"
#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "orv/access/table.h"


namespace orv::datamove {

using orv::access::DatabaseError;

struct TExportSource::Private {
    // QPointer turns null if the session is deleted meanwhile, and start() then throws not
    // connected.
    QPointer<orv::access::Session> session;
    QString sql;
    QString table;
    QStringList names;
    bool open = false;

    std::unique_ptr<orv::access::Query> query;
    orv::access::Query* grid = nullptr; // read in place, from its first fetched row
    int gridRow = 0;
    QList<bool> dates;    // DateTime columns, shown as the session shows them
    bool started = false; // the query stands on a row already handed out
};

TExportSource::TExportSource() : d(std::make_unique<Private>()) {}
TExportSource::~TExportSource() = default;

std::unique_ptr<TExportSource> TExportSource::fromQuery(orv::access::Query* query) {
    std::unique_ptr<TExportSource> s(new TExportSource);
    if (!query) return s;
    s->d->session = query->session();
    s->d->sql = query->sql();
    // Taken when the source is made, so isOpen() does not follow later changes to the query.
    s->d->open = query->isOpen();
    for (int i = 0; i < query->fieldCount(); ++i)
        s->d->names << query->fieldName(i);
    return s;
}

std::unique_ptr<TExportSource> TExportSource::fromOpenQuery(orv::access::Query* query) {
    std::unique_ptr<TExportSource> s = fromQuery(query);
    // A query that is not open here stays a statement that start() runs again.
    if (query && query->isOpen()) s->d->grid = query;
    return s;
}

namespace {
QString quoted(const QString& name) {
    QString n = name;
    n.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + n + u'"';
}
} // namespace

std::unique_ptr<TExportSource> TExportSource::fromTable(orv::access::EditableTable* table,
                                                        orv::access::Session* session) {
    std::unique_ptr<TExportSource> s(new TExportSource);
    if (!table) return s;
    s->d->session = session;
    s->d->table = quoted(table->owner()) + u'.' + quoted(table->tableName());
    // ROWID comes first, matching the name list built below; e.g. owner HR and table JOBS give
    // select t.rowid, t.* from "HR"."JOBS" t.
    s->d->sql = QStringLiteral("select t.rowid, t.* from ") + s->d->table + QStringLiteral(" t");
    s->d->open = table->isOpen() && session;
    if (s->d->open) {
        s->d->names << QStringLiteral("ROWID");
        for (int i = 0; i < table->fieldCount(); ++i)
            s->d->names << table->fieldName(i);
    }
    return s;
}

std::unique_ptr<TExportSource> TExportSource::fromStatement(orv::access::Session* session,
                                                            const QString& sql) {
    std::unique_ptr<TExportSource> s(new TExportSource);
    s->d->session = session;
    s->d->sql = sql;
    // No names are known until start() reads them from the cursor.
    s->d->open = session && session->isConnected();
    return s;
}

bool TExportSource::isOpen() const {
    return d->open;
}

QStringList TExportSource::fieldNames() const {
    return d->names;
}

QString TExportSource::tableName() const {
    return d->table;
}

void TExportSource::start() {
    // Calling finish() first drops any earlier cursor, so a restart reads from the first row.
    finish();
    if (d->grid) {
        // The grid's query was closed after the source was made; this is reported as a fetch out
        // of sequence.
        if (!d->grid->isOpen())
            throw DatabaseError(1002, QStringLiteral("ORA-01002: fetch out of sequence"));
        d->names.clear();
        d->dates.clear();
        for (int i = 0; i < d->grid->fieldCount(); ++i) {
            d->names << d->grid->fieldName(i);
            d->dates << (d->grid->fieldType(i) == orv::access::FieldType::DateTime);
        }
        return;
    }
    if (!d->session || !d->session->isConnected())
        throw DatabaseError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    auto q = std::make_unique<orv::access::Query>(d->session);
    q->setSql(d->sql);
    q->setForwardOnly(true);
    q->setFetchAll(false);
    q->setFetchRows(batchRows_);
    q->open();
    d->names.clear();
    d->dates.clear();
    for (int i = 0; i < q->fieldCount(); ++i) {
        d->names << q->fieldName(i);
        d->dates << (q->fieldType(i) == orv::access::FieldType::DateTime);
    }
    d->query = std::move(q);
}

namespace {
// Integers print in full, doubles through numberText, byte arrays as upper-case hex, and NULL as
// an empty value.
QString textOf(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return orv::access::numberText(v.toDouble());
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}
} // namespace

bool TExportSource::nextRow(TExportRow& values) {
    values.clear();
    if (orv::access::Query* grid = d->grid) {
        // The rows the grid holds, then one more batch of the same cursor at a time.
        if (d->gridRow >= grid->recordCount() && (grid->fetchedAll() || !grid->fetchMore() ||
                                                  d->gridRow >= grid->recordCount()))
            return false;
        const int n = grid->fieldCount();
        for (int i = 0; i < n; ++i) {
            // appendTextAt writes the value itself when it can; only when it returns false is the
            // text built here, with dates in the session's date format.
            if (!grid->appendTextAt(d->gridRow, i, values.text())) {
                const QVariant v = grid->valueAt(d->gridRow, i);
                const QString format = d->session ? d->session->dateFormat() : QString();
                values.text() += (d->dates.value(i)
                                      ? orv::access::dateText(v.toDateTime(), format)
                                      : textOf(v))
                                     .toUtf8();
            }
            values.endValue();
        }
        // The index moves only after the whole row is built, so a throw while reading leaves the
        // same row to be read again.
        ++d->gridRow;
        return true;
    }
    orv::access::Query* q = d->query.get();
    if (!q) return false;
    // Moving on before reading, so a failed fetch does not swallow the row last handed out.
    if (d->started) q->next();
    d->started = true;
    if (q->eof()) return false;
    const int n = q->fieldCount();
    for (int i = 0; i < n; ++i) {
        // As with the grid, appendText fills the value when it can; otherwise dates come from
        // asString, as the query shows them.
        if (!q->appendText(i, values.text()))
            values.text() += (d->dates.value(i) ? q->asString(i) : textOf(q->value(i))).toUtf8();
        values.endValue();
    }
    return true;
}

void TExportSource::finish() {
    // Only the source's own query is released here; the grid's query is not owned and keeps its
    // rows.
    d->query.reset();
    d->gridRow = 0;
    d->started = false;
}

} // namespace orv::datamove
