/*
 * Exports schemas from the connected database into a dump. run() writes the magic and header
 * records, then calls exportOwner for each owner. exportOwner writes an OWNER record, then
 * sequences, tables, synonyms, views and stored code as DDL records, with each table's rows framed
 * by TABLE and ENDTABLE. Dictionary queries go through dictionary(), which turns database errors
 * into EXP-00008 warnings, so one failed query does not stop the export. Foreign keys are
 * collected in pendingRefs_ across all owners and written after them, followed by END with the row
 * total from rows_.
 */
#include "exporter.h"

#include "core/orabase.h"
#include "ddltext.h"
#include "orv/access/query.h"
#include "values.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

using orv::access::DatabaseError;
using orv::access::Query;

namespace orv::dump {

namespace {

// "SCOTT" and "EMP" become "SCOTT"."EMP", the form the importer remaps by owner.
QString qualified(const QString& owner, const QString& name) {
    return QuotedName(owner) + u'.' + QuotedName(name);
}

// A NOT NULL check the server named itself belongs to the table's own definition, as the
// column's NOT NULL does, so it stays even without constraints.
bool isNotNullCheck(const QString& head, const QString& condition) {
    // Matches conditions such as "ENAME" IS NOT NULL, with or without quotes around the column.
    // The head must begin with CONSTRAINT "SYS_C, so a NOT NULL check given a name by a user stays
    // an ordinary check constraint.
    static const QRegularExpression notNull(QStringLiteral("^\"?[^\"]+\"?\\s+IS\\s+NOT\\s+NULL$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return head.startsWith(QLatin1String("CONSTRAINT \"SYS_C")) &&
           notNull.match(condition.trimmed()).hasMatch();
}

QString padded(const QString& name, qint64 rows) {
    // A positive field width right-aligns, so the table name fills 30 characters and the count 10.
    // For example, EMP with 14 rows gives 27 blanks before EMP and 8 before 14.
    return QStringLiteral(". . exporting table %1 %2 rows exported").arg(name, 30).arg(rows, 10);
}

} // namespace

// Splits at the first dot, and each part is trimmed. A part wrapped in double quotes loses the
// quotes and keeps its case; any other part is upper-cased. So "scott.emp" gives (SCOTT, EMP), and
// "Mixed" in quotes with no dot gives (defaultOwner, Mixed), with the default owner taken as
// passed.
QPair<QString, QString> SplitTableName(const QString& spec, const QString& defaultOwner) {
    const qsizetype dot = spec.indexOf(u'.');
    const auto clean = [](QString s) {
        s = s.trimmed();
        if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"')) return s.mid(1, s.size() - 2);
        return s.toUpper();
    };
    if (dot < 0) return {defaultOwner, clean(spec)};
    return {clean(spec.left(dot)), clean(spec.mid(dot + 1))};
}

Exporter::Exporter(TOrabase& db, UtilityLog& log, ExportOptions options)
    : db_(db), log_(log), options_(std::move(options)) {}

// Logs the error code as an EXP-00008 warning, with the server's message on the next line.
void Exporter::oracleWarning(int code, const QString& message) {
    log_.warning(QStringLiteral("EXP-00008: ORACLE error %1 encountered").arg(code));
    log_.line(message);
}

// Binds :o and :t only for non-null arguments, so queries without those parameters pass QString().
// Every column is read as a string. On a DatabaseError, a warning is logged and the rows fetched
// so far are returned, possibly none.
QList<QStringList> Exporter::dictionary(const QString& sql, const QString& owner,
                                        const QString& table) {
    QList<QStringList> out;
    try {
        Query q(&db_);
        q.setSql(sql);
        if (!owner.isNull()) q.setParam(QStringLiteral("o"), owner);
        if (!table.isNull()) q.setParam(QStringLiteral("t"), table);
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.asString(i);
            out << row;
        }
    } catch (const DatabaseError& e) {
        oracleWarning(e.code(), e.message());
    }
    return out;
}

