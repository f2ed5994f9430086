/*
 * Builds the SQL text the index window runs: the ALTER INDEX, DROP and ANALYZE statements of one
 * index, the dictionary queries whose columns indexreads.cpp reads by position, the CREATE INDEX
 * text composed from the create page's choices, and the DDL text of an existing index. These
 * functions only build strings and run nothing. Owner and index names are double-quoted by the two
 * helpers in the anonymous namespace, while the dictionary queries pass their values through
 * QUOTE.
 */
#include "objects/indexes/indexsql.h"

#include "core/textconv.h"
#include "objects/common/segmentclauses.h"

namespace IndexSql {

namespace {
// Gives alter index "OWNER"."INDEX"; each ALTER statement below appends its clause to this head.
QString alterHead(const QString& owner, const QString& index) {
    return QStringLiteral("alter index \"") + owner + QStringLiteral("\".\"") + index +
           QStringLiteral("\"");
}
QString quotedName(const QString& owner, const QString& index) {
    return QLatin1Char('"') + owner + QStringLiteral("\".\"") + index + QLatin1Char('"');
}
} // namespace

QString Drop(const QString& owner, const QString& index) {
    return QStringLiteral("drop index ") + quotedName(owner, index);
}

QString Rename(const QString& owner, const QString& index, const QString& newName) {
    return alterHead(owner, index) + QStringLiteral(" rename to \"") + newName +
           QLatin1Char('"');
}

QString AllocateExtent(const QString& owner, const QString& index, const QString& dataFile,
                       qint64 size) {
    return alterHead(owner, index) + QStringLiteral(" allocate extent") +
           AllocateExtentOptions(dataFile, size);
}

QString DeallocateUnused(const QString& owner, const QString& index, const QString& unit,
                         qint64 keep) {
    return alterHead(owner, index) + QStringLiteral(" deallocate unused") + DeallocateKeep(unit, keep);
}

QString Coalesce(const QString& owner, const QString& index) {
    return alterHead(owner, index) + QStringLiteral(" coalesce");
}

// Clauses follow in a fixed order, online, nologging, logging, compute statistics, then
// tablespace, each added only when its option is set; the tablespace name goes in without quotes.
QString Rebuild(const QString& owner, const QString& index, const RebuildOptions& o) {
    QString sql = alterHead(owner, index) + QStringLiteral(" rebuild ");
    if (o.online) sql += QStringLiteral(" online");
    if (o.nologging) sql += QStringLiteral(" nologging");
    if (o.logging) sql += QStringLiteral(" logging");
    if (o.computeStatistics) sql += QStringLiteral(" compute statistics");
    if (!o.tablespace.isEmpty()) sql += QStringLiteral(" tablespace ") + o.tablespace;
    return sql;
}

QString Analyze(const QString& owner, const QString& index, const AnalyzeOptions& o) {
    TAnalyzeOptions tail;
    // Any mode other than Compute or Estimate maps to Delete.
    tail.mode = o.mode == AnalyzeMode::Compute    ? TAnalyzeMode::Compute
                : o.mode == AnalyzeMode::Estimate ? TAnalyzeMode::Estimate
                                                  : TAnalyzeMode::Delete;
    tail.rows = o.rows;
    tail.percent = o.percent;
    return QStringLiteral("analyze index ") + quotedName(owner, index) + AnalyzeTail(tail);
}

QString ValidateStructure(const QString& owner, const QString& index) {
    return QStringLiteral(" analyze index ") + quotedName(owner, index) +
           QStringLiteral(" validate structure");
}

// Selects ten columns whose order must match the ten labels of ValidateReport.
QString IndexStatsSql() {
    return QStringList{QStringLiteral("select a.height, a.lf_rows, a.lf_blks, a.lf_rows_len, "
                                      "a.lf_blk_len,"),
                       QStringLiteral("a.distinct_keys, a.most_repeated_key, a.btree_space, "
                                      "a.used_space, a.rows_per_key"),
                       QStringLiteral("from index_stats a")}
        .join(QLatin1Char('\n'));
}

QStringList ValidateReport(const QList<QStringList>& rows) {
    static const char* const kLabels[] = {" Height: ",           " Leaf Rows: ",
                                          " Leaf Blocks: ",      " Leaf Rows Length: ",
                                          " Leaf Block Length: ", " Distinct Keys: ",
                                          " Most Repeated Key: ", " B-Tree Space: ",
                                          " Used Space: ",       " Rows Per Key: "};
    QStringList out;
    // Each row gives a header line plus ten labelled lines, so one row yields eleven lines;
    // row.value gives an empty string for a missing column.
    for (const QStringList& row : rows) {
        out.append(QStringLiteral("Analyze index validate structure results: "));
        for (int i = 0; i < 10; ++i)
            out.append(QLatin1String(kLabels[i]) + row.value(i));
    }
    return out;
}

CreateText ComposeCreate(const CreateChoices& c) {
    CreateText out;
    // These checks run before any text is built, so their errors leave lines empty.
    if (c.owner.trimmed().isEmpty() || c.name.trimmed().isEmpty()) {
        out.error = QStringLiteral("No defined specific owner and index name");
        return out;
    }
    if (c.sort == IndexSort::Nosort && c.online) {
        out.error = QStringLiteral("Not support online create and nosort option");
        return out;
    }
    const QString name = quotedName(c.owner, c.name);
    switch (c.kind) {
    case IndexKind::Usual:
        out.lines.append(QStringLiteral("CREATE INDEX ") + name);
        break;
    case IndexKind::Bitmap:
        out.lines.append(QStringLiteral("CREATE BITMAP INDEX ") + name);
        break;
    case IndexKind::Unique:
        out.lines.append(QStringLiteral("CREATE UNIQUE INDEX ") + name);
        break;
    }
    // With no table chosen, the result holds only the CREATE line and outcome NoTable, with no
    // error.
    if (c.table.isEmpty()) {
        out.outcome = CreateOutcome::NoTable;
        return out;
    }
    QString table = c.table;
    // Only the first dot splits owner from table: A.T gives the line ON "A"."T"(.
    const int dot = table.indexOf(QLatin1Char('.'));
    if (dot >= 0) table.replace(dot, 1, QStringLiteral("\".\""));
    out.lines.append(QStringLiteral("ON \"") + table + QStringLiteral("\"("));
    // Only included columns are listed, each as two spaces, the column text unquoted, a space, the
    // sort and a comma.
    for (const CreateColumn& col : c.columns)
        if (col.include)
            out.lines.append(QStringLiteral("  ") + col.column + QLatin1Char(' ') + col.sort +
                             QLatin1Char(','));
    // The last line loses its final character: the comma of the last column, or with no column
    // the parenthesis of the ON line.
    out.lines.last().chop(1);
    // Two lines left means no column was included: the CREATE line and the ON line, which has just
    // lost its parenthesis. With columns A ASC and B DESC there are four lines and the last one
    // reads B DESC.
    if (out.lines.size() == 2) {
        out.error = QStringLiteral("Not defined column(s) for index");
        return out;
    }
    // The closing parenthesis goes on its own line, then the options in a fixed order ending with
    // NOSORT or REVERSE; outcome Ready marks the text as complete.
    out.lines.append(QStringLiteral(")"));
    if (c.logging == IndexLogging::Logging) out.lines.append(QStringLiteral("LOGGING"));
    if (c.logging == IndexLogging::Nologging) out.lines.append(QStringLiteral("NOLOGGING"));
    if (c.compute) out.lines.append(QStringLiteral("COMPUTE STATISTICS"));
    if (c.online) out.lines.append(QStringLiteral("ONLINE"));
    if (!c.tablespace.isEmpty()) out.lines.append(QStringLiteral("TABLESPACE ") + c.tablespace);
    if (c.compress) out.lines.append(QStringLiteral("COMPRESS ") + QString::number(c.compressColumns));
    if (c.sort == IndexSort::Nosort) out.lines.append(QStringLiteral("NOSORT"));
    if (c.sort == IndexSort::Reverse) out.lines.append(QStringLiteral("REVERSE"));
    out.outcome = CreateOutcome::Ready;
    return out;
}

// Three columns, read by GetIndexDDL by position: uniqueness, index_type and tablespace_name.
QString HeadSql(const QString& owner, const QString& index) {
    return QStringLiteral("select uniqueness, index_type, tablespace_name from all_indexes "
                          "where owner = ") +
           QUOTE(owner) + QStringLiteral(" and index_name = ") + QUOTE(index);
}

// The (+) outer joins keep plain key columns, which have no row in all_ind_expressions, with a
// null expression; ordering by column_position keeps key order.
QString DdlColumnsSql(const QString& owner, const QString& index) {
    return QStringLiteral("select a.table_owner, a.table_name, a.column_name, "
                          "e.column_expression, a.descend from all_ind_columns a, "
                          "all_ind_expressions e where a.index_name = e.index_name(+) and "
                          "a.index_owner = e.index_owner(+) and "
                          "a.column_position = e.column_position(+) and a.index_owner = ") +
           QUOTE(owner) + QStringLiteral(" and a.index_name = ") + QUOTE(index) +
           QStringLiteral(" order by a.column_position");
}

// Eleven values and no PCTUSED; the extent values come from the owner's default tablespace, joined
// through dba_users, while the rest come from dba_indexes. nvl gives 1 for a missing next extent,
// freelists or freelist groups and 0 for pct increase.
QString StorageSql(const QString& owner, const QString& index) {
    return QStringLiteral("select tb.pct_free, tb.ini_trans,tb.max_trans, t.initial_extent, "
                          "nvl(t.next_extent,1), t.min_extents, t.max_extents, "
                          "nvl(t.pct_increase,0), nvl(tb.freelists,1), nvl(tb.freelist_groups,1), "
                          "tb.buffer_pool from dba_tablespaces t, dba_users u, dba_indexes tb "
                          "where u.username = tb.owner and t.tablespace_name = "
                          "u.default_tablespace and u.username = ") +
           QUOTE(owner) + QStringLiteral(" and tb.index_name = ") + QUOTE(index);
}

// Length is precision for NUMBER, empty for DATE and data_length otherwise; scale is given only
// for NUMBER. The outer joins keep an index column with no match in all_tab_columns or
// all_ind_expressions.
QString ColumnsSql(const QString& owner, const QString& index) {
    return QStringLiteral("select ali.column_name, a.data_type,decode(a.data_type,'NUMBER',"
                          "a.data_precision,'DATE','', a.data_length), decode (a.data_type,"
                          "'NUMBER',a.data_scale,''), e.column_expression from all_ind_columns "
                          "ali, all_tab_columns a, all_ind_expressions e where ali.index_owner = ") +
           QUOTE(owner) + QStringLiteral(" and ali.index_name = ") + QUOTE(index) +
           QStringLiteral(" and a.owner(+) = ali.table_owner and a.table_name(+) = "
                          "ali.table_name and a.column_name(+) = ali.column_name and "
                          "e.index_owner(+) = ali.index_owner and e.index_name(+) = "
                          "ali.index_name and e.column_position(+) = ali.column_position "
                          "order by ali.column_position");
}

QStringList DdlLines(const QString& owner, const QString& index, const DdlHead& head,
                     const QList<DdlColumn>& columns, const TStorageClause& storage) {
    QStringList out;
    if (columns.isEmpty()) return out;
    // UNIQUE is checked first, so it wins when both flags are set.
    const QString kind = head.unique   ? QStringLiteral("UNIQUE ")
                         : head.bitmap ? QStringLiteral("BITMAP ")
                                       : QString();
    const DdlColumn& first = columns.first();
    out.append(QStringLiteral("CREATE ") + kind + QStringLiteral("INDEX ") +
               quotedName(owner, index) + QStringLiteral(" ON ") +
               quotedName(first.tableOwner, first.table) + QStringLiteral(" ("));
    for (const DdlColumn& c : columns) {
        // A key with a nonblank expression is written as that expression, unquoted; otherwise the
        // column is quoted. Columns A and B DESC give the lines "A", and "B" DESC).
        QString key = c.expression.trimmed().isEmpty() ? QLatin1Char('"') + c.column + QLatin1Char('"')
                                                       : c.expression;
        if (c.descending) key += QStringLiteral(" DESC");
        out.append(key + QLatin1Char(','));
    }
    // Turns the last key's trailing comma into the closing parenthesis.
    out.last().chop(1);
    out.last() += QLatin1Char(')');
    out += IndexStorageLines(storage);
    // The tablespace comes last, after the storage lines, uppercased and quoted.
    if (!head.tablespace.isEmpty())
        out.append(QStringLiteral("TABLESPACE \"") + head.tablespace.toUpper() + QLatin1Char('"'));
    return out;
}

} // namespace IndexSql
