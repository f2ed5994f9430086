#include "datamove/exportsource.h"

// An export reads forward only: its own query lets each batch go once written.
#include "orv/access/format.h"
#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "orv/access/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orv::datamove {

using orv::access::DatabaseError;

struct TExportSource::Private {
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
    s->d->open = query->isOpen();
    for (int i = 0; i < query->fieldCount(); ++i)
        s->d->names << query->fieldName(i);
    return s;
}

std::unique_ptr<TExportSource> TExportSource::fromOpenQuery(orv::access::Query* query) {
    std::unique_ptr<TExportSource> s = fromQuery(query);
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
    if (d->grid) {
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
QString textOf(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return NumberText(v.toDouble());
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}
} // namespace

bool TExportSource::nextRow(QStringList& values) {
    if (orv::access::Query* grid = d->grid) {
        // The rows the grid holds, then one more batch of the same cursor at a time.
        if (d->gridRow >= grid->recordCount() && (grid->fetchedAll() || !grid->fetchMore() ||
                                                  d->gridRow >= grid->recordCount()))
            return false;
        const QString format = d->session ? d->session->dateFormat() : QString();
        const int n = grid->fieldCount();
        values.resize(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = grid->valueAt(d->gridRow, i);
            values[i] = d->dates.value(i) && !v.isNull()
                            ? orv::access::dateText(v.toDateTime(), format)
                            : textOf(v);
        }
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
    values.resize(n);
    for (int i = 0; i < n; ++i)
        values[i] = d->dates.value(i) ? q->asString(i) : textOf(q->value(i));
    return true;
}

void TExportSource::finish() {
    d->query.reset();
    d->gridRow = 0;
    d->started = false;
}

} // namespace orv::datamove
