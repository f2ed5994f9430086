/*
 * Runs SQL through a Session's driver and holds any rows it returns. prepare makes a cursor on
 * first use and reuses it while the SQL text and the driver's serial stay the same. execute binds
 * each parameter the cursor names, runs the statement, and for a query loads a first batch of rows
 * into a RowStore. next moves through the store and fetches another batch at its end; in
 * forward-only mode the rows already read are dropped. The getters read a cell by its stored kind
 * and fall back to QVariant conversion.
 */
#include "orv/access/query.h"

#include "driver.h"
#include "orv/access/format.h"
#include "orv/access/monitor.h"
#include "orv/access/session.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <charconv>
#include <cmath>

namespace orv::access {

struct Query::Private {
    QPointer<Session> session;
    QString sql;
    // setParam stores keys without a leading colon, so lookups use the bare upper-case name.
    QHash<QString, QVariant> params; // upper-case names
    bool fetchAll = true;
    int fetchRows = 100;
    bool debug = false;

    std::unique_ptr<Cursor> cursor;
    QString preparedSql;
    quint64 preparedOn = 0; // serial of the driver the cursor came from
    StatementType type = StatementType::Unknown;

    QList<ColumnInfo> columns;
    RowStore rows;
    // Together with dropped, current gives the absolute row number: dropped plus current.
    qsizetype dropped = 0; // rows let go of in forward-only mode, before those in the store
    qsizetype current = 0; // in the store
    bool forwardOnly = false;
    bool open = false;
    bool fetchedAll = true;
    qint64 rowsAffected = 0;
    QStringList output;

    // The cursor and prepared statement are kept, so execute can run the same statement again
    // without preparing it.
    void clearResults() {
        open = false;
        rows.reset(0);
        columns.clear();
        dropped = 0;
        current = 0;
        fetchedAll = true;
        rowsAffected = 0;
        output.clear();
    }