// The DDL record holds the kind name, the object name, the table (empty for schema-level objects)
// and the statement, in that order.
void Exporter::ddl(DumpWriter& out, DdlKind kind, const QString& name, const QString& table,
                   const QString& statement) {
    out.record(RecordKind::Ddl, {DdlKindName(kind), name, table, statement});
}

// Each entry is reduced to its name by SplitTableName, so scott becomes SCOTT. Names not found in
// all_users are warned about with EXP-00010 and dropped, and a failed lookup counts as not found.
// Duplicates appear once, in first-seen order.
QStringList Exporter::existingOwners(const QStringList& wanted) {
    QStringList out;
    for (const QString& w : wanted) {
        const QString name = SplitTableName(w, QString()).second;
        if (dictionary(QStringLiteral("select username from all_users where username = :o"), name)
                .isEmpty())
            log_.warning(QStringLiteral("EXP-00010: %1 is not a valid username").arg(name));
        else if (!out.contains(name))
            out << name;
    }
    return out;
}

bool Exporter::run(QFile& file) {
    DumpWriter out(file);
    // The magic record with the format version comes first, then HEADER records as key/value
    // pairs.
    out.record(RecordKind::Magic, {QString::number(kFormatVersion)});
    const QString modeName = options_.mode == ExportOptions::Mode::Full ? QStringLiteral("FULL")
                             : options_.mode == ExportOptions::Mode::Tables
                                 ? QStringLiteral("TABLES")
                                 : QStringLiteral("USER");
    const QString path =
        options_.direct ? QStringLiteral("Direct") : QStringLiteral("Conventional");
    out.record(RecordKind::Header, {QStringLiteral("mode"), modeName});
    out.record(RecordKind::Header, {QStringLiteral("user"), db_.userName().toUpper()});
    out.record(RecordKind::Header,
               {QStringLiteral("created"), QDateTime::currentDateTime().toString(Qt::ISODate)});
    out.record(RecordKind::Header, {QStringLiteral("path"), path});
    out.record(RecordKind::Header, {QStringLiteral("charset"), QStringLiteral("AL32UTF8")});

    // A read-only transaction makes every later query read the same point in time, so tables
    // exported minutes apart stay consistent. If it fails, only a warning is logged.
    if (options_.consistent) {
        try {
            Query q(&db_);
            q.setSql(QStringLiteral("SET TRANSACTION READ ONLY"));
            q.execute();
        } catch (const DatabaseError& e) {
            oracleWarning(e.code(), e.message());
        }
    }

    const QString me = db_.userName().toUpper();
    log_.line(QStringLiteral("Export done in AL32UTF8 character set and AL16UTF16 NCHAR character "
                             "set"));
    if (!options_.rows) log_.line(QStringLiteral("Note: table data (rows) will not be exported"));
    log_.line();
    switch (options_.mode) {
    case ExportOptions::Mode::Full: {
        log_.line(QStringLiteral("About to export the entire database ..."));
        // Every user except the listed system accounts is exported whole, in name order.
        const auto users = dictionary(
            QStringLiteral("select username from all_users where username not in ('SYS','SYSTEM',"
                           "'OUTLN','DBSNMP','XDB','MDSYS','CTXSYS','WMSYS','ORDSYS','EXFSYS',"
                           "'DIP','TSMSYS','ANONYMOUS','MGMT_VIEW','SYSMAN') order by username"),
            QString());
        for (const QStringList& u : users)
            exportOwner(out, u.value(0), {});
        break;
    }
    case ExportOptions::Mode::Tables: {
        log_.line(QStringLiteral("About to export specified tables via %1 Path ...").arg(path));
        // Grouped by owner, in the order given.
        QStringList owners;
        QHash<QString, QStringList> byOwner;
        for (const QString& spec : options_.tables) {
            const auto [owner, table] = SplitTableName(spec, me);
            if (!owners.contains(owner)) owners << owner;
            byOwner[owner] << table;
        }
        for (const QString& owner : owners) {
            if (owner != me) log_.line(QStringLiteral("Current user changed to %1").arg(owner));
            exportOwner(out, owner, byOwner.value(owner));
        }
        break;
    }
    case ExportOptions::Mode::User: {
        // Defaults to the current user. If none of the owners exists, run() returns false before
        // any END record is written.
        const QStringList owners =
            existingOwners(options_.owners.isEmpty() ? QStringList{me} : options_.owners);
        if (owners.isEmpty()) return false;
        log_.line(QStringLiteral("About to export specified users ..."));
        for (const QString& owner : owners)
            exportOwner(out, owner, {});
        break;
    }
    }

    // Foreign keys come after every owner's tables, so each referenced table already exists on
    // import. Each one repeats its OWNER record, because the last OWNER in the file may belong to
    // another schema.
    if (options_.constraints && !pendingRefs_.isEmpty()) {
        log_.line(QStringLiteral(". exporting referential integrity constraints"));
        for (const auto& [owner, fields] : pendingRefs_) {
            out.record(RecordKind::Owner, {owner});
            out.record(RecordKind::Ddl, fields);
        }
    }
    // END carries the total row count summed by exportRows across all tables.
    out.record(RecordKind::End, {QString::number(rows_)});
    // failed_ never resets, so an earlier short write during any buffered flush also makes this
    // final flush fail.
    if (!out.flush()) {
        log_.line(QStringLiteral("EXP-00002: error in writing to export file"));
        return false;
    }
    return true;
}

