/*
 * Builds the query over ALL_INDEXES and turns its rows into the index cache. LoadIndexesSql keeps
 * only indexes that have a tablespace and whose type contains NORMAL, BITMAP or UNIQUE, for one
 * owner or for all of them. LoadIndexes then reads each row by column position into a TOIndex, so
 * the select list and the reads must stay in step. A query that fails to open still replaces the
 * cache, with an empty list.
 */
#include "core/managers/indexes.h"

#include "core/runner.h"
#include "core/textconv.h"

using orv::managers::asInt32;

// The nvl defaults of -1 fill in what the dictionary leaves null, which gives the -1 markers on
// TOIndex; num_rows falls back to 0 instead.
QString TOIndexes::LoadIndexesSql(const QString& owner) {
    QStringList lines = {
        QStringLiteral("select a.index_name, a.owner, a.table_name, a.uniqueness, "
                       "a.tablespace_name, a.index_type, a.pct_free,"),
        QStringLiteral("nvl(a.pct_threshold, -1), a.initial_extent, nvl(a.next_extent,-1), "
                       "a.min_extents, a.max_extents, a.pct_increase,"),
        QStringLiteral("a.logging, nvl(a.num_rows,0), nvl(a.distinct_keys,-1), "
                       "nvl(a.leaf_blocks, -1), nvl(a.avg_leaf_blocks_per_key,-1),"),
        QStringLiteral("nvl(a.avg_data_blocks_per_key, -1),"),
        QStringLiteral("a.status, nvl(a.sample_size,-1), a.last_analyzed, a.partitioned"),
        QStringLiteral("from all_indexes a"),
        QStringLiteral("where a.tablespace_name is not null and ((a.index_type like ") +
            QUOTE(QStringLiteral("%NORMAL%")) + QStringLiteral(") or (") +
            QStringLiteral("a.index_type like ") + QUOTE(QStringLiteral("%BITMAP%")) +
            QStringLiteral(") or (") + QStringLiteral("a.index_type like ") +
            QUOTE(QStringLiteral("%UNIQUE%")) + QStringLiteral("))"),
    };
    // An empty owner means every owner's indexes. Otherwise the owner text is quoted and compared
    // exactly as given, case included.
    if (!owner.isEmpty()) lines.append(QStringLiteral("and a.owner=") + QUOTE(owner));
    // The rows come by owner descending, then by index name, and the cache keeps that order.
    lines.append(QStringLiteral("order by a.owner desc,a.index_name"));
    return orv::managers::joinLines(lines);
}

void TOIndexes::LoadIndexes(const QString& owner) {
    auto q = OpenQuery(this, LoadIndexesSql(owner));
    TCommonIndexes indexes;
    // When the query did not open, the loop is skipped and the cache below is still overwritten
    // with the empty list.
    if (q->isOpen()) {
        indexes.reserve(q->recordCount());
        while (!q->eof()) {
            TOIndex x;
            x.IndexName = q->asString(0);
            x.Owner = q->asString(1);
            x.TableName = q->asString(2);
            // Any other UNIQUENESS text, such as NONUNIQUE or an empty value, gives false.
            x.Unique = q->asString(3) == QLatin1String("UNIQUE");
            x.Tablespace = q->asString(4);
            x.IndexType = q->asString(5);
            x.PctFree = asInt32(*q, 6);
            x.PctThreshold = asInt32(*q, 7);
            x.InitialExtent = q->asInteger(8);
            x.NextExtent = q->asInteger(9);
            x.MinExtents = asInt32(*q, 10);
            x.MaxExtents = asInt32(*q, 11);
            x.PctIncrease = asInt32(*q, 12);
            x.Logging = ParseYesNo(q->asString(13));
            x.NumRows = q->asInteger(14);
            x.DistinctKeys = q->asInteger(15);
            x.LeafBlocks = q->asInteger(16);
            x.AvgLeafBlocksPerKey = asInt32(*q, 17);
            x.AvgDataBlocksPerKey = asInt32(*q, 18);
            x.Status = q->asString(19);
            x.SampleSize = q->asInteger(20);
            x.LastAnalyzed = q->asDateTime(21);
            x.Partitioned = ParseYesNo(q->asString(22));
            x.Found = true;
            indexes.append(std::move(x));
            q->next();
        }
    }
    q->close();
    // The old records are dropped only here, after every row has been read, so a partial load
    // never becomes the cache.
    cache_ = std::move(indexes);
}
