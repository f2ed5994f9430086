/*
 * Writes DDL scripts for a whole schema or for chosen objects. Each extractSchema or
 * extractSelected call builds a fresh Run, which owns the script file, the counters and the
 * failure flag. Every step writes through that Run and reports to a progress object, or to a quiet
 * default one when none is given. Schema mode writes tables, then all constraints, views, indexes
 * when asked for, stored code and triggers. A failed write or a stop request ends the chain, and
 * finish() reports either the file's error or the file name.
 */
#include "objects/extract/core/extraction.h"

#include "core/orabase.h"
#include "objects/code/codeops.h"
#include "objects/extract/core/insertvalues.h"
#include "objects/extract/core/schemaconstraints.h"
#include "objects/extract/core/scriptfile.h"
#include "objects/indexes/indexreads.h"
#include "objects/triggers/triggerops.h"
#include "objects/triggers/triggertext.h"
#include "objects/views/viewreads.h"
#include "orv/access/error.h"
#include "orv/access/query.h"

#include <QDateTime>
#include <QSet>

using orv::access::DatabaseError;
using orv::access::Query;

namespace orv::extract {

// The base progress does nothing and never asks to stop, so a caller overrides only what it shows.
TExtractProgress::~TExtractProgress() = default;
void TExtractProgress::startKind(int) {}
void TExtractProgress::status(const QString&) {}
void TExtractProgress::advance() {}
bool TExtractProgress::stopRequested() {
    return false;
}

namespace {

// Maps each kind to its cache manager; a schema run uses it to preload every cache.
TBaseClass* managerOf(TOrabase* db, TExtractKind kind) {
    switch (kind) {
    case TExtractKind::Table:
        return db->Tables();
    case TExtractKind::View:
        return db->Views();
    case TExtractKind::Index:
        return db->Indexes();
    case TExtractKind::Function:
        return db->Functions();
    case TExtractKind::Procedure:
        return db->Procedures();
    case TExtractKind::Package:
        return db->Packages();
    case TExtractKind::Trigger:
        return db->Triggers();
    }
    return nullptr;
}

// Collects the names with their markers from the kind's manager, which receives reload as given.
TMarkedNames namesOf(TOrabase* db, TExtractKind kind, const QString& owner, bool reload) {
    TMarkedNames names;
    switch (kind) {
    case TExtractKind::Table:
        db->Tables()->TableNames(&names, owner, reload);
        break;
    case TExtractKind::View:
        db->Views()->ViewNames(&names, owner, reload);
        break;
    case TExtractKind::Index:
        db->Indexes()->IndexNames(&names, owner, reload);
        break;
    case TExtractKind::Function:
        db->Functions()->FunctionNames(&names, owner, reload);
        break;
    case TExtractKind::Procedure:
        db->Procedures()->ProcedureNames(&names, owner, reload);
        break;
    case TExtractKind::Package:
        db->Packages()->PackageNames(&names, owner, reload);
        break;
    case TExtractKind::Trigger:
        db->Triggers()->TriggerNames(&names, owner, reload);
        break;
    }
    return names;
}

// The word of the status line: "Extract table S.T".
QString kindWord(TExtractKind kind) {
    // One word covers packages and their bodies, because codeLines extracts both under a single
    // object.
    switch (kind) {
    case TExtractKind::Table:
        return QStringLiteral("table");
    case TExtractKind::View:
        return QStringLiteral("view");
    case TExtractKind::Index:
        return QStringLiteral("index");
    case TExtractKind::Function:
        return QStringLiteral("function");
    case TExtractKind::Procedure:
        return QStringLiteral("procedure");
    case TExtractKind::Package:
        return QStringLiteral("package/package body");
    case TExtractKind::Trigger:
        return QStringLiteral("trigger");
    }
    return QString();
}

const QString kSlash = QStringLiteral("/");
const QString kSemicolon = QStringLiteral(";");

// Stored code ends each unit with "/", so a script runs it as a block. A package gives its
// specification and its body, each closed by "/". Other kinds give nothing.
QStringList codeLines(TOrabase* db, TExtractKind kind, const QString& owner, const QString& name) {
    switch (kind) {
    case TExtractKind::Function:
        return GetCodeSource(db->Functions(), TCodeKind::Function, owner, name) + QStringList{kSlash};
    case TExtractKind::Procedure:
        return GetCodeSource(db->Procedures(), TCodeKind::Procedure, owner, name) +
               QStringList{kSlash};
    case TExtractKind::Package:
        return GetCodeSource(db->Packages(), TCodeKind::Package, owner, name) +
               QStringList{kSlash} +
               GetCodeSource(db->Packages(), TCodeKind::PackageBody, owner, name) +
               QStringList{kSlash};
    default:
        return {};
    }
}

// The view's text, empty when the view is gone (the generator answers a missing view with a
// message, which is no statement). An invalid view is made again with FORCE: what it reads may
// be missing, and so it was when it was extracted.
QString viewText(TOrabase* db, const QString& owner, const QString& name) {
    const TOView view = db->Views()->FindView(owner, name);
    if (!view.Found) return QString();
    QString text = GetViewDDL(db, owner, name);
    static const QString head = QStringLiteral("CREATE OR REPLACE VIEW ");
    if (!view.Valid && text.startsWith(head))
        text.insert(head.size() - 5, QStringLiteral("FORCE "));
    return text;
}

// Ends with "/" on a line of its own, as stored code does, so a script runs it as a block. A
// disabled trigger is disabled again after it is made: CREATE TRIGGER makes it enabled.
QStringList triggerLines(TOrabase* db, const QString& owner, const QString& name) {
    const TOTrigger trigger = db->Triggers()->FindTrigger(owner, name);
    if (!trigger.Found) return {};
    QStringList lines = TriggerDDLLines(trigger, GetTriggerBody(db->Triggers(), owner, name));
    // Trailing blank lines are removed first, so the "/" follows the last code line directly.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) return {};
    lines.append(kSlash);
    if (trigger.State == QLatin1String("DISABLED"))
        lines.append(AlterTriggerStatement(owner, name, QString(), true) + kSemicolon);
    return lines;
}

} // namespace

QList<TExtractObject> ObjectsOfKind(TOrabase* database, TExtractKind kind, const QString& owner,
                                    bool reload) {
    QList<TExtractObject> out;
    if (!database) return out;
    for (const TMarkedName& n : namesOf(database, kind, owner, reload))
        out.append({kind, owner, n.name, n.marker >= 0});
    return out;
}

QStringList ObjectScriptLines(TOrabase* db, const TExtractObject& o, const TExtractOptions& opt) {
    switch (o.kind) {
    case TExtractKind::Table:
        // Here constraints follow the options; schema mode passes false instead and writes
        // constraints separately.
        return db->Tables()->GetTableDDL(o.owner, o.name, opt.withStorage, opt.constraintNames) +
               QStringList{kSemicolon};
    case TExtractKind::View:
        return {viewText(db, o.owner, o.name) + kSemicolon, QString()};
    case TExtractKind::Index:
        return GetIndexDDL(db, o.owner, o.name) + QStringList{kSemicolon};
    case TExtractKind::Function:
    case TExtractKind::Procedure:
    case TExtractKind::Package:
        // Code lines already end with "/", so no ";" and no spacer line are added.
        return codeLines(db, o.kind, o.owner, o.name);
    case TExtractKind::Trigger:
        return triggerLines(db, o.owner, o.name) + QStringList{QString()};
    }
    return {};
}

// One extraction: the file, the counters and the stop flag.
class TDdlExtraction::Run {
public:
    // Without a progress object, p_ points at the member quiet_, which lives as long as the run.
    // file_ gets the trimmed file name, so a name made only of spaces counts as none.
    Run(TOrabase* db, const TExtractOptions& o, TExtractProgress* p)
        : db_(db), o_(o), p_(p ? p : &quiet_), file_(o.fileName.trimmed()) {}