// The order is OWNER, then sequences, tables, synonyms, views and code. In table mode, sequences
// and everything after the tables are skipped.
void Exporter::exportOwner(DumpWriter& out, const QString& owner, const QStringList& onlyTables) {
    out.record(RecordKind::Owner, {owner});
    const bool tableMode = options_.mode == ExportOptions::Mode::Tables;
    if (!tableMode) {
        log_.line(QStringLiteral(". exporting object type definitions for user %1").arg(owner));
        exportSequences(out, owner);
    }
    // Tables are loaded for the owner before TableExists and cache() are consulted below.
    db_.Tables()->LoadTables(owner);
    QStringList tables;
    if (tableMode) {
        for (const QString& t : onlyTables) {
            if (db_.Tables()->TableExists(owner, t))
                tables << t;
            else
                log_.warning(QStringLiteral("EXP-00011: %1.%2 does not exist").arg(owner, t));
        }
    } else {
        log_.line(QStringLiteral(". about to export %1's tables via %2 Path ...")
                      .arg(owner, options_.direct ? QStringLiteral("Direct")
                                                  : QStringLiteral("Conventional")));
        // Temporary tables (Temporary == ynYes) are left out, and only tables of this owner are
        // taken from the cache.
        for (const TOTable& t : db_.Tables()->cache())
            if (t.Owner == owner && t.Temporary != ynYes) tables << t.TableName;
    }
    for (const QString& t : tables)
        exportTable(out, owner, t);
    if (tableMode) return;
    log_.line(QStringLiteral(". exporting synonyms"));
    exportSynonyms(out, owner);
    log_.line(QStringLiteral(". exporting views"));
    exportViews(out, owner);
    log_.line(QStringLiteral(". exporting stored procedures"));
    exportCode(out, owner);
}

