/*
 * Reads a dump written front to back and replays it against the connected database. run checks the
 * header, then dispatches each record: owner records pick the target schema, DDL records are
 * filtered by the options and run there, and table records load the rows that follow until their
 * end marker. fromOwner_, toOwner_, skipRows_ and existedBefore_ carry state from one record to
 * the next, so records must arrive in file order. Show-only and index-file modes read the same
 * path but print or write statements instead of running them, and they never commit.
 */
#include "importer.h"

#include "core/orabase.h"
#include "orv/access/query.h"
#include "values.h"

using orv::access::DatabaseError;
using orv::access::Query;

namespace orv::dump {

namespace {

// Of the codes IGNORE=Y passes over, only this one marks a table as found existing, and without
// IGNORE it alone is reported without the database's message text.
constexpr int kAlreadyExists = 955;
constexpr int kCompiledWithErrors = 24344; // the unit exists, marked INVALID
// "Already there" errors that IGNORE=Y passes over: the object, a key, an index on the same
// columns, a NOT NULL column.
bool alreadyThere(int code) {
    switch (code) {
    case kAlreadyExists:
    case 1408:
    case 1430:
    case 1442:
    case 2260:
    case 2261:
    case 2264:
    case 2275:
        return true;
    default:
        return false;
    }
}
// Rows per commit with COMMIT=Y when BUFFER is 0 or not given.
constexpr qint64 kDefaultBufferRows = 100;
// Acts as bytes per column value when BUFFER is turned into a row count in loadRows.
constexpr qint64 kRowBytesGuess = 100;

// Wraps each line in a leading space and double quotes for the log, e.g. "A\nB" becomes two lines,
// ` "A"` and ` "B"`.
QString indented(const QString& sql) {
    QStringList lines = sql.split(u'\n');
    for (QString& l : lines)
        l = QStringLiteral(" \"") + l + u'"';
    return lines.join(u'\n');
}

} // namespace

// Copies the statement character by character, tracking whether it is inside a single-quoted
// literal, and rewrites only quoted owner prefixes outside literals. Equal names return the input
// unchanged.
QString RemapOwner(const QString& sql, const QString& from, const QString& to) {
    if (from == to) return sql;
    const QString needle = QuotedName(from) + u'.';
    const QString replacement = QuotedName(to) + u'.';
    QString out;
    out.reserve(sql.size());
    bool literal = false;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        // A doubled quote inside a literal toggles twice, so the literal state comes out right.
        if (c == u'\'') literal = !literal;
        // Only the quoted form `"FROM".` is matched; an unquoted FROM.NAME prefix stays as
        // written.
        if (!literal && c == u'"' && QStringView(sql).mid(i).startsWith(needle)) {
            out += replacement;
            i += needle.size();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

Importer::Importer(TOrabase& db, UtilityLog& log, ImportOptions options)
    : db_(db), log_(log), options_(std::move(options)) {
    // Upper-cased so it compares with dictionary-style names: the dump's user in checkHeader, and
    // the target of a TABLES-only import.
    me_ = db_.userName().toUpper();
}

Importer::~Importer() = default;

// Accepts versions 1 through kFormatVersion. On success the reader is left on the first record
// after the headers, which run handles without calling next first.
bool Importer::checkHeader(DumpReader& in) {
    if (!in.next() || in.kind() != RecordKind::Magic || in.field(0).toInt() < 1 ||
        in.field(0).toInt() > kFormatVersion) {
        log_.line(QStringLiteral("IMP-00010: not a valid export file, header failed verification"));
        return false;
    }
    QString path = QStringLiteral("Conventional");
    QString user;
    // Header records come first; the first other record is handled by the caller's loop.
    while (in.next() && in.kind() == RecordKind::Header) {
        if (in.field(0) == u"path") path = in.field(1);
        if (in.field(0) == u"user") user = in.field(1);
    }
    // The version printed is this program's kFormatVersion, not the one read from the file.
    log_.line(QStringLiteral("Export file created by orvistor-exp (dump format %1) via %2 path")
                  .arg(kFormatVersion)
                  .arg(path.toLower()));
    // The warning is skipped for DBA connections and when FROMUSER already names the schemas to
    // take.
    if (!user.isEmpty() && user != me_ && !db_.isDbaConnection() && options_.fromUsers.isEmpty())
        log_.line(QStringLiteral("Warning: the objects were exported by %1, not by you").arg(user));
    log_.line(QStringLiteral("import done in AL32UTF8 character set and AL16UTF16 NCHAR character "
                             "set"));
    return true;
}

// Returns false on a missing mode, an unopenable index file, a bad header, an unknown record, a
// truncated table or a missing End record. Statement and row failures are only logged and do not
// stop the import.
bool Importer::run(QFile& file) {
    if (!options_.full && options_.fromUsers.isEmpty() && options_.tables.isEmpty()) {
        log_.line(QStringLiteral("IMP-00031: Must specify FULL=Y or provide FROMUSER/TOUSER or "
                                 "TABLES arguments"));
        return false;
    }
    // The index file is opened and truncated before anything is read, so a failure stops the run
    // before any statement is executed.
    if (!options_.indexFile.isEmpty()) {
        indexFile_.setFileName(options_.indexFile);
        if (!indexFile_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            log_.line(
                QStringLiteral("IMP-00002: failed to open %1 for write").arg(options_.indexFile));
            return false;
        }
        indexOut_.setDevice(&indexFile_);
    }
    DumpReader in(file);
    if (!checkHeader(in)) return false;
    bool ended = false;
    bool more = true;
    // Each handler leaves the reader on the record it last consumed; loadRows stops on EndTable,
    // so the next call here moves past it.
    while (more && !ended) {
        switch (in.kind()) {
        case RecordKind::Owner:
            enterOwner(in.field(0));
            break;
        case RecordKind::Ddl:
            runDdl(in);
            break;
        case RecordKind::Table:
            if (!loadRows(in)) return false;
            break;
        case RecordKind::End:
            ended = true;
            break;
        default:
            log_.line(QStringLiteral("IMP-00009: abnormal end of export file (line %1)")
                          .arg(in.lineNumber()));
            return false;
        }
        if (!ended) more = in.next();
    }
    if (!ended) {
        log_.line(QStringLiteral("IMP-00009: abnormal end of export file"));
        return false;
    }
    // Commits the rows of the last owner; enterOwner commits at every owner change before this.
    commit();
    // ownersSeen_ holds only owners that FROMUSER matched, plus every owner in FULL or TABLES
    // mode, so unmatched FROMUSER names are reported here.
    for (const QString& f : options_.fromUsers)
        if (!ownersSeen_.contains(f))
            log_.warning(QStringLiteral("IMP-00034: Warning: FromUser \"%1\" not found in export "
                                        "file")
                             .arg(f));
    for (const QString& t : options_.tables)
        if (!tablesSeen_.contains(t))
            log_.warning(
                QStringLiteral("IMP-00033: Warning: Table \"%1\" not found in export file").arg(t));
    return true;
}

void Importer::enterOwner(const QString& owner) {
    // A repeated owner record changes nothing and does not commit.
    if (owner == fromOwner_) return;
    commit();
    fromOwner_ = owner;
    toOwner_.clear();
    if (!options_.fromUsers.isEmpty()) {
        // FROMUSER=(A,B) with TOUSER=(X) maps A to X and B to B; an owner not in FROMUSER leaves
        // toOwner_ empty, and runDdl and loadRows skip its records.
        const qsizetype at = options_.fromUsers.indexOf(owner);
        if (at < 0) return;
        toOwner_ = at < options_.toUsers.size() ? options_.toUsers.at(at) : owner;
    } else if (options_.full) {
        toOwner_ = owner;
    } else {
        // TABLES without FROMUSER: into the importer's own schema.
        toOwner_ = me_;
    }
    ownersSeen_.insert(owner);
    if (showOnly()) {
        log_.line(QStringLiteral(". importing %1's objects into %2").arg(owner, toOwner_));
        return;
    }
    // Unqualified names in code and views land in the target schema.
    if (!execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + QuotedName(toOwner_),
                 false)) {
        // If the session cannot switch schema, the owner is skipped; execute has already logged
        // the error.
        toOwner_.clear();
        return;
    }
    log_.line(QStringLiteral(". importing %1's objects into %2").arg(owner, toOwner_));
}

bool Importer::wanted(const QString& table) const {
    // Compares bare table names, with no owner part.
    return options_.tables.isEmpty() || options_.tables.contains(table);
}

// Uses field 0 as the DDL kind, field 2 as the table the statement belongs to, and field 3 as the
// statement text.
void Importer::runDdl(const DumpReader& in) {
    if (toOwner_.isEmpty()) return;
    const DdlKind kind = DdlKindOf(in.field(0));
    const QString table = in.field(2);
    // With TABLES, statements tied to no table (sequences, views, code, synonyms) and those of
    // unlisted tables are dropped.
    if (!options_.tables.isEmpty() && (table.isEmpty() || !wanted(table))) return;
    switch (kind) {
    case DdlKind::Index:
        if (!options_.indexes) return;
        break;
    case DdlKind::Constraint:
    case DdlKind::RefConstraint:
        if (!options_.constraints) return;
        break;
    case DdlKind::Grant:
        if (!options_.grants) return;
        break;
    case DdlKind::Trigger:
        if (!options_.triggers) return;
        break;
    default:
        break;
    }
    // Remapped before both printing and running, so SHOW and the index file show the target owner.
    const QString sql = RemapOwner(in.field(3), fromOwner_, toOwner_);
    if (showOnly()) {
        if (options_.show) log_.line(indented(sql));
        // The index file gets only index statements and table statements, the latter turned into
        // REM lines by prefixing every line.
        if (indexOut_.device()) {
            if (kind == DdlKind::Index) indexOut_ << sql << ";\n\n";
            if (kind == DdlKind::Table)
                indexOut_ << "REM  " << QString(sql).replace(u'\n', QLatin1String("\nREM  "))
                          << " ;\n\n";
        }
        return;
    }
    // Printed once per run, before the first foreign key is executed.
    if (kind == DdlKind::RefConstraint && !enableNoted_) {
        log_.line(QStringLiteral("About to enable constraints..."));
        enableNoted_ = true;
    }
    const bool isTable = kind == DdlKind::Table;
    // A table already recorded as found existing is not created again; its rows still load into
    // it.
    if (isTable && existedBefore_.contains(toOwner_ + u'.' + table)) return;
    // A failed create keeps its rows out, so they are not inserted into a table that is missing or
    // was not made from this dump.
    if (!execute(sql, isTable) && isTable) skipRows_.insert(toOwner_ + u'.' + table);
}

// Checks errors in order: a compile warning counts as success, then IGNORE=Y passes over the
// "already there" codes, and anything else is logged with the statement and returns false.
bool Importer::execute(const QString& sql, bool isTable) {
    try {
        Query q(&db_);
        q.setSql(sql);
        q.execute();
        return true;
    } catch (const DatabaseError& e) {
        if (e.code() == kCompiledWithErrors) {
            log_.warning(QStringLiteral("IMP-00041: Warning: object created with compilation "
                                        "warnings"));
            log_.line(indented(sql));
            return true;
        }
        if (alreadyThere(e.code()) && options_.ignore) {
            // The table stays as it is; its rows are added to it.
            if (isTable && e.code() == kAlreadyExists)
                existedBefore_.insert(toOwner_ + u'.' +
                                      sql.section(u'\n', 0, 0).section(u'"', 3, 3));
            return true;
        }
        if (e.code() == kAlreadyExists) {
            log_.warning(QStringLiteral("IMP-00015: following statement failed because the object "
                                        "already exists:"));
        } else {
            log_.warning(QStringLiteral("IMP-00017: following statement failed with ORACLE error "
                                        "%1:")
                             .arg(e.code()));
        }
        log_.line(indented(sql));
        if (e.code() != kAlreadyExists) {
            log_.line(QStringLiteral("IMP-00003: ORACLE error %1 encountered").arg(e.code()));
            log_.line(e.message());
        }
        return false;
    }
}

// Field 0 is the table, followed by name and type pairs per column. All row records are read even
// when nothing is loaded, so the reader reaches the table's end marker.
bool Importer::loadRows(DumpReader& in) {
    const QString table = in.field(0);
    if (!toOwner_.isEmpty() && wanted(table)) tablesSeen_.insert(table);
    const QString key = toOwner_ + u'.' + table;
    const bool load = !toOwner_.isEmpty() && wanted(table) && options_.rows && !showOnly() &&
                      !skipRows_.contains(key);
    QStringList columns, binds;
    QList<ValueKind> kinds;
    // Fields ["EMP","EMPNO","NUMBER","ENAME","VARCHAR2"] give columns "EMPNO","ENAME" and binds
    // :B1,:B2. A type ValueKindOf does not know binds as text.
    for (int i = 1; i + 1 < in.fields().size(); i += 2) {
        columns << QuotedName(in.field(i));
        binds << QStringLiteral(":B%1").arg(kinds.size() + 1);
        kinds << ValueKindOf(in.field(i + 1)).value_or(ValueKind::Text);
    }
    Query insert(&db_);
    insert.setSql(
        QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
            .arg(QuotedName(toOwner_), QuotedName(table), columns.join(u','), binds.join(u',')));
    QStringList names;
    for (int i = 0; i < kinds.size(); ++i)
        names << QStringLiteral("B%1").arg(i + 1);
    // BUFFER=30000 with 3 columns gives 30000/(100*3) = 100 rows per commit. BUFFER=100 with 5
    // columns gives 0, raised to 1. BUFFER=0 gives kDefaultBufferRows.
    const qint64 perCommit =
        options_.buffer > 0
            ? std::max<qint64>(1, options_.buffer /
                                      (kRowBytesGuess * std::max<qsizetype>(1, kinds.size())))
            : kDefaultBufferRows;
    qint64 count = 0;
    while (in.next() && in.kind() == RecordKind::Row) {
        // Skipped rows are still read past, so the reader keeps its place in the file.
        if (!load) continue;
        const QList<Field>& values = in.fields();
        for (int i = 0; i < kinds.size(); ++i)
            insert.setParam(names.at(i), BindValue(values.value(i), kinds.at(i)));
        try {
            insert.execute();
            // Rejected rows are not counted, so commit and feedback intervals count only inserted
            // rows.
            ++count;
            if (options_.commit && count % perCommit == 0) commit();
            if (options_.feedback > 0 && count % options_.feedback == 0)
                log_.text(QStringLiteral("."));
        } catch (const DatabaseError& e) {
            log_.warning(
                QStringLiteral("IMP-00019: row rejected due to ORACLE error %1").arg(e.code()));
            log_.line(QStringLiteral("IMP-00003: ORACLE error %1 encountered").arg(e.code()));
            log_.line(e.message());
        }
    }
    // The loop stops at the first non-row record or at the end of the file; anything but EndTable
    // here is treated as a truncated file.
    if (in.kind() != RecordKind::EndTable) {
        log_.line(QStringLiteral("IMP-00009: abnormal end of export file"));
        return false;
    }
    if (toOwner_.isEmpty() || !wanted(table)) return true;
    // Ends the line of dots only if at least one dot was printed.
    if (options_.feedback > 0 && count >= options_.feedback) log_.line();
    if (load) {
        commit();
        rows_ += count;
        log_.line(QStringLiteral(". . importing table %1 %2 rows imported")
                      .arg(QuotedName(table), 30)
                      .arg(count, 10));
    } else if (!options_.rows || showOnly()) {
        log_.line(QStringLiteral(". . skipping table %1").arg(QuotedName(table), 30));
    }
    return true;
}

// A no-op in show-only modes. A commit failure is logged as a warning and the import goes on.
void Importer::commit() {
    if (showOnly()) return;
    try {
        db_.commit();
    } catch (const DatabaseError& e) {
        log_.warning(QStringLiteral("IMP-00003: ORACLE error %1 encountered").arg(e.code()));
        log_.line(e.message());
    }
}

} // namespace orv::dump
