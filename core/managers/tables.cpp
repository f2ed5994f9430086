#include "core/managers/tables.h"

#include "core/runner.h"
#include "core/textconv.h"

using orv::managers::asInt32;

QString TOTables::LoadTablesSql(const QString& owner) {
    const QString flags = QUOTE(QStringLiteral("NO")) + QLatin1Char(',') +
                          QUOTE(QStringLiteral("N")) + QLatin1Char(',') +
                          QUOTE(QStringLiteral("YES")) + QLatin1Char(',') +
                          QUOTE(QStringLiteral("Y"));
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
            t.AvgSpace = asInt32(*q, 13);
            t.ChainCnt = q->asInteger(14);
            t.AvgRowLen = asInt32(*q, 15);
            t.Cache = ParseYesNo(q->asString(16));
            t.LastAnalyzed = q->asDateTime(17);
            t.Partitioned = ParseYesNo(q->asString(18));
            t.Temporary = ParseYesNo(q->asString(19));
            t.SampleSize = q->asFloat(20);
            t.Blocks = q->asFloat(21);
            t.EmptyBlocks = q->asFloat(22);
            t.Found = true;
            tables.append(std::move(t));
            q->next();
        }
    }
    q->close();
    cache_ = std::move(tables);
}