void Exporter::exportTable(DumpWriter& out, const QString& owner, const QString& table) {
    // An empty DDL result is taken to mean that the table does not exist, and nothing else is
    // written for it.
    const QStringList lines = db_.Tables()->GetTableDDL(owner, table, false, false);
    if (lines.isEmpty()) {
        log_.warning(QStringLiteral("EXP-00011: %1.%2 does not exist").arg(owner, table));
        return;
    }
    ddl(out, DdlKind::Table, table, table, lines.join(u'\n'));
    // NOT NULL belongs to the table: written with it, whatever CONSTRAINTS says.
    for (const QStringList& c : dictionary(
             QStringLiteral("select constraint_name, search_condition from all_constraints "
                            "where owner = :o and table_name = :t and constraint_type = 'C'"),
             owner, table)) {
        const QString head = QStringLiteral("CONSTRAINT \"%1\" ").arg(c.value(0));
        if (!isNotNullCheck(head, c.value(1))) continue;
        // The column is the condition's first word with any quotes kept. For example, "ENAME" IS
        // NOT NULL gives ALTER TABLE "SCOTT"."EMP" MODIFY ("ENAME" NOT NULL). It is sent as a
        // Table record so that it travels with the table itself.
        const QString column = c.value(1).section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
        ddl(out, DdlKind::Table, table, table,
            QStringLiteral("ALTER TABLE %1 MODIFY (%2 NOT NULL)")
                .arg(qualified(owner, table), column));
    }
    // Keys before the rows: the engine then checks each row on its index, where validating a
    // key added afterwards reads the table once per row.
    if (options_.constraints) exportConstraints(out, owner, table, true);
    // When rows are off, the log line shows just the table name, right-aligned to 30 characters.
    qint64 rows = 0;
    if (options_.rows) rows = exportRows(out, owner, table);
    log_.line(options_.rows ? padded(table, rows)
                            : QStringLiteral(". . exporting table %1").arg(table, 30));
    // Comments, grants, indexes, the remaining constraints and triggers all follow the rows, each
    // behind its own option except comments.
    exportComments(out, owner, table);
    if (options_.grants) exportGrants(out, owner, table);
    if (options_.indexes) exportIndexes(out, owner, table);
    if (options_.constraints) exportConstraints(out, owner, table, false);
    if (options_.triggers) exportTriggers(out, owner, table);
}

qint64 Exporter::exportRows(DumpWriter& out, const QString& owner, const QString& table) {
    qint64 count = 0;
    try {
        Query q(&db_);
        // The query streams forward only, fetchRows at a time, so a large table is never held in
        // memory.
        q.setSql(QStringLiteral("SELECT * FROM ") + qualified(owner, table));
        q.setFetchAll(false);
        q.setForwardOnly(true);
        q.setFetchRows(options_.fetchRows);
        q.open();
        // The TABLE record holds the table name and then a name and a type code for each column,
        // such as EMP EMPNO N ENAME C.
        QStringList header{table};
        QList<ValueKind> kinds;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const ValueKind k = ValueKindFor(q.fieldType(i));
            kinds << k;
            header << q.fieldName(i) << QString(QChar::fromLatin1(char(k)));
        }
        out.record(RecordKind::Table, header);
        // One list is reused for every row, and each entry is overwritten per row.
        QList<Field> values(kinds.size());
        for (; !q.eof(); q.next()) {
            for (int i = 0; i < kinds.size(); ++i) {
                values[i].isNull = q.isNull(i);
                values[i].text = values[i].isNull ? QString() : ValueText(q.value(i), kinds[i]);
            }
            out.row(values);
            ++count;
            // Prints one dot per feedback rows. The newline follows only if at least one dot was
            // printed, as when the count is at least feedback.
            if (options_.feedback > 0 && count % options_.feedback == 0)
                log_.text(QStringLiteral("."));
        }
        if (options_.feedback > 0 && count >= options_.feedback) log_.line();
        out.record(RecordKind::EndTable, {QString::number(count)});
    } catch (const DatabaseError& e) {
        oracleWarning(e.code(), e.message());
        // ENDTABLE is written on error too, with the rows written so far, and those rows still
        // count toward rows_.
        out.record(RecordKind::EndTable, {QString::number(count)});
    }
    rows_ += count;
    return count;
}