    // The current row in the store, or -1 (reads as all NULL).
    qsizetype row() const { return open && current < rows.rows() ? current : -1; }
    // A row of -1 is out of range for the store, so every cell of it reads as NULL.
    QVariant cell(int i) const { return rows.value(row(), i); }
};

namespace {
DatabaseError notConnected() {
    return DatabaseError(3114, formatOraMessage(3114, QStringLiteral("not connected to ORACLE")));
}
} // namespace

Query::Query(Session* session) : d(std::make_unique<Private>()) {
    d->session = session;
}

Query::~Query() = default;

Session* Query::session() const {
    return d->session;
}

void Query::setSql(const QString& text) {
    close();
    d->sql = text;
}

void Query::setLines(const QStringList& lines) {
    setSql(lines.join(u'\n'));
}

QString Query::sql() const {
    return d->sql;
}

// For example, " :empId " is stored as EMPID.
void Query::setParam(const QString& name, const QVariant& value) {
    QString key = name.trimmed().toUpper();
    if (key.startsWith(u':')) key.remove(0, 1);
    d->params.insert(key, value);
}

void Query::clearParams() {
    d->params.clear();
}

void Query::setFetchAll(bool all) {
    d->fetchAll = all;
}
// A count of zero or less falls back to 100.
void Query::setFetchRows(int rows) {
    d->fetchRows = rows > 0 ? rows : 100;
}
void Query::setForwardOnly(bool on) {
    d->forwardOnly = on;
}
bool Query::forwardOnly() const {
    return d->forwardOnly;
}
void Query::setDebug(bool on) {
    d->debug = on;
}
bool Query::debug() const {
    return d->debug;
}

// The serial check makes a cursor from an earlier driver of the session get prepared again, even
// when the SQL text is the same.
void Query::prepare() {
    Driver* driver = d->session ? d->session->driver() : nullptr;
    if (!driver) throw notConnected();
    if (d->cursor && d->preparedSql == d->sql && d->preparedOn == driver->serial()) return;
    // The old cursor and type are dropped first, so a failing driver->prepare leaves no cursor and
    // type Unknown.
    d->cursor.reset();
    d->type = StatementType::Unknown;
    d->cursor = driver->prepare(d->sql);
    d->preparedSql = d->sql;
    d->preparedOn = driver->serial();
    d->type = d->cursor->type();
}

StatementType Query::statementType() const {
    return d->type;
}

void Query::open() {
    prepare();
    if (d->type != StatementType::Select)
        throw DatabaseError(0, QStringLiteral("The statement is not a query: it returns no rows"));
    execute();
}

// Results are cleared before preparing, so a failure anywhere below leaves the query closed.
void Query::execute() {
    d->clearResults();
    prepare();
    Cursor& c = *d->cursor;
    // Each name the cursor reports must have a value, or the code-1008 error is thrown before
    // anything runs; extra stored parameters are ignored.
    for (const QString& name : c.parameterNames()) {
        const auto it = d->params.constFind(name.toUpper());
        if (it == d->params.constEnd())
            throw DatabaseError(1008,
                                formatOraMessage(1008, QStringLiteral("not all variables bound")));
        c.bind(name, it.value());
    }
    StatementMonitor::instance()->report(d->sql);
    if (d->debug) qDebug().noquote() << StatementMonitor::maskSecrets(d->sql);

    c.execute();
    failOnCompilationWarning(c);
    d->rowsAffected = c.rowsAffected();
    d->output = c.takeOutput();
    // A statement that is not a query keeps open false, with only rowsAffected and output set.
    if (d->type != StatementType::Select) return;

    d->columns = c.columns();
    d->rows.reset(int(d->columns.size()));
    d->open = true;
    d->fetchedAll = false;
    fetchMore();
}

void Query::close() {
    d->clearResults();
    // A half-read query holds the database's read snapshot; let it go.
    d->cursor.reset();
}

bool Query::isOpen() const {
    return d->open;
}

// Also true for a query that is still open but whose fetches found no more rows.
bool Query::eof() const {
    return !d->open || d->current >= d->rows.rows();
}

// Stepping onto the first row past the store fetches the next batch; if that batch is empty,
// current stays past the end and eof becomes true.
void Query::next() {
    if (!d->open || d->current >= d->rows.rows()) return;
    ++d->current;
    if (d->current >= d->rows.rows() && !d->fetchedAll) fetchMore();
}

// Dropped rows still count, so in forward-only mode this is the total fetched, not the number
// held.
int Query::recordCount() const {
    return int(d->dropped + d->rows.rows());
}

bool Query::fetchMore() {
    if (!d->open || d->fetchedAll || !d->cursor) return false;
    // Rows are dropped only after current has passed all of them, never while one can still be
    // read.
    if (d->forwardOnly && d->current >= d->rows.rows()) {
        // Every row held has been read past: let them go before the next batch.
        d->dropped += d->rows.rows();
        d->rows.clear();
        d->current = 0;
    }
    // A batch of 0 is treated as fetching everything: fetchedAll is set after it whatever the
    // count.
    const int batch = d->fetchAll ? 0 : d->fetchRows;
    int n = 0;
    try {
        n = d->cursor->fetch(d->rows, batch);
    } catch (...) {
        // A failed fetch ends fetching, so a later next does not retry it.
        d->fetchedAll = true;
        throw;
    }
    // For example, with 100 rows per batch a return of 37 ends fetching, while a return of 100
    // leaves it open, and the next fetch may bring 0.
    if (batch == 0 || n < batch) d->fetchedAll = true;
    return n > 0;
}

bool Query::fetchedAll() const {
    return d->fetchedAll;
}

int Query::fieldCount() const {
    return int(d->columns.size());
}

QString Query::fieldName(int i) const {
    return i >= 0 && i < d->columns.size() ? d->columns[i].name : QString();
}

FieldType Query::fieldType(int i) const {
    return i >= 0 && i < d->columns.size() ? d->columns[i].type : FieldType::Unknown;
}

// The first column whose name matches without regard to case wins.
int Query::fieldIndex(const QString& name) const {
    for (int i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Query::isNull(int i) const {
    return d->rows.kind(d->row(), i) == CellKind::Null;
}

namespace {

// Byte arrays come out as upper-case hex; dates use the session's format, with fractions only for
// timestamp columns.
QString textOf(const QVariant& v, const QString& dateFormat, bool fraction) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return numberText(v.toDouble());
    case QMetaType::QDateTime:
        return dateText(v.toDateTime(), dateFormat, fraction);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}

} // namespace

// NULL, text and integer cells skip the QVariant that textOf needs.
QString Query::asString(int i) const {
    // text and integers straight from the row store: a cache load reads hundreds of thousands
    switch (d->rows.kind(d->row(), i)) {
    case CellKind::Null:
        return {};
    case CellKind::Text:
        return QString::fromUtf8(d->rows.bytes(d->row(), i));
    case CellKind::Integer:
        return QString::number(d->rows.integer(d->row(), i));
    default:
        break;
    }
    const bool fraction = i >= 0 && i < d->columns.size() && d->columns[i].timestamp;
    return textOf(d->cell(i), d->session ? d->session->dateFormat() : QString(), fraction);
}

// llround rounds halves away from zero, so 2.5 gives 3. The text "12.6" fails as an integer and
// becomes 13, while text that is not a number gives 0.
qint64 Query::asInteger(int i) const {
    switch (d->rows.kind(d->row(), i)) {
    case CellKind::Null:
        return 0;
    case CellKind::Integer:
        return d->rows.integer(d->row(), i);
    case CellKind::Float:
        return std::llround(d->rows.real(d->row(), i));
    default:
        break;
    }
    const QVariant v = d->cell(i);
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return std::llround(v.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : std::llround(v.toString().trimmed().toDouble());
    }
    default:
        return 0;
    }
}

double Query::asFloat(int i) const {
    switch (d->rows.kind(d->row(), i)) {
    case CellKind::Null:
        return 0;
    case CellKind::Integer:
        return double(d->rows.integer(d->row(), i));
    case CellKind::Float:
        return d->rows.real(d->row(), i);
    default:
        break;
    }
    const QVariant v = d->cell(i);
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toDouble();
    return v.toDouble();
}

// Text is read only as ISO date text; anything else gives an invalid QDateTime.
QDateTime Query::asDateTime(int i) const {
    if (d->rows.kind(d->row(), i) == CellKind::Null) return {};
    const QVariant v = d->cell(i);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QString)
        return QDateTime::fromString(v.toString().trimmed(), Qt::ISODate);
    return {};
}

