#include "datamove/exportsource.h"

// The public query keeps every fetched row for the grid's random access; an export reads forward
// only, so it takes a cursor of the session's connection and drops each batch once written.
#include "driver.h"
#include "orv/access/format.h"
#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "orv/access/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orv::datamove {

using orv::access::ColumnInfo;
using orv::access::DatabaseError;
using orv::access::Row;

struct TExportSource::Private {
    QPointer<orv::access::Session> session;
    QString sql;
    QString table;
    QStringList names;
    bool open = false;

    std::unique_ptr<orv::access::Cursor> cursor;
    QList<ColumnInfo> columns;
    QString dateFormat;
    QList<Row> batch;
    qsizetype at = 0;
    bool drained = true;
};

TExportSource::TExportSource() : d(std::make_unique<Private>()) {}
TExportSource::~TExportSource() = default;

std::unique_ptr<TExportSource> TExportSource::fromQuery(orv::access::Query* query) {
    std::unique_ptr<TExportSource> s(new TExportSource);
    if (!query) return s;
    s->d->session = query->session();
    s->d->sql = query->sql();
    s->d->open = query->isOpen();
    for (int i = 0; i < query->fieldCount(); ++i)
        s->d->names << query->fieldName(i);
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
    finish();
    orv::access::Driver* driver = d->session ? d->session->driver() : nullptr;
    if (!driver) throw DatabaseError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    d->cursor = driver->prepare(d->sql);
    if (d->cursor->type() != orv::access::StatementType::Select) {
        d->cursor.reset();
        throw DatabaseError(0, QStringLiteral("The statement is not a query: it returns no rows"));
    }
    orv::access::StatementMonitor::instance()->report(d->sql);
    d->cursor->execute();
    d->columns = d->cursor->columns();
    d->dateFormat = d->session->dateFormat();
    d->names.clear();
    for (const ColumnInfo& c : std::as_const(d->columns))
        d->names << c.name;
    d->drained = false;
}

// The access layer's number text (15 significant digits, no exponent for ordinary sizes) without
// its text juggling: exports render millions of numbers.
QString NumberText(double value) {
    if (!std::isfinite(value) || value == 0) return orv::access::numberText(value);
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    if (r.ec != std::errc()) return orv::access::numberText(value);
    const char* p = buf;
    const char* end = r.ptr;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* e = std::find(p, end, 'e');
    char digits[20];
    int n = 0;
    for (const char* q = p; q < e; ++q)
        if (*q != '.') digits[n++] = *q;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    if (exponent >= 38 || exponent < -20) return orv::access::numberText(value);
    char out[64];
    int o = 0;
    if (negative) out[o++] = '-';
    if (exponent < 0) {
        out[o++] = '0';
        out[o++] = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            out[o++] = '0';
        for (int i = 0; i < n; ++i)
            out[o++] = digits[i];
    } else if (n <= exponent + 1) {
        for (int i = 0; i < n; ++i)
            out[o++] = digits[i];
        for (int i = n; i < exponent + 1; ++i)
            out[o++] = '0';
    } else {
        for (int i = 0; i < n; ++i) {
            if (i == exponent + 1) out[o++] = '.';
            out[o++] = digits[i];
        }
    }
    return QString::fromLatin1(out, o);
}

namespace {
QString textOf(const QVariant& v, const QString& dateFormat, bool fraction) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return NumberText(v.toDouble());
    case QMetaType::QDateTime:
        return orv::access::dateText(v.toDateTime(), dateFormat, fraction);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}
} // namespace

bool TExportSource::nextRow(QStringList& values) {
    if (!d->cursor) return false;
    if (d->at >= d->batch.size()) {
        d->batch.clear();
        d->at = 0;
        if (d->drained) return false;
        const int n = d->cursor->fetch(d->batch, batchRows_);
        if (n < batchRows_) d->drained = true;
        if (d->batch.isEmpty()) return false;
    }
    const Row& row = d->batch[d->at];
    values.resize(row.size());
    for (qsizetype i = 0; i < row.size(); ++i) {
        const bool fraction = i < d->columns.size() && d->columns[i].timestamp;
        values[i] = textOf(row[i], d->dateFormat, fraction);
    }
    ++d->at;
    return true;
}

void TExportSource::finish() {
    d->cursor.reset();
    d->batch.clear();
    d->at = 0;
    d->drained = true;
}

} // namespace orv::datamove