void Exporter::exportComments(DumpWriter& out, const QString& owner, const QString& table) {
    // Doubles each single quote, so O'Brien becomes 'O''Brien'.
    const auto lit = [](const QString& s) {
        return u'\'' + QString(s).replace(u'\'', QLatin1String("''")) + u'\'';
    };
    for (const QStringList& c :
         dictionary(QStringLiteral("select comments from all_tab_comments where owner = :o and "
                                   "table_name = :t and comments is not null"),
                    owner, table))
        ddl(out, DdlKind::Comment, table, table,
            QStringLiteral("COMMENT ON TABLE %1 IS %2")
                .arg(qualified(owner, table), lit(c.value(0))));
    for (const QStringList& c : dictionary(
             QStringLiteral("select column_name, comments from all_col_comments where owner = :o "
                            "and table_name = :t and comments is not null"),
             owner, table))
        ddl(out, DdlKind::Comment, table, table,
            QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3")
                .arg(qualified(owner, table), QuotedName(c.value(0)), lit(c.value(1))));
}

void Exporter::exportGrants(DumpWriter& out, const QString& owner, const QString& table) {
    // ALL_TAB_PRIVS hides grants between other users from an administrator; DBA_TAB_PRIVS
    // shows them where it may be read.
    if (!grantView_) {
        try {
            Query probe(&db_);
            probe.setSql(QStringLiteral("select 1 from dba_tab_privs where 1 = 0"));
            probe.open();
            // The stored text completes the WHERE clause, since the two views name the owner
            // column differently. With it, the query reads "from dba_tab_privs where owner = :o".
            grantView_ = QStringLiteral("dba_tab_privs where owner");
        } catch (const DatabaseError&) {
            grantView_ = QStringLiteral("all_tab_privs where table_schema");
        }
    }
    for (const QStringList& g : dictionary(
             QStringLiteral("select grantee, privilege, grantable from %1 = :o and table_name = "
                            ":t order by grantee, privilege")
                 .arg(*grantView_),
             owner, table)) {
        QString sql = QStringLiteral("GRANT %1 ON %2 TO %3")
                          .arg(g.value(1), qualified(owner, table),
                               g.value(0) == u"PUBLIC" ? g.value(0) : QuotedName(g.value(0)));
        if (g.value(2) == u"YES") sql += QStringLiteral(" WITH GRANT OPTION");
        ddl(out, DdlKind::Grant, g.value(0), table, sql);
    }
}

void Exporter::exportIndexes(DumpWriter& out, const QString& owner, const QString& table) {
    // Indexes that carry a primary or unique key come back with their constraint.
    const auto indexes = dictionary(
        QStringLiteral("select i.index_name, i.uniqueness, i.index_type from all_indexes i "
                       "where i.table_owner = :o and i.table_name = :t and not exists (select 1 "
                       "from all_constraints c where c.owner = i.owner and c.constraint_name = "
                       "i.index_name and c.constraint_type in ('P','U')) order by i.index_name"),
        owner, table);
    for (const QStringList& ix : indexes) {
        // Here :t is bound to the index name, not the table. The outer join gives plain columns an
        // empty expression, while a function-based column uses its expression text as stored.
        const auto columns = dictionary(
            QStringLiteral("select c.column_name, c.descend, e.column_expression from "
                           "all_ind_columns c, all_ind_expressions e where c.index_owner = :o and "
                           "c.index_name = :t and e.index_owner(+) = c.index_owner and "
                           "e.index_name(+) = c.index_name and e.column_position(+) = "
                           "c.column_position order by c.column_position"),
            owner, ix.value(0));
        QStringList parts;
        for (const QStringList& c : columns) {
            QString part = c.value(2).isEmpty() ? QuotedName(c.value(0)) : c.value(2);
            if (c.value(1) == u"DESC") part += QStringLiteral(" DESC");
            parts << part;
        }
        // An index with no column rows is skipped rather than written as CREATE INDEX with empty
        // parentheses.
        if (parts.isEmpty()) continue;
        // UNIQUE wins over BITMAP. For example, CREATE UNIQUE INDEX "S"."I" ON "S"."T" ("A", "B"
        // DESC).
        const QString kind = ix.value(1) == u"UNIQUE"            ? QStringLiteral("UNIQUE ")
                             : ix.value(2).startsWith(u"BITMAP") ? QStringLiteral("BITMAP ")
                                                                 : QString();
        ddl(out, DdlKind::Index, ix.value(0), table,
            QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(kind, qualified(owner, ix.value(0)), qualified(owner, table),
                     parts.join(QStringLiteral(", "))));
    }
}