// Anything that is not a byte array goes through asString, so numbers and dates come back as their
// UTF-8 text.
QByteArray Query::asBytes(int i) const {
    const QVariant v = d->cell(i);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return asString(i).toUtf8();
}

QVariant Query::value(int i) const {
    return d->cell(i);
}

// The row is an absolute number; with 200 rows dropped, row 205 reads store row 5.
QVariant Query::valueAt(int row, int column) const {
    // Rows let go of in forward-only mode read as NULL.
    return row < d->dropped ? QVariant() : d->rows.value(row - d->dropped, column);
}

namespace {

// Returns false only for DateTime, whose text the caller must make another way. NULL cells and
// store rows out of range append nothing and return true.
bool appendCellText(const RowStore& rows, qsizetype row, int column, QByteArray& out) {
    switch (rows.kind(row, column)) {
    case CellKind::Null:
        return true;
    case CellKind::Integer: {
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, rows.integer(row, column)).ptr - buf);
        return true;
    }
    case CellKind::Float:
        appendNumberText(rows.real(row, column), out);
        return true;
    case CellKind::Text:
        out.append(rows.bytes(row, column));
        return true;
    case CellKind::Bytes:
        out.append(rows.bytes(row, column).toByteArray().toHex().toUpper());
        return true;
    case CellKind::DateTime:
        break;
    }
    return false;
}

} // namespace

bool Query::appendText(int i, QByteArray& out) const {
    return appendCellText(d->rows, d->row(), i, out);
}

bool Query::appendTextAt(int row, int column, QByteArray& out) const {
    // Rows let go of in forward-only mode read as NULL.
    if (row < d->dropped) return true;
    return appendCellText(d->rows, row - d->dropped, column, out);
}

qint64 Query::rowsAffected() const {
    return d->rowsAffected;
}

QStringList Query::output() {
    return d->output;
}

} // namespace orv::access
