/*
 * Fills the table cache and generates CREATE TABLE DDL, along with other dictionary lookups for
 * tables. LoadTables reads ALL_TABLES, outer-joined to ALL_PART_TABLES for a fallback tablespace.
 * GetTableDDL writes, in order, the header, the columns, the constraints, the closing parenthesis,
 * the storage lines and either the partition clause or the tablespace. It uses the cache to skip
 * the partition query for tables it knows are not partitioned. The DDL queries are bound through
 * openBound and timed into timings_. The remaining lookups splice quoted names into the SQL and
 * run through OpenQuery.
 */
#include "core/managers/tables.h"

#include "core/dialogs.h"
#include "core/ioutputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/error.h"

#include <QElapsedTimer>

using orv::access::Query;
using orv::managers::asInt32;
using orv::managers::joinLines;

namespace {

// Opens a query bound by :powner and :ptable with every row fetched; a database error is shown in
// the standard error box and leaves the query closed, as OpenQuery does. Adds the time spent to
// the counter.
std::unique_ptr<Query> openBound(TBaseClass* manager, const QString& sql, const QString& owner,
                                 const QString& table, qint64& elapsedNs) {
    QElapsedTimer clock;
    clock.start();
    auto q = std::make_unique<Query>(manager->session());
    // GetTableDDL finds its last column by comparing the row number with recordCount, so the whole
    // result is fetched before it is read.
    q->setFetchAll(true);
    q->setSql(sql);
    q->setParam(QStringLiteral("powner"), owner);
    q->setParam(QStringLiteral("ptable"), table);
    try {
        q->open();
    } catch (const orv::access::DatabaseError& e) {
        q->close();
        elapsedNs += clock.nsecsElapsed();
        dialogs().showError(e.message());
        return q;
    }
    elapsedNs += clock.nsecsElapsed();
    return q;
}

bool hasRow(const Query& q) {
    return q.isOpen() && !q.eof();
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// NUMBER examples: precision 10 and scale 2 give "(10,2)", a precision with no scale gives
// "(10,0)", a scale with no precision gives "(*,2)", and neither gives an empty string.
QString ColumnSizeText(const QString& dataType, const QString& dataLength, const QString& precision,
                       const QString& scale, const QString& charLength, const QString& charUsed) {
    const QString paren = QStringLiteral("(%1)");
    if (dataType == QLatin1String("NUMBER")) {
        if (precision.isEmpty() && scale.isEmpty()) return QString(); // any precision, any scale
        return QLatin1Char('(') + (precision.isEmpty() ? QStringLiteral("*") : precision) +
               QLatin1Char(',') + (scale.isEmpty() ? QStringLiteral("0") : scale) +
               QLatin1Char(')');
    }
    if (dataType == QLatin1String("FLOAT"))
        return precision.isEmpty() ? QString() : paren.arg(precision);
    if (dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2") ||
        dataType == QLatin1String("NCHAR") || dataType == QLatin1String("NVARCHAR2") ||
        dataType == QLatin1String("VARCHAR")) {
        // A character length of 0 or empty, as the version 8 query gives, falls back to
        // DATA_LENGTH. For example, VARCHAR2 with length 20 and charUsed "C" gives "(20 CHAR)",
        // while NVARCHAR2 with the same values gives "(20)".
        const QString n =
            charLength.isEmpty() || charLength == QLatin1String("0") ? dataLength : charLength;
        // National types always count characters; the others say so when declared that way.
        const bool chars = charUsed == QLatin1String("C") && !dataType.startsWith(QLatin1Char('N'));
        return paren.arg(chars ? n + QStringLiteral(" CHAR") : n);
    }
    static const QStringList complete = {
        QStringLiteral("DATE"),          QStringLiteral("BLOB"),    QStringLiteral("CLOB"),
        QStringLiteral("NCLOB"),         QStringLiteral("BFILE"),   QStringLiteral("LONG"),
        QStringLiteral("LONG RAW"),      QStringLiteral("ROWID"),   QStringLiteral("BINARY_FLOAT"),
        QStringLiteral("BINARY_DOUBLE"), QStringLiteral("MLSLABEL")};
    // These types, and every TIMESTAMP or INTERVAL variant, already carry their full form in the
    // type name, so no size is added.
    if (complete.contains(dataType) || dataType.startsWith(QLatin1String("TIMESTAMP")) ||
        dataType.startsWith(QLatin1String("INTERVAL")))
        return QString();
    // Any other type takes its byte length, for example RAW with length 16 gives "(16)", or
    // nothing when the length is empty.
    return dataLength.isEmpty() ? QString() : paren.arg(dataLength);
}

QString TOTables::LoadTablesSql(const QString& owner) {
    // Passed to decode, these map NO to N and YES to Y, the short forms ParseYesNo is given.
    const QString flags = QUOTE(QStringLiteral("NO")) + QLatin1Char(',') +
                          QUOTE(QStringLiteral("N")) + QLatin1Char(',') +
                          QUOTE(QStringLiteral("YES")) + QLatin1Char(',') +
                          QUOTE(QStringLiteral("Y"));
    // Column 23, def_tablespace_name, is null for tables that are not partitioned because of the
    // outer join.
    QString sql =
        QStringLiteral("select a.table_name, a.owner, a.tablespace_name, a.cluster_name, "
                       "a.pct_free, a.pct_used, a.initial_extent,") +
        QStringLiteral("a.next_extent, a.min_extents, a.max_extents, a.pct_increase, "
                       "decode(a.logging,") +
        flags + QStringLiteral("),") +
        QStringLiteral("a.num_rows,a.avg_space, a.chain_cnt, a.avg_row_len, trim(a.cache), "
                       "a.last_analyzed, ") +
        QStringLiteral("decode(a.partitioned, ") + flags + QStringLiteral("), ") +
        QStringLiteral("trim(a.temporary), nvl(a.sample_size,-1), nvl(a.blocks,-1), "
                       "nvl(a.empty_blocks,-1), b.def_tablespace_name from all_tables a, ") +
        QStringLiteral("(select owner, table_name, def_tablespace_name from all_part_tables) b ") +
        QStringLiteral("where a.OWNER = b.owner(+) and  a.TABLE_NAME = b.table_name(+) ");
    if (!owner.isEmpty()) sql += QStringLiteral("and a.owner=") + QUOTE(owner);
    sql += QStringLiteral("order by a.table_name");
    return sql;
}

void TOTables::LoadTables(const QString& owner) {
    auto q = OpenQuery(this, LoadTablesSql(owner));
    TCommonTables tables;
    if (q->isOpen()) {
        tables.reserve(q->recordCount());
        while (!q->eof()) {
            TOTable t;
            t.TableName = q->asString(0);
            t.Owner = q->asString(1);
            t.Tablespace = q->asString(2);
            // A partitioned table has no tablespace of its own in ALL_TABLES, so it takes its
            // partitions' default tablespace instead.
            if (t.Tablespace.trimmed().isEmpty()) t.Tablespace = q->asString(23);
            t.Cluster = q->asString(3);
            t.PctFree = asInt32(*q, 4);
            t.PctUsed = asInt32(*q, 5);
            t.InitialExtent = q->asInteger(6);
            t.NextExtent = q->asInteger(7);
            t.MinExtents = asInt32(*q, 8);
            t.MaxExtents = asInt32(*q, 9);
            t.PctIncrease = asInt32(*q, 10);
            t.Logging = ParseYesNo(q->asString(11));
            t.NumRows = q->asInteger(12);
            t.AvgSpace = q->asInteger(13);
            t.ChainCnt = q->asInteger(14);
            t.AvgRowLen = q->asInteger(15);
            t.Cache = ParseYesNo(q->asString(16));
            t.LastAnalyzed = q->asDateTime(17);
            t.Partitioned = ParseYesNo(q->asString(18));
            t.Temporary = ParseYesNo(q->asString(19));
            // These three are null-defaulted to -1 in the query, so -1 means the table has no
            // statistics for them.
            t.SampleSize = q->asFloat(20);
            t.Blocks = q->asFloat(21);
            t.EmptyBlocks = q->asFloat(22);
            t.Found = true;
            tables.append(std::move(t));
            q->next();
        }
    }
    q->close();
    // As with the other caches, a query that did not open leaves an empty cache.
    cache_ = std::move(tables);
}

// Only CASCADE and SET NULL are written, whatever their case or surrounding blanks. NO ACTION and
// anything else give no clause.
QString OnDeleteClause(const QString& deleteRule) {
    const QString rule = deleteRule.trimmed().toUpper();
    if (rule == QLatin1String("CASCADE") || rule == QLatin1String("SET NULL"))
        return QStringLiteral(" ON DELETE ") + rule;
    return QString();
}

// Each constraint arrives as groupSize consecutive rows, and the first of them carries its head
// text. The loop consumes the further rows of the group, so at jumps ahead by groupSize minus one.
// For example, the rows A and B of a primary key give "  ,CONSTRAINT "PK" PRIMARY KEY("A","B")".
QStringList ConstraintLines(const QList<TConstraintRow>& rows) {
    QStringList out;
    const qsizetype n = rows.size();
    for (qsizetype at = 0; at < n; ++at) {
        const TConstraintRow& first = rows.at(at);
        const QString condition = first.searchCondition.trimmed();
        const bool foreign = first.type == QLatin1String("R");
        const auto references = [](const TConstraintRow& r, const QString& locals,
                                   const QString& refs) {
            return locals + QStringLiteral(") REFERENCES \"") + r.refOwner +
                   QStringLiteral("\".\"") + r.refTable + QStringLiteral("\" (") + refs +
                   QLatin1Char(')') + OnDeleteClause(r.deleteRule);
        };
        // Each line starts with a comma because constraints follow the column lines, the last of
        // which has none.
        QString line = QStringLiteral("  ,") + first.head;
        QString localList, refList;
        if (!condition.isEmpty())
            line += QLatin1Char('(') + condition + QLatin1Char(')');
        else if (foreign && first.groupSize <= 1)
            // Quoted like the columns of a longer key, so mixed-case names survive.
            line += references(first, quoted(first.column), quoted(first.refColumn));
        else if (foreign) {
            // For a longer key both lists start with a comma, and mid(1) removes it at the end.
            // For example, ",\"A\",\"B\"" becomes "\"A\",\"B\"".
            localList = QLatin1Char(',') + quoted(first.column);
            refList = QLatin1Char(',') + quoted(first.refColumn);
        }
        // The further rows of the group: key columns; a condition names its columns itself.
        for (int i = 1; i < first.groupSize && at + 1 < n; ++i) {
            const TConstraintRow& r = rows.at(++at);
            if (!condition.isEmpty()) continue;
            if (!foreign) {
                // The head of a primary or unique key ends with ("col"), so the parenthesis is
                // cut, the next quoted column is added, and the parenthesis is restored.
                line.chop(1);
                line += QStringLiteral(",\"") + r.column + QStringLiteral("\")");
            } else {
                const QString local = QLatin1Char(',') + quoted(r.column);
                const QString ref = QLatin1Char(',') + quoted(r.refColumn);
                // A column already in a list is not added again, so a key column repeated across
                // rows appears once.
                if (!localList.contains(local)) localList += local;
                if (!refList.contains(ref)) refList += ref;
            }
        }
        if (foreign && condition.isEmpty() && first.groupSize > 1)
            line += references(first, localList.mid(1), refList.mid(1));
        out.append(line);
    }
    return out;
}

QString TOTables::StorageDefaultsSql(bool partitioned, bool forTable) {
    // Without a table name the query uses the owner's default tablespace for the extents and fixed
    // constants for the block attributes, PCTFREE 10, PCTUSED 40, INITRANS 1 and MAXTRANS 255,
    // with buffer pool DEFAULT.
    if (!forTable)
        return QStringLiteral("select 10, 40, 1, 255, t.initial_extent, nvl(t.next_extent,1), "
                              "t.min_extents, t.max_extents, nvl(t.pct_increase,0), 1,1, %1 from "
                              "dba_tablespaces t, dba_users u where u.default_tablespace = "
                              "t.tablespace_name and u.username = :powner ")
            .arg(QUOTE(QStringLiteral("DEFAULT")));
    // A partitioned table has only four default block attributes, which is why GetStorageDefaults
    // reads four fields in this case.
    if (partitioned)
        return QStringLiteral("select def_pct_free, def_pct_used, def_ini_trans, def_max_trans "
                              "from all_part_tables where owner = :powner and table_name = :ptable");
    // A table that is not partitioned takes its own block attributes and free lists, but the
    // extent values of the owner's default tablespace. The nvl calls supply 1, 255, 0 and DEFAULT
    // where the dictionary is null.
    return QStringLiteral(
        "select tb.pct_free, tb.pct_used, nvl(tb.ini_trans,'1'), "
        "nvl(tb.max_trans,'255'), t.initial_extent, nvl(t.next_extent,1),t.min_extents, "
        "t.max_extents, nvl(t.pct_increase,'0'), nvl(tb.freelists,'1'),"
        "nvl(tb.freelist_groups,'1'), nvl(tb.buffer_pool, 'DEFAULT') from "
        "dba_tablespaces t, dba_users u, dba_tables tb where u.default_tablespace = "
        "t.tablespace_name and u.username = tb.owner and u.username = :powner and "
        "tb.table_name = :ptable ");
}

TStorageClause TOTables::GetStorageDefaults(const QString& owner, bool partitioned,
                                            const QString& table) {
    TStorageClause storage;
    storage.Filled = false;
    qint64 ignored = 0;
    auto q = openBound(this, StorageDefaultsSql(partitioned, !table.isEmpty()), owner, table,
                       ignored);
    // Filled only with a row: a user who may not read the DBA_ views gets no storage lines
    // rather than keywords without values.
    if (hasRow(*q)) {
        // The count matches the select list: 12 columns for the owner-only and plain-table
        // queries, and 4 for a partitioned table's defaults.
        ReadStorageFields(storage, *q, table.isEmpty() || !partitioned ? 12 : 4);
        storage.Filled = true;
    }
    q->close();
    return storage;
}

QString TOTables::DdlColumnsSql(bool version8) {
    // On version 8 the byte length is sent again in the character-length column, and a null in the
    // unit column, so ColumnSizeText never writes CHAR semantics there.
    return joinLines({QStringLiteral("select a.column_name, a.data_type, "),
                      version8 ? QStringLiteral("a.data_length, a.data_precision, a.data_scale, "
                                                "a.data_length, null,")
                               : QStringLiteral("a.data_length, a.data_precision, a.data_scale, "
                                                "a.char_length, a.char_used,"),
                      QStringLiteral("a.data_default"), QStringLiteral(" from all_tab_columns a "),
                      QStringLiteral(" where a.owner = :powner and a.table_name = :ptable"),
                      QStringLiteral(" order by a.column_id")});
}

// Rows come grouped by constraint and ordered by position, and a foreign key's referenced columns
// are paired with its local columns by position, so each group is one constraint, columns in key
// order. The columns are joined outer so that a check naming no column still appears.
QString TOTables::DdlConstraintsSql() {
    // Column 2 (ya.aa) counts each constraint's rows with the same outer joins as the main query,
    // which makes it the groupSize that ConstraintLines uses to know how many following rows
    // belong to one constraint.
    return joinLines(
        {QStringLiteral("select 'CONSTRAINT \"'||a.constraint_name||'\" '||"),
         QStringLiteral("decode(a.constraint_type,"),
         QStringLiteral("  'P','PRIMARY KEY(\"'||c.column_name||'\")',"),
         QStringLiteral("  'C', 'CHECK',"),
         QStringLiteral("  'R','FOREIGN KEY(',"),
         QStringLiteral("  'U','UNIQUE(\"'||c.column_name||'\")', a.constraint_type),"),
         QStringLiteral("  a.search_condition, ya.aa, c.column_name, f.column_name, "
                        "a.constraint_type,"),
         QStringLiteral("  f.owner, f.table_name, a.delete_rule"),
         QStringLiteral("from all_constraints a, all_cons_columns c, all_cons_columns f,"),
         QStringLiteral("("),
         QStringLiteral("  select a.constraint_name, count(a.constraint_name) aa from"),
         QStringLiteral("    all_constraints a, all_cons_columns c, all_cons_columns f"),
         QStringLiteral("  where a.owner = :powner and a.table_name = :ptable"),
         QStringLiteral(
             "    and a.owner = c.owner(+) and a.constraint_name = c.constraint_name(+)"),
         QStringLiteral("    and a.r_owner = f.owner(+) and a.r_constraint_name = "
                        "f.constraint_name(+) and c.position = f.position(+)"),
         QStringLiteral("  group by a.constraint_name"),
         QStringLiteral(") ya"),
         QStringLiteral("where a.owner = :powner and a.table_name = :ptable"),
         QStringLiteral("and ya.constraint_name = a.CONSTRAINT_NAME"),
         QStringLiteral("and a.owner = c.owner(+) and a.constraint_name = c.constraint_name(+) and "
                        "a.r_owner = f.owner(+) and a.r_constraint_name = f.constraint_name(+) "
                        "and c.position = f.position(+)"),
         QStringLiteral("order by a.constraint_name, c.position")});
}

QStringList TOTables::GetTableDDL(const QString& owner, const QString& table, bool withStorage,
                                  bool withConstraints, IOutputLog* log) {
    QElapsedTimer clock;
    clock.start();
    // The timings are reset on every call, so they describe only the most recent DDL.
    timings_ = TDdlTimings{};
    qint64& dictNs = timings_.dictionaryNs;
    const auto finish = [&](QStringList result) {
        timings_.totalNs = clock.nsecsElapsed();
        return result;
    };

    QStringList out;
    out.append(QStringLiteral("CREATE TABLE \"") + owner + QStringLiteral("\".\"") + table +
               QLatin1Char('"'));
    out.append(QStringLiteral(" ("));

    {
        auto q = openBound(this, DdlColumnsSql(IsVersion8(session())), owner, table, dictNs);
        // When there are no column rows, or the query failed, the result is an empty list rather
        // than a header with no columns.
        if (!hasRow(*q)) {
            q->close();
            return finish({});
        }
        const int rows = q->recordCount();
        for (int row = 1; !q->eof(); ++row, q->next()) {
            QString body = quoted(q->asString(0)) + QLatin1Char(' ') + q->asString(1) +
                           QLatin1Char(' ') +
                           ColumnSizeText(q->asString(1), q->asString(2), q->asString(3),
                                          q->asString(4), q->asString(5), q->asString(6));
            if (!q->isNull(7)) body += QStringLiteral(" DEFAULT ") + q->asString(7);
            // The last column gets no comma. trimmed also drops the blank left after the type when
            // ColumnSizeText gives nothing, as in "D DATE ".
            if (row == rows)
                body = body.trimmed(); // the last column: no comma
            else
                body += QLatin1Char(',');
            out.append(QStringLiteral("  ") + body);
        }
        q->close();
    }

    if (withConstraints) {
        auto q = openBound(this, DdlConstraintsSql(), owner, table, dictNs);
        QList<TConstraintRow> rows;
        // If the constraint query failed, rows stays empty and ConstraintLines adds nothing.
        if (q->isOpen()) {
            rows.reserve(q->recordCount());
            for (; !q->eof(); q->next())
                rows.append({q->asString(0), q->asString(1), asInt32(*q, 2), q->asString(3),
                             q->asString(4), q->asString(5), q->asString(6), q->asString(7),
                             q->asString(8)});
        }
        out += ConstraintLines(rows);
        q->close();
    }

    out.append(QStringLiteral(" )"));

    // A table the cache knows as not partitioned needs no partition query.
    const TOTable cached = FindTable(owner, table);
    QStringList partitions;
    // A table missing from the cache, or cached with an unknown partitioned flag, still gets the
    // partition query. Only a cached ynNo skips it.
    if (!cached.Found || cached.Partitioned != ynNo) {
        const qint64 beforePartitions = clock.nsecsElapsed();
        partitions = GetPartitionClause(owner, table);
        // GetPartitionClause is mostly its query; count it as dictionary time.
        dictNs += clock.nsecsElapsed() - beforePartitions;
    }

    if (withStorage) {
        const qint64 before = clock.nsecsElapsed();
        // Whether the table counts as partitioned here depends on the partition lines that came
        // back, not on the cache.
        const TStorageClause storage = GetStorageDefaults(owner, !partitions.isEmpty(), table);
        dictNs += clock.nsecsElapsed() - before;
        // Storage lines are written only when the defaults query returned a row.
        out += TableStorageLines(storage, !partitions.isEmpty());
    }

    if (!partitions.isEmpty()) {
        out += partitions;
    } else {
        // The tablespace comes only from the cache, so a table that is not cached gets no
        // TABLESPACE line.
        if (!cached.Tablespace.trimmed().isEmpty())
            out.append(QStringLiteral("TABLESPACE \"") + cached.Tablespace.toUpper() +
                       QLatin1Char('"'));
    }

    if (log)
        WriteLog(QStringLiteral("Statement complete (") + FormatSeconds(clock.elapsed()) +
                     QStringLiteral(" sec.)"),
                 log, clGreen);
    // finish records the total time just before the lines are returned, on this path and on the
    // early empty return alike.
    return finish(out);
}

QString TOTables::PartitionSql() {
    // The query gives one row per partition and key column, ordered by partition position and then
    // by column position, which is the order GetPartitionClause relies on.
    return QStringLiteral(
        "select c.COLUMN_NAME, a.PARTITION_NAME, b.PARTITIONING_TYPE, "
        "a.PARTITION_POSITION, a.HIGH_VALUE, a.TABLESPACE_NAME from all_tab_partitions "
        "a, all_part_tables b, all_part_key_columns c where a.TABLE_OWNER = b.OWNER and "
        "a.TABLE_NAME = b.TABLE_NAME and a.TABLE_NAME = c.NAME and a.TABLE_OWNER = "
        "c.OWNER and c.OBJECT_TYPE = 'TABLE' and a.TABLE_OWNER = :powner and a.TABLE_NAME = "
        ":ptable order by a.PARTITION_POSITION, c.COLUMN_POSITION");
}

// Subpartitions (composite partitioning) are not written: each partition appears with its own
// bounds and tablespace only.
QStringList TOTables::GetPartitionClause(const QString& owner, const QString& table) {
    qint64 ignored = 0;
    auto q = openBound(this, PartitionSql(), owner, table, ignored);
    if (!hasRow(*q)) {
        q->close();
        return {};
    }
    // The partitioning type is taken from the first row, because all rows belong to one table.
    const QString type = q->asString(2);
    // One row per partition and key column, by partition then column position: the key is the
    // columns of the first partition.
    QStringList keys;
    const QString firstPosition = q->asString(3);
    QStringList lines;
    QString position;
    for (; !q->eof(); q->next()) {
        // Key columns are gathered only from the rows of the first partition, so every key column
        // is listed once and in position order.
        if (q->asString(3) == firstPosition) {
            const QString key = quoted(q->asString(0));
            if (!keys.contains(key)) keys.append(key);
        }
        if (q->asString(3) == position) continue; // another key column of the same partition
        position = q->asString(3);
        const QString name = QStringLiteral("    PARTITION \"") + q->asString(1) + QLatin1Char('"');
        const QString tablespace =
            q->asString(5).trimmed().isEmpty()
                ? QString()
                : QStringLiteral(" TABLESPACE \"") + q->asString(5) + QLatin1Char('"');
        // For any type other than HASH, RANGE or LIST, no partition line is written.
        if (type == QLatin1String("HASH"))
            lines.append(name + tablespace + QLatin1Char(','));
        else if (type == QLatin1String("RANGE"))
            lines.append(name + QStringLiteral(" VALUES LESS THAN (") + q->asString(4) +
                         QLatin1Char(')') + tablespace + QLatin1Char(','));
        else if (type == QLatin1String("LIST"))
            lines.append(name + QStringLiteral(" VALUES (") + q->asString(4) + QLatin1Char(')') +
                         tablespace + QLatin1Char(','));
    }
    q->close();
    // Example for RANGE on D: "  PARTITION BY RANGE(\"D\") (", then "    PARTITION \"P1\" VALUES
    // LESS THAN (…)," for each partition, and finally "  )".
    lines.prepend(QStringLiteral("  PARTITION BY ") + type + QLatin1Char('(') +
                  keys.join(QLatin1Char(',')) + QStringLiteral(") ("));
    // The last partition loses its comma: the lines are joined, trailing blanks and breaks
    // trimmed, the last character cut, and split again.
    QString text = lines.join(QLatin1Char('\n'));
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    // After the trailing blanks are removed, the last character is the comma of the final
    // partition line.
    text.chop(1);
    QStringList out = text.split(QLatin1Char('\n'));
    out.append(QStringLiteral("  )"));
    return out;
}

QString TOTables::LoadPartitionsSql(const QString& owner, const QString& table) {
    // The storage columns PCT_FREE to FREELIST_GROUPS sit at positions 8 to 18, in the same order
    // as the first eleven fields of TStorageClause.
    return QStringLiteral(
               "select p.PARTITION_NAME, p.TABLE_OWNER, p.TABLE_NAME, p.SUBPARTITION_COUNT, "
               "p.HIGH_VALUE,p.HIGH_VALUE_LENGTH, p.PARTITION_POSITION, p.TABLESPACE_NAME, "
               "p.PCT_FREE, p.PCT_USED, p.INI_TRANS, p.MAX_TRANS, p.INITIAL_EXTENT, "
               "p.NEXT_EXTENT, p.MIN_EXTENT, p.MAX_EXTENT, p.PCT_INCREASE, p.FREELISTS, "
               "p.FREELIST_GROUPS, p.LOGGING, p.NUM_ROWS, p.BLOCKS, p.EMPTY_BLOCKS, "
               "p.AVG_SPACE, p.CHAIN_CNT, p.AVG_ROW_LEN, p.SAMPLE_SIZE, p.LAST_ANALYZED, "
               "p.BUFFER_POOL, p.GLOBAL_STATS from all_tab_partitions p where p.TABLE_OWNER = "
               "%1 and p.TABLE_NAME = %2 order by p.partition_position")
        .arg(QUOTE(owner), QUOTE(table));
}

TPartitions TOTables::LoadPartitions(const QString& owner, const QString& table,
                                     IOutputLog* log) {
    TPartitions out;
    auto q = OpenQueryLines(this, {LoadPartitionsSql(owner, table)}, log);
    if (!hasRow(*q)) {
        q->close();
        return out;
    }
    // The key columns and the type are looked up once per call and copied into every partition
    // record.
    const QString keys = GetPartitionKeyColumns(owner, table);
    const QString type = GetPartitioningType(owner, table);
    // A null statistic reads as -1, so a partition that has never been analysed shows -1 rather
    // than 0.
    const auto stat = [&q](int column) -> qint64 { return q->isNull(column) ? -1 : q->asInteger(column); };
    for (; !q->eof(); q->next()) {
        TPartition p;
        p.PartitionName = q->asString(0);
        p.TableOwner = q->asString(1);
        p.TableName = q->asString(2);
        p.SubpartitionCount = asInt32(*q, 3);
        p.HighValue = q->asString(4);
        p.HighValueLength = asInt32(*q, 5);
        p.PartitionPosition = asInt32(*q, 6);
        p.Tablespace = q->asString(7);
        // Only the first eleven fields are set here. The buffer pool goes into the partition's
        // BufferPool, not into Storage.
        for (int i = 0; i < 11; ++i)
            p.Storage.setField(i, q->asString(8 + i));
        p.Storage.Filled = true;
        p.Logging = q->asString(19) == QLatin1String("YES");
        p.NumRows = stat(20);
        p.Blocks = stat(21);
        p.EmptyBlocks = stat(22);
        p.AvgSpace = stat(23);
        p.ChainCnt = stat(24);
        p.AvgRowLen = stat(25);
        p.SampleSize = stat(26);
        p.LastAnalyzed = q->asDateTime(27);
        p.BufferPool = q->asString(28);
        p.GlobalStats = q->asString(29) == QLatin1String("YES");
        p.KeyColumns = keys;
        p.PartitioningType = type;
        out.append(std::move(p));
    }
    q->close();
    return out;
}

QString TOTables::GetPartitionKeyColumns(const QString& owner, const QString& table) {
    if (!TableExists(owner, table)) return QString();
    auto q = OpenQuery(this, QStringLiteral("select column_name from all_part_key_columns where "
                                            "owner = %1 and name = %2 order by column_position")
                                 .arg(QUOTE(owner), QUOTE(table)));
    QStringList columns;
    for (; q->isOpen() && !q->eof(); q->next())
        columns << quoted(q->asString(0));
    q->close();
    // The quoted columns are joined with a comma and a blank, for example "A", "B". The partition
    // clause in the DDL joins with a bare comma instead.
    return columns.join(QStringLiteral(", "));
}

QString TOTables::GetPartitioningType(const QString& owner, const QString& table) {
    // When TableExists says no, an empty text is returned without a query.
    if (!TableExists(owner, table)) return QString();
    auto q = OpenQuery(this, QStringLiteral("select partitioning_type from all_part_tables where "
                                            "owner = %1 and table_name = %2")
                                 .arg(QUOTE(owner), QUOTE(table)));
    const QString type = hasRow(*q) ? q->asString(0) : QString();
    q->close();
    return type;
}

QString TOTables::TableCommentSql(const QString& owner, const QString& table) {
    return QStringLiteral("select comments from all_tab_comments where owner = ") + QUOTE(owner) +
           QStringLiteral(" and table_name = ") + QUOTE(table);
}

QString TOTables::GetTableComment(const QString& owner, const QString& table) {
    auto q = OpenQuery(this, TableCommentSql(owner, table));
    QString comment;
    // Only CR LF pairs become blanks, and a lone line feed stays in the comment.
    if (hasRow(*q)) comment = q->asString(0).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    q->close();
    return comment;
}

QString TOTables::TableColumnsSql(const QString& owner, const QString& table) {
    // decode picks DATA_LENGTH for any type whose name contains CHAR and DATA_PRECISION otherwise.
    // For example, VARCHAR2(30) gives 30 and NUMBER(10,2) gives 10. Rows are ordered by column
    // name, not by column position.
    return QStringLiteral("select a.column_name, a.data_type, decode( instr(a.data_type,%1),0,"
                          "a.data_precision,a.data_length), a.data_scale, a.nullable from "
                          "all_tab_columns a where a.owner = %2 and a.table_name = %3 order by "
                          "a.column_name")
        .arg(QUOTE(QStringLiteral("CHAR")), QUOTE(owner), QUOTE(table));
}

TColumnSet TOTables::GetTableColumns(const QString& owner, const QString& table) {
    TColumnSet set;
    auto q = OpenQuery(this, TableColumnsSql(owner, table));
    if (hasRow(*q)) {
        set.Columns.reserve(q->recordCount());
        for (; !q->eof(); q->next()) {
            TColumns c;
            c.Name = q->asString(0);
            c.DataType = q->asString(1);
            c.Length = asInt32(*q, 2);
            c.Scale = asInt32(*q, 3);
            // Only Y counts as nullable, after trimming and upper-casing.
            c.Nullable = q->asString(4).trimmed().toUpper() == QLatin1String("Y");
            set.Columns.append(std::move(c));
        }
        // Count and Found are set only when at least one row came back, so a missing table gives
        // Found false and Count 0.
        set.Count = int(set.Columns.size());
        set.Found = true;
    }
    q->close();
    return set;
}

QString TOTables::ColumnsOfTableSql(const QString& table) {
    // There is no owner filter, so a table name shared by several owners lists the columns of all
    // of them.
    return QStringLiteral("select column_name, owner, table_name from all_tab_columns a where  "
                          "a.table_name = ") +
           QUOTE(table) + QStringLiteral("order by column_name");
}

QStringList TOTables::FindColumnsOfTable(const QString& table, bool namesOnly) {
    QStringList out;
    auto q = OpenQuery(this, ColumnsOfTableSql(table));
    if (q->isOpen()) {
        for (; !q->eof(); q->next()) {
            if (namesOnly)
                out.append(q->asString(0));
            else
                out.append(q->asString(0) + QStringLiteral("    (") + q->asString(1) +
                           QLatin1Char('.') + q->asString(2) + QLatin1Char(')'));
        }
    }
    q->close();
    return out;
}