// Called twice per table: with keys true before the rows for primary and unique keys, then with
// false afterwards for the rest. On a query error, nothing is written for that pass.
void Exporter::exportConstraints(DumpWriter& out, const QString& owner, const QString& table,
                                 bool keys) {
    QList<TConstraintRow> rows;
    try {
        Query q(&db_);
        q.setSql(TOTables::DdlConstraintsSql());
        q.setParam(QStringLiteral("powner"), owner);
        q.setParam(QStringLiteral("ptable"), table);
        q.open();
        for (; !q.eof(); q.next())
            rows.append({q.asString(0), q.asString(1), int(q.asInteger(2)), q.asString(3),
                         q.asString(4), q.asString(5), q.asString(6), q.asString(7)});
    } catch (const DatabaseError& e) {
        oracleWarning(e.code(), e.message());
        return;
    }
    // One constraint at a time, so each line is known with its kind.
    for (qsizetype at = 0; at < rows.size();) {
        // A constraint spans a run of rows whose length is read from the run's first row. The
        // minimum of 1 keeps a zero from stalling the loop.
        const qsizetype size = std::max(1, rows.at(at).groupSize);
        const QList<TConstraintRow> group = rows.mid(at, size);
        at += size;
        const TConstraintRow& first = group.first();
        // System-named NOT NULL checks are skipped here, since exportTable already wrote them as
        // MODIFY.
        if (first.type == u"C" && isNotNullCheck(first.head, first.searchCondition)) continue;
        const bool isKey = first.type == u"P" || first.type == u"U";
        if (isKey != keys) continue;
        // Each line is trimmed, loses a leading list comma and loses any SYS_C name, then becomes
        // an ALTER TABLE ... ADD. The record name is the text between the head's first pair of
        // quotes, as in CONSTRAINT "PK_EMP" giving PK_EMP.
        for (QString line : ConstraintLines(group)) {
            line = line.trimmed();
            if (line.startsWith(u',')) line.remove(0, 1);
            line = WithoutSystemName(line);
            const QString name = first.head.section(u'"', 1, 1);
            const QString sql =
                QStringLiteral("ALTER TABLE %1 ADD %2").arg(qualified(owner, table), line);
            // Foreign keys are held with their owner in the DDL record's field layout, and run()
            // writes them after all tables.
            if (first.type == u"R")
                pendingRefs_.append(
                    {owner, {DdlKindName(DdlKind::RefConstraint), name, table, sql}});
            else
                ddl(out, DdlKind::Constraint, name, table, sql);
        }
    }
}

void Exporter::exportTriggers(DumpWriter& out, const QString& owner, const QString& table) {
    for (const QStringList& t : dictionary(
             QStringLiteral("select trigger_name, description, trigger_body from all_triggers "
                            "where table_owner = :o and table_name = :t order by trigger_name"),
             owner, table))
        ddl(out, DdlKind::Trigger, t.value(0), table,
            QStringLiteral("CREATE OR REPLACE TRIGGER ") +
                QualifyTriggerHead(t.value(1).trimmed(), qualified(owner, t.value(0)),
                                   qualified(owner, table)) +
                u'\n' + t.value(2));
}