    TExtractOutcome schema();
    TExtractOutcome selected(const QList<TExtractObject>& objects);

private:
    bool start();
    TExtractOutcome finish();
    bool write(const QStringList& lines);
    // Sets the status and tells whether to go on.
    bool next(TExtractKind kind, const QString& owner, const QString& name, bool schemaMode);
    bool rows(const QString& owner, const QString& table);
    bool constraints();
    QSet<QString> constraintIndexes();
    bool objectsOf(TExtractKind kind);

    TOrabase* db_;
    TExtractOptions o_;
    TExtractProgress quiet_;
    TExtractProgress* p_;
    TScriptFile file_;
    TExtractOutcome out_;
    // Set only when a file write, open or close fails; finish() then reports the file's error.
    bool failed_ = false;
};

bool TDdlExtraction::Run::start() {
    // An empty path stops with kNoScriptFileName before the file is touched.
    if (file_.path().isEmpty()) {
        out_.error = QString::fromLatin1(kNoScriptFileName);
        return false;
    }
    // Values and code may hold "&": SQL*Plus and orvistor-sql would read it as a substitution
    // variable.
    if (!file_.reset() || !file_.append({QStringLiteral("SET DEFINE OFF"), QString()})) {
        out_.error = file_.error();
        return false;
    }
    return true;
}

TExtractOutcome TDdlExtraction::Run::finish() {
    // A stopped run keeps its counters but gets no file name.
    if (failed_)
        out_.error = file_.error();
    else if (!out_.stopped)
        out_.fileName = file_.path();
    return out_;
}

bool TDdlExtraction::Run::write(const QStringList& lines) {
    if (file_.append(lines)) return true;
    failed_ = true;
    return false;
}

bool TDdlExtraction::Run::next(TExtractKind kind, const QString& owner, const QString& name,
                               bool schemaMode) {
    // Here the stop takes effect between objects; rows() also checks it every 2000 rows.
    if (p_->stopRequested()) {
        out_.stopped = true;
        return false;
    }
    const QString row = owner + QLatin1Char('.') + name;
    // Example: schema mode shows "Extract table S.T", while selected mode shows "Extract S.T",
    // since a selection mixes kinds.
    p_->status(schemaMode ? QStringLiteral("Extract ") + kindWord(kind) + QLatin1Char(' ') + row
                          : QStringLiteral("Extract ") + row);
    return true;
}

bool TDdlExtraction::Run::rows(const QString& owner, const QString& table) {
    // Columns are read in column_id order and passed to TableRowsQuery, so the values line up with
    // its select list.
    QList<TDataColumn> columns;
    {
        Query q(db_);
        q.setSql(QStringLiteral("select column_name, data_type from all_tab_columns where owner = "
                                ":powner and table_name = :ptable order by column_id"));
        q.setParam(QStringLiteral("powner"), owner);
        q.setParam(QStringLiteral("ptable"), table);
        try {
            for (q.open(); !q.eof(); q.next())
                columns.append({q.asString(0), ValueKindOf(q.asString(1))});
        } catch (const DatabaseError&) {
            // An unreadable column list leaves no columns, and the table then gets only its two
            // blank lines.
            columns.clear();
        }
    }
    // A blank line precedes the table's rows, and another one follows them.
    if (!write({QString()})) return false;
    if (!columns.isEmpty()) {
        Query q(db_);
        // Rows are fetched forward only, 1000 at a time.
        q.setFetchAll(false);
        q.setForwardOnly(true);
        q.setFetchRows(1000);
        q.setSql(TableRowsQuery(owner, table, columns));
        try {
            q.open();
        } catch (const DatabaseError&) {
            // A table the user may not read contributes no rows.
            return write({QString()});
        }
        // The rows are written between file_.open() and file_.close(), in batches of up to 2000
        // lines.
        if (!file_.open()) {
            failed_ = true;
            return false;
        }
        QStringList batch;
        QStringList values;
        const int n = int(columns.size());
        try {
            while (!q.eof()) {
                values.clear();
                for (int i = 0; i < n; ++i) {
                    const TValueKind kind = columns.at(i).kind;
                    const bool null = q.isNull(i);
                    QString text;
                    // The year is padded to 4 digits, the month and day to 2, and the time follows
                    // as HH:mm:ss.
                    if (!null && kind == TValueKind::Date) {
                        const QDateTime d = q.asDateTime(i);
                        text = QStringLiteral("%1-%2-%3 %4")
                                   .arg(d.date().year(), 4, 10, QLatin1Char('0'))
                                   .arg(d.date().month(), 2, 10, QLatin1Char('0'))
                                   .arg(d.date().day(), 2, 10, QLatin1Char('0'))
                                   .arg(d.time().toString(QStringLiteral("HH:mm:ss")));
                    } else if (!null && kind != TValueKind::Other) {
                        text = q.asString(i);
                    }
                    values.append(InsertValueText(kind, text, null));
                }
                batch.append(InsertLine(owner, table, values));
                ++out_.rows;
                q.next();
                // Every 2000 rows the batch is written and a stop is checked, so a stop lands on a
                // batch boundary.
                if (batch.size() >= 2000) {
                    if (!file_.write(batch)) break;
                    batch.clear();
                    if (p_->stopRequested()) {
                        out_.stopped = true;
                        break;
                    }
                }
            }
        } catch (const DatabaseError&) {
            // The rows read so far stay; the script goes on with the next object.
        }
        // The rest of the batch is written and the file closed even after a stop or a read error.
        // Any failure here marks the run as failed.
        const bool written = (batch.isEmpty() || file_.write(batch)) && file_.close();
        if (!written) {
            failed_ = true;
            return false;
        }
        // After a stop the file is closed, but false still ends the object loop.
        if (out_.stopped) return false;
    }
    return write({QString()});
}

bool TDdlExtraction::Run::constraints() {
    if (p_->stopRequested()) {
        out_.stopped = true;
        return false;
    }
    p_->status(QStringLiteral("Extract constraints..."));
    QList<TSchemaConstraintRow> rows;
    Query q(db_);
    q.setSql(SchemaConstraintsSql());
    q.setParam(QStringLiteral("powner"), o_.schema);
    try {
        // Columns 0 to 5, 8 to 11 and 14 of the constraints query fill each row.
        for (q.open(); !q.eof(); q.next())
            rows.append({q.asString(0), q.asString(1), int(q.asInteger(2)), q.asString(3),
                         q.asString(4), q.asString(5), q.asString(8), q.asString(9),
                         q.asString(10), q.asString(11), q.asString(14)});
    } catch (const DatabaseError& e) {
        // A query error is shown as the status, and the rows read before it are still written.
        p_->status(e.message());
    }
    return write(SchemaConstraintStatements(rows, o_.schema, o_.constraintNames) +
                 QStringList{QString()});
}

// The indexes the schema's primary and unique keys make for themselves: the constraint
// statements create them again, so they are not written as indexes of their own.
QSet<QString> TDdlExtraction::Run::constraintIndexes() {
    QSet<QString> names;
    Query q(db_);
    q.setSql(QStringLiteral("select index_name from all_constraints where owner = :powner and "
                            "constraint_type in ('P','U') and index_name is not null"));
    q.setParam(QStringLiteral("powner"), o_.schema);
    try {
        for (q.open(); !q.eof(); q.next())
            names.insert(q.asString(0));
    } catch (const DatabaseError&) {
        // On an error nothing is skipped, so every index of the schema is written.
        names.clear();
    }
    return names;
}

bool TDdlExtraction::Run::objectsOf(TExtractKind kind) {
    QList<TExtractObject> objects = ObjectsOfKind(db_, kind, o_.schema, false);
    if (kind == TExtractKind::Index) {
        const QSet<QString> skip = constraintIndexes();
        // Matching is by index name only, against the schema's P and U constraints.
        objects.removeIf([&](const TExtractObject& x) { return skip.contains(x.name); });
    }
    // The count is taken after the skip, so the progress reaches its end.
    p_->startKind(int(objects.size()));
    for (const TExtractObject& x : objects) {
        if (!next(kind, x.owner, x.name, true)) return false;
        QStringList lines;
        switch (kind) {
        case TExtractKind::Table:
            // Constraints are false here because constraints() writes them for the whole schema
            // after all tables.
            lines = db_->Tables()->GetTableDDL(x.owner, x.name, o_.withStorage, false);
            // An empty DDL gets no ";" but still gets its blank spacer line.
            if (!lines.isEmpty()) lines.append(kSemicolon);
            lines.append(QString());
            break;
        case TExtractKind::View: {
            const QString text = viewText(db_, x.owner, x.name);
            if (!text.trimmed().isEmpty()) lines.append(text + kSemicolon);
            lines.append(QString());
            break;
        }
        case TExtractKind::Index:
            lines = GetIndexDDL(db_, x.owner, x.name);
            if (!lines.isEmpty()) lines.append(kSemicolon);
            lines.append(QString());
            break;
        case TExtractKind::Function:
        case TExtractKind::Procedure:
        case TExtractKind::Package:
            lines = codeLines(db_, kind, x.owner, x.name);
            break;
        case TExtractKind::Trigger:
            lines = triggerLines(db_, x.owner, x.name) + QStringList{QString()};
            break;
        }
        if (!write(lines)) return false;
        // Rows follow their table's DDL, so they are written before constraints() adds the
        // schema's constraints.
        if (kind == TExtractKind::Table && o_.withData && !rows(x.owner, x.name)) return false;
        ++out_.objects;
        p_->advance();
    }
    return true;
}

TExtractOutcome TDdlExtraction::Run::schema() {
    if (!start()) return out_;
    // With Owner, each cache is loaded for the schema; any other value except None loads it for
    // all owners. Both happen before anything is read.
    if (o_.loadCaches != TCacheLoad::None)
        for (TExtractKind k : {TExtractKind::Table, TExtractKind::View, TExtractKind::Index,
                               TExtractKind::Function, TExtractKind::Procedure,
                               TExtractKind::Package, TExtractKind::Trigger})
            managerOf(db_, k)->Load(o_.loadCaches == TCacheLoad::Owner ? o_.schema : QString());
    // The && chain stops at the first step that returns false, whether from a failed write or a
    // stop. The result itself is not needed, since finish() reads the run's state.
    const bool done = objectsOf(TExtractKind::Table) && constraints() &&
                      objectsOf(TExtractKind::View) &&
                      (!o_.withIndexes || objectsOf(TExtractKind::Index)) &&
                      objectsOf(TExtractKind::Function) && objectsOf(TExtractKind::Procedure) &&
                      objectsOf(TExtractKind::Package) && objectsOf(TExtractKind::Trigger);
    Q_UNUSED(done);
    return finish();
}

TExtractOutcome TDdlExtraction::Run::selected(const QList<TExtractObject>& objects) {
    if (!start()) return out_;
    p_->startKind(int(objects.size()));
    for (const TExtractObject& x : objects) {
        // A stop or a failed write breaks the loop; objects already written stay counted.
        if (!next(x.kind, x.owner, x.name, false)) break;
        if (!write(ObjectScriptLines(db_, x, o_))) break;
        if (x.kind == TExtractKind::Table && o_.withData && !rows(x.owner, x.name)) break;
        ++out_.objects;
        p_->advance();
    }
    return finish();
}

TDdlExtraction::TDdlExtraction(TOrabase* database, TExtractOptions options,
                               TExtractProgress* progress)
    : database_(database), options_(std::move(options)), progress_(progress) {}

// Each call uses a fresh Run, so counters, stop and failure state never carry over between calls.
TExtractOutcome TDdlExtraction::extractSchema() {
    return Run(database_, options_, progress_).schema();
}

TExtractOutcome TDdlExtraction::extractSelected(const QList<TExtractObject>& objects) {
    return Run(database_, options_, progress_).selected(objects);
}

} // namespace orv::extract