void Exporter::exportSequences(DumpWriter& out, const QString& owner) {
    for (const QStringList& s : dictionary(
             QStringLiteral("select sequence_name, min_value, max_value, increment_by, cycle_flag, "
                            "order_flag, cache_size, last_number from all_sequences where "
                            "sequence_owner = :o order by sequence_name"),
             owner)) {
        // A cache_size of 20 gives CACHE 20, while 0 or 1 gives NOCACHE. START WITH takes the
        // dictionary's last_number.
        const QString cache = s.value(6).toLongLong() > 1 ? QStringLiteral("CACHE ") + s.value(6)
                                                          : QStringLiteral("NOCACHE");
        // A sequence is schema-level, so the table field is empty.
        ddl(out, DdlKind::Sequence, s.value(0), QString(),
            QStringLiteral("CREATE SEQUENCE %1 MINVALUE %2 MAXVALUE %3 INCREMENT BY %4 START WITH "
                           "%5 %6 %7 %8")
                .arg(qualified(owner, s.value(0)), s.value(1), s.value(2), s.value(3), s.value(7),
                     cache,
                     s.value(5) == u"Y" ? QStringLiteral("ORDER") : QStringLiteral("NOORDER"),
                     s.value(4) == u"Y" ? QStringLiteral("CYCLE") : QStringLiteral("NOCYCLE")));
    }
}

void Exporter::exportViews(DumpWriter& out, const QString& owner) {
    for (const QStringList& v : dictionary(
             QStringLiteral("select view_name, text from all_views where owner = :o order by "
                            "view_name"),
             owner))
        ddl(out, DdlKind::View, v.value(0), QString(),
            QStringLiteral("CREATE OR REPLACE FORCE VIEW %1 AS\n%2")
                .arg(qualified(owner, v.value(0)), v.value(1)));
}

void Exporter::exportCode(DumpWriter& out, const QString& owner) {
    // Specifications before bodies, so a body finds its package.
    const auto lines = dictionary(
        QStringLiteral("select name, type, text from all_source where owner = :o and type in "
                       "('PROCEDURE','FUNCTION','PACKAGE','PACKAGE BODY','TYPE','TYPE BODY') "
                       "order by decode(type,'TYPE',1,'PACKAGE',2,'FUNCTION',3,'PROCEDURE',4,"
                       "'TYPE BODY',5,6), name, line"),
        owner);
    QString name, type, text;
    // Writes the gathered source as one statement with its head qualified. For example, "package
    // body pkg is" becomes CREATE OR REPLACE package body "S"."PKG" is.
    const auto flush = [&] {
        if (!text.isEmpty())
            ddl(out, DdlKind::Code, name, QString(),
                QStringLiteral("CREATE OR REPLACE ") +
                    QualifyCodeHead(text, qualified(owner, name)));
        text.clear();
    };
    for (const QStringList& l : lines) {
        // A new name or type starts a new object. The first call writes nothing, because text
        // starts empty.
        if (l.value(0) != name || l.value(1) != type) {
            flush();
            name = l.value(0);
            type = l.value(1);
        }
        text += l.value(2);
        // Guarantees a line end after each source line, so lines that lack one don't run into the
        // next.
        if (!text.endsWith(u'\n')) text += u'\n';
    }
    // Writes the last object, which no following row would trigger.
    flush();
}

void Exporter::exportSynonyms(DumpWriter& out, const QString& owner) {
    for (const QStringList& s :
         dictionary(QStringLiteral("select synonym_name, table_owner, table_name, db_link from "
                                   "all_synonyms where owner = :o order by synonym_name"),
                    owner)) {
        QString target = qualified(s.value(1), s.value(2));
        // A database link is appended as @link, so the synonym points at the remote object.
        if (!s.value(3).isEmpty()) target += u'@' + s.value(3);
        ddl(out, DdlKind::Synonym, s.value(0), QString(),
            QStringLiteral("CREATE SYNONYM %1 FOR %2").arg(qualified(owner, s.value(0)), target));
    }
}

} // namespace orv::dump
